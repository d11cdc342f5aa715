// The program's command line as a whole process: "--" ends the options, so a file whose name
// begins with '-' can be named, and an argument the program does not understand is named in
// its message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "FileText.h"
#include "TestSupport.h"

namespace
{

namespace fs = std::filesystem;

class CommandLine : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.path.empty());
        fs::copy_file(std::string(TRIGLANCE_CORPUS_DIR) + "/admesh__block_upper.stl",
                      dir.File("-cube.stl"));
    }

    // Runs the program in the scratch folder, without a display.
    ProgramOutput Run(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv = {TRIGLANCE_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const fs::path previous = fs::current_path();
        fs::current_path(dir.path);
        ProgramOutput output = RunCapturing(argv, {"DISPLAY="}, dir.path);
        fs::current_path(previous);
        return output;
    }

    TempDir dir{"triglance-cmdline"};
};

TEST_F(CommandLine, AfterTwoDashesANameMayBeginWithADash)
{
    const ProgramOutput info = Run({"--info", "--", "-cube.stl"});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("facets: "), std::string::npos) << info.out;

    const ProgramOutput output = Run({"--output", "cube.png", "--size", "64x48", "--", "-cube.stl"});
    EXPECT_EQ(output.status, 0) << output.err;
    EXPECT_TRUE(fs::exists(dir.File("cube.png")));

    // The viewer takes the name as its file: without a display it says so (exit 3), where a
    // name it did not understand ends it at once with 2.
    const ProgramOutput viewer = Run({"--", "-cube.stl"});
    EXPECT_EQ(viewer.status, 3) << viewer.err;
}

TEST_F(CommandLine, WhatIsNotUnderstoodIsNamed)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* named;
    };
    for (const Case& c :
         {Case{{"-cube.stl"}, "'-cube.stl'"}, Case{{"--colour", "red"}, "'--colour'"},
          Case{{"a.stl", "b.stl"}, "'b.stl'"}, Case{{"--list-views", "now"}, "'now'"},
          Case{{"--info", "a.stl", "b.stl"}, "'b.stl'"},
          Case{{"--register", "again"}, "'again'"}}) {
        const ProgramOutput o = Run(c.arguments);
        EXPECT_EQ(o.status, 2) << c.named;
        EXPECT_NE(o.err.find(c.named), std::string::npos) << c.named << ": " << o.err;
        EXPECT_EQ(o.out, "") << c.named;
    }
}

} // namespace
