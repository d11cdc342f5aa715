// Material images that are no image files, or far shorter than they declare; pictures whose
// writing fails part-way. Each must leave what was there before and say why.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "ChildProcess.h"
#include "FileText.h"
#include "render/BmpWriter.h"
#include "render/COPGLImageData.h"
#include "render/MaterialImages.h"
#include "render/PngWriter.h"
#include "render/image_test_files.h"

namespace
{

namespace fs = std::filesystem;

Bytes Mgi(int width, int height, std::size_t pixelBytes)
{
    Bytes file = {static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
                  static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8)};
    for (std::size_t i = 0; i < pixelBytes; ++i)
        file.push_back(static_cast<std::uint8_t>(i * 7));
    return file;
}

TEST(MgiHostile, FilesThatAreNoImagesAreRefusedAtOnce)
{
    TempDir dir;
    const std::string fifo = dir.File("Gold.mgi");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A device that never ends: read as an image it would supply gigabytes.
    const std::string device = dir.File("Silver.mgi");
    fs::create_symlink("/dev/urandom", device);
    const std::string cases[] = {fifo, device};
    // Opening the FIFO for reading would wait for a writer forever.
    const ChildOutcome outcome = RunInChild(
        [&] {
            for (const std::string& path : cases) {
                COPGLImageData image;
                Failure failure;
                if (image.LoadMgi(path.c_str(), &failure) || image.HasPixels() ||
                    failure.Message() != "cannot read " + path + ": not a regular file")
                    return 1;
            }
            return 0;
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(outcome.finished && outcome.exited && outcome.status == 0) << Describe(outcome);
}

TEST(MgiHostile, AFifoInTheMaterialDirectoryDoesNotStopTheOtherImage)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("Gold.mgi").c_str(), 0600), 0);
    WriteBytes(dir.File("Silver.mgi"), Mgi(1, 1, 3));
    const ChildOutcome outcome = RunInChild(
        [&] {
            g_materialDirectory = dir.path + "/";
            MaterialImageSet images;
            const bool loaded = LoadMaterialImages(images);
            return loaded && !images.gold.HasPixels() && images.silver.HasPixels() ? 0 : 1;
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(outcome.finished && outcome.exited && outcome.status == 0) << Describe(outcome);
}

struct ShortMgiCase {
    const char* name;
    int width;
    int height;
    std::size_t pixelBytes; // what the file holds after its header
    bool loads;
};

void PrintTo(const ShortMgiCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShortMgi : public ::testing::TestWithParam<ShortMgiCase>
{
};

TEST_P(ShortMgi, LoadsOnlyWhenTheFileNearlyFillsItsSize)
{
    const ShortMgiCase& c = GetParam();
    TempDir dir;
    WriteBytes(dir.File("image.mgi"), Mgi(c.width, c.height, c.pixelBytes));
    COPGLImageData image;
    ASSERT_TRUE(image.Allocate(1, 1, 0));
    Failure failure;
    EXPECT_EQ(image.LoadMgi(dir.File("image.mgi").c_str(), &failure), c.loads);
    if (c.loads) {
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.PixelByteCount(), std::uint64_t{3} * c.width * c.height);
        return;
    }
    // Refused: the image stays as it was.
    EXPECT_EQ(image.width, 1);
    const std::uint64_t declared = std::uint64_t{3} * c.width * c.height;
    EXPECT_EQ(failure.Message(), "cannot read " + dir.File("image.mgi") + ": the file holds " +
                                     std::to_string(c.pixelBytes) + " of the " +
                                     std::to_string(declared) + " pixel bytes its header declares");
}

// The missing tail may be up to an eighth of the pixel block or 4096 bytes, whichever is more.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ShortMgi,
    ::testing::Values(
        // Four bytes declaring 65535 x 65535: 12.9 GB of pixels and minutes of texture work.
        ShortMgiCase{"HeaderOnlyDeclaringTheLargest", 65535, 65535, 0, false},
        ShortMgiCase{"HeaderOnlyDeclaring4096Square", 4096, 4096, 0, false},
        // 30,000 bytes declared: 4096 may be missing.
        ShortMgiCase{"SmallMissing4096", 100, 100, 30000 - 4096, true},
        ShortMgiCase{"SmallMissing4097", 100, 100, 30000 - 4097, false},
        // 270,000 bytes declared: an eighth, 33,750, may be missing.
        ShortMgiCase{"LargeMissingAnEighth", 300, 300, 270000 - 33750, true},
        ShortMgiCase{"LargeMissingMore", 300, 300, 270000 - 33751, false},
        ShortMgiCase{"Complete", 300, 300, 270000, true}),
    [](const ::testing::TestParamInfo<ShortMgiCase>& info) { return info.param.name; });

