// COPGLImageData as a buffer and the .mgi reader.
#include <gtest/gtest.h>

#include "render/COPGLImageData.h"
#include "render/image_test_files.h"

namespace
{

// Puts the allocation limit back whatever the test does.
class AllocationLimit
{
  public:
    explicit AllocationLimit(std::uint64_t bytes)
        : previous(COPGLImageData::SetAllocationLimit(bytes))
    {
    }
    ~AllocationLimit() { COPGLImageData::SetAllocationLimit(previous); }

  private:
    std::uint64_t previous;
};

Bytes PixelsOf(const COPGLImageData& image)
{
    if (!image.pixels)
        return {};
    return Bytes(image.pixels, image.pixels + image.PixelByteCount());
}

// A 1 x 1 image whose single pixel shows whether a failed load left it alone.
void MakeMarker(COPGLImageData& image)
{
    ASSERT_TRUE(image.Allocate(1, 1, 0));
    image.pixels[0] = 11;
    image.pixels[1] = 22;
    image.pixels[2] = 33;
}

void ExpectMarker(const COPGLImageData& image)
{
    EXPECT_EQ(image.width, 1);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.hasAlpha, 0);
    EXPECT_EQ(PixelsOf(image), (Bytes{11, 22, 33}));
}

} // namespace

TEST(ImageData, NewImageIsEmpty)
{
    COPGLImageData image;
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_EQ(image.hasAlpha, 0);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.PixelByteCount(), 0u);
}

TEST(ImageData, AllocateZeroFillsAndSizesByAlpha)
{
    COPGLImageData image;
    ASSERT_TRUE(image.Allocate(3, 2, 1));
    EXPECT_EQ(image.PixelByteCount(), 24u);
    EXPECT_EQ(PixelsOf(image), Bytes(24, 0));
    ASSERT_TRUE(image.Allocate(3, 2, 0));
    EXPECT_EQ(image.hasAlpha, 0);
    EXPECT_EQ(image.PixelByteCount(), 18u);

    // A zero-sized capture is an image without pixels, not a failure.
    ASSERT_TRUE(image.Allocate(0, 5, 1));
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.height, 5);
}

TEST(ImageData, AllocateRefusesImpossibleSizesAndKeepsTheImage)
{
    COPGLImageData image;
    MakeMarker(image);
    EXPECT_FALSE(image.Allocate(-1, 4, 1));
    ExpectMarker(image);
    // 65536 x 65536 x 4 wraps to 0 in 32-bit arithmetic, which would pass for an empty
    // image; in 64 bits it is 16 GiB, over the lowered limit that stands in for a
    // machine without that much memory.
    AllocationLimit limit(1u << 20);
    EXPECT_FALSE(image.Allocate(65536, 65536, 1));
    ExpectMarker(image);
}

TEST(ImageData, MoveHandsThePixelsOver)
{
    COPGLImageData source;
    MakeMarker(source);
    COPGLImageData target(std::move(source));
    EXPECT_EQ(source.pixels, nullptr);
    EXPECT_EQ(source.width, 0);
    ExpectMarker(target);
    target.Clear();
    EXPECT_EQ(target.pixels, nullptr);
    EXPECT_EQ(target.width, 0);
}

struct MgiCase {
    const char* name;
    Bytes file;
    int width;
    int height;
    Bytes pixels; // expected, RGB, bottom row first
};

class MgiLoad : public ::testing::TestWithParam<MgiCase>
{
};

TEST_P(MgiLoad, LoadsDeclaredSize)
{
    const MgiCase& c = GetParam();
    TempDir dir;
    WriteBytes(dir.File("image.mgi"), c.file);
    COPGLImageData image;
    MakeMarker(image);
    ASSERT_TRUE(image.LoadMgi(dir.File("image.mgi").c_str()));
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.hasAlpha, 0);
    EXPECT_EQ(PixelsOf(image), c.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MgiLoad,
    ::testing::Values(
        // 16 bytes declaring 2 x 2: the first pixel is bytes 4 to 6.
        MgiCase{"Exact2x2",
                {2, 0, 2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                2,
                2,
                {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        // Width and height are little-endian: 0x0102 = 258.
        MgiCase{"LittleEndianWidth",
                [] {
                    Bytes b{2, 1, 1, 0};
                    for (int i = 0; i < 258 * 3; ++i)
                        b.push_back(static_cast<std::uint8_t>(i));
                    return b;
                }(),
                258, 1,
                [] {
                    Bytes b;
                    for (int i = 0; i < 258 * 3; ++i)
                        b.push_back(static_cast<std::uint8_t>(i));
                    return b;
                }()},
        // Nothing to draw: the material goes untextured.
        MgiCase{"ZeroByZero", {0, 0, 0, 0}, 0, 0, {}},
        MgiCase{"ZeroWidth", {0, 0, 7, 0, 1, 2, 3}, 0, 7, {}},
        // Pixels the file is too short for are black.
        MgiCase{"ShortFile", {2, 0, 2, 0, 1, 2, 3, 4}, 2, 2, {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}},
        MgiCase{"HeaderOnly", {2, 0, 1, 0}, 2, 1, Bytes(6, 0)},
        // Bytes after the pixel block are ignored.
        MgiCase{"TrailingBytes", {1, 0, 1, 0, 9, 8, 7, 6, 5}, 1, 1, {9, 8, 7}}),
    [](const ::testing::TestParamInfo<MgiCase>& info) { return info.param.name; });

TEST(MgiLoadFailure, ShortHeaderOrMissingFileLeavesTheImage)
{
    TempDir dir;
    WriteBytes(dir.File("three.mgi"), {2, 0, 2});
    WriteBytes(dir.File("empty.mgi"), {});
    const std::string cases[] = {dir.File("three.mgi"), dir.File("empty.mgi"),
                                 dir.File("missing.mgi"), dir.path};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        COPGLImageData image;
        MakeMarker(image);
        EXPECT_FALSE(image.LoadMgi(path.c_str()));
        ExpectMarker(image);
    }
}

TEST(MgiLoadFailure, SizeThatCannotBeAllocatedFailsTheLoad)
{
    // 65535 x 65535 x 3 is about 12.9 GB; the lowered limit stands in for a machine
    // that cannot give it, without the test asking for that much memory.
    TempDir dir;
    WriteBytes(dir.File("huge.mgi"), {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3});
    AllocationLimit limit(1u << 20);
    COPGLImageData image;
    MakeMarker(image);
    EXPECT_FALSE(image.LoadMgi(dir.File("huge.mgi").c_str()));
    ExpectMarker(image);
}
