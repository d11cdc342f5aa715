// The view's end of the picture stream: its socket lives as long as its window, and the
// stream's buffer is put straight on the window, over whatever the last frame left there.
#include "app/CTRIGLANCEView.h"

#include "app/WxGLCanvasPort.h"
#include "app/stream/StreamBitmapPainter.h"

#include <wx/cursor.h>

#include <cstdio>

void CTRIGLANCEView::StartStream()
{
    m_streamWatch.SetServer(&m_streamServer);
    // Without a socket the view works on; it only cannot be streamed to, and says why once,
    // as the view starts (a refused folder is someone's doing, or a mistake to mend).
    std::string reason;
    if (!m_streamServer.Start(&reason))
        std::fprintf(stderr, "triglance: no picture stream: %s\n", reason.c_str());
}

void CTRIGLANCEView::StopStream()
{
    m_streamServer.Stop();
    m_streamWatch.SetServer(nullptr);
}

void CTRIGLANCEView::DrawStreamBitmap(const StreamBitmap& bitmap, int firstRow, int rowCount)
{
    if (m_pCanvas != nullptr)
        PaintStreamBitmapOnWindow(*m_pCanvas, bitmap, firstRow, rowCount);
}

void CTRIGLANCEView::ShowArrowCursor()
{
    if (m_pCanvas != nullptr)
        m_pCanvas->SetCursor(wxCursor(wxCURSOR_ARROW));
}
