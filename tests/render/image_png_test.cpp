// PNG files written from images, read back with libpng.
#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>

#include "render/COPGLImageData.h"
#include "render/PngWriter.h"
#include "render/image_test_files.h"

namespace
{

// hasAlpha starts true, so a file that was never read cannot pass the check that the alpha channel
// was dropped.
struct PngContents {
    bool ok = false;
    int width = 0;
    int height = 0;
    bool hasAlpha = true;
    Bytes rgb; // top row first, as stored
};

PngContents ReadPng(const std::string& path)
{
    PngContents out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Only the header is read here; on failure ok stays false and the sizes stay 0.
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return out;
    // The file's own format is recorded before it is replaced by the format to read into.
    out.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    image.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE uses the format just set, 3 bytes per pixel: 3 * 2 * 3 = 18 bytes for the 3 x
    // 2 test image.
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means packed rows, kept in the file's top-first order.
    out.ok = png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
    return out;
}

} // namespace

TEST(WritePngFile, RoundTripFlipsRowsAndDropsAlpha)
{
    for (int alpha : {1, 0}) {
        SCOPED_TRACE(alpha ? "RGBA" : "RGB");
        const int w = 3, h = 2;
        COPGLImageData image;
        ASSERT_TRUE(image.Allocate(w, h, alpha));
        // The bytes per pixel follow the alpha flag given to Allocate; the fill below steps by it
        // and writes px[3] only when there is a fourth byte.
        const int step = image.BytesPerPixel();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char* px = image.pixels + (y * w + x) * step;
                // Each channel encodes its pixel's place: x = 2, y = 1 gives red 21 and green 52.
                px[0] = static_cast<unsigned char>(10 * x + 1);
                px[1] = static_cast<unsigned char>(50 * y + 2);
                px[2] = 99;
                if (alpha)
                    px[3] = 0; // must not make the picture transparent
            }
        TempDir dir;
        ASSERT_TRUE(WritePngFile(dir.File("a.png").c_str(), image));
        const PngContents png = ReadPng(dir.File("a.png"));
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.width, w);
        EXPECT_EQ(png.height, h);
        // Even a 4-byte-per-pixel image yields a file without an alpha channel.
        EXPECT_FALSE(png.hasAlpha);
        // The image's bottom row (y = 0) is the PNG's last row.
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x) {
                // PNG row 0 holds image row h - 1 = 1, and PNG row 1 holds image row 0.
                const int y = h - 1 - row;
                const std::uint8_t* px = png.rgb.data() + (row * w + x) * 3;
                EXPECT_EQ(px[0], 10 * x + 1);
                EXPECT_EQ(px[1], 50 * y + 2);
                EXPECT_EQ(px[2], 99);
            }
    }
}

TEST(WritePngFile, FailuresLeaveNoFile)
{
    TempDir dir;
    COPGLImageData empty;
    // A default image has no pixels, so the write fails and must leave no file behind.
    EXPECT_FALSE(WritePngFile(dir.File("empty.png").c_str(), empty));
    EXPECT_FALSE(std::filesystem::exists(dir.File("empty.png")));

    COPGLImageData image;
    ASSERT_TRUE(image.Allocate(2, 2, 1));
    EXPECT_FALSE(WritePngFile(dir.File("no/such/dir/a.png").c_str(), image));
    // Writing to an existing directory fails, and the failure path must not remove the directory.
    EXPECT_FALSE(WritePngFile(dir.path.c_str(), image));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path));
}

TEST(WritePngFile, FailedWriteIsNotReportedAsSuccess)
{
    // Every byte to /dev/full fails; the device itself must survive the clean-up.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    COPGLImageData image;
    ASSERT_TRUE(image.Allocate(64, 64, 0));
    EXPECT_FALSE(WritePngFile("/dev/full", image));
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}
