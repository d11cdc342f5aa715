// `triglance FILE --output OUT`: run as a whole process, without a display.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The corpus model drawn in the rendering tests below.
const std::string kCube = std::string(TRIGLANCE_CORPUS_DIR) + "/admesh__block_upper.stl";

// Declared ahead so the fixture's Run can quote paths before Q's definition below.
std::string Q(const std::string& text);

class OutputCommand : public ::testing::Test
{
  protected:
    // The environment is changed in the test process itself, and std::system's shell inherits it;
    // DISPLAY is removed so the render has to work without a display.
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("triglance-output-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A store of our own that does not exist: the command must not create it.
        config = dir / "settings.conf";
        ::setenv("TRIGLANCE_CONFIG", config.c_str(), 1);
        ::unsetenv("DISPLAY");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Exit status of the program with these arguments; stderr goes to a file.
    int Run(const std::string& args)
    {
        // The command reads 'binary' args >'out.txt' 2>'err.txt'; each Q adds the trailing space,
        // so args only needs to begin with a quoted or plain word.
        std::string command = Q(TRIGLANCE_BINARY);
        command += args;
        command += " >";
        command += Q((dir / "out.txt").string());
        command += "2>";
        command += Q((dir / "err.txt").string());
        const int status = std::system(command.c_str());
        // A child killed by a signal has no exit status and is reported as -1, which matches no
        // expected status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Read(const std::string& name)
    {
        std::ifstream in(dir / name, std::ios::binary);
        // A missing file gives an empty string, since the failed stream yields no characters.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
    fs::path config;
};

std::uint32_t U32(const std::string& s, std::size_t at)
{
    // Reads four bytes as a little-endian unsigned value; the top byte is widened to uint32 before
    // the shift by 24 so it cannot reach the sign bit of an int.
    return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8 |
           static_cast<unsigned char>(s[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

// A shell-quoted argument followed by a space. Built by appending: GCC 12
// warns falsely about prepending to a temporary string.
std::string Q(const std::string& text)
{
    // Single quotes keep spaces and shell characters in a path as one argument.
    std::string quoted(1, '\'');
    quoted += text;
    quoted += "' ";
    return quoted;
}

} // namespace

TEST_F(OutputCommand, WritesABmpOfTheRequestedSize)
{
    const fs::path out = dir / "cube.bmp";
    ASSERT_EQ(Run(Q(kCube) + "--output " + Q(out.string()) +
                  "--size 322x200 --floor off --gradient off --background 0000FF"),
              0)
        << Read("err.txt");
    const std::string bmp = Read("cube.bmp");
    // 54 bytes are the 14-byte file header plus the 40-byte info header, before the first pixel.
    ASSERT_GE(bmp.size(), 54u);
    // 322 is cut to 320 pixels a row.
    EXPECT_EQ(U32(bmp, 18), 320u);
    EXPECT_EQ(U32(bmp, 22), 200u);
    // Each row is 320 * 3 = 960 bytes, already a multiple of 4, so the file holds no row padding.
    EXPECT_EQ(bmp.size(), 54u + 320u * 200u * 3u);
    // The bottom-left corner shows the flat blue background (stored blue first).
    EXPECT_EQ(static_cast<unsigned char>(bmp[54]), 255);
    EXPECT_EQ(static_cast<unsigned char>(bmp[56]), 0);
    // The model covers the centre.
    const std::size_t centre = 54 + (100 * 320 + 160) * 3;
    EXPECT_NE(static_cast<unsigned char>(bmp[centre]), 255);
    // The settings store named in SetUp must still not exist after the render.
    EXPECT_FALSE(fs::exists(config));
}

TEST_F(OutputCommand, WritesAPngAtTheFullSize)
{
    const fs::path out = dir / "cube.png";
    ASSERT_EQ(Run(Q(kCube) + "--output " + Q(out.string()) +
                  "--size 321x99 --material gold --axis y --angle 30 --scale 0.8"),
              0)
        << Read("err.txt");
    const std::string png = Read("cube.png");
    ASSERT_GE(png.size(), 24u);
    // Bytes 1 to 3 of the PNG signature spell PNG; byte 0 is not compared.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto be32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(png[at])) << 24 |
               static_cast<unsigned char>(png[at + 1]) << 16 |
               static_cast<unsigned char>(png[at + 2]) << 8 |
               static_cast<unsigned char>(png[at + 3]);
    };
    // After the 8-byte signature, the IHDR chunk's 4-byte length and 4-byte type, the big-endian
    // width sits at 16 and the height at 20; 321 stays 321, unlike the BMP.
    EXPECT_EQ(be32(16), 321u);
    EXPECT_EQ(be32(20), 99u);
}

TEST_F(OutputCommand, ExitStatusByFailure)
{
    // A binary header with a zero facet count, which the program treats as having no facets.
    std::ofstream(dir / "empty.stl", std::ios::binary) << std::string(84, '\0');
    const struct {
        std::string args;
        int status;
        std::string named; // the message names this
    } cases[] = {
        {Q((dir / "missing.stl").string()) + "--output " + Q((dir / "a.bmp").string()), 2,
         "missing.stl"},
        {Q((dir / "empty.stl").string()) + "--output " + Q((dir / "a.bmp").string()), 1,
         "empty.stl"},
        {Q(kCube) + "--output " + Q((dir / "no/such/dir/a.png").string()), 2, "a.png"},
        {Q(kCube) + "--output " + Q((dir / "no/such/dir/a.bmp").string()), 2, "a.bmp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.args), c.status) << c.args;
        EXPECT_NE(Read("err.txt").find(c.named), std::string::npos) << Read("err.txt");
    }
    // None of the failures may leave a.bmp behind.
    EXPECT_FALSE(fs::exists(dir / "a.bmp"));
}

TEST_F(OutputCommand, BadValuesAreRefused)
{
    const std::string out = "--output " + Q((dir / "a.bmp").string());
    const std::vector<std::string> bad = {
        "--size 0x10",    "--size 800",         "--size 20000x10",   "--axis w",
        "--angle ten",    "--angle 400",        "--scale 0",         "--scale -1",
        "--scale x",      "--material wood",    "--material 7",      "--color 12345",
        "--color GGHHII", "--transparency 101", "--transparency -1", "--background red",
        "--gradient on",  "--floor maybe",      "--bogus 1",         "--angle",
    };
    for (const std::string& option : bad) {
        EXPECT_EQ(Run(Q(kCube) + out + option), 2) << option;
        EXPECT_FALSE(Read("err.txt").empty()) << option;
    }
    // An output name with an unknown extension is refused with status 2 as well.
    EXPECT_EQ(Run(Q(kCube) + "--output " + Q((dir / "a.jpg").string())), 2);
    EXPECT_FALSE(fs::exists(dir / "a.bmp"));
}

TEST_F(OutputCommand, HelpListsTheOptions)
{
    EXPECT_EQ(Run("--output --help"), 0);
    const std::string help = Read("out.txt");
    for (const char* option :
         {"--size", "--axis", "--angle", "--scale", "--material", "--color", "--transparency",
          "--background", "--gradient", "--floor", "--open-edges", "--edges"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

// A cube of side 20 without half of its z = 0 face, as ASCII with the normals left to the
// reader: three open edges and ten creases (the cube's sides but the two of the missing half).
std::string CubeWithAHole()
{
    const int faces[11][3] = {{0, 2, 1}, {4, 5, 6}, {5, 7, 6}, {0, 1, 5}, {0, 5, 4}, {2, 6, 7},
                              {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    std::string text = "solid hole\n";
    for (const auto& f : faces) {
        // A zero normal leaves the facet's orientation to its corner order.
        text += "facet normal 0 0 0\nouter loop\n";
        for (int k : f)
            text += "vertex " + std::to_string((k & 1) * 20) + " " + std::to_string((k & 2) * 10) +
                    " " + std::to_string((k & 4) * 5) + "\n";
        text += "endloop\nendfacet\n";
    }
    return text + "endsolid hole\n";
}

TEST_F(OutputCommand, OpenEdgesAndEdgesAreDrawnOnlyWhenAsked)
{
    std::ofstream(dir / "hole.stl") << CubeWithAHole();
    // Pixels (stored blue, green, red) of the open edges' magenta and of the creases' dark grey.
    const auto count = [](const std::string& bmp, int blue, int green, int red) {
        int found = 0;
        for (std::size_t at = 54; at + 2 < bmp.size(); at += 3)
            found += std::abs(static_cast<unsigned char>(bmp[at]) - blue) <= 8 &&
                     std::abs(static_cast<unsigned char>(bmp[at + 1]) - green) <= 8 &&
                     std::abs(static_cast<unsigned char>(bmp[at + 2]) - red) <= 8;
        return found;
    };
    const struct {
        const char* options;
        bool open, edges;
    } cases[] = {{"", false, false},
                 {"--open-edges", true, false},
                 {"--edges", false, true},
                 {"--edges --open-edges", true, true}};
    for (const auto& c : cases) {
        // A white background without floor or gradient means neither magenta nor dark grey can
        // come from the background.
        ASSERT_EQ(Run(Q((dir / "hole.stl").string()) + "--output " + Q((dir / "a.bmp").string()) +
                      "--size 160x120 --floor off --gradient off --background FFFFFF " + c.options),
                  0)
            << c.options << Read("err.txt");
        const std::string bmp = Read("a.bmp");
        ASSERT_EQ(bmp.size(), 54u + 160u * 120u * 3u) << c.options;
        // More than 20 matching pixels counts as drawn, so a few model pixels that happen to match
        // do not decide the case.
        EXPECT_EQ(count(bmp, 255, 0, 255) > 20, c.open) << c.options;
        EXPECT_EQ(count(bmp, 26, 26, 26) > 20, c.edges) << c.options;
    }
}
