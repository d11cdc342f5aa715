// Writing a picture as an 8-bit RGB PNG file through libpng. The image stays the
// caller's; its alpha, if any, is dropped.
#pragma once

#include "platform/sys/Failure.h"

class COPGLImageData;

// Writes image (rows bottom first) as a PNG with the top row first. The file replaces the
// old one only once it is complete; false, with the old file as it was and the reason in
// *failure, when the image has no pixels or anything fails.
bool WritePngFile(const char* path, const COPGLImageData& image, Failure* failure = nullptr);
