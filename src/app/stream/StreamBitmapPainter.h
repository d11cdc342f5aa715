// Putting the stream's picture buffer on a wx window, for the view's DrawStreamBitmap: rows of
// the buffer's BGRx pixels become an image, drawn at their place below the window's top-left
// outside a paint event, as the stream must show each step at once. The next paint of the
// window draws over it.
#pragma once

#include <wx/image.h>

struct StreamBitmap;
class wxWindow;

// rowCount rows of the buffer from firstRow on as an RGB image of bmWidth x rowCount; an empty
// image when there is no buffer or the rows are not all inside it.
wxImage StreamBitmapImage(const StreamBitmap& bitmap, int firstRow, int rowCount);

void PaintStreamBitmapOnWindow(wxWindow& window, const StreamBitmap& bitmap, int firstRow,
                               int rowCount);
