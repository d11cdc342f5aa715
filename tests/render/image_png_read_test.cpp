// PNG files of every kind read as 8-bit RGB rows, top row first; unreadable ones refused with
// their reason.
#include <gtest/gtest.h>

#include <png.h>

#include <fstream>
#include <sys/stat.h>
#include <vector>

#include "TestSupport.h"
#include "render/PngReader.h"

namespace
{

// Writes pixels (rows top first, in the given libpng format) as a PNG.
bool WriteTestPng(const std::string& path, png_uint_32 format, int width, int height,
                  const std::vector<unsigned char>& pixels)
{
    // The simplified libpng API needs a zeroed png_image with only the version, format and size
    // set before writing.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.format = format;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    // A row stride of 0 means packed rows of width times the format's channel count in bytes, so
    // pixels must hold exactly width * height * channels bytes; libpng returns nonzero on success.
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

TEST(ReadPngFile, ReadsEachColourTypeAsRgbTopRowFirst)
{
    const struct {
        const char* name;
        png_uint_32 format;
        std::vector<unsigned char> pixels; // 2 x 2, top row first
        std::vector<unsigned char> rgb;
    } cases[] = {
        {"RGB",
         PNG_FORMAT_RGB,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"grey",
         PNG_FORMAT_GRAY,
         {0, 50, 200, 255},
         {0, 0, 0, 50, 50, 50, 200, 200, 200, 255, 255, 255}},
        // Transparent pixels lie on black; opaque ones keep their colour.
        {"RGBA",
         PNG_FORMAT_RGBA,
         {10, 20, 30, 255, 40, 50, 60, 0, 70, 80, 90, 255, 200, 200, 200, 0},
         {10, 20, 30, 0, 0, 0, 70, 80, 90, 0, 0, 0}},
    };
    // Each case gets a fresh scratch directory, so no file from an earlier case is read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("p.png");
        ASSERT_TRUE(WriteTestPng(path, c.format, 2, 2, c.pixels));
        PngPicture picture;
        std::string reason;
        ASSERT_TRUE(ReadPngFile(path.c_str(), 8192, &picture, &reason)) << reason;
        EXPECT_EQ(picture.width, 2);
        EXPECT_EQ(picture.height, 2);
        // Grey values are copied into all three channels, and RGBA pixels with alpha 0 come back
        // as 0, 0, 0 while those with alpha 255 keep their colour, so no alpha byte reaches rgb.
        EXPECT_EQ(picture.rgb, c.rgb);
    }
}

TEST(ReadPngFile, RefusesWhatIsNoReadablePictureWithItsReason)
{
    TempDir dir;
    // 3 * 5 * 4 = 60 bytes of mid grey make a picture 5 pixels wide and 4 tall.
    const std::vector<unsigned char> rgb(3 * 5 * 4, 128);
    ASSERT_TRUE(WriteTestPng(dir.File("wide.png"), PNG_FORMAT_RGB, 5, 4, rgb));
    {
        // The temporary stream is closed at the end of the statement, before anything reads the
        // file.
        std::ofstream(dir.File("text.png")) << "plain text, no picture";
    }
    {
        // A PNG cut off in the middle of its pixel data.
        std::ifstream in(dir.File("wide.png"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // Dropping the last 20 bytes removes the 12-byte end chunk and reaches into the chunk
        // before it.
        std::ofstream(dir.File("cut.png"), std::ios::binary) << bytes.substr(0, bytes.size() - 20);
    }
    // Opening a fifo for reading waits for a writer, so this case only finishes if the reader
    // refuses the fifo without waiting for one.
    ASSERT_EQ(::mkfifo(dir.File("fifo.png").c_str(), 0600), 0);

    const struct {
        std::string path;
        int maxSide;
        const char* reason;
    } cases[] = {
        {dir.File("missing.png"), 8192, "No such file"},
        {dir.File("text.png"), 8192, "PNG"},
        {dir.File("cut.png"), 8192, ""},
        {dir.File("fifo.png"), 8192, "not a regular file"},
        {dir.path, 8192, "directory"},
        {dir.File("wide.png"), 4, "5 x 4 pixels, more than 4 x 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        PngPicture picture;
        std::string reason;
        EXPECT_FALSE(ReadPngFile(c.path.c_str(), c.maxSide, &picture, &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        // A refused file must leave the picture's pixels empty.
        EXPECT_TRUE(picture.rgb.empty());
    }
    PngPicture fits;
    std::string reason;
    // The limit admits a side equal to it: 5 x 4 passes with a limit of 5, though it fails with 4.
    EXPECT_TRUE(ReadPngFile(dir.File("wide.png").c_str(), 5, &fits, &reason)) << reason;
}

} // namespace
