// The lines over the model's edges: the two switches of the View menu, kept in the store like
// the other switches of the menu, and the lines the document found for its model. Every frame
// draws them while they are on: the window's, the copy's, the saved picture's and the print's.
#include "app/CTRIGLANCEView.h"

#include "app/CTRIGLANCEDoc.h"
#include "app/Resource.h"
#include "platform/ProfileStore.h"
#include "settings/RenderSettings.h"

namespace
{

// Under the store's "ETC" section, 0 (the default) or 1.
const char* StoreEntry(int command)
{
    return command == ID_VIEW_OPEN_EDGES ? "OPENEDGES" : "EDGES";
}

bool IsSwitchedOn(int command)
{
    return ProfileStore().GetProfileInt(SETTINGS_SECTION_ETC, StoreEntry(command), 0) != 0;
}

} // namespace

void CTRIGLANCEView::BindOverlayCommands()
{
    for (int command : {ID_VIEW_OPEN_EDGES, ID_VIEW_EDGES}) {
        Bind(wxEVT_MENU, &CTRIGLANCEView::OnEdgeOverlaySwitch, this, command);
        Bind(wxEVT_UPDATE_UI, &CTRIGLANCEView::OnUpdateEdgeOverlaySwitch, this, command);
    }
}

void CTRIGLANCEView::ApplyEdgeOverlay()
{
    EdgeOverlay& overlay = m_render.edgeOverlay;
    overlay.showFlagged = IsSwitchedOn(ID_VIEW_OPEN_EDGES);
    overlay.showCreases = IsSwitchedOn(ID_VIEW_EDGES);
    // The renderer draws the lines only over the model they were found for.
    const auto* doc = dynamic_cast<const CTRIGLANCEDoc*>(GetDocument());
    if (doc != nullptr && doc->GetFindings())
        overlay.lines = doc->GetFindings()->edgeLines;
    else
        overlay.lines.clear();
}

void CTRIGLANCEView::OnEdgeOverlaySwitch(wxCommandEvent& event)
{
    const int command = event.GetId();
    ProfileStore().WriteProfileInt(SETTINGS_SECTION_ETC, StoreEntry(command),
                                   IsSwitchedOn(command) ? 0 : 1);
    ApplyEdgeOverlay();
    RequestFrame();
}

void CTRIGLANCEView::OnUpdateEdgeOverlaySwitch(wxUpdateUIEvent& event)
{
    event.Enable(true);
    event.Check(IsSwitchedOn(event.GetId()));
}
