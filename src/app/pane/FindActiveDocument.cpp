/*
 * Finds the document that the document manager of the application's top window frame calls
 * current.
 */
#include "app/pane/FindActiveDocument.h"

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/frame.h>

wxDocument* FindActiveDocument()
{
    wxWindow* window = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
    if (window == nullptr)
        return nullptr;
    // A top window that is not a frame, such as a dialog, is replaced by its parent.
    if (dynamic_cast<wxFrame*>(window) == nullptr)
        window = window->GetParent();
    auto* frame = dynamic_cast<wxDocParentFrame*>(window);
    if (frame == nullptr || frame->GetDocumentManager() == nullptr)
        return nullptr;
    return frame->GetDocumentManager()->GetCurrentDocument();
}
