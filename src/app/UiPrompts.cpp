/*
 * Implements the platform's prompts with wxWidgets dialogs, and every caller reaches them through
 * Prompts(), which returns the replacement installed by SetPrompts or else one file-level default
 * instance. Folders, names and chosen paths pass through FilePathText on their way into and out of
 * the file dialogs. While the save dialog is modal, a handler on the GTK chooser's filter
 * notification rewrites the typed name's extension whenever another type is picked. After the
 * dialog closes, the chosen type's extension is added to a name that has none.
 */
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

#include <gtk/gtk.h>

namespace
{

// The default instance, used whenever no replacement is installed; its methods show the real
// dialogs.
UiPrompts g_platformPrompts;
// Set only by SetPrompts and never deleted here, so whoever installs a replacement must keep it
// alive until it is removed.
UiPrompts* g_replacement = nullptr;

// The toolkit's own title of its file dialogs, in the user's language.
wxString FileDialogTitle()
{
    return wxGetTranslation(wxFileSelectorPromptStr);
}

// A save dialog with a choice of types and the extension each brings.
struct SaveTypes {
    // Both pointers refer to locals of ChooseSaveTypeAndPath, so the signal handler must be
    // disconnected before that call returns.
    wxFileDialog* dialog;
    const std::vector<wxString>* extensions;
};

// GTK leaves the typed name as it is when another type is chosen: its extension is made the
// type's here (all files, with no extension of its own, leaves it).
extern "C" void OnSaveTypeChanged(GObject* chooser, GParamSpec*, gpointer data)
{
    const auto* types = static_cast<const SaveTypes*>(data);
    const int index = types->dialog->GetFilterIndex();
    // A filter index outside extensions, or a type whose extension is empty, leaves the typed name
    // as it is.
    if (index < 0 || static_cast<size_t>(index) >= types->extensions->size() ||
        (*types->extensions)[static_cast<size_t>(index)].empty())
        return;
    gchar* current = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(chooser));
    if (current == nullptr)
        return;
    wxFileName name(wxString::FromUTF8(current));
    g_free(current);
    // With no base name typed there is nothing to give an extension to.
    if (name.GetName().empty())
        return;
    // For example, with "scene.bmp" typed and a type whose extension is "png" chosen, the chooser
    // then shows "scene.png".
    name.SetExt((*types->extensions)[static_cast<size_t>(index)]);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser),
                                      name.GetFullName().utf8_str().data());
}

} // namespace

int UiPrompts::ShowMessage(wxWindow* parent, const wxString& message, const wxString& caption,
                           long style)
{
    return wxMessageBox(message, caption, style, parent);
}

wxString UiPrompts::ChooseOpenPath(wxWindow* parent, const wxString& filter, const wxString& folder)
{
    wxFileDialog dialog(parent, FileDialogTitle(), FilePathText::ToToolkit(folder), wxString(),
                        filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? FilePathText::FromToolkit(dialog.GetPath()) : wxString();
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
                                          const std::vector<wxString>& extensions,
                                          const wxString& folder, const wxString& name, int* type)
{
    wxFileDialog dialog(parent, FileDialogTitle(), FilePathText::ToToolkit(folder),
                        FilePathText::ToToolkit(name), filter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    SaveTypes types{&dialog, &extensions};
    g_signal_connect(dialog.GetHandle(), "notify::filter", G_CALLBACK(OnSaveTypeChanged), &types);
    const int answer = dialog.ShowModal();
    // Disconnected by its data pointer before types goes out of scope; otherwise a later filter
    // change would reach a dangling pointer.
    g_signal_handlers_disconnect_by_data(dialog.GetHandle(), &types);
    if (answer != wxID_OK)
        return {};
    *type = dialog.GetFilterIndex();
    wxFileName chosen(dialog.GetPath());
    // A negative filter index falls back to type 0. For example, "scene" chosen with type 1 whose
    // extension is "png" returns "scene.png", while "scene.bmp" keeps its own extension.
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
    // The true argument shows the print dialog first; on cancel or failure data is left as it was.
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
    // Copied back only on OK, so a cancelled setup leaves data unchanged.
    data = dialog.GetPageSetupDialogData();
    return true;
}

UiPrompts& Prompts()
{
    return g_replacement != nullptr ? *g_replacement : g_platformPrompts;
}

UiPrompts* SetPrompts(UiPrompts* prompts)
{
    // Returning the previous replacement lets a caller restore it when replacements are nested.
    UiPrompts* previous = g_replacement;
    g_replacement = prompts;
    return previous;
}
