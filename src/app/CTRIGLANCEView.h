// The only view of the document: owns the renderer and draws into its window on screen, a
// wxGLCanvas in the middle of the main frame. The canvas belongs to the frame; the view binds
// its handlers to it while the view lives. The turn, zoom and pan the person gives the view
// are its own: no parameter holds them. Mouse handling is in CTRIGLANCEViewMouse.cpp, the
// picture stream from other programs (the CViewStream part) in CTRIGLANCEViewStream.cpp,
// printing and the print preview in CTRIGLANCEViewPrint.cpp, the lines over the model's edges
// and their switches in CTRIGLANCEViewOverlay.cpp.
#pragma once

#include "app/stream/ViewStream.h"
#include "app/stream/ViewStreamServer.h"
#include "app/stream/WxStreamFdWatch.h"
#include "platform/sys/Failure.h"
#include "render/BmpWriter.h"
#include "render/COPGLRender.h"
#include "render/FramePlanner.h"
#include "settings/RenderSettings.h"

#include <wx/docview.h>

#include <atomic>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <chrono>

class COPGLImageData;
struct LoadedModel;
class WxGLCanvasPort;
class zuMesh;
class wxContextMenuEvent;
class wxMouseCaptureLostEvent;
class wxMouseEvent;
class wxPrintDialogData;
class wxPaintEvent;
class wxSizeEvent;
class wxWindowDestroyEvent;

class CTRIGLANCEView : public wxView, public CViewStream
{
  public:
    CTRIGLANCEView();
    ~CTRIGLANCEView() override;

    // Puts the view's window into the main frame and binds its handlers.
    bool OnCreate(wxDocument* doc, long flags) override;
    bool OnClose(bool deleteWindow) override;
    // Fits the camera first when a reload asked for it, then presents a frame. The screen is
    // drawn with OpenGL only and passes no DC; while printing, dc is the page's.
    void OnDraw(wxDC* dc) override;
    // Asks for a frame once the events already queued are handled (paints, drags).
    void RequestFrame();
    // Rebuilds the scene from the document's model when it was replaced (a CModelChange) and
    // draws it; any other change only asks for a frame.
    void OnUpdate(wxView* sender, wxObject* hint) override;
    // The frame's title follows the document's name.
    void OnChangeFilename() override;

    // The picture at the client size, width cut to a multiple of 4 unless fullWidth (a new
    // image, or nullptr).
    std::unique_ptr<COPGLImageData> CaptureImage(bool fullWidth = false);
    // Packed BMP images in calloc'd blocks (the caller frees them), or nullptr.
    PackedBmp CaptureForClipboard();
    PackedBmp CaptureForPrint();

    // Printing: one page. The printout calls OnBeginPrinting and OnEndPrinting around the
    // page, and OnDraw with its DC for the page itself.
    wxPrintout* OnCreatePrintout() override;
    bool OnPreparePrinting(wxPrintDialogData& info);
    void OnBeginPrinting(wxDC* dc, wxPrintout& info);
    void OnEndPrinting(wxDC* dc, wxPrintout& info);
    // The print dialog and the job; false when cancelled or failed.
    bool PrintThroughDialog(wxWindow* parent);
    // The open print preview, or nullptr.
    wxFrame* GetPreviewFrame() const { return m_pPreviewFrame.get(); }

    // Shows the "編集" menu at a point of the window's client area.
    void ShowContextMenu(const wxPoint& at);

    // The orientation the parameters give, without zoom or pan, as after opening the file.
    void ResetView();
    // How long the wheel rests before a big model's whole picture is drawn.
    void SetWheelRest(std::chrono::milliseconds rest) { m_wheelRest = rest; }
    // Whether the model moves: a drag is under way, or the wheel has not rested yet.
    bool IsMoving() const { return m_nDragState != 0 || m_bWheelTurning; }

    WxGLCanvasPort* GetCanvas() const { return m_pCanvas; }
    // Frames presented since the view was made (screen frames only).
    long GetPresentCount() const { return m_nPresentCount; }
    // Of those, the frames drawn from the scene; the others showed the last picture again.
    long GetRenderCount() const { return m_nRenderCount; }
    // True while a paint or a drag waits for its frame.
    bool IsFramePending() const { return m_bFramePending; }
    // How the frames of the model on show are drawn: coarse first when it is big.
    const FramePlanner& GetFramePlanner() const { return m_planner; }
    // Whether a big file's coarse picture stands in for the model being read.
    bool ShowsPreview() const { return m_bPreviewShown; }
    // Frames presented of such pictures since the view was made (any thread may ask).
    long GetPreviewFrameCount() const { return m_nPreviewFrameCount; }
    // The facets of the scene's model face (0 without one).
    int SceneFacets() const;

    // m_bBusy, m_nClientWidth and m_nClientHeight come with the stream part.
    COPGLRender m_render;
    bool m_bFitPending = false;
    double m_dDisplayScale = 1.0;
    int m_nAxisAngle = 240;
    bool m_bPrinting = false;
    // 0 idle, 1 turning the model (left button), 2 moving it in the view's plane (the middle
    // button, or the left one with Shift).
    int m_nDragState = 0;
    static constexpr int kDragTurn = 1;
    static constexpr int kDragMove = 2;
    wxPoint m_ptLast{0, 0};

