// The model under the mouse: a left-button drag turns it, a middle-button drag (or a left one
// with Shift) moves it in the view's plane, the wheel zooms toward the point under the cursor,
// a double-click steps through the standard orientations, the right button opens the context
// menu. None of it changes a parameter. The frame for the latest pose is drawn once the queued
// mouse events are handled, so the picture never lags behind a mouse that outruns the
// renderer; a big model is drawn coarse while it moves and whole once it stands still.
#include "app/CTRIGLANCEView.h"

#include "app/ViewRotation.h"
#include "app/WxGLCanvasPort.h"
#include "render/ViewFraming.h"

#include <wx/event.h>

#include <algorithm>

void CTRIGLANCEView::BeginDrag(int state, int button)
{
    if (m_nDragState != 0)
        return;
    m_nDragState = state;
    m_nDragButton = button;
    if (!m_pCanvas->HasCapture())
        m_pCanvas->CaptureMouse();
    // The model moves away from the picture under way.
    m_planner.AbandonWholePicture();
}

void CTRIGLANCEView::EndDrag(int button)
{
    if (m_nDragState == 0 || m_nDragButton != button)
        return;
    m_nDragState = 0;
    if (m_pCanvas->HasCapture())
        m_pCanvas->ReleaseMouse();
    ShowWholeWhenStill();
}

void CTRIGLANCEView::ShowWholeWhenStill()
{
    // The whole model replaces the coarse one in its own time.
    if (!IsMoving() && m_planner.CoarseShown() && !m_planner.WholePictureAwaited())
        m_planner.StartWholePicture(m_render);
}

void CTRIGLANCEView::OnLButtonDown(wxMouseEvent& event)
{
    BeginDrag(event.ShiftDown() ? kDragMove : kDragTurn, wxMOUSE_BTN_LEFT);
    event.Skip();
}

void CTRIGLANCEView::OnLButtonUp(wxMouseEvent& event)
{
    EndDrag(wxMOUSE_BTN_LEFT);
    event.Skip();
}

void CTRIGLANCEView::OnMButtonDown(wxMouseEvent& event)
{
    BeginDrag(kDragMove, wxMOUSE_BTN_MIDDLE);
    event.Skip();
}

void CTRIGLANCEView::OnMButtonUp(wxMouseEvent& event)
{
    EndDrag(wxMOUSE_BTN_MIDDLE);
    event.Skip();
}

void CTRIGLANCEView::OnMouseCaptureLost(wxMouseCaptureLostEvent&)
{
    // The drag goes on until its button's release reaches the view.
}

void CTRIGLANCEView::OnMouseMove(wxMouseEvent& event)
{
    const wxPoint point = event.GetPosition();
    if (m_nDragState == kDragTurn) {
        const wxSize outer = m_pCanvas->GetSize();
        ApplyDragToRotation(m_render.viewInfo.rotation, point.x - m_ptLast.x, m_ptLast.y - point.y,
                            std::max(outer.GetWidth(), outer.GetHeight()));
        // Drawn after the mouse events already queued: one frame for all of them.
        RequestFrame();
    } else if (m_nDragState == kDragMove) {
        // The model follows the mouse.
        PanBy(m_render.viewInfo, point.x - m_ptLast.x, point.y - m_ptLast.y, m_nClientHeight);
        RequestFrame();
    }
    m_ptLast = point;
    if (m_bBusy)
        m_pCanvas->SetCursor(wxCursor(wxCURSOR_WAIT));
    event.Skip();
}

void CTRIGLANCEView::OnMouseWheel(wxMouseEvent& event)
{
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || event.GetWheelDelta() <= 0 ||
        event.GetWheelRotation() == 0)
        return;
    const double notches = static_cast<double>(event.GetWheelRotation()) / event.GetWheelDelta();
    const wxPoint at = event.GetPosition();
    ZoomAbout(m_render.viewInfo, WheelZoom(notches),
              PicturePointOf(at.x, at.y, m_nClientWidth, m_nClientHeight));
    // Like a short drag: coarse while the notches keep coming, whole once they stop.
    m_bWheelTurning = true;
    m_planner.AbandonWholePicture();
    m_wheelTimer.StartOnce(static_cast<int>(m_wheelRest.count()));
    RequestFrame();
}

void CTRIGLANCEView::OnWheelRested(wxTimerEvent&)
{
    m_bWheelTurning = false;
    // A frame still to come is drawn still, and starts the whole picture itself.
    if (!m_bFramePending)
        ShowWholeWhenStill();
}

void CTRIGLANCEView::OnLButtonDblClk(wxMouseEvent& event)
{
    const int code = NextFloorCode(m_render.floorAxis);
    m_render.SetFloorCode(code);
    // Code 0 only takes the floor away; the model keeps its orientation.
    PresetRotation(code, m_nAxisAngle, m_render.viewInfo.rotation);
    ResetFraming(m_render.viewInfo);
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
