// The view's side of the picture stream: a 32-bit picture buffer the size of the view, the
// source picture a sender supplies, the busy state, and the dispatcher of the stream's codes.
// The view derives from CViewStream, keeps its client size here and supplies the two window
// operations (putting rows of the buffer on screen, the arrow cursor); this base owns both
// pictures. The source lives from the start code that brings it to the end of its stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// A picture buffer described like a device-independent bitmap: bmHeight rows of bmWidthBytes
// bytes, the top row first, each pixel blue, green, red and an unused byte that stays 0.
struct StreamBitmap {
    std::int32_t bmType = 0;
    std::int32_t bmWidth = 0;
    std::int32_t bmHeight = 0;
    std::int32_t bmWidthBytes = 0;
    std::uint16_t bmPlanes = 1;
    std::uint16_t bmBitsPixel = 32;
    std::unique_ptr<unsigned char[]> bmBits; // none until the first start code
};

// One stream message as it reaches the view: its code and its payload (the transport's).
struct COPYDATASTRUCT {
    std::uint64_t dwData = 0;
    std::uint32_t cbData = 0;
    const void* lpData = nullptr;
};

class CViewStream
{
  public:
    virtual ~CViewStream() = default;

    // Acts on one message by its code; returns the answer every sender gets, which is 0.
    virtual int OnCopyData(const COPYDATASTRUCT* pCopyDataStruct);

    // A black buffer of the client's height and its width rounded down to a multiple of 4.
    void AllocStreamBitmap();
    // Source row r (RGB) into buffer row r (BGRx), as far as both are wide.
    void CopyStreamRow(int r);
    // Puts the buffer's rows changed since they were last shown on the window, as far as the
    // window shows them, at their place below its top-left; nothing when none changed.
    void PaintStreamBitmap();
    // The window was drawn over: the next paint puts the whole buffer back.
    void StreamPictureCovered();
    // Not busy any more, the arrow cursor back, and the source picture let go.
    void EndStream();
    // A start code's payload as the source picture; false, with the source kept, when it is none,
    // and false without a source when there is no memory for it.
    bool SetStreamSource(const unsigned char* payload, std::size_t size);

    StreamBitmap m_bmStream;
    std::int32_t m_nSourceWidth = 0;
    std::int32_t m_nSourceHeight = 0;
    std::unique_ptr<unsigned char[]> m_pSourcePixels; // rows top first, width x 3 bytes, RGB
    bool m_bBusy = false;
    std::int32_t m_nClientWidth = 0; // set by the view on every size change
    std::int32_t m_nClientHeight = 0;

  protected:
    // Draw rowCount rows of the buffer (valid bits) from firstRow on onto the window at
    // (0, firstRow), bmWidth pixels wide.
    virtual void DrawStreamBitmap(const StreamBitmap& bitmap, int firstRow, int rowCount) = 0;
    virtual void ShowArrowCursor() = 0;

  private:
    void MarkRowsChanged(int first, int end);

    // Buffer rows [m_nChangedFrom, m_nChangedTo) differ from what the window shows.
    int m_nChangedFrom = 0;
    int m_nChangedTo = 0;
};