    // The socket other programs stream pictures to; empty when the view has none.
    const std::string& StreamSocketPath() const { return m_streamServer.SocketPath(); }

  protected:
    void DrawStreamBitmap(const StreamBitmap& bitmap, int firstRow, int rowCount) override;
    void ShowArrowCursor() override;

  private:
    // The view's own state over the parameters: the camera with the turn, zoom and pan, and
    // the floor a double-click chose.
    struct ViewPose {
        COPGLViewInfo camera;
        int floorAxis = 1;
        int floorOn = 1;
    };
    ViewPose CurrentPose() const;
    void PutPose(const ViewPose& pose);
    // Rebuilds the scene from model with the stored parameters; the fit waits for OnDraw. With
    // keep, the view takes that pose again unless the parameters orient the model anew.
    void BuildScene(const std::shared_ptr<const LoadedModel>& model, const ViewPose* keep);
    // Listens for pictures once the window exists; stops with the window.
    void StartStream();
    void StopStream();
    void EnsureContext();
    void PresentFrame();
    // Draws the frame asked for, unless a draw since has shown it already.
    void PresentPendingFrame();
    // Asks for a frame; exposeOnly when only the window's content was lost, not changed.
    void QueueFrame(bool exposeOnly);
    // Shows the kept picture of the last frame again; false when there is none that fits.
    bool PresentKeptFrame();
    // Draws a frame from the scene and keeps its picture.
    void RenderAndPresent();
    // Shows the whole picture of a big model once its worker is done.
    void OnWholePictureDone(std::uint64_t picture);
    // Binds the handlers to the window, or unbinds them and lets the window go.
    void HookWindow(bool bind);
    void BindPrintCommands();
    void BindOverlayCommands();
    // Gives the renderer the stored switches of the lines over the model's edges and the lines
    // the document has for its model.
    void ApplyEdgeOverlay();
    // The printing branch of OnDraw.
    void PrintPicture(wxDC& dc);
    void ClosePreview();

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    // The renderer's viewport: the canvas's client area in pixels.
    void UpdateViewport();
    void OnLButtonDown(wxMouseEvent& event);
    void OnLButtonUp(wxMouseEvent& event);
    void OnMButtonDown(wxMouseEvent& event);
    void OnMButtonUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void OnRButtonDown(wxMouseEvent& event);
    void OnRButtonUp(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    // A drag of state begins with button down, unless one is under way; it ends when that
    // button comes up.
    void BeginDrag(int state, int button);
    void EndDrag(int button);
    void OnWheelRested(wxTimerEvent& event);
    // Once the model stands still, a big one's coarse picture makes way for the whole one.
    void ShowWholeWhenStill();
    void OnViewReset(wxCommandEvent& event);
    void OnWindowDestroy(wxWindowDestroyEvent& event);
    void OnFilePrint(wxCommandEvent& event);
    void OnFilePrintPreview(wxCommandEvent& event);
    void OnUpdatePrintCommand(wxUpdateUIEvent& event);
    void OnEdgeOverlaySwitch(wxCommandEvent& event);
    void OnUpdateEdgeOverlaySwitch(wxUpdateUIEvent& event);

    WxGLCanvasPort* m_pCanvas = nullptr;
    bool m_bFramePending = false;
    // The pending frame was asked for by paints alone: nothing in the scene has changed.
    bool m_bExposeOnly = false;
    long m_nPresentCount = 0;
    long m_nRenderCount = 0;
    // The last frame's picture. The toolkit asks for the window again after it is first
    // shown, and whenever something that covered it goes away: a big model would take as
    // long to draw again as the first time.
    COPGLRender::KeptPicture m_keptFrame;
    // A big file's coarse picture stands in for the model being read; the orientation it
    // replaced comes back if the read is cancelled.
    bool m_bPreviewShown = false;
    // Read by tests from another thread.
    std::atomic<long> m_nPreviewFrameCount{0};
    ViewPose m_poseBeforePreview;
    // The parameters of the scene on show: what its orientation and floor came from.
    RenderSettings m_settingsShown;
    // The button that ends the drag under way.
    int m_nDragButton = 0;
    // The wheel turns until it has rested for m_wheelRest.
    bool m_bWheelTurning = false;
    std::chrono::milliseconds m_wheelRest{250};
    wxTimer m_wheelTimer;
    // Destroyed before the view's event handling: its worker may still queue a call here.
    FramePlanner m_planner{
        [this](std::uint64_t picture) { CallAfter(&CTRIGLANCEView::OnWholePictureDone, picture); }};
    // The printout between OnBeginPrinting and OnEndPrinting: its page size in printer pixels.
    wxPrintout* m_pPrintInfo = nullptr;
    wxWeakRef<wxFrame> m_pPreviewFrame;
    // The watch must outlive the server that uses it.
    CWxStreamFdWatch m_streamWatch;
    CViewStreamServer m_streamServer{*this, m_streamWatch};

    wxDECLARE_DYNAMIC_CLASS(CTRIGLANCEView);
};
