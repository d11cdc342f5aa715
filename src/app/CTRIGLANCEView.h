// The only view of the document: owns the renderer and draws into its window on screen, a
// wxGLCanvas in the middle of the main frame. The canvas belongs to the frame; the view binds
// its handlers to it while the view lives. Mouse handling is in CTRIGLANCEViewMouse.cpp, the
// picture stream from other programs (the CViewStream part) in CTRIGLANCEViewStream.cpp,
// printing and the print preview in CTRIGLANCEViewPrint.cpp.
#pragma once

#include "app/stream/ViewStream.h"
#include "app/stream/ViewStreamServer.h"
#include "app/stream/WxStreamFdWatch.h"
#include "platform/sys/Failure.h"
#include "render/COPGLRender.h"
#include "render/FramePlanner.h"

#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/weakref.h>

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
    unsigned char* CaptureForClipboard(int* outWidth, int* outHeight);
    unsigned char* CaptureForPrint(int* outWidth, int* outHeight);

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
    // Frames presented of such pictures since the view was made.
    long GetPreviewFrameCount() const { return m_nPreviewFrameCount; }
    // The facets of the scene's model face (0 without one).
    int SceneFacets() const;

    // m_bBusy, m_nClientWidth and m_nClientHeight come with the stream part.
    COPGLRender m_render;
    bool m_bFitPending = false;
    double m_dDisplayScale = 1.0;
    int m_nAxisAngle = 240;
    bool m_bPrinting = false;
    int m_nDragState = 0;
    wxPoint m_ptLast{0, 0};

    // The socket other programs stream pictures to; empty when the view has none.
    const std::string& StreamSocketPath() const { return m_streamServer.SocketPath(); }

  protected:
    void DrawStreamBitmap(const StreamBitmap& bitmap, int firstRow, int rowCount) override;
    void ShowArrowCursor() override;

  private:
    // Rebuilds the scene from model with the stored parameters; the fit waits for OnDraw.
    void BuildScene(const std::shared_ptr<const LoadedModel>& model);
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
    // The printing branch of OnDraw.
    void PrintPicture(wxDC& dc);
    void ClosePreview();

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    // The renderer's viewport: the canvas's client area in pixels.
    void UpdateViewport();
    void OnLButtonDown(wxMouseEvent& event);
    void OnLButtonUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void OnRButtonDown(wxMouseEvent& event);
    void OnRButtonUp(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnIgnoredMouse(wxMouseEvent& event);
    void OnWindowDestroy(wxWindowDestroyEvent& event);
    void OnFilePrint(wxCommandEvent& event);
    void OnFilePrintPreview(wxCommandEvent& event);
    void OnUpdatePrintCommand(wxUpdateUIEvent& event);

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
    long m_nPreviewFrameCount = 0;
    double m_rotationBeforePreview[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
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
