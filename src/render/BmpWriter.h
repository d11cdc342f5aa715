// Writing 24-bit BMP pictures: to a file from RGB rows, and as a whole BMP file image
// in one calloc'd memory block (for the clipboard and the printout) from a capture.
// Blocks returned here belong to the caller, who releases them with free.
#pragma once

#include <memory>
#include <vector>

#include <cstdint>

#include "platform/sys/Failure.h"

class COPGLImageData;

// Size of the BMP file header plus the info header in front of the pixels.
constexpr int kBmpHeaderSize = 54;

// Writes width x height RGB pixels (rows bottom first, no padding) as a BMP whose rows
// are cut or widened to a multiple of 4 pixels (at least 4). The file replaces the old one
// only once it is complete, so a failure leaves no partial picture and the old file as it
// was; false, with the reason in *failure, when nothing could be written or a write failed.
bool WriteBmpFile(const char* path, int width, int height, const unsigned char* rgb,
                  Failure* failure = nullptr);
// The same for pixels of 3 (RGB) or 4 (RGBA, the alpha dropped) bytes.
bool WriteBmpPixels(const char* path, int width, int height, const unsigned char* pixels,
                    int bytesPerPixel, Failure* failure = nullptr);

// Row length WriteBmpFile writes for a picture of the given width (0 for width <= 0).
int BmpRowPixels(int width);

// Fills the 54 header bytes for a bottom-up 24-bit picture of width x height.
void FillBmpHeader(unsigned char* header, int width, int height);

// A BMP file image in memory, as the clipboard and the printout take it: the 54 header bytes,
// then the pixels, bottom row first. Without bytes when there is no picture.
struct PackedBmp {
    std::vector<unsigned char> bytes;
    int width = 0;
    int height = 0;

    explicit operator bool() const { return !bytes.empty(); }
    const unsigned char* data() const { return bytes.data(); }
};

// Packs a captured image (RGBA or RGB, bottom row first) into a BMP file image of
// 54 + w x h x 3 bytes; an empty one when there is no image or no memory for the packing.
PackedBmp PackBmpImage(std::unique_ptr<COPGLImageData> image);
