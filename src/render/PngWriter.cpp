#include "render/PngWriter.h"

#include <png.h>

#include <new>
#include <string>
#include <vector>

#include "platform/sys/ReplacingFile.h"
#include "render/COPGLImageData.h"

namespace
{

// Everything libpng touches after setjmp lives here, outside the function that calls
// setjmp, so a longjmp cannot leave a local in an unspecified state.
struct PngWrite {
    ReplacingFile file;
    Failure* failure = nullptr;
    std::string path;
    bool failed = false; // the failure is filled in already
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<unsigned char> row;
};

void WriteData(png_structp png, png_bytep data, png_size_t length)
{
    auto* state = static_cast<PngWrite*>(png_get_io_ptr(png));
    if (!state->file.Write(data, length, state->failure)) {
        state->failed = true;
        png_error(png, "write failed");
    }
}

void FlushData(png_structp) {}

// libpng would print its messages on standard error; they become the failure instead.
void OnError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<PngWrite*>(png_get_error_ptr(png));
    if (!state->failed) {
        state->failed = true;
        Fail(state->failure, "write", state->path, std::string("PNG encoder: ") + message);
    }
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

bool WriteRows(PngWrite& state, const COPGLImageData& image)
{
    if (setjmp(png_jmpbuf(state.png)))
        return false;
    png_set_write_fn(state.png, &state, WriteData, FlushData);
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

bool WritePngFile(const char* path, const COPGLImageData& image, Failure* failure)
{
    if (!path)
        return Fail(failure, "write", "a PNG file", "no path");
    // PNG dimensions are limited to 2^31 - 1, which any positive int satisfies.
    if (!image.pixels || image.width <= 0 || image.height <= 0)
        return Fail(failure, "write", path, "no picture to write");

    PngWrite state;
    state.failure = failure;
    state.path = path;
    try {
        state.row.resize(static_cast<std::size_t>(image.width) * 3);
    } catch (const std::bad_alloc&) {
        return FailOutOfMemory(failure, "write", path, "a row of the picture");
    }
    if (!state.file.Open(path, 0666, failure))
        return false;
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    if (state.png)
        state.info = png_create_info_struct(state.png);
    bool written = state.info && WriteRows(state, image);
    png_destroy_write_struct(&state.png, &state.info);
    if (!written && !state.failed)
        FailOutOfMemory(failure, "write", path, "the PNG encoder");
    // An unfinished picture never takes the old one's place.
    if (written)
        written = state.file.Commit(failure);
    else
        state.file.Abandon();
    return written;
}
