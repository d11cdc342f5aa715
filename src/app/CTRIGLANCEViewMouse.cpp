// Turning the model with the mouse: a left-button drag turns it, a double-click steps through
// the standard orientations, the right button opens the context menu. Drags only change the
// rotation; the frame for the latest rotation is drawn once the queued mouse events are
// handled, so the picture never lags behind a mouse that outruns the renderer.
#include "app/CTRIGLANCEView.h"

#include "app/ViewRotation.h"
#include "app/WxGLCanvasPort.h"

#include <wx/event.h>

#include <algorithm>

void CTRIGLANCEView::OnLButtonDown(wxMouseEvent& event)
{
    if (m_nDragState == 0) {
        m_nDragState = 1;
        if (!m_pCanvas->HasCapture())
            m_pCanvas->CaptureMouse();
        // The model turns away from the picture under way.
        m_planner.AbandonWholePicture();
    }
    event.Skip();
}

void CTRIGLANCEView::OnLButtonUp(wxMouseEvent& event)
{
    if (m_nDragState == 1) {
        m_nDragState = 0;
        if (m_pCanvas->HasCapture())
            m_pCanvas->ReleaseMouse();
        // Still again: the whole model replaces the coarse one in its own time.
        if (m_planner.CoarseShown() && !m_planner.WholePictureAwaited())
            m_planner.StartWholePicture(m_render);
    }
    event.Skip();
}

void CTRIGLANCEView::OnMouseCaptureLost(wxMouseCaptureLostEvent&)
{
    // The drag goes on until a left-button release reaches the view.
}

void CTRIGLANCEView::OnMouseMove(wxMouseEvent& event)
{
    const wxPoint point = event.GetPosition();
    if (m_nDragState == 1) {
        const wxSize outer = m_pCanvas->GetSize();
        ApplyDragToRotation(m_render.viewInfo.rotation, point.x - m_ptLast.x, m_ptLast.y - point.y,
                            std::max(outer.GetWidth(), outer.GetHeight()));
        // Drawn after the mouse events already queued: one frame for all of them.
        RequestFrame();
    }
    m_ptLast = point;
    if (m_bBusy)
        m_pCanvas->SetCursor(wxCursor(wxCURSOR_WAIT));
    event.Skip();
}

void CTRIGLANCEView::OnLButtonDblClk(wxMouseEvent& event)
{
    const int code = NextFloorCode(m_render.floorAxis);
    m_render.SetFloorCode(code);
    // Code 0 only takes the floor away; the model keeps its orientation.
    PresetRotation(code, m_nAxisAngle, m_render.viewInfo.rotation);
    PresentFrame();
    event.Skip();
}

void CTRIGLANCEView::OnRButtonDown(wxMouseEvent&)
{
    // Taken here so that the toolkit does not raise a second menu on the press.
}

void CTRIGLANCEView::OnRButtonUp(wxMouseEvent& event)
{
    ShowContextMenu(event.GetPosition());
}

void CTRIGLANCEView::OnContextMenu(wxContextMenuEvent& event)
{
    // From the keyboard: the point is in screen coordinates, or unset.
    const wxPoint screen = event.GetPosition();
    const wxPoint at = screen == wxDefaultPosition
                           ? wxPoint(m_nClientWidth / 2, m_nClientHeight / 2)
                           : m_pCanvas->ScreenToClient(screen);
    ShowContextMenu(at);
}

void CTRIGLANCEView::OnIgnoredMouse(wxMouseEvent&) {}
