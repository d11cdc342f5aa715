/*
 * Turns rows of the stream's four-byte-per-pixel buffer into an RGB wxImage and draws it straight
 * onto the window through a client DC. StreamBitmapImage does the checks and the conversion;
 * PaintStreamBitmapOnWindow draws nothing when that image is empty.
 */
#include "app/stream/StreamBitmapPainter.h"

#include <cstdlib>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/window.h>

#include "app/stream/ViewStream.h"

wxImage StreamBitmapImage(const StreamBitmap& bitmap, int firstRow, int rowCount)
{
    // Written as rowCount > bmHeight - firstRow so the test cannot overflow the way firstRow +
    // rowCount could.
    if (!bitmap.bmBits || bitmap.bmWidth <= 0 || firstRow < 0 || rowCount <= 0 ||
        rowCount > bitmap.bmHeight - firstRow)
        return {};
    const std::size_t pixels = std::size_t(bitmap.bmWidth) * std::size_t(rowCount);
    // wxImage takes the block and frees it with free().
    auto* rgb = static_cast<unsigned char*>(std::malloc(pixels * 3));
    if (!rgb)
        return {};
    unsigned char* to = rgb;
    for (int y = firstRow; y < firstRow + rowCount; ++y) {
        // Rows are bmWidthBytes apart, which may be more than four bytes times bmWidth.
        const unsigned char* from = bitmap.bmBits.get() + std::size_t(y) * bitmap.bmWidthBytes;
        for (int x = 0; x < bitmap.bmWidth; ++x, from += 4, to += 3) {
            // Bytes 2, 1 and 0 of each pixel become red, green and blue; the fourth byte is
            // dropped.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return wxImage(bitmap.bmWidth, rowCount, rgb);
}

void PaintStreamBitmapOnWindow(wxWindow& window, const StreamBitmap& bitmap, int firstRow,
                               int rowCount)
{
    const wxImage image = StreamBitmapImage(bitmap, firstRow, rowCount);
    if (!image.IsOk())
        return;
    wxClientDC dc(&window);
    // Drawn at y = firstRow so the rows land where they belong; false means no mask is used.
    dc.DrawBitmap(wxBitmap(image), 0, firstRow, false);
}
