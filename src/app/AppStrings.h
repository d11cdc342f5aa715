// The viewer's own texts: menu items, prompts, messages and names. Kept in one table so the
// wording stays exactly as given and every window takes it from here; each comes in the
// user's language (AppText.h).
#pragma once

#include <wx/string.h>

namespace AppStrings
{

// Application title, also the last part of every window title.
wxString AppTitle();
// Name of the document before a file is opened.
wxString UntitledName();
// "Triglance Files (*.stl)" and its wildcard, for the open dialog.
wxString OpenFilter();
// Filter of the BMP save dialog.
wxString BmpFilter();
// The greyed File-menu item that stands for an empty recent-file list.
wxString RecentFilesPlaceholder();
// Caption of the parameter pane.
wxString PaneCaption();
// Filter of the parameter pane's own open dialog: STL files, then all files.
wxString PaneOpenFilter();
// The button of a colour property that opens the colour dialog.
wxString OtherColours();

// The customization entry, and its dialog's texts.
wxString Customize();
wxString CustomizeCaption();
wxString ShowPaneLabel();
wxString KeyboardGroup();
wxString CommandsLabel();
wxString CurrentKeysLabel();
wxString NewKeyLabel();
wxString AssignKeyButton();
wxString RemoveKeyButton();
wxString ResetKeysButton();
wxString CloseButton();
// A key of the program's own in the list of a command's keys.
wxString FixedKeyMark();
// "KEY" is already assigned to "COMMAND".
wxString KeyTaken(const wxString& key, const wxString& command);
wxString KeyNotAllowed(const wxString& key);
wxString FixedKeyNotRemovable(const wxString& key);

// Title of the print preview window.
wxString PrintPreviewTitle();

wxString BmpOutputFailed();
// The same first line, then the file and the writer's reason.
wxString BmpOutputFailed(const wxString& path, const wxString& reason);
// The messages about a file name it (shortened when long), say what went wrong and give the
// reason: it cannot be opened or read; it holds nothing to show ("no facets"); it was shown
// although its records disagree with its header.
wxString CannotOpenFile(const wxString& path, const wxString& reason);
wxString CannotShowFile(const wxString& path, const wxString& reason);
wxString FileReadInPart(const wxString& path, const wxString& reason);

// The status prompt of a command (the part before its tooltip), empty when it has none.
wxString Prompt(int commandId);
// The tooltip of a command (its short name), empty when it has none.
wxString Tooltip(int commandId);

// About box.
wxString AboutCaption();
wxString AboutVersion();
wxString AboutNotice();

// The message printed when no display can be opened.
const char* NoDisplayMessage();

} // namespace AppStrings
