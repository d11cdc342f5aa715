#include "app/stream/ViewStream.h"

#include <algorithm>
#include <cstring>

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
    // A view too small for one pixel has no buffer, as before the first start.
    if (bytes != 0)
        m_bmStream.bmBits = std::make_unique<unsigned char[]>(bytes); // zero-filled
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
}

void CViewStream::PaintStreamBitmap()
{
    if (m_bmStream.bmBits)
        DrawStreamBitmap(m_bmStream);
}

void CViewStream::EndStream()
{
    m_bBusy = false;
    ShowArrowCursor();
}

bool CViewStream::SetStreamSource(const unsigned char* payload, std::size_t size)
{
    StreamPicture picture;
    if (!DecodeStreamPicture(payload, size, &picture))
        return false;
    const std::size_t bytes = std::size_t(picture.width) * std::size_t(picture.height) * 3;
    auto pixels = std::make_unique_for_overwrite<unsigned char[]>(bytes);
    std::memcpy(pixels.get(), picture.rgb, bytes);
    m_pSourcePixels = std::move(pixels);
    m_nSourceWidth = picture.width;
    m_nSourceHeight = picture.height;
    return true;
}
