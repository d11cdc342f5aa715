// The archive layout of COPGLImageData.
#include <gtest/gtest.h>

#include "platform/CArchive.h"
#include "render/COPGLImageData.h"
#include "render/image_test_files.h"

namespace
{

// Serializes the image into a memory stream and returns the bytes written.
Bytes Store(COPGLImageData& image)
{
    CMemoryArchiveStream stream;
    CArchive ar(stream, CArchive::store);
    image.Serialize(ar);
    return stream.Bytes();
}

// Four 32-bit fields, each little-endian (byte i is v >> 8i): width, height, alpha flag and byte
// count.
Bytes Fields(std::int32_t w, std::int32_t h, std::int32_t alpha, std::int32_t count)
{
    Bytes out;
    for (std::int32_t v : {w, h, alpha, count})
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    return out;
}

// Loads bytes into image; the cause of the exception, or none.
CArchiveException::Cause Load(COPGLImageData& image, const Bytes& bytes)
{
    CMemoryArchiveStream stream(bytes);
    CArchive ar(stream, CArchive::load);
    try {
        image.Serialize(ar);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}

} // namespace

TEST(ImageArchive, RgbaImageOfThreeByTwo)
{
    COPGLImageData image;
    // 3 x 2 pixels with alpha take 3 * 2 * 4 = 24 bytes.
    ASSERT_TRUE(image.Allocate(3, 2, 1));
    for (int i = 0; i < 24; ++i)
        image.pixels[i] = static_cast<unsigned char>(100 + i);
    const Bytes stored = Store(image);

    // 12 bytes of fields, the count 24, then the 24 pixel bytes.
    Bytes expected = Fields(3, 2, 1, 24);
    for (int i = 0; i < 24; ++i)
        expected.push_back(static_cast<std::uint8_t>(100 + i));
    EXPECT_EQ(stored, expected);

    COPGLImageData loaded;
    ASSERT_EQ(Load(loaded, stored), CArchiveException::none);
    EXPECT_EQ(loaded.width, 3);
    EXPECT_EQ(loaded.height, 2);
    EXPECT_EQ(loaded.hasAlpha, 1);
    ASSERT_TRUE(loaded.HasPixels());
    // The pixels start after the four 4-byte fields, at offset 16.
    EXPECT_EQ(Bytes(loaded.pixels, loaded.pixels + 24),
              Bytes(expected.begin() + 16, expected.end()));
}

TEST(ImageArchive, ImageWithoutPixelsStoresCountZero)
{
    COPGLImageData image;
    // An image with no pixel block stores a count of 0, even when its height is 4.
    EXPECT_EQ(Store(image), Fields(0, 0, 0, 0));
    ASSERT_TRUE(image.Allocate(0, 4, 0));
    EXPECT_EQ(Store(image), Fields(0, 4, 0, 0));

    COPGLImageData loaded;
    // A count of 0 loads the size without any pixels.
    ASSERT_EQ(Load(loaded, Fields(5, 4, 0, 0)), CArchiveException::none);
    EXPECT_EQ(loaded.width, 5);
    EXPECT_EQ(loaded.height, 4);
    EXPECT_FALSE(loaded.HasPixels());
}

TEST(ImageArchive, InconsistentOrShortDataIsRefusedAndLeavesTheImage)
{
    // A count that disagrees with the size would let a reader of width x height pixels
    // run off the block, so it is refused rather than taken as it is.
    const struct {
        const char* name;
        Bytes bytes;
        CArchiveException::Cause cause;
    } cases[] = {
        {"count too small",
         [] {
             // 3 x 2 with alpha needs a count of 24, not 6.
             Bytes b = Fields(3, 2, 1, 6);
             b.resize(b.size() + 6);
             return b;
         }(),
         CArchiveException::badData},
        {"count too large",
         [] {
             // The test expects a count of 4 for a 1 x 1 image without alpha to be refused.
             Bytes b = Fields(1, 1, 0, 4);
             b.resize(b.size() + 4);
             return b;
         }(),
         CArchiveException::badData},
        {"negative size", Fields(-1, 2, 0, 0), CArchiveException::badData},
        {"pixels missing",
         [] {
             // The count 6 fits 2 x 1 without alpha, but only 5 pixel bytes follow, so loading
             // ends at the end of the data.
             Bytes b = Fields(2, 1, 0, 6);
             b.resize(b.size() + 5);
             return b;
         }(),
         CArchiveException::endOfFile},
        {"fields cut", Bytes{3, 0, 0, 0, 2, 0}, CArchiveException::endOfFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        COPGLImageData image;
        ASSERT_TRUE(image.Allocate(1, 1, 0));
        image.pixels[0] = 77;
        EXPECT_EQ(Load(image, c.bytes), c.cause);
        EXPECT_EQ(image.width, 1);
        EXPECT_EQ(image.height, 1);
        ASSERT_TRUE(image.HasPixels());
        // Every failed load must keep the old 1 x 1 image and its pixel byte 77, so a load either
        // completes or changes nothing.
        EXPECT_EQ(image.pixels[0], 77);
    }
}
