// Reading a PNG file of any colour type and depth as 8-bit RGB rows, top row first, through
// libpng. Transparent parts are laid on black.
#pragma once

#include <string>
#include <vector>

struct PngPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb; // height rows of width x 3 bytes, no padding
};

// Reads path into picture. False, with the reason, when it is not a readable regular file,
// not a PNG, damaged, or wider or taller than maxSide (refused before its pixels are read).
bool ReadPngFile(const char* path, int maxSide, PngPicture* picture, std::string* reason);
