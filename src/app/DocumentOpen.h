// The one way a path becomes the document on show, shared by the document manager (menu,
// recent files, command line, drops) and the parameter pane's open button.
#pragma once

#include <wx/string.h>

class wxDocument;

// Opens path (made absolute) in doc: the document's own open first, then its path name, its
// title and a place at the top of the recent-file list. False, with nothing changed, when the
// document's open fails.
bool OpenDocumentPath(wxDocument& doc, const wxString& path);

// The folder of the model doc shows (where an open dialog starts); empty when it shows none.
wxString ShownModelFolder(const wxDocument& doc);
