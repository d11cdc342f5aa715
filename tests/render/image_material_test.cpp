// The process-wide gold and silver images, the directory they come from, and the
// committed material files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "render/MaterialImages.h"
#include "render/image_test_files.h"

namespace
{

Bytes OnePixelMgi(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return {1, 0, 1, 0, r, g, b};
}

Bytes PixelsOf(const COPGLImageData& image)
{
    if (!image.pixels)
        return {};
    return Bytes(image.pixels, image.pixels + image.PixelByteCount());
}

// Each test starts with an empty set of images and the directory of its own scratch folder,
// and leaves the process-wide directory as it found it.
class MaterialImagesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        savedDirectory = g_materialDirectory;
        g_materialDirectory = dir.path + "/";
    }
    void TearDown() override { g_materialDirectory = savedDirectory; }

    TempDir dir;
    std::string savedDirectory;
    MaterialImageSet images;
};

bool SameDirectory(const std::string& a, const std::string& b)
{
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

} // namespace

TEST_F(MaterialImagesTest, LoadsBothImagesFromTheDirectory)
{
    WriteBytes(dir.File("Gold.mgi"), OnePixelMgi(250, 200, 80));
    WriteBytes(dir.File("Silver.mgi"), OnePixelMgi(220, 220, 230));
    EXPECT_TRUE(LoadMaterialImages(images));
    EXPECT_EQ(PixelsOf(images.gold), (Bytes{250, 200, 80}));
    EXPECT_EQ(PixelsOf(images.silver), (Bytes{220, 220, 230}));
}

TEST_F(MaterialImagesTest, EmptyDirectoryReadsNothing)
{
    WriteBytes(dir.File("Gold.mgi"), OnePixelMgi(1, 2, 3));
    g_materialDirectory.clear();
    EXPECT_FALSE(LoadMaterialImages(images));
    EXPECT_FALSE(images.gold.HasPixels());
    EXPECT_FALSE(images.silver.HasPixels());
}

TEST_F(MaterialImagesTest, LoadedImagesAreNotReadAgain)
{
    WriteBytes(dir.File("Gold.mgi"), OnePixelMgi(1, 1, 1));
    WriteBytes(dir.File("Silver.mgi"), OnePixelMgi(2, 2, 2));
    ASSERT_TRUE(LoadMaterialImages(images));
    // New files on disk must not reach images that are already loaded.
    WriteBytes(dir.File("Gold.mgi"), OnePixelMgi(9, 9, 9));
    WriteBytes(dir.File("Silver.mgi"), OnePixelMgi(8, 8, 8));
    EXPECT_FALSE(LoadMaterialImages(images)); // nothing needed loading
    EXPECT_EQ(PixelsOf(images.gold), (Bytes{1, 1, 1}));
    EXPECT_EQ(PixelsOf(images.silver), (Bytes{2, 2, 2}));

    // An image emptied again is read again by the next load.
    images.gold.Clear();
    EXPECT_TRUE(LoadMaterialImages(images));
    EXPECT_EQ(PixelsOf(images.gold), (Bytes{9, 9, 9}));
    EXPECT_EQ(PixelsOf(images.silver), (Bytes{2, 2, 2}));
}

TEST_F(MaterialImagesTest, ResultIsThatOfTheLastLoadAttempted)
{
    WriteBytes(dir.File("Gold.mgi"), OnePixelMgi(1, 2, 3));
    EXPECT_FALSE(LoadMaterialImages(images)); // Silver.mgi is missing
    EXPECT_TRUE(images.gold.HasPixels());
    EXPECT_FALSE(images.silver.HasPixels());

    WriteBytes(dir.File("Silver.mgi"), OnePixelMgi(4, 5, 6));
    EXPECT_TRUE(LoadMaterialImages(images)); // only silver is attempted now
    EXPECT_EQ(PixelsOf(images.gold), (Bytes{1, 2, 3}));
}

