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

struct Outcome {
    int status = -1;
    std::string out, err;
};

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
    Outcome Run(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv = {TRIGLANCE_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const fs::path previous = fs::current_path();
        fs::current_path(dir.path);
        const ChildOutcome child = RunProgram(argv, {"DISPLAY="}, dir.File("out.txt"),
                                              dir.File("err.txt"), std::chrono::seconds(60));
        fs::current_path(previous);
        Outcome outcome;
        outcome.status = child.exited ? child.status : -1;
        outcome.out = ReadFileText(dir.File("out.txt"));
        outcome.err = ReadFileText(dir.File("err.txt"));
        return outcome;
    }

    TempDir dir{"triglance-cmdline"};
};

TEST_F(CommandLine, AfterTwoDashesANameMayBeginWithADash)
{
    const Outcome info = Run({"--info", "--", "-cube.stl"});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("facets: "), std::string::npos) << info.out;

    const Outcome output = Run({"--output", "cube.png", "--size", "64x48", "--", "-cube.stl"});
    EXPECT_EQ(output.status, 0) << output.err;
    EXPECT_TRUE(fs::exists(dir.File("cube.png")));

    // The viewer takes the name as its file: without a display it says so (exit 3), where a
    // name it did not understand ends it at once with 2.
    const Outcome viewer = Run({"--", "-cube.stl"});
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
        const Outcome o = Run(c.arguments);
        EXPECT_EQ(o.status, 2) << c.named;
        EXPECT_NE(o.err.find(c.named), std::string::npos) << c.named << ": " << o.err;
        EXPECT_EQ(o.out, "") << c.named;
    }
}

} // namespace
