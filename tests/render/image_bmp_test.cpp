// BMP files from RGB rows, SaveBmp, and BMP file images packed from captures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "render/BmpWriter.h"
#include "render/COPGLImageData.h"
#include "render/image_test_files.h"

namespace
{

// A picture whose every pixel is different: red the column, green the row, blue fixed.
Bytes Pattern(int width, int height)
{
    // Pixel (x, y) starts at byte (y * width + x) * 3, with rows in input order. The casts wrap
    // past width 245 or height 155, so only smaller pictures keep every pixel distinct.
    Bytes rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgb.push_back(static_cast<std::uint8_t>(10 + x));
            rgb.push_back(static_cast<std::uint8_t>(100 + y));
            rgb.push_back(200);
        }
    return rgb;
}

} // namespace

// Widths are rounded to the nearest multiple of four, and ties go down: 6 gives 4, 10 gives 8, 801
// gives 800. Widths 1 and 2 go up to 4 rather than 0. Zero and negative widths give 0.
TEST(BmpRowPixels, NearestMultipleOfFourAndNeverEmpty)
{
    const struct {
        int width;
        int row;
    } cases[] = {
        {0, 0}, {-3, 0}, {1, 4}, {2, 4}, {3, 4},  {4, 4},   {5, 4},
        {6, 4}, {7, 8},  {8, 8}, {9, 8}, {10, 8}, {11, 12}, {801, 800},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BmpRowPixels(c.width), c.row) << "width " << c.width;
}

TEST(WriteBmpFile, HeaderByteByByte)
{
    TempDir dir;
    const Bytes rgb = Pattern(8, 2);
    ASSERT_TRUE(WriteBmpFile(dir.File("a.bmp").c_str(), 8, 2, rgb.data()));
    const Bytes file = ReadBytes(dir.File("a.bmp"));
    // 8 x 2 pixels: a 48-byte pixel block, 102 bytes in all.
    const Bytes header = {
        'B', 'M', 102, 0, 0, 0, // type, file size
        0,   0,   0,   0,       // reserved
        54,  0,   0,   0,       // offset of the pixels
        40,  0,   0,   0,       // biSize
        8,   0,   0,   0,       // biWidth
        2,   0,   0,   0,       // biHeight, bottom row first
        1,   0,   24,  0,       // biPlanes, biBitCount
        0,   0,   0,   0,       // BI_RGB
        48,  0,   0,   0,       // biSizeImage
        0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    };
    ASSERT_EQ(file.size(), 102u);
    // Only the 54 header bytes are compared here; the next test checks the pixel bytes.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 54), header);
}

TEST(WriteBmpFile, FirstPixelIsBottomLeftAsBlueGreenRed)
{
    TempDir dir;
    Bytes rgb = Pattern(4, 3);
    // Bytes 0 to 2 of the input are the first pixel of its first row. The expected {3, 2, 1} at
    // offset 54 shows two things: that row is written as the file's bottom row, and each pixel's
    // channels are reversed.
    rgb[0] = 1; // bottom-left pixel: the first of the rows, bottom first
    rgb[1] = 2;
    rgb[2] = 3;
    ASSERT_TRUE(WriteBmpFile(dir.File("a.bmp").c_str(), 4, 3, rgb.data()));
    const Bytes file = ReadBytes(dir.File("a.bmp"));
    ASSERT_GE(file.size(), 57u);
    EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 57), (Bytes{3, 2, 1}));
}

