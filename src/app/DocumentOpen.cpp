#include "app/DocumentOpen.h"

#include <wx/docview.h>
#include <wx/filename.h>

bool OpenDocumentPath(wxDocument& doc, const wxString& path)
{
    wxFileName full(path);
    full.MakeAbsolute();
    const wxString fullPath = full.GetFullPath();
    if (!doc.OnOpenDocument(fullPath))
        return false;
    doc.SetTitle(full.GetFullName());
    doc.SetFilename(fullPath, true);
    doc.SetDocumentSaved(true);
    if (wxDocManager* manager = doc.GetDocumentManager())
        manager->AddFileToHistory(fullPath);
    return true;
}
