// Putting the stream's picture buffer on a wx window, for the view's DrawStreamBitmap: the
// buffer's BGRx rows become an image, drawn at the window's top-left outside a paint event,
// as the stream must show each step at once. The next paint of the window draws over it.
#pragma once

#include <wx/image.h>

struct StreamBitmap;
class wxWindow;

// The buffer as an RGB image of bmWidth x bmHeight; an empty image when there is no buffer.
wxImage StreamBitmapImage(const StreamBitmap& bitmap);

void PaintStreamBitmapOnWindow(wxWindow& window, const StreamBitmap& bitmap);