TEST(WriteBmpFile, RowsCutOrWidenedToMultiplesOfFour)
{
    // Widths 1 and 2 would round to empty rows; they are widened to 4 like width 3,
    // repeating the last pixel, so the picture is not lost.
    const struct {
        int width;
        int row;
    } cases[] = {{1, 4}, {2, 4}, {3, 4}, {5, 4}, {6, 4}, {7, 8}, {8, 8}};
    const int height = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        TempDir dir;
        const Bytes rgb = Pattern(c.width, height);
        ASSERT_TRUE(WriteBmpFile(dir.File("a.bmp").c_str(), c.width, height, rgb.data()));
        const Bytes file = ReadBytes(dir.File("a.bmp"));
        // A row is always a multiple of four pixels, so each row is a multiple of 12 bytes and
        // needs no padding. For example, width 7 becomes 8, and 8 * 3 * 3 = 72, so the file is 126
        // bytes.
        const std::size_t block = static_cast<std::size_t>(c.row) * height * 3;
        ASSERT_EQ(file.size(), 54 + block);
        // The width field at offset 18 holds the adjusted row width, not the requested one. The
        // size at 34 counts only the pixel block.
        EXPECT_EQ(U32At(file, 2), 54 + block);
        EXPECT_EQ(U32At(file, 18), static_cast<std::uint32_t>(c.row));
        EXPECT_EQ(U32At(file, 22), static_cast<std::uint32_t>(height));
        EXPECT_EQ(U32At(file, 34), block);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < c.row; ++x) {
                // Width 3 is widened to 4, and pixel x = 3 copies x = 2. Width 5 is cut to 4, so
                // its fifth column never reaches the file.
                const int source = x < c.width ? x : c.width - 1;
                const std::size_t at = 54 + (static_cast<std::size_t>(y) * c.row + x) * 3;
                // Blue is constant, so green identifies the row and red the column. Row y of the
                // input must land on file row y.
                EXPECT_EQ(file[at], 200);
                EXPECT_EQ(file[at + 1], 100 + y);
                EXPECT_EQ(file[at + 2], 10 + source) << "x " << x << " y " << y;
            }
    }
}

TEST(WriteBmpFile, NothingToWriteOrNoWayToWriteIsFalse)
{
    TempDir dir;
    const Bytes rgb = Pattern(4, 4);
    EXPECT_FALSE(WriteBmpFile(dir.File("w0.bmp").c_str(), 0, 4, rgb.data()));
    EXPECT_FALSE(WriteBmpFile(dir.File("h0.bmp").c_str(), 4, 0, rgb.data()));
    // Zero width, zero height and null pixels are each refused. Only the first is also checked for
    // leaving no file behind.
    EXPECT_FALSE(WriteBmpFile(dir.File("null.bmp").c_str(), 4, 4, nullptr));
    EXPECT_FALSE(std::filesystem::exists(dir.File("w0.bmp")));

    EXPECT_FALSE(WriteBmpFile(dir.File("no/such/dir/a.bmp").c_str(), 4, 4, rgb.data()));
    // The scratch directory itself is passed as the file path, so opening it for writing fails.
    EXPECT_FALSE(WriteBmpFile(dir.path.c_str(), 4, 4, rgb.data()));
    // 65536 x 65536 x 3 does not fit the 32-bit size fields (and wraps 32-bit
    // arithmetic to 0); it is refused before a byte of the pixels is read.
    EXPECT_FALSE(WriteBmpFile(dir.File("huge.bmp").c_str(), 65536, 65536, rgb.data()));
    // The pixel buffer is only 48 bytes, so the refusal must also leave no file.
    EXPECT_FALSE(std::filesystem::exists(dir.File("huge.bmp")));
}

TEST(WriteBmpFile, FailedWriteIsNotReportedAsSuccess)
{
    // /dev/full opens fine and refuses every byte; the header fits the stdio buffer,
    // so only checking the close catches it.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    const Bytes rgb = Pattern(4, 1);
    EXPECT_FALSE(WriteBmpFile("/dev/full", 4, 1, rgb.data()));
}

TEST(SaveBmp, RgbaImageDropsAlpha)
{
    TempDir dir;
    COPGLImageData image;
    // A third argument of 1 gives four bytes per pixel, 16 in all. Pixel i holds 4i+1 to 4i+4, and
    // its fourth byte is dropped. The expected size is 54 + 4 * 3 = 66.
    ASSERT_TRUE(image.Allocate(4, 1, 1));
    for (int i = 0; i < 16; ++i)
        image.pixels[i] = static_cast<unsigned char>(i + 1);
    ASSERT_TRUE(image.SaveBmp(dir.File("a.bmp").c_str()));
    const Bytes file = ReadBytes(dir.File("a.bmp"));
    ASSERT_EQ(file.size(), 66u);
    EXPECT_EQ(Bytes(file.begin() + 54, file.end()),
              (Bytes{3, 2, 1, 7, 6, 5, 11, 10, 9, 15, 14, 13}));
}

