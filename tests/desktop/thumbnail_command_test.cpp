// `triglance --thumbnail SIZE FILE OUT.png`, run as a whole process without a display.
#include "DesktopTestSupport.h"

#include <sys/stat.h>

namespace
{

using namespace desktoptest;

const std::string kSphere = std::string(TRIGLANCE_SOURCE_DIR) + "/examples/sphere_binary.stl";

// COLORREF words (0x00BBGGRR) of the store, and the RGB they stand for.
struct Background {
    const char* word;
    unsigned char rgb[3];
};
constexpr Background kBlue = {"16711680", {0, 0, 255}};
constexpr Background kGreen = {"65280", {0, 255, 0}};

class ThumbnailCommand : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path.empty());
        dir = scratch.path;
        store = dir / "Triglance.conf";
    }

    // A flat background of one colour and no floor, so that every pixel the model leaves
    // has exactly that colour.
    void StoreFlatBackground(const Background& back)
    {
        WriteFileText(store, std::string("[COLOR]\nBACK=") + back.word + "\nGRAD=0\nFLOOR=0\n");
    }

    ProgramOutput Thumbnail(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {TRIGLANCE_BINARY, "--thumbnail"};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunCapturing(argv, {"TRIGLANCE_CONFIG=" + store.string(), "DISPLAY"}, dir);
    }

    // Files in the folder besides the given ones: a half-written picture would show here.
    std::vector<std::string> Strays(std::initializer_list<const char*> expected)
    {
        std::vector<std::string> strays;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name != "Triglance.conf" &&
                std::find(expected.begin(), expected.end(), name) == expected.end())
                strays.push_back(name);
        }
        return strays;
    }

    TempDir scratch{"triglance-thumbnail"};
    fs::path dir, store;
};

TEST_F(ThumbnailCommand, WritesASquarePngOfTheModelOnTheStoredBackground)
{
    const struct {
        int size;
        Background back;
    } cases[] = {{128, kBlue}, {256, kGreen}, {97, kBlue}};
    for (const auto& c : cases) {
        StoreFlatBackground(c.back);
        const fs::path out = dir / "thumb.png";
        const ProgramOutput o = Thumbnail({std::to_string(c.size), kSphere, out.string()});
        ASSERT_EQ(o.status, 0) << o.err;
        const std::optional<Picture> picture = ReadPng(out);
        ASSERT_TRUE(picture) << c.size;
        EXPECT_EQ(picture->width, c.size);
        EXPECT_EQ(picture->height, c.size);
        // The corners show the stored background, exactly.
        for (const auto& [x, y] : {std::pair{0, 0}, {c.size - 1, 0}, {0, c.size - 1}})
            EXPECT_EQ(0, std::memcmp(picture->At(x, y), c.back.rgb, 3)) << c.size << " " << x;
        // The sphere is in the middle and covers a good part of the square, not all of it.
        EXPECT_NE(0, std::memcmp(picture->At(c.size / 2, c.size / 2), c.back.rgb, 3));
        int model = 0;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x)
                model += std::memcmp(picture->At(x, y), c.back.rgb, 3) != 0;
        EXPECT_GT(model, c.size * c.size / 20) << c.size;
        EXPECT_LT(model, c.size * c.size * 3 / 4) << c.size;
        EXPECT_TRUE(Strays({"thumb.png"}).empty());
    }
}

TEST_F(ThumbnailCommand, TheSmallestSizeIsOnePixel)
{
    const fs::path out = dir / "one.png";
    ASSERT_EQ(Thumbnail({"1", kSphere, out.string()}).status, 0);
    const std::optional<Picture> picture = ReadPng(out);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 1);
    EXPECT_EQ(picture->height, 1);
}

TEST_F(ThumbnailCommand, RunsWhateverTheAllocatorSettingsSay)
{
    // The command starts itself again with huge pages added to the caller's glibc settings;
    // settings of the caller's own, or huge pages already turned off, must still work.
    for (const char* tunables : {"glibc.malloc.check=0", "glibc.malloc.hugetlb=0", ""}) {
        const fs::path out = dir / "tuned.png";
        fs::remove(out);
        const ProgramOutput o = RunCapturing(
            {TRIGLANCE_BINARY, "--thumbnail", "16", kSphere, out.string()},
            {"TRIGLANCE_CONFIG=" + store.string(), std::string("GLIBC_TUNABLES=") + tunables}, dir);
        EXPECT_EQ(o.status, 0) << tunables << ": " << o.err;
        EXPECT_TRUE(ReadPng(out)) << tunables;
    }
}

