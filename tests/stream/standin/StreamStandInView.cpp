// A stand-in for the viewer's window, for the stream's end-to-end test until the viewer
// exists: a frame whose client area is one double-buffered GL canvas, as the viewer's view,
// wired to the stream exactly as the view is to be: CViewStream for the dispatcher, a socket
// server on the main loop, the buffer painted with wxClientDC, the wait cursor while busy.
// Its "frame" is a plain clear in a dark slate colour. Ctrl+C copies a picture only when
// not busy, the way the viewer's render commands are disabled, so a test can tell.
#include <GL/gl.h>
#include <cstdio>
#include <wx/clipbrd.h>
#include <wx/glcanvas.h>
#include <wx/wx.h>

#include "app/stream/StreamBitmapPainter.h"
#include "app/stream/ViewStream.h"
#include "app/stream/ViewStreamServer.h"
#include "app/stream/WxStreamFdWatch.h"

namespace
{

wxGLAttributes DoubleBufferedRgba()
{
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().EndList();
    return attributes;
}

class StandInView : public wxGLCanvas, public CViewStream
{
  public:
    explicit StandInView(wxWindow* parent)
        : wxGLCanvas(parent, DoubleBufferedRgba()), m_context(this),
          m_streamServer(*this, m_streamWatch)
    {
        m_streamWatch.SetServer(&m_streamServer);
        std::string reason;
        if (!m_streamServer.Start(&reason))
            std::fprintf(stderr, "stand-in: no picture stream: %s\n", reason.c_str());
        Bind(wxEVT_PAINT, &StandInView::OnPaint, this);
        Bind(wxEVT_SIZE, &StandInView::OnSize, this);
        Bind(wxEVT_MOTION, &StandInView::OnMouseMove, this);
    }

    void OnEditCopy()
    {
        if (m_bBusy || !wxTheClipboard->Open())
            return;
        wxImage image(std::max(m_nClientWidth, 1), std::max(m_nClientHeight, 1));
        wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(image)));
        wxTheClipboard->Flush();
        wxTheClipboard->Close();
    }

  protected:
    void DrawStreamBitmap(const StreamBitmap& bitmap, int firstRow, int rowCount) override
    {
        PaintStreamBitmapOnWindow(*this, bitmap, firstRow, rowCount);
    }
    void ShowArrowCursor() override { SetCursor(wxCursor(wxCURSOR_ARROW)); }

  private:
    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        SetCurrent(m_context);
        glViewport(0, 0, m_nClientWidth, m_nClientHeight);
        glClearColor(0.2f, 0.25f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SwapBuffers();
    }
    void OnSize(wxSizeEvent& event)
    {
        m_nClientWidth = event.GetSize().GetWidth();
        m_nClientHeight = event.GetSize().GetHeight();
        Refresh(false);
    }
    void OnMouseMove(wxMouseEvent& event)
    {
        if (m_bBusy)
            SetCursor(wxCursor(wxCURSOR_WAIT));
        event.Skip();
    }

    wxGLContext m_context;
    CWxStreamFdWatch m_streamWatch; // before the server, which it must outlive
    CViewStreamServer m_streamServer;
};

class StandInApp : public wxApp
{
  public:
    bool OnInit() override
    {
        wxInitAllImageHandlers(); // the clipboard offers bitmaps as PNG
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Triglance stream stand-in", wxPoint(40, 30),
                                  wxSize(480, 360));
        auto* view = new StandInView(frame);
        frame->Bind(
            wxEVT_MENU, [view](wxCommandEvent&) { view->OnEditCopy(); }, wxID_COPY);
        wxAcceleratorEntry copy(wxACCEL_CTRL, 'C', wxID_COPY);
        frame->SetAcceleratorTable(wxAcceleratorTable(1, &copy));
        frame->Show();
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP(StandInApp);
