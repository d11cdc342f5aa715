/*
 * Reads a PNG through libpng's simplified API into packed 8-bit RGB, refusing oversized pictures
 * before any pixel memory is allocated. PngRead owns the file and the png_image, so every early
 * return releases both, and Reason turns libpng's message, or its absence, into the caller's text.
 */
#include "render/PngReader.h"

#include <png.h>

#include <cstdio>

#include "platform/sys/RegularFile.h"

namespace
{

// png_image keeps its own state across libpng's error handling; only the file is ours.
struct PngRead {
    png_image image{};
    std::FILE* file = nullptr;
    ~PngRead()
    {
        png_image_free(&image);
        if (file)
            std::fclose(file);
    }
};

std::string Reason(const png_image& image)
{
    return image.message[0] ? image.message : "not a PNG picture";
}

} // namespace

bool ReadPngFile(const char* path, int maxSide, PngPicture* picture, std::string* reason)
{
    PngRead read;
    read.file = OpenRegularFile(path, reason);
    if (!read.file)
        return false;
    read.image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&read.image, read.file)) {
        *reason = Reason(read.image);
        return false;
    }
    // Checked right after the header is read, so an oversized picture costs no buffer; with
    // maxSide 4096, a 5000 x 300 picture is refused.
    if (read.image.width > static_cast<png_uint_32>(maxSide) ||
        read.image.height > static_cast<png_uint_32>(maxSide)) {
        *reason = "the picture is " + std::to_string(read.image.width) + " x " +
                  std::to_string(read.image.height) + " pixels, more than " +
                  std::to_string(maxSide) + " x " + std::to_string(maxSide);
        return false;
    }
    read.image.format = PNG_FORMAT_RGB;
    const png_color black{0, 0, 0};
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(read.image));
    // Transparent pixels are composed over black, and a row stride of 0 asks for packed rows of
    // width x 3 bytes.
    if (!png_image_finish_read(&read.image, &black, rgb.data(), 0, nullptr)) {
        *reason = Reason(read.image);
        return false;
    }
    picture->width = static_cast<int>(read.image.width);
    picture->height = static_cast<int>(read.image.height);
    picture->rgb = std::move(rgb);
    return true;
}
