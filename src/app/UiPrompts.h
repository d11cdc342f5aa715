// Every modal question the viewer asks goes through here: message boxes, the open and save
// dialogs, modal dialogs and popup menus. The real prompts show the platform's dialogs; tests
// install their own answers so that no modal loop ever waits for a person. Paths come back as
// FilePathText holds them.
#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <vector>

class wxDialog;
class wxMenu;
class wxPageSetupDialogData;
class wxPrintDialogData;
class wxPrintout;
class wxWindow;

class UiPrompts
{
  public:
    virtual ~UiPrompts() = default;

    // A message box with the given wxOK / wxICON_* style; returns wxOK, wxYES, ...
    virtual int ShowMessage(wxWindow* parent, const wxString& message, const wxString& caption,
                            long style);
    // The open dialog, starting in folder (the toolkit's choice when empty); the chosen path,
    // or empty when cancelled.
    virtual wxString ChooseOpenPath(wxWindow* parent, const wxString& filter,
                                    const wxString& folder);
    // The colour dialog, starting from initial; the colour chosen, or an invalid colour when
    // cancelled.
    virtual wxColour ChooseColour(wxWindow* parent, const wxColour& initial);
    // Shows dialog modally; its return code.
    virtual int ShowModal(wxDialog& dialog);
    // Shows menu at a point of owner's client area; its commands go to owner.
    virtual void ShowPopupMenu(wxWindow& owner, wxMenu& menu, const wxPoint& at);
    // The print dialog and the job it starts: printout goes to the printer chosen, and data
    // takes the choices made; false when cancelled or failed.
    virtual bool Print(wxWindow* parent, wxPrintDialogData& data, wxPrintout& printout);
    // The printer set-up dialog (paper, orientation, printer); false when cancelled.
    virtual bool SetUpPrinter(wxWindow* parent, wxPageSetupDialogData& data);
    // The save dialog with a choice of types, extensions[i] belonging to the filter's i-th
    // type, starting in folder with the name given (an existing file may be chosen, after a
    // confirmation); the name's extension follows the type chosen. The chosen path (the
    // chosen type's extension added when the name has none) and the chosen type in *type;
    // empty when cancelled.
    virtual wxString ChooseSaveTypeAndPath(wxWindow* parent, const wxString& filter,
                                           const std::vector<wxString>& extensions,
                                           const wxString& folder, const wxString& name, int* type);
    // Told after each update of a progress dialog (stage 0 read, 1 weld, 2 scene); the
    // platform's prompts leave the dialog to the person.
    virtual void WatchProgress(wxDialog&, int) {}
};

// The prompts in use: the platform's own unless replaced.
UiPrompts& Prompts();
// Replaces the prompts (nullptr restores the platform's); returns the previous replacement.
UiPrompts* SetPrompts(UiPrompts* prompts);