// A picture that fails part-way, as on a full disk (a file-size limit stands in for it).
struct PictureWriter {
    const char* name;
    const char* file;
    bool (*write)(const char* path, const COPGLImageData& image, Failure* failure);
};

void PrintTo(const PictureWriter& c, std::ostream* os)
{
    *os << c.name;
}

class FailedPicture : public ::testing::TestWithParam<PictureWriter>
{
};

TEST_P(FailedPicture, LeavesTheOldPictureAndNoTemporary)
{
    const PictureWriter& c = GetParam();
    TempDir dir;
    const std::string path = dir.File(c.file);
    const Bytes old(500, 0x5A);
    WriteBytes(path, old);
    COPGLImageData image;
    ASSERT_TRUE(image.Allocate(400, 300, 1));
    for (std::uint64_t i = 0; i < image.PixelByteCount(); ++i)
        image.pixels[i] = static_cast<unsigned char>(i * 131 % 251);
    ChildLimits limits;
    limits.fileSize = 2048;
    const ChildOutcome outcome = RunInChild(
        [&] {
            Failure failure;
            if (c.write(path.c_str(), image, &failure))
                return 1;
            return failure.Message() == "cannot write " + path + ": " + std::strerror(EFBIG) ? 0
                                                                                             : 2;
        },
        std::chrono::seconds(60), limits);
    EXPECT_TRUE(outcome.finished && outcome.exited) << Describe(outcome);
    EXPECT_EQ(outcome.status, 0) << "1: reported success; 2: another reason";
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(EntriesIn(dir.path), 1);

    // Without the limit the picture replaces the old one whole.
    Failure failure;
    ASSERT_TRUE(c.write(path.c_str(), image, &failure)) << failure.Message();
    EXPECT_GT(ReadBytes(path).size(), 2048u);
    EXPECT_EQ(EntriesIn(dir.path), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FailedPicture,
    ::testing::Values(PictureWriter{"Png", "picture.png", WritePngFile},
                      PictureWriter{"Bmp", "picture.bmp",
                                    [](const char* path, const COPGLImageData& image,
                                       Failure* failure) { return image.SaveBmp(path, failure); }}),
    [](const ::testing::TestParamInfo<PictureWriter>& info) { return info.param.name; });

TEST(PictureFile, WritersAtOnceLeaveOneWholePicture)
{
    // Four writers of pictures of different sizes to one file: whichever wins, the file is one
    // of them whole, its header matching its length.
    TempDir dir;
    const std::string path = dir.File("shared.bmp");
    std::vector<pid_t> children;
    for (int k = 0; k < 4; ++k) {
        const pid_t child = ::fork();
        if (child == 0) {
            const int width = 200 + 40 * k;
            const Bytes rgb(static_cast<std::size_t>(width) * 150 * 3,
                            static_cast<std::uint8_t>(k));
            bool all = true;
            for (int round = 0; round < 20; ++round)
                all = WriteBmpFile(path.c_str(), width, 150, rgb.data()) && all;
            ::_exit(all ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        const ChildOutcome outcome = WaitWithDeadline(child, std::chrono::seconds(120));
        EXPECT_TRUE(outcome.finished && outcome.exited && outcome.status == 0) << Describe(outcome);
    }
    const Bytes file = ReadBytes(path);
    ASSERT_GE(file.size(), 54u);
    EXPECT_EQ(U32At(file, 2), file.size());
    const std::uint32_t width = U32At(file, 18);
    EXPECT_EQ(file.size(), 54u + width * 150u * 3u);
    const int k = static_cast<int>((width - 200) / 40);
    for (std::size_t i = 54; i < file.size(); ++i)
        ASSERT_EQ(file[i], k) << "byte " << i << " is not from the writer of width " << width;
    EXPECT_EQ(EntriesIn(dir.path), 1);
}

} // namespace