TEST_F(ThumbnailCommand, BrokenOrEmptyInputsWriteNothingAndEndInTime)
{
    const fs::path fifo = dir / "fifo.stl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string header(80, ' ');
    // A count of 1 and 30 bytes of a 50-byte record.
    const std::string truncated = header + std::string("\x01\0\0\0", 4) + std::string(30, '\x11');
    WriteFileText(dir / "empty.stl", "");
    WriteFileText(dir / "header.stl", header + std::string(4, '\0'));
    WriteFileText(dir / "truncated.stl", truncated);
    WriteFileText(dir / "ascii.stl", "solid nothing\nendsolid nothing\n");
    fs::create_directory(dir / "folder.stl");
    const struct {
        fs::path input;
        int status;
    } cases[] = {{dir / "empty.stl", 1},  {dir / "header.stl", 1},  {dir / "truncated.stl", 1},
                 {dir / "ascii.stl", 1},  {dir / "missing.stl", 2}, {fifo, 2},
                 {dir / "folder.stl", 2}, {"/dev/zero", 2}};
    for (const auto& c : cases) {
        const ProgramOutput o = Thumbnail({"128", c.input.string(), (dir / "out.png").string()});
        EXPECT_FALSE(o.timedOut) << c.input;
        EXPECT_EQ(o.status, c.status) << c.input << ": " << o.err;
        EXPECT_NE(o.err.find(c.input.filename().string()), std::string::npos) << o.err;
        EXPECT_FALSE(fs::exists(dir / "out.png")) << c.input;
    }
    EXPECT_TRUE(
        Strays({"fifo.stl", "empty.stl", "header.stl", "truncated.stl", "ascii.stl", "folder.stl"})
            .empty());
}

TEST_F(ThumbnailCommand, RandomBytesGiveWhatTheReaderMakesOfThem)
{
    // Noise reads as binary records of huge coordinates: the picture shows what the viewer
    // would, or nothing is written.
    std::string noise(4096, '\0');
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    for (char& byte : noise) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        byte = static_cast<char>(state);
    }
    WriteFileText(dir / "noise.stl", noise);
    const fs::path out = dir / "noise.png";
    const ProgramOutput o = Thumbnail({"64", (dir / "noise.stl").string(), out.string()});
    ASSERT_FALSE(o.timedOut);
    ASSERT_GE(o.status, 0) << "ended by a signal";
    if (o.status == 0) {
        const std::optional<Picture> picture = ReadPng(out);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, 64);
    } else {
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(ThumbnailCommand, BadArgumentsAreRefused)
{
    const std::string out = (dir / "out.png").string();
    const std::vector<std::vector<std::string>> cases = {
        {"0", kSphere, out},
        {"-1", kSphere, out},
        {"4097", kSphere, out},
        {"12x", kSphere, out},
        {"", kSphere, out},
        {"+5", kSphere, out},
        {" 5", kSphere, out},
        {"99999999999999999999", kSphere, out},
        {"128", kSphere},
        {"128", kSphere, out, "extra"},
        {},
    };
    for (const auto& args : cases) {
        const ProgramOutput o = Thumbnail(args);
        EXPECT_EQ(o.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_FALSE(o.err.empty());
        EXPECT_FALSE(fs::exists(out));
    }
    EXPECT_EQ(Thumbnail({"--help"}).status, 0);
}

TEST_F(ThumbnailCommand, OnlyAPlainFileIsReplaced)
{
    StoreFlatBackground(kBlue);
    // A file manager hands over a file it made itself, private to the user.
    const fs::path given = dir / "given.png";
    WriteFileText(given, "old");
    ::chmod(given.c_str(), 0600);
    ASSERT_EQ(Thumbnail({"32", kSphere, given.string()}).status, 0);
    ASSERT_TRUE(ReadPng(given));
    struct stat status = {};
    ASSERT_EQ(::stat(given.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // Neither a folder, a FIFO nor a missing folder takes a picture; nothing hangs.
    const fs::path fifo = dir / "fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir / "folder.png");
    for (const fs::path& out : {fifo, dir / "folder.png", dir / "no" / "such.png"}) {
        const ProgramOutput o = Thumbnail({"32", kSphere, out.string()});
        EXPECT_FALSE(o.timedOut) << out;
        EXPECT_EQ(o.status, 2) << out;
        EXPECT_NE(o.err.find(out.filename().string()), std::string::npos) << o.err;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(dir / "folder.png"));
    EXPECT_TRUE(Strays({"given.png", "fifo.png", "folder.png"}).empty());
}

} // namespace
