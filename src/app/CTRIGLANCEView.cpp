#include "app/CTRIGLANCEView.h"

#include "app/CMainFrame.h"
#include "app/CTRIGLANCEDoc.h"
#include "app/CTRIGLANCEDocManager.h"
#include "app/LoadedModel.h"
#include "app/MainMenu.h"
#include "app/Resource.h"
#include "app/UiPrompts.h"
#include "app/WxGLCanvasPort.h"
#include "render/MaterialImages.h"
#include "render/SceneSetup.h"
#include "render/ViewCapture.h"
#include "render/ViewFraming.h"
#include "scene/COPGLFace.h"
#include "settings/RenderParameters.h"
#include "settings/RenderSettings.h"

#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/textentry.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

wxIMPLEMENT_DYNAMIC_CLASS(CTRIGLANCEView, wxView);

CTRIGLANCEView::CTRIGLANCEView()
{
    BindPrintCommands();
    BindOverlayCommands();
    Bind(wxEVT_MENU, &CTRIGLANCEView::OnViewReset, this, ID_VIEW_RESET);
    m_wheelTimer.Bind(wxEVT_TIMER, &CTRIGLANCEView::OnWheelRested, this);
    std::string directory;
    if (FindMaterialDirectory(directory)) {
        if (!directory.empty())
            g_materialDirectory = directory;
        auto images = std::make_shared<MaterialImageSet>();
        LoadMaterialImages(*images);
        m_render.drawState.images = std::move(images);
    }
}

CTRIGLANCEView::~CTRIGLANCEView()
{
    ClosePreview();
    StopStream();
    HookWindow(false);
}

bool CTRIGLANCEView::OnCreate(wxDocument* doc, long flags)
{
    if (!wxView::OnCreate(doc, flags))
        return false;
    auto* manager = dynamic_cast<CTRIGLANCEDocManager*>(doc->GetDocumentManager());
    CMainFrame* frame = manager != nullptr ? manager->GetMainFrame() : nullptr;
    if (frame == nullptr)
        return false;
    SetFrame(frame);
    m_pCanvas = frame->CreateViewWindow();
    const wxSize size = m_pCanvas->GetClientSize();
    m_nClientWidth = size.GetWidth();
    m_nClientHeight = size.GetHeight();
    UpdateViewport();
    HookWindow(true);
    StartStream();
    Activate(true);
    // The GL context needs the window on screen; the first draw makes it.
    EnsureContext();
    return true;
}

bool CTRIGLANCEView::OnClose(bool deleteWindow)
{
    if (!wxView::OnClose(deleteWindow))
        return false;
    ClosePreview();
    Activate(false);
    StopStream();
    HookWindow(false);
    return true;
}

namespace
{

template <typename Event>
void Hook(wxWindow& window, bool bind, const wxEventTypeTag<Event>& type,
          void (CTRIGLANCEView::*handler)(Event&), CTRIGLANCEView* view)
{
    if (bind)
        window.Bind(type, handler, view);
    else
        window.Unbind(type, handler, view);
}

} // namespace

