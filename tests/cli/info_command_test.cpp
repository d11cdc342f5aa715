// `triglance --info FILE` run as a whole process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "FileText.h"

namespace
{

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class InfoCommand : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("triglance-info-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
    }
    void TearDown() override
    {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }

    fs::path Write(const std::string& name, const std::string& contents)
    {
        std::ofstream(dir / name, std::ios::binary) << contents;
        return dir / name;
    }

    ProgramOutput Run(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv = {TRIGLANCE_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return RunCapturing(argv, {}, (dir / "out").string());
    }

    ProgramOutput Info(const fs::path& file) { return Run({"--info", file.string()}); }

    fs::path dir;
};

// A unit square of two triangles at z = 0.5, in both formats.
const char* kSquareAscii = "solid square\n"
                           "facet normal 0 0 1\nouter loop\nvertex 0 0 0.5\nvertex 2 0 0.5\n"
                           "vertex 2 1 0.5\nendloop\nendfacet\n"
                           "facet normal 0 0 1\nouter loop\nvertex 0 0 0.5\nvertex 2 1 0.5\n"
                           "vertex 0 1 0.5\nendloop\nendfacet\nendsolid square\n";

std::string SquareBinary()
{
    std::string out(80, '\0');
    auto put = [&out](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    const int32_t count = 2;
    put(&count, 4);
    const float records[2][12] = {{0, 0, 1, 0, 0, -0.25f, 2, 0, -0.25f, 2, 1, -0.25f},
                                  {0, 0, 1, 0, 0, -0.25f, 2, 1, -0.25f, 0, 1, -0.25f}};
    for (const auto& r : records) {
        put(r, sizeof r);
        out.append(2, '\0');
    }
    return out;
}

TEST_F(InfoCommand, PrintsFormatCountsAndBounds)
{
    struct Case {
        const char* name;
        std::string contents;
        std::string expected;
    };
    const Case cases[] = {
        {"square.stl", kSquareAscii,
         "format: ascii\nfacets: 2\nvertices: 4\nbounds: 0 0 0.5 2 1 0.5\n"},
        {"square-bin.stl", SquareBinary(),
         "format: binary\nfacets: 2\nvertices: 4\nbounds: 0 0 -0.25 2 1 -0.25\n"},
    };
    for (const Case& c : cases) {
        const ProgramOutput o = Info(Write(c.name, c.contents));
        EXPECT_EQ(o.status, 0) << c.name;
        EXPECT_EQ(o.out, c.expected) << c.name;
        EXPECT_EQ(o.err, "") << c.name;
    }
}

TEST_F(InfoCommand, SaysOnceWhenTheRecordsFallShortOfTheHeader)
{
    std::string cut = SquareBinary();
    cut[80] = 5; // the count: five facets promised, two records held
    const ProgramOutput o = Info(Write("cut.stl", cut));
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("facets: 2\n"), std::string::npos) << o.out;
    const std::string note = "the header promises 5 facets, the file holds 2";
    const size_t at = o.err.find(note);
    ASSERT_NE(at, std::string::npos) << o.err;
    EXPECT_EQ(o.err.find(note, at + 1), std::string::npos) << "said once: " << o.err;
    EXPECT_NE(o.err.find("cut.stl"), std::string::npos) << o.err;
}

TEST_F(InfoCommand, NoFacetsExitsWithOne)
{
    const std::string files[] = {"", "solid empty\nendsolid empty\n", std::string(84, '\0')};
    for (const std::string& contents : files) {
        const ProgramOutput o = Info(Write("empty.stl", contents));
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "no facets\n");
    }
}

TEST_F(InfoCommand, FilesThatCannotBeOpenedExitWithTwoAndSayWhy)
{
    const fs::path missing = dir / "missing.stl";
    ProgramOutput o = Info(missing);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find(missing.string()), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("No such file or directory"), std::string::npos) << o.err;

    o = Info(dir / "out");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("Is a directory"), std::string::npos) << o.err;

    o = Info("/dev/zero");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("/dev/zero: not a regular file"), std::string::npos) << o.err;
}

TEST_F(InfoCommand, UnreadableFileExitsWithTwo)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const fs::path file = Write("locked.stl", kSquareAscii);
    fs::permissions(file, fs::perms::none);
    const ProgramOutput o = Info(file);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("Permission denied"), std::string::npos) << o.err;
}

TEST_F(InfoCommand, WritesNothing)
{
    const fs::path file = Write("square.stl", kSquareAscii);
    const auto before = fs::last_write_time(file);
    ASSERT_EQ(Info(file).status, 0);
    EXPECT_EQ(ReadFileText(file), kSquareAscii);
    EXPECT_EQ(fs::last_write_time(file), before);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 2); // the model and the folder of captured output
}

TEST_F(InfoCommand, HelpSaysHowToUseTheProgram)
{
    const ProgramOutput o = Run({"--help"});
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("--info FILE"), std::string::npos) << o.out;
}

TEST_F(InfoCommand, ModelInMetresKeepsItsFacets)
{
    // 0.4 mm triangles: a weld at 0.001 would collapse them all.
    std::string text = "solid metres\n";
    for (int i = 0; i < 50; ++i) {
        const std::string x = std::to_string(0.0004 * i), next = std::to_string(0.0004 * (i + 1));
        text += "facet normal 0 0 1\nouter loop\nvertex " + x + " 0 0\nvertex " + next +
                " 0 0\nvertex " + x + " 0.0004 0\nendloop\nendfacet\n";
    }
    const ProgramOutput o = Info(Write("metres.stl", text + "endsolid metres\n"));
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("facets: 50\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("vertices: 101\n"), std::string::npos) << o.out;
}

TEST_F(InfoCommand, CorpusModelWithSolidInItsBinaryHeader)
{
    const ProgramOutput o = Info(fs::path(TRIGLANCE_CORPUS_DIR) / "trimesh__unit_cube.STL");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out,
              "format: binary\nfacets: 12\nvertices: 8\nbounds: -0.5 -0.5 -0.5 0.5 0.5 0.5\n");
}

} // namespace