TEST(SaveBmp, RgbImageWrittenAsIs)
{
    TempDir dir;
    COPGLImageData image;
    // With no alpha, the 24 pattern bytes are copied straight in. The first pixel (10, 100, 200)
    // reaches the file as {200, 100, 10}.
    ASSERT_TRUE(image.Allocate(4, 2, 0));
    const Bytes rgb = Pattern(4, 2);
    std::copy(rgb.begin(), rgb.end(), image.pixels);
    ASSERT_TRUE(image.SaveBmp(dir.File("a.bmp").c_str()));
    const Bytes file = ReadBytes(dir.File("a.bmp"));
    ASSERT_EQ(file.size(), 54u + 24u);
    EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 57), (Bytes{200, 100, 10}));
}

TEST(SaveBmp, ImageWithoutPixelsIsFalse)
{
    TempDir dir;
    COPGLImageData image;
    // A default image has no pixels, so nothing is written.
    EXPECT_FALSE(image.SaveBmp(dir.File("a.bmp").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir.File("a.bmp")));
}

TEST(PackBmpImage, BlockHoldsHeaderAndBottomUpBgrPixels)
{
    const struct {
        int width;
        int height;
        int alpha;
    } cases[] = {
        {800, 600, 1},   // the clipboard capture of an 801 x 600 view
        {1600, 1200, 1}, // the print capture of the same view
        {4, 1, 1},
        {4, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        auto image = std::make_unique<COPGLImageData>();
        ASSERT_TRUE(image->Allocate(c.width, c.height, c.alpha));
        const int step = c.alpha ? 4 : 3;
        const std::size_t count = static_cast<std::size_t>(c.width) * c.height;
        // Each pixel stores its own index in its first three bytes, low byte first. The largest
        // index, 1,919,999, fits in 24 bits, so every sampled pixel is unique. Allocate
        // zero-fills, so the alpha byte stays 0.
        for (std::size_t i = 0; i < count; ++i) {
            image->pixels[i * step] = static_cast<unsigned char>(i);
            image->pixels[i * step + 1] = static_cast<unsigned char>(i >> 8);
            image->pixels[i * step + 2] = static_cast<unsigned char>(i >> 16);
        }
        // The image is moved in, so PackBmpImage takes ownership of the capture.
        const PackedBmp packed = PackBmpImage(std::move(image));
        ASSERT_TRUE(packed);
        EXPECT_EQ(packed.width, c.width);
        EXPECT_EQ(packed.height, c.height);
        ASSERT_EQ(packed.bytes.size(), 54 + count * 3);
        const unsigned char* block = packed.data();
        const Bytes header(block, block + 54);
        EXPECT_EQ(header[0], 'B');
        EXPECT_EQ(header[1], 'M');
        EXPECT_EQ(U32At(header, 2), 54 + count * 3);
        EXPECT_EQ(U32At(header, 10), 54u);
        EXPECT_EQ(U32At(header, 18), static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(U32At(header, 22), static_cast<std::uint32_t>(c.height));
        EXPECT_EQ(U32At(header, 34), count * 3);
        // The first, middle and last pixels are checked. Pixel i of the capture must sit at block
        // offset 54 + 3i, with its bytes reversed.
        for (std::size_t i : {std::size_t{0}, count / 2, count - 1}) {
            const unsigned char* px = block + 54 + i * 3;
            EXPECT_EQ(px[0], static_cast<unsigned char>(i >> 16)) << "pixel " << i;
            EXPECT_EQ(px[1], static_cast<unsigned char>(i >> 8));
            EXPECT_EQ(px[2], static_cast<unsigned char>(i));
        }
    }
}

TEST(PackBmpImage, EmptyCaptureGivesHeaderOnlyAndNullGivesNothing)
{
    auto image = std::make_unique<COPGLImageData>();
    // A zero-width capture still packs. It keeps its height of 600, and its file size is just the
    // 54 header bytes.
    ASSERT_TRUE(image->Allocate(0, 600, 1));
    const PackedBmp packed = PackBmpImage(std::move(image));
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed.width, 0);
    EXPECT_EQ(packed.height, 600);
    EXPECT_EQ(U32At(packed.bytes, 2), 54u);

    // A null capture yields a PackedBmp that tests false and has zero width and height.
    const PackedBmp none = PackBmpImage(nullptr);
    EXPECT_FALSE(none);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
}