void CTRIGLANCEView::HookWindow(bool bind)
{
    if (m_pCanvas == nullptr)
        return;
    wxWindow& window = *m_pCanvas;
    Hook(window, bind, wxEVT_PAINT, &CTRIGLANCEView::OnPaint, this);
    Hook(window, bind, wxEVT_SIZE, &CTRIGLANCEView::OnSize, this);
    Hook(window, bind, wxEVT_LEFT_DOWN, &CTRIGLANCEView::OnLButtonDown, this);
    Hook(window, bind, wxEVT_LEFT_UP, &CTRIGLANCEView::OnLButtonUp, this);
    Hook(window, bind, wxEVT_MIDDLE_DOWN, &CTRIGLANCEView::OnMButtonDown, this);
    // A quick second press comes as a double-click: it moves the model all the same.
    Hook(window, bind, wxEVT_MIDDLE_DCLICK, &CTRIGLANCEView::OnMButtonDown, this);
    Hook(window, bind, wxEVT_MIDDLE_UP, &CTRIGLANCEView::OnMButtonUp, this);
    Hook(window, bind, wxEVT_MOTION, &CTRIGLANCEView::OnMouseMove, this);
    Hook(window, bind, wxEVT_MOUSEWHEEL, &CTRIGLANCEView::OnMouseWheel, this);
    Hook(window, bind, wxEVT_LEFT_DCLICK, &CTRIGLANCEView::OnLButtonDblClk, this);
    Hook(window, bind, wxEVT_MOUSE_CAPTURE_LOST, &CTRIGLANCEView::OnMouseCaptureLost, this);
    Hook(window, bind, wxEVT_RIGHT_DOWN, &CTRIGLANCEView::OnRButtonDown, this);
    Hook(window, bind, wxEVT_RIGHT_UP, &CTRIGLANCEView::OnRButtonUp, this);
    Hook(window, bind, wxEVT_CONTEXT_MENU, &CTRIGLANCEView::OnContextMenu, this);
    Hook(window, bind, wxEVT_DESTROY, &CTRIGLANCEView::OnWindowDestroy, this);
    if (!bind) {
        if (m_pCanvas->HasCapture())
            m_pCanvas->ReleaseMouse();
        m_pCanvas = nullptr;
    }
}

void CTRIGLANCEView::OnWindowDestroy(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() != m_pCanvas)
        return;
    // The frame took its windows with it before the document closed: nothing to unbind, and
    // the renderer must not reach for the window any more.
    m_pCanvas = nullptr;
    m_render.hWnd = nullptr;
}

void CTRIGLANCEView::EnsureContext()
{
    if (!m_render.hGLRC && m_pCanvas != nullptr)
        m_render.CreateContext(m_pCanvas);
}

void CTRIGLANCEView::OnDraw(wxDC* dc)
{
    if (GetDocument() == nullptr)
        return;
    // Screen frames come without a DC, also while a print job runs.
    if (m_bPrinting && dc != nullptr) {
        PrintPicture(*dc);
        return;
    }
    EnsureContext();
    m_bFramePending = false;
    if (m_bFitPending) {
        m_render.FitCamera(m_dDisplayScale);
        m_bFitPending = false;
    }
    RenderAndPresent();
}

void CTRIGLANCEView::PresentFrame()
{
    EnsureContext();
    m_bFramePending = false;
    RenderAndPresent();
}

void CTRIGLANCEView::RenderAndPresent()
{
    m_planner.PresentFrame(m_render, m_keptFrame, !IsMoving());
    if (m_bPreviewShown)
        ++m_nPreviewFrameCount;
    ++m_nPresentCount;
    ++m_nRenderCount;
    StreamPictureCovered();
}

void CTRIGLANCEView::OnWholePictureDone(std::uint64_t picture)
{
    COPGLRender::KeptPicture whole;
    if (!m_planner.TakeWholePicture(picture, whole))
        return;
    EnsureContext();
    // A picture of another size waits for the frame the new size asked for.
    if (!m_render.PresentKept(whole))
        return;
    m_keptFrame = std::move(whole);
    ++m_nPresentCount;
}

bool CTRIGLANCEView::PresentKeptFrame()
{
    if (m_bFitPending || m_keptFrame.pixels.empty())
        return false;
    EnsureContext();
    if (!m_render.PresentKept(m_keptFrame))
        return false;
    m_bFramePending = false;
    ++m_nPresentCount;
    StreamPictureCovered();
    return true;
}

void CTRIGLANCEView::OnChangeFilename()
{
    wxDocument* doc = GetDocument();
    wxWindow* frame = GetFrame();
    if (doc != nullptr && frame != nullptr)
        frame->SetLabel(doc->GetDocumentManager()->MakeFrameTitle(doc));
}

