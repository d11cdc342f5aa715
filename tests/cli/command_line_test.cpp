// The program's command line as a whole process: "--" ends the options, so a file whose name
// begins with '-' can be named, and an argument the program does not understand is named in
// its message.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TestSupport.h"

namespace
{

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CommandLine : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.path.empty());
        fs::copy_file(std::string(TRIGLANCE_CORPUS_DIR) + "/admesh__block_upper.stl",
                      dir.File("-cube.stl"));
    }

    // Runs the program in the scratch folder without a display; arguments are shell words.
    Outcome Run(const std::string& arguments)
    {
        const std::string command = "cd '" + dir.path + "' && DISPLAY= '" + TRIGLANCE_BINARY +
                                    "' " + arguments + " >out.txt 2>err.txt";
        Outcome outcome;
        const int raw = std::system(command.c_str());
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        outcome.out = Slurp(dir.File("out.txt"));
        outcome.err = Slurp(dir.File("err.txt"));
        return outcome;
    }

    TempDir dir{"triglance-cmdline"};
};

TEST_F(CommandLine, AfterTwoDashesANameMayBeginWithADash)
{
    const Outcome info = Run("--info -- -cube.stl");
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("facets: "), std::string::npos) << info.out;

    const Outcome output = Run("--output cube.png --size 64x48 -- -cube.stl");
    EXPECT_EQ(output.status, 0) << output.err;
    EXPECT_TRUE(fs::exists(dir.File("cube.png")));

    // The viewer takes the name as its file: without a display it says so (exit 3), where a
    // name it did not understand ends it at once with 2.
    const Outcome viewer = Run("-- -cube.stl");
    EXPECT_EQ(viewer.status, 3) << viewer.err;
}

TEST_F(CommandLine, WhatIsNotUnderstoodIsNamed)
{
    struct Case {
        const char* arguments;
        const char* named;
    };
    for (const Case& c :
         {Case{"-cube.stl", "'-cube.stl'"}, Case{"--colour red", "'--colour'"},
          Case{"a.stl b.stl", "'b.stl'"}, Case{"--list-views now", "'now'"},
          Case{"--info a.stl b.stl", "'b.stl'"}, Case{"--register again", "'again'"}}) {
        const Outcome o = Run(c.arguments);
        EXPECT_EQ(o.status, 2) << c.arguments;
        EXPECT_NE(o.err.find(c.named), std::string::npos) << c.arguments << ": " << o.err;
        EXPECT_EQ(o.out, "") << c.arguments;
    }
}

} // namespace
