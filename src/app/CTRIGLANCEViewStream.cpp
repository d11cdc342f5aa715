// The view's end of the picture stream: its socket lives as long as its window, and the
// stream's buffer is put straight on the window, over whatever the last frame left there.
#include "app/CTRIGLANCEView.h"

#include "app/WxGLCanvasPort.h"
#include "app/stream/StreamBitmapPainter.h"

#include <wx/cursor.h>

void CTRIGLANCEView::StartStream()
{
    m_streamWatch.SetServer(&m_streamServer);
    // Without a socket the view works on; it only cannot be streamed to.
    std::string reason;
    m_streamServer.Start(&reason);
}

void CTRIGLANCEView::StopStream()
{
    m_streamServer.Stop();
    m_streamWatch.SetServer(nullptr);
}

void CTRIGLANCEView::DrawStreamBitmap(const StreamBitmap& bitmap)
{
    if (m_pCanvas != nullptr)
        PaintStreamBitmapOnWindow(*m_pCanvas, bitmap);
}

void CTRIGLANCEView::ShowArrowCursor()
{
    if (m_pCanvas != nullptr)
        m_pCanvas->SetCursor(wxCursor(wxCURSOR_ARROW));
}