void CTRIGLANCEView::OnUpdate(wxView*, wxObject* hint)
{
    const auto* change = dynamic_cast<const CModelChange*>(hint);
    const auto* doc = dynamic_cast<const CTRIGLANCEDoc*>(GetDocument());
    if (change != nullptr && change->kind == CModelChange::Kind::examined) {
        ApplyEdgeOverlay();
        // The picture changes only when it shows the lines that came.
        if (m_render.edgeOverlay.showFlagged || m_render.edgeOverlay.showCreases)
            RequestFrame();
        return;
    }
    if (change != nullptr && doc != nullptr) {
        const ViewPose pose = CurrentPose();
        // The model that follows a coarse picture keeps the picture's pose; a cancel brings
        // back the model and the pose from before it. A coarse picture without facets (its
        // grid merged every facet away) stood nothing: the model stands as a new file does.
        const bool keep = change->keepView || (m_bPreviewShown && SceneFacets() > 0);
        if (change->kind == CModelChange::Kind::preview && !m_bPreviewShown)
            m_poseBeforePreview = pose;
        m_bPreviewShown = change->kind == CModelChange::Kind::preview;
        BuildScene(m_bPreviewShown ? change->preview : doc->GetModel(), keep ? &pose : nullptr);
        if (change->kind == CModelChange::Kind::previewWithdrawn)
            PutPose(m_poseBeforePreview);
    }
    // A window not drawn yet is still being mapped and laid out: its paints ask for the frame,
    // drawn once for all of them.
    if (GetPresentCount() > 0)
        OnDraw(nullptr);
    else
        RequestFrame();
}

CTRIGLANCEView::ViewPose CTRIGLANCEView::CurrentPose() const
{
    return {m_render.viewInfo, m_render.floorAxis, m_render.floorOn};
}

void CTRIGLANCEView::PutPose(const ViewPose& pose)
{
    // The rest of the camera is the fit's, made again for the scene on show.
    std::copy(std::begin(pose.camera.rotation), std::end(pose.camera.rotation),
              m_render.viewInfo.rotation);
    m_render.viewInfo.zoomFactor = pose.camera.zoomFactor;
    std::copy(std::begin(pose.camera.pan), std::end(pose.camera.pan), m_render.viewInfo.pan);
    m_render.floorAxis = pose.floorAxis;
    m_render.floorOn = pose.floorOn;
}

int CTRIGLANCEView::SceneFacets() const
{
    const COPGLElementList& faces = m_render.faceList;
    const auto* face =
        faces.count() > 0 ? dynamic_cast<const COPGLFace*>(faces.elements[0].get()) : nullptr;
    return face != nullptr && face->mesh ? face->mesh->FacetCount() : 0;
}

void CTRIGLANCEView::BuildScene(const std::shared_ptr<const LoadedModel>& model,
                                const ViewPose* keep)
{
    RenderSettings settings;
    ReadRenderSettingsFromRegistry(settings);
    SceneViewState state{m_bFitPending, m_dDisplayScale, m_nAxisAngle};
    const bool built = model && BuildSceneFromModel(m_render, model->mesh, settings, state);
    if (built)
        m_planner.SetModel(model->coarse, model->FacetCount(), model->mesh.get());
    else
        m_planner.SetModel({}, 0);
    // A big model drawn whole has a second core draw the floor shadow while this thread draws
    // the reflection; the worker gets ready for it while the window comes up.
    m_planner.FitShadowWorker(m_render);
    m_render.PrepareShadowWorker();
    m_bFitPending = state.m_bFitPending;
    m_dDisplayScale = state.m_dDisplayScale;
    m_nAxisAngle = state.m_nAxisAngle;
    ApplyEdgeOverlay();
    // Colours, materials and the background leave the person's turn, zoom and pan, and the
    // floor a double-click chose unless the floor's switch changed.
    if (keep != nullptr && SameOrientation(settings, m_settingsShown)) {
        ViewPose pose = *keep;
        if (settings.floor != m_settingsShown.floor) {
            pose.floorAxis = m_render.floorAxis;
            pose.floorOn = m_render.floorOn;
        }
        PutPose(pose);
    } else {
        ResetFraming(m_render.viewInfo);
    }
    m_settingsShown = settings;
}

