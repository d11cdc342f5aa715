/*
 * Tests zuTextFile's line reader: each case writes its contents to a temporary file, reads every
 * line back through AllLines and compares the result with the expected text. The expectations fix
 * how lines are cleaned up. LF, CRLF or a lone CR ends a line, and every line gets one trailing
 * space. A "//" cuts the rest of the line, but a single slash does not. Text after a NUL is
 * dropped. A physical line longer than the buffer comes back as several lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StlTestFiles.h"
#include "stl/zuTextFile.h"

namespace
{

// Open must succeed before reading, and lines are read until ReadLine returns a negative length.
// Each returned length is checked against Line(), and LineCount is fetched only after the last
// read.
std::vector<std::string> AllLines(const std::string& contents, int* lineCount = nullptr)
{
    stltest::TempFile file(contents);
    zuTextFile text;
    EXPECT_TRUE(text.Open(file.path.c_str()));
    std::vector<std::string> lines;
    int length;
    while ((length = text.ReadLine()) >= 0) {
        // The returned length must equal the C string length of Line(), so a line cut at a NUL
        // reports the shorter length.
        EXPECT_EQ(static_cast<size_t>(length), std::string(text.Line()).size());
        lines.emplace_back(text.Line());
    }
    // Read after the loop, so the count includes every piece of a split line; the long-line test
    // expects 3.
    if (lineCount)
        *lineCount = text.LineCount();
    return lines;
}

struct LineCase {
    std::string contents;
    std::vector<std::string> lines;
};

class TextFileCases : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(TextFileCases, CleansUpEachLine)
{
    EXPECT_EQ(AllLines(GetParam().contents), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Files, TextFileCases,
                         ::testing::Values(LineCase{"a\nb\n", {"a ", "b "}},
                                           LineCase{"a\r\nb\r\n", {"a ", "b "}},
                                           // A lone CR ends a line (old Mac files).
                                           LineCase{"a\rb\rc", {"a ", "b ", "c "}},
                                           LineCase{"last line", {"last line "}},
                                           LineCase{"\n\n", {" ", " "}}, LineCase{"", {}},
                                           LineCase{"vertex 1 2 3 // note\n", {"vertex 1 2 3  "}},
                                           LineCase{"//whole line\nx\n", {" ", "x "}},
                                           LineCase{"a/b / c\n", {"a/b / c "}},
                                           // A NUL ends the line's text, not the line.
                                           LineCase{std::string("ab\0cd\nef\n", 9), {"ab ", "ef "}},
                                           LineCase{std::string("ab\0//\n", 6), {"ab "}}));

TEST(TextFile, SplitsAPhysicalLineLongerThanTheBuffer)
{
    // The buffer holds the text, the appended space and the NUL.
    const size_t piece = zuTextFile::kLineBufferSize - 2;
    // The line is 10 characters longer than a piece: the first line holds piece x's plus a space,
    // the remaining 10 form a second line, and "end" comes third.
    const std::string longLine(piece + 10, 'x');
    int count = 0;
    const std::vector<std::string> lines = AllLines(longLine + "\nend\n", &count);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(piece, 'x') + " ");
    EXPECT_EQ(lines[1], std::string(10, 'x') + " ");
    EXPECT_EQ(lines[2], "end ");
    EXPECT_EQ(count, 3);
}

TEST(TextFile, ReadsAcrossTheInternalBlocks)
{
    // Lines that straddle the 1 MiB read blocks arrive whole.
    std::string contents;
    std::vector<std::string> expected;
    // Just over 3 MiB (3u << 20) of lines, so several block boundaries fall inside lines, with
    // CRLF, LF and CR endings in turn.
    for (int i = 0; contents.size() < (3u << 20); ++i) {
        const std::string line = "vertex " + std::to_string(i) + " 2 3";
        contents += line + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
        expected.push_back(line + " ");
    }
    EXPECT_EQ(AllLines(contents), expected);
}

TEST(TextFile, OpenFailsForAMissingFile)
{
    zuTextFile text;
    EXPECT_FALSE(text.Open("/nonexistent/triglance/file.stl"));
    // After a failed Open, ReadLine reports -1 instead of reading anything.
    EXPECT_EQ(text.ReadLine(), -1);
}

} // namespace
