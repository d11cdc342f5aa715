// Writing a picture as an 8-bit RGB PNG file through libpng. The image stays the
// caller's; its alpha, if any, is dropped.
#pragma once

class COPGLImageData;

// Writes image (rows bottom first) as a PNG with the top row first. False, with no
// file left behind, when the image has no pixels or anything fails.
bool WritePngFile(const char* path, const COPGLImageData& image);
