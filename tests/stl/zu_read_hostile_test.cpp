// Binary inputs built to make the reader slow or wasteful: many concatenated images, header
// counts that streaming writers leave behind, and a "solid" line followed by a gigabyte of
// zeros. The slow cases also carry a CTest time limit (test_timeouts.cmake).
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "StlTestFiles.h"
#include "stl/zuReadSTL.h"

namespace
{

using stltest::BinaryImage;
using stltest::ReadContents;
using stltest::UnitTriangle;

std::string FileContents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The read system calls this process has made so far.
long ReadCalls()
{
    std::ifstream io("/proc/self/io");
    std::string name;
    long value = -1;
    while (io >> name >> value)
        if (name == "syscr:")
            return value;
    return -1;
}

TEST(HostileBinary, ManyConcatenatedImagesAreSizedOnce)
{
    // 40,000 images of one record each (5.4 MB): the arrays were grown and copied for every
    // image, which took minutes.
    constexpr int kImages = 40000;
    const std::string one = BinaryImage({UnitTriangle(0)});
    std::string file;
    file.reserve(one.size() * kImages);
    for (int i = 0; i < kImages; ++i)
        file += one;
    zuReadSTL reader;
    EXPECT_EQ(ReadContents(reader, file), kImages);
    EXPECT_EQ(reader.RecordsHeld(), kImages);
    EXPECT_EQ(reader.vertexCount, 3 * kImages);
}

struct CountCase {
    const char* what;
    int32_t count;
};

class StreamedHeaderCount : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(StreamedHeaderCount, TheRecordsPresentAreRead)
{
    // The example bracket with another count in its header: a count of 0 or less followed by a
    // whole number of records is what a writer leaves that cannot go back to fill it in.
    const std::string path = std::string(TRIGLANCE_SOURCE_DIR) + "/examples/bracket_binary.stl";
    const std::string original = FileContents(path);
    ASSERT_EQ((original.size() - 84) % 50, 0u);
    std::string changed = original;
    const uint32_t count = static_cast<uint32_t>(GetParam().count);
    for (int i = 0; i < 4; ++i)
        changed[80 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);

    zuReadSTL expected, reader;
    ASSERT_EQ(ReadContents(expected, original), 2644);
    ASSERT_EQ(ReadContents(reader, changed), 2644) << GetParam().what;
    ASSERT_EQ(reader.vertexCount, expected.vertexCount);
    EXPECT_EQ(std::memcmp(reader.Mesh().Positions(), expected.Mesh().Positions(),
                          3 * sizeof(float) * static_cast<size_t>(reader.vertexCount)),
              0)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Counts, StreamedHeaderCount,
    ::testing::Values(CountCase{"Zero", 0}, CountCase{"AllOnes", -1}, CountCase{"Lowest", INT_MIN},
                      CountCase{"Highest", INT_MAX}, CountCase{"OneTooMany", 2645}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.what); });

TEST(HostileBinary, StreamedCountUnderASolidHeader)
{
    const std::string records = BinaryImage({UnitTriangle(0), UnitTriangle(2)}).substr(84);
    // Four zero bytes cannot be text: the records are read.
    zuReadSTL zero;
    EXPECT_EQ(ReadContents(zero, BinaryImage({}, 0, "solid part") + records), 2);
    EXPECT_EQ(zero.LastFormat(), zuReadSTL::Format::binary);
    // A negative count can be the bytes of UTF-8 text after "solid": such a file stays text.
    zuReadSTL negative;
    EXPECT_EQ(ReadContents(negative, BinaryImage({}, -1, "solid part") + records), 0);
    EXPECT_EQ(negative.LastFormat(), zuReadSTL::Format::ascii);
}

// "solid x" and a line end, then zeros up to size bytes, as a sparse file.
class SparseFile
{
  public:
    explicit SparseFile(off_t size) : file("solid x\n")
    {
        ok = truncate(file.path.c_str(), size) == 0;
    }
    stltest::TempFile file;
    bool ok = false;
};

TEST(HostileBinary, SolidFollowedByAGigabyteOfZeros)
{
    // Each 84-byte step of the format check read 4 bytes in a system call of its own, and
    // the text reader reserved arrays for the file's size.
    SparseFile sparse((off_t{1} << 30) + 8);
    ASSERT_TRUE(sparse.ok);
    zuReadSTL reader;
    const long before = ReadCalls();
    EXPECT_EQ(stltest::ReadFile(reader, sparse.file.path), 0);
    const long calls = ReadCalls() - before;
    EXPECT_EQ(reader.LastFormat(), zuReadSTL::Format::ascii);
    EXPECT_EQ(reader.ReadError(), 0);
    EXPECT_EQ(reader.vertexCount, 0);
    // A gigabyte in blocks of a megabyte: about a thousand reads for the check, as many for
    // the text.
    EXPECT_GE(before, 0);
    EXPECT_LT(calls, 10000);
}

TEST(HostileBinary, ZerosThatFormWholeRecordsTakeNoMemory)
{
    // After a "solid" header of zeros the count is 0 and the rest is a whole number of
    // records: 21 million all-zero records, each degenerate. The arrays reserved for them
    // stay untouched.
    const off_t records = 21474836;
    SparseFile sparse(84 + records * 50);
    ASSERT_TRUE(sparse.ok);
    zuReadSTL reader;
    const long before = stltest::ResidentKilobytes();
    EXPECT_EQ(stltest::ReadFile(reader, sparse.file.path), 0);
    EXPECT_EQ(reader.LastFormat(), zuReadSTL::Format::binary);
    EXPECT_EQ(reader.RecordsHeld(), records);
    // Touching the reserved records would take over a gigabyte.
    EXPECT_GE(before, 0);
    EXPECT_LT(stltest::ResidentKilobytes() - before, 100 * 1024);
}

} // namespace
