// The copied picture on the clipboard: a packed BMP file image (as the view's capture gives it)
// turned into an image that other programs can paste, left with the clipboard manager when
// one runs so that it outlives the program.
#pragma once

#include <wx/image.h>

// The picture of a packed 24-bit bottom-up BMP file image; an invalid image when the block's
// header is not one (the caller keeps the block).
wxImage ImageFromPackedBmp(const unsigned char* block);

// Offers the picture on the clipboard; false when the clipboard could not be opened.
bool PutPackedBmpOnClipboard(const unsigned char* block);