void CTRIGLANCEView::ResetView()
{
    SetStandardOrientation(m_render, m_settingsShown);
    ResetFraming(m_render.viewInfo);
    // The picture under way shows the pose that was.
    m_planner.AbandonWholePicture();
    OnDraw(nullptr);
}

void CTRIGLANCEView::OnViewReset(wxCommandEvent& event)
{
    // Pressed while typing in a field of the pane, the key moves the caret there instead.
    if (event.GetEventObject() == nullptr &&
        dynamic_cast<wxTextEntry*>(wxWindow::FindFocus()) != nullptr) {
        event.Skip();
        return;
    }
    ResetView();
}

std::unique_ptr<COPGLImageData> CTRIGLANCEView::CaptureImage(bool fullWidth)
{
    EnsureContext();
    // The picture has the view's pixels, as many as GL draws.
    const int pixelWidth = m_render.windowInfo.viewportWidth;
    const int pixelHeight = m_render.windowInfo.viewportHeight;
    const int width = fullWidth ? pixelWidth : pixelWidth / 4 * 4;
    if (width <= 0 || pixelHeight <= 0)
        return nullptr;
    return m_render.CaptureImage(width, pixelHeight);
}

PackedBmp CTRIGLANCEView::CaptureForClipboard()
{
    EnsureContext();
    return ::CaptureForClipboard(m_render, m_render.windowInfo.viewportWidth,
                                 m_render.windowInfo.viewportHeight);
}

PackedBmp CTRIGLANCEView::CaptureForPrint()
{
    return ::CaptureForPrint(m_render, m_nClientWidth, m_nClientHeight);
}

void CTRIGLANCEView::ShowContextMenu(const wxPoint& at)
{
    if (m_pCanvas == nullptr)
        return;
    const std::unique_ptr<wxMenu> menu(CreateEditPopupMenu());
    Prompts().ShowPopupMenu(*m_pCanvas, *menu, at);
}

void CTRIGLANCEView::OnPaint(wxPaintEvent&)
{
    // A paint handler must take the paint DC even though OpenGL does the drawing. The frame
    // itself waits until the queued events are handled: the exposes of mapping and laying
    // out the window come in a burst, and a big model should be drawn once for all of them.
    wxPaintDC dc(m_pCanvas);
    // While a model loads this thread waits in the load and runs no queued call: the window
    // gets its last picture back at once instead of keeping what covered it, or the
    // background when it has shown nothing yet.
    const auto* doc = dynamic_cast<const CTRIGLANCEDoc*>(GetDocument());
    if (doc != nullptr && doc->IsLoading()) {
        if (PresentKeptFrame())
            return;
        if (m_render.faceList.count() == 0) {
            OnDraw(nullptr);
            return;
        }
    }
    QueueFrame(true);
}

void CTRIGLANCEView::RequestFrame()
{
    QueueFrame(false);
}

void CTRIGLANCEView::QueueFrame(bool exposeOnly)
{
    if (!m_bFramePending) {
        m_bFramePending = true;
        m_bExposeOnly = exposeOnly;
        CallAfter(&CTRIGLANCEView::PresentPendingFrame);
    } else if (!exposeOnly) {
        m_bExposeOnly = false;
    }
}

void CTRIGLANCEView::PresentPendingFrame()
{
    if (!m_bFramePending)
        return;
    if (m_bExposeOnly && PresentKeptFrame())
        return;
    OnDraw(nullptr);
}

void CTRIGLANCEView::OnSize(wxSizeEvent& event)
{
    event.Skip();
    const wxSize size = m_pCanvas->GetClientSize();
    m_nClientWidth = size.GetWidth();
    m_nClientHeight = size.GetHeight();
    UpdateViewport();
}

void CTRIGLANCEView::UpdateViewport()
{
    // The client size is in the toolkit's units, as the mouse and the stream see the window;
    // GL draws in the window's pixels, more of them on a scaled (HiDPI) screen, and must
    // fill them all.
    m_render.windowInfo.viewportWidth = m_pCanvas->ClientWidth();
    m_render.windowInfo.viewportHeight = m_pCanvas->ClientHeight();
}
