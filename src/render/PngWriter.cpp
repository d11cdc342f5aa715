#include "render/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "render/COPGLImageData.h"

namespace
{

// Everything libpng touches after setjmp lives here, outside the function that calls
// setjmp, so a longjmp cannot leave a local in an unspecified state.
struct PngWrite {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<unsigned char> row;
};

bool WriteRows(PngWrite& state, const COPGLImageData& image)
{
    if (setjmp(png_jmpbuf(state.png)))
        return false;
    png_init_io(state.png, state.file);
    png_set_IHDR(state.png, state.info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(state.png, state.info);

    const int step = image.BytesPerPixel();
    const std::size_t sourceRow = static_cast<std::size_t>(image.width) * step;
    // The image keeps its bottom row first; a PNG starts at the top.
    for (int y = image.height - 1; y >= 0; --y) {
        const unsigned char* from = image.pixels + sourceRow * static_cast<std::size_t>(y);
        unsigned char* to = state.row.data();
        for (int x = 0; x < image.width; ++x, from += step, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
        png_write_row(state.png, state.row.data());
    }
    png_write_end(state.png, nullptr);
    return true;
}

} // namespace

bool WritePngFile(const char* path, const COPGLImageData& image)
{
    // PNG dimensions are limited to 2^31 - 1, which any positive int satisfies.
    if (!path || !image.pixels || image.width <= 0 || image.height <= 0)
        return false;

    PngWrite state;
    state.row.resize(static_cast<std::size_t>(image.width) * 3);
    state.file = std::fopen(path, "wb");
    if (!state.file)
        return false;
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (state.png)
        state.info = png_create_info_struct(state.png);

    bool written = state.info && WriteRows(state, image);
    png_destroy_write_struct(&state.png, &state.info);
    if (std::fclose(state.file) != 0)
        written = false;
    // Only a file of our own making is removed; a device or pipe given as the path stays.
    std::error_code error;
    if (!written && std::filesystem::is_regular_file(path, error))
        std::remove(path);
    return written;
}
