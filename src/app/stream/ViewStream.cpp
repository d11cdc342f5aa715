#include "app/stream/ViewStream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "app/stream/StreamFrame.h"

int CViewStream::OnCopyData(const COPYDATASTRUCT* pCopyDataStruct)
{
    const std::uint64_t code = pCopyDataStruct->dwData;
    switch (ClassifyStreamCode(code)) {
    case StreamCode::Start:
        if (pCopyDataStruct->cbData != 0)
            SetStreamSource(static_cast<const unsigned char*>(pCopyDataStruct->lpData),
                            pCopyDataStruct->cbData);
        m_bBusy = true;
        AllocStreamBitmap();
        PaintStreamBitmap();
        break;
    case StreamCode::Row: {
        const int r = static_cast<int>(code - kStreamRowCode);
        CopyStreamRow(r);
        if (r % 2 == 0)
            PaintStreamBitmap();
        break;
    }
    case StreamCode::AllRows:
        for (int r = 0; r < m_nClientHeight; ++r)
            CopyStreamRow(r);
        PaintStreamBitmap();
        EndStream();
        break;
    case StreamCode::End:
        EndStream();
        break;
    case StreamCode::Other:
        break;
    }
    return 0;
}

void CViewStream::AllocStreamBitmap()
{
    m_bmStream.bmBits.reset();
    m_bmStream.bmHeight = std::max(m_nClientHeight, 0);
    m_bmStream.bmWidth = std::max(m_nClientWidth, 0) / 4 * 4;
    m_bmStream.bmWidthBytes = m_bmStream.bmWidth * 4;
    const std::size_t bytes =
        std::size_t(m_bmStream.bmWidthBytes) * std::size_t(m_bmStream.bmHeight);
    // A view too small for one pixel has no buffer, as before the first start; so has one
    // whose buffer cannot be had, and the stream shows nothing.
    if (bytes != 0)
        m_bmStream.bmBits.reset(new (std::nothrow) unsigned char[bytes]());
    if (!m_bmStream.bmBits)
        m_bmStream.bmWidth = m_bmStream.bmHeight = m_bmStream.bmWidthBytes = 0;
    // All of the new buffer is still to be shown.
    m_nChangedFrom = 0;
    m_nChangedTo = m_bmStream.bmHeight;
}

void CViewStream::CopyStreamRow(int r)
{
    if (!m_bmStream.bmBits || !m_pSourcePixels)
        return;
    if (r < 0 || r >= m_nSourceHeight || r >= m_bmStream.bmHeight)
        return;
    const int width = std::min(m_nSourceWidth, m_bmStream.bmWidth);
    const unsigned char* from = m_pSourcePixels.get() + std::size_t(r) * m_nSourceWidth * 3;
    unsigned char* to = m_bmStream.bmBits.get() + std::size_t(r) * m_bmStream.bmWidthBytes;
    for (int j = 0; j < width; ++j, from += 3, to += 4) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
    }
    MarkRowsChanged(r, r + 1);
}

void CViewStream::MarkRowsChanged(int first, int end)
{
    if (m_nChangedFrom >= m_nChangedTo) {
        m_nChangedFrom = first;
        m_nChangedTo = end;
        return;
    }
    m_nChangedFrom = std::min(m_nChangedFrom, first);
    m_nChangedTo = std::max(m_nChangedTo, end);
}

void CViewStream::PaintStreamBitmap()
{
    // A tall picture sends many more rows than a view shows: rows below the window's bottom,
    // and rows already on screen, are not drawn again.
    const int end = std::min({m_nChangedTo, m_bmStream.bmHeight, m_nClientHeight});
    const int first = m_nChangedFrom;
    m_nChangedFrom = m_nChangedTo = 0;
    if (m_bmStream.bmBits && first < end)
        DrawStreamBitmap(m_bmStream, first, end - first);
}

void CViewStream::StreamPictureCovered()
{
    if (m_bmStream.bmBits)
        MarkRowsChanged(0, m_bmStream.bmHeight);
}

void CViewStream::EndStream()
{
    m_bBusy = false;
    ShowArrowCursor();
    // A picture of the largest size holds 200 MB; the buffer on screen is all that stays.
    m_pSourcePixels.reset();
    m_nSourceWidth = 0;
    m_nSourceHeight = 0;
}

bool CViewStream::SetStreamSource(const unsigned char* payload, std::size_t size)
{
    StreamPicture picture;
    if (!DecodeStreamPicture(payload, size, &picture))
        return false;
    // The old picture goes first, so that two never need room at once.
    m_pSourcePixels.reset();
    m_nSourceWidth = 0;
    m_nSourceHeight = 0;
    const std::size_t bytes = std::size_t(picture.width) * std::size_t(picture.height) * 3;
    std::unique_ptr<unsigned char[]> pixels(new (std::nothrow) unsigned char[bytes]);
    if (!pixels)
        return false;
    std::memcpy(pixels.get(), picture.rgb, bytes);
    m_pSourcePixels = std::move(pixels);
    m_nSourceWidth = picture.width;
    m_nSourceHeight = picture.height;
    return true;
}
