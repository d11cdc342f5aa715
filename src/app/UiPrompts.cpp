#include "app/UiPrompts.h"

#include "app/FilePathText.h"

#include <algorithm>

#include <wx/colordlg.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/window.h>

namespace
{

UiPrompts g_platformPrompts;
UiPrompts* g_replacement = nullptr;

} // namespace

int UiPrompts::ShowMessage(wxWindow* parent, const wxString& message, const wxString& caption,
                           long style)
{
    return wxMessageBox(message, caption, style, parent);
}

wxString UiPrompts::ChooseOpenPath(wxWindow* parent, const wxString& filter)
{
    wxFileDialog dialog(parent, wxFileSelectorPromptStr, wxString(), wxString(), filter,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? FilePathText::FromToolkit(dialog.GetPath()) : wxString();
}

wxString UiPrompts::ChooseSavePath(wxWindow* parent, const wxString& filter,
                                   const wxString& defaultExtension, const wxString& initialName)
{
    wxFileDialog dialog(parent, wxFileSelectorPromptStr, wxString(), initialName, filter,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    wxFileName chosen(dialog.GetPath());
    if (!chosen.HasExt() && !defaultExtension.empty())
        chosen.SetExt(defaultExtension);
    return FilePathText::FromToolkit(chosen.GetFullPath());
}

wxColour UiPrompts::ChooseColour(wxWindow* parent, const wxColour& initial)
{
    wxColourData data;
    data.SetChooseFull(true);
    data.SetColour(initial);
    wxColourDialog dialog(parent, &data);
    return dialog.ShowModal() == wxID_OK ? dialog.GetColourData().GetColour() : wxColour();
}

wxString UiPrompts::ChooseSaveTypeAndPath(wxWindow* parent, const wxString& filter,
                                          const std::vector<wxString>& extensions, int* type)
{
    wxFileDialog dialog(parent, wxFileSelectorPromptStr, wxString(), wxString(), filter,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    *type = dialog.GetFilterIndex();
    wxFileName chosen(dialog.GetPath());
    const size_t index = static_cast<size_t>(std::max(*type, 0));
    if (!chosen.HasExt() && index < extensions.size() && !extensions[index].empty())
        chosen.SetExt(extensions[index]);
    return FilePathText::FromToolkit(chosen.GetFullPath());
}

int UiPrompts::ShowModal(wxDialog& dialog)
{
    return dialog.ShowModal();
}

void UiPrompts::ShowPopupMenu(wxWindow& owner, wxMenu& menu, const wxPoint& at)
{
    owner.PopupMenu(&menu, at);
}

bool UiPrompts::Print(wxWindow* parent, wxPrintDialogData& data, wxPrintout& printout)
{
    wxPrinter printer(&data);
    if (!printer.Print(parent, &printout, true))
        return false;
    data = printer.GetPrintDialogData();
    return true;
}

bool UiPrompts::SetUpPrinter(wxWindow* parent, wxPageSetupDialogData& data)
{
    wxPageSetupDialog dialog(parent, &data);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    data = dialog.GetPageSetupDialogData();
    return true;
}

UiPrompts& Prompts()
{
    return g_replacement != nullptr ? *g_replacement : g_platformPrompts;
}

UiPrompts* SetPrompts(UiPrompts* prompts)
{
    UiPrompts* previous = g_replacement;
    g_replacement = prompts;
    return previous;
}