TEST(MaterialDirectory, FirstCandidateHoldingAnImageFileWins)
{
    TempDir a, b, c;
    WriteBytes(b.File("Silver.mgi"), OnePixelMgi(0, 0, 0));
    WriteBytes(c.File("Gold.mgi"), OnePixelMgi(0, 0, 0));
    // A folder named like an image file does not count.
    std::filesystem::create_directory(a.File("Gold.mgi"));
    const std::string bSlash = b.path + "/";

    const struct {
        const char* name;
        std::vector<const char*> candidates;
        std::string expected;
    } cases[] = {
        {"first empty", {a.path.c_str(), b.path.c_str(), c.path.c_str()}, b.path + "/"},
        {"first holds one", {c.path.c_str(), b.path.c_str()}, c.path + "/"},
        {"unset skipped", {nullptr, "", c.path.c_str()}, c.path + "/"},
        {"slash kept", {bSlash.c_str(), c.path.c_str()}, bSlash},
        {"none", {a.path.c_str(), "/no/such/directory"}, ""},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        std::string found = "stale";
        EXPECT_EQ(FindMaterialDirectoryAmong(t.candidates.data(),
                                             static_cast<int>(t.candidates.size()), found),
                  !t.expected.empty());
        EXPECT_EQ(found, t.expected);
    }
}

TEST(MaterialDirectory, EnvironmentComesFirstThenTheBuildTree)
{
    TempDir withImages, without;
    WriteBytes(withImages.File("Gold.mgi"), OnePixelMgi(0, 0, 0));
    std::string found;
    {
        ScopedEnv env("TRIGLANCE_MATERIAL_DIR", withImages.path.c_str());
        ASSERT_TRUE(FindMaterialDirectory(found));
        EXPECT_EQ(found, withImages.path + "/");
    }
    // A variable pointing at a folder without images falls through; no installed copy
    // sits next to the test program, so the build tree's committed files are found.
    const std::string buildTree = TRIGLANCE_SOURCE_DIR "/res/materials/";
    for (const char* value : {without.path.c_str(), static_cast<const char*>(nullptr)}) {
        ScopedEnv env("TRIGLANCE_MATERIAL_DIR", value);
        ASSERT_TRUE(FindMaterialDirectory(found));
        EXPECT_EQ(found.back(), '/');
        EXPECT_TRUE(SameDirectory(found, buildTree)) << found;
    }
}

TEST(CommittedMaterials, AreTintedSphereMaps)
{
    const std::string base = TRIGLANCE_SOURCE_DIR "/res/materials/";
    struct Mean {
        double r = 0, g = 0, b = 0;
    };
    auto meanOf = [](const COPGLImageData& image) {
        Mean m;
        const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
        for (std::size_t i = 0; i < count; ++i) {
            m.r += image.pixels[3 * i];
            m.g += image.pixels[3 * i + 1];
            m.b += image.pixels[3 * i + 2];
        }
        m.r /= count;
        m.g /= count;
        m.b /= count;
        return m;
    };
    COPGLImageData gold, silver;
    ASSERT_TRUE(gold.LoadMgi((base + "Gold.mgi").c_str()));
    ASSERT_TRUE(silver.LoadMgi((base + "Silver.mgi").c_str()));
    for (const COPGLImageData* image : {&gold, &silver}) {
        EXPECT_EQ(image->width, 256);
        EXPECT_EQ(image->height, 256);
        ASSERT_TRUE(image->HasPixels());
    }
    // Gold reflects red most and blue least; silver is close to neutral.
    const Mean g = meanOf(gold), s = meanOf(silver);
    EXPECT_GT(g.r, g.g + 20);
    EXPECT_GT(g.g, g.b + 20);
    EXPECT_LT(std::abs(s.r - s.b), 20);
    EXPECT_LT(std::abs(s.r - s.g), 20);

    // Sky above the floor: the top rows are brighter than the bottom rows (the file
    // keeps the bottom row first, as a texture's t = 0).
    auto rowMean = [](const COPGLImageData& image, int y) {
        double sum = 0;
        for (int x = image.width / 4; x < 3 * image.width / 4; ++x)
            sum += image.pixels[3 * (static_cast<std::size_t>(y) * image.width + x) + 1];
        return sum / (image.width / 2);
    };
    EXPECT_GT(rowMean(silver, 3 * silver.height / 4), rowMean(silver, silver.height / 4) + 30);
}
