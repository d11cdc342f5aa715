/*
 * Tests the archive's byte layout and how it fails. Each test stores through a CArchive over an
 * in-memory or file stream, then loads the bytes back with a second CArchive in load mode.
 * Expected bytes are spelled out with ArchiveBytes rather than produced by the writer, so any
 * change in layout shows up as a mismatch. Two small serial classes drive the object-tag cases: a
 * point holding one int, and a node holding one nested object. LoadCause turns a failed load into
 * its exception cause, so a table of malformed archives can be checked in one loop.
 */
#include "platform/CArchive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>

#include "platform/ArchiveBytes.h"

namespace
{

// A small archivable value, and a node that nests any object, for the tests.
class CTestPoint : public CObject
{
    DECLARE_SERIAL(CTestPoint)
  public:
    // Storing and loading touch the same single int, so a point takes exactly four bytes after its
    // class tag, which the layout tests count on.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << value;
        else
            ar >> value;
    }
    std::int32_t value = 0;
};

class CTestNode : public CObject
{
    DECLARE_SERIAL(CTestNode)
  public:
    // The child may be null: storing null writes the null tag 0, and loading accepts any class, so
    // nodes can nest nodes to any depth, as the nesting test relies on.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar.WriteObject(child.get());
        else
            child.reset(ar.ReadObject(nullptr));
    }
    std::unique_ptr<CObject> child;
};

} // namespace

// The stored tags carry only the schema number 1 (the expected bytes show no flag bit), and loads
// with schema 0 or 2 are expected to be refused.
IMPLEMENT_SERIAL(CTestPoint, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CTestNode, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{

// Runs fill against a storing archive on a fresh memory stream and returns the bytes the stream
// holds when fill is done.
template <class Fill> std::vector<std::uint8_t> Store(Fill fill)
{
    CMemoryArchiveStream stream;
    CArchive ar(stream, CArchive::store);
    fill(ar);
    return stream.Bytes();
}

// Loads one object of any class and reports the cause it failed with, or none; the object itself
// is freed at once, since only the cause matters.
CArchiveException::Cause LoadCause(const std::vector<std::uint8_t>& bytes)
{
    CMemoryArchiveStream stream(bytes);
    CArchive ar(stream, CArchive::load);
    try {
        std::unique_ptr<CObject> object(ar.ReadObject(nullptr));
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}

// The process id keeps concurrent test runs from sharing a file.
std::filesystem::path TempPath(const char* name)
{
    return std::filesystem::temp_directory_path() /
           (std::string("triglance-archive-") + std::to_string(getpid()) + "-" + name);
}

TEST(CArchive, ScalarsAreLittleEndian)
{
    const auto bytes = Store(
        [](CArchive& ar) { ar << std::int32_t(-2) << std::uint32_t(0x01020304u) << 1.0f << 1.0; });
    // Every value goes lowest byte first: -2 is FE FF FF FF in two's complement, and the double
    // 1.0 has the pattern 0x3FF0000000000000.
    const std::vector<std::uint8_t> expected = {
        0xFE, 0xFF, 0xFF, 0xFF,                        // -2
        0x04, 0x03, 0x02, 0x01,                        // 0x01020304
        0x00, 0x00, 0x80, 0x3F,                        // 1.0f
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F // 1.0
    };
    EXPECT_EQ(bytes, expected);

    CMemoryArchiveStream stream(bytes);
    CArchive ar(stream, CArchive::load);
    std::int32_t i;
    std::uint32_t u;
    float f;
    double d;
    ar >> i >> u >> f >> d;
    EXPECT_EQ(i, -2);
    EXPECT_EQ(u, 0x01020304u);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, 1.0);
}

TEST(CArchive, ArraysAndBlocksRoundTrip)
{
    std::vector<float> floats(3000); // more than one internal chunk
    for (std::size_t i = 0; i < floats.size(); ++i)
        floats[i] = static_cast<float>(i) * 0.25f - 7.0f;
    const std::int32_t ints[3] = {-1, 0, 0x7FFFFFFF};
    const char block[5] = {'a', 'b', 'c', 'd', 'e'};
    const auto bytes = Store([&](CArchive& ar) {
        ar.WriteArray(floats.data(), floats.size());
        ar.WriteArray(ints, 3);
        ar.Write(block, sizeof block);
    });
    // No length prefix is written for arrays or blocks: 3000 floats times 4, plus 3 ints times 4,
    // plus 5 bytes gives 12017.
    ASSERT_EQ(bytes.size(), 4 * floats.size() + 12 + 5);
    EXPECT_EQ(bytes[4 * floats.size()], 0xFF); // -1, first byte

    CMemoryArchiveStream stream(bytes);
    CArchive ar(stream, CArchive::load);
    std::vector<float> floatsBack(floats.size());
    std::int32_t intsBack[3];
    char blockBack[5];
    ar.ReadArray(floatsBack.data(), floatsBack.size());
    ar.ReadArray(intsBack, 3);
    ar.Read(blockBack, sizeof blockBack);
    EXPECT_EQ(floatsBack, floats);
    EXPECT_EQ(intsBack[2], 0x7FFFFFFF);
    EXPECT_EQ(std::string(blockBack, 5), "abcde");
    // Every byte has been consumed, so reading one more runs past the end and throws.
    EXPECT_THROW(ar.Read(blockBack, 1), CArchiveException);
}

TEST(CArchive, WrongDirectionThrows)
{
    // One stream is shared by both archives; each call below is expected to fail on its direction,
    // whatever the stream holds.
    CMemoryArchiveStream stream(std::vector<std::uint8_t>(8, 0));
    CArchive loading(stream, CArchive::load);
    CArchive storing(stream, CArchive::store);
    std::int32_t value = 0;
    CTestPoint point;
    struct Case {
        const char* what;
        std::function<void()> act;
        CArchiveException::Cause cause;
    };
    const Case cases[] = {
        {"store into loading", [&] { loading << value; }, CArchiveException::readOnly},
        {"object into loading", [&] { loading.WriteObject(&point); }, CArchiveException::readOnly},
        {"load from storing", [&] { storing >> value; }, CArchiveException::writeOnly},
        {"object from storing", [&] { storing.ReadObject(nullptr); }, CArchiveException::writeOnly},
    };
    for (const Case& c : cases) {
        try {
            c.act();
            ADD_FAILURE() << c.what << " did not throw";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.what;
            // what() must be non-empty for every cause.
            EXPECT_STRNE(e.what(), "") << c.what;
        }
    }
}

TEST(CArchive, ClassTagsFollowTheDocumentedLayout)
{
    CTestPoint first, second;
    first.value = 7;
    second.value = -1;
    CTestNode node;
    node.child = std::make_unique<CTestPoint>();
    const auto bytes = Store([&](CArchive& ar) {
        ar.WriteObject(&first);
        ar.WriteObject(nullptr);
        ar.WriteObject(&node);
        ar.WriteObject(&second);
    });
    // The first point introduces class 1 with a full tag (0xFFFFFFFF, schema, name length, name),
    // and null is the word 0. The node's class is new, so it gets a full tag and becomes class 2.
    // Its child and the second point are CTestPoint again, so each is the 1-based reference 1
    // followed by its int.
    const auto expected = ArchiveBytes()
                              .NewClass("CTestPoint")
                              .Int(7)
                              .Null()
                              .NewClass("CTestNode")
                              .ClassRef(1) // its child, a CTestPoint
                              .Int(0)
                              .ClassRef(1)
                              .Int(-1)
                              .bytes;
    EXPECT_EQ(bytes, expected);

    CMemoryArchiveStream stream(bytes);
    CArchive ar(stream, CArchive::load);
    // Reads follow the stored order, since class references resolve against the classes seen so
    // far in this archive.
    std::unique_ptr<CObject> a(ar.ReadObject(RUNTIME_CLASS(CTestPoint)));
    std::unique_ptr<CObject> none(ar.ReadObject(nullptr));
    std::unique_ptr<CTestNode> n = ar.ReadObjectOf<CTestNode>();
    std::unique_ptr<CTestPoint> b = ar.ReadObjectOf<CTestPoint>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetRuntimeClass(), RUNTIME_CLASS(CTestPoint));
    EXPECT_EQ(static_cast<CTestPoint*>(a.get())->value, 7);
    EXPECT_FALSE(none);
    ASSERT_TRUE(n->child);
    EXPECT_TRUE(n->child->IsKindOf(RUNTIME_CLASS(CTestPoint)));
    EXPECT_EQ(b->value, -1);
}

TEST(CArchive, BadTagsThrow)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        CArchiveException::Cause cause;
    };
    // Each case is one malformed archive and the cause it must raise; a complete point is included
    // so that passing is shown to be possible.
    const Case cases[] = {
        {"empty", {}, CArchiveException::endOfFile},
        {"unknown class", ArchiveBytes().NewClass("CNoSuchClass").Int(0).bytes,
         CArchiveException::badClass},
        {"root class cannot be created", ArchiveBytes().NewClass("CObject", 0xFFFF).bytes,
         CArchiveException::badClass},
        {"schema 2", ArchiveBytes().NewClass("CTestPoint", 2).Int(0).bytes,
         CArchiveException::badSchema},
        {"schema 0", ArchiveBytes().NewClass("CTestPoint", 0).Int(0).bytes,
         CArchiveException::badSchema},
        {"reference before any class", ArchiveBytes().ClassRef(1).Int(0).bytes,
         CArchiveException::badIndex},
        {"reference past the classes seen", ArchiveBytes().NewClass("CTestNode").ClassRef(2).bytes,
         CArchiveException::badIndex},
        {"huge reference", ArchiveBytes().Word(0x80000000u).bytes, CArchiveException::badIndex},
        {"class introduced twice",
         ArchiveBytes().NewClass("CTestNode").NewClass("CTestNode").Null().bytes,
         CArchiveException::badClass},
        {"empty name", ArchiveBytes().Word(0xFFFFFFFFu).Word(1).Word(0).bytes,
         CArchiveException::badClass},
        {"name of two billion bytes",
         ArchiveBytes().Word(0xFFFFFFFFu).Word(1).Word(2000000000).bytes,
         CArchiveException::badClass},
        {"name cut short", ArchiveBytes().Word(0xFFFFFFFFu).Word(1).Word(10).Text("CTest").bytes,
         CArchiveException::endOfFile},
        {"a complete point", ArchiveBytes().NewClass("CTestPoint").Word(0).bytes,
         CArchiveException::none},
        {"object data missing", ArchiveBytes().NewClass("CTestPoint").bytes,
         CArchiveException::endOfFile},
    };
    // A zero or two-billion name length is a bad class, while a length longer than the bytes left
    // gives endOfFile. Reference 2 after only CTestNode is known is a bad index.
    for (const Case& c : cases)
        EXPECT_EQ(LoadCause(c.bytes), c.cause) << c.what;
}

TEST(CArchive, UnexpectedClassThrows)
{
    // A node with a null child loads fine on its own; only the type asked for is wrong.
    const auto bytes = ArchiveBytes().NewClass("CTestNode").Null().bytes;
    CMemoryArchiveStream stream(bytes);
    CArchive ar(stream, CArchive::load);
    try {
        ar.ReadObjectOf<CTestPoint>();
        ADD_FAILURE() << "a node was accepted as a point";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }
}

TEST(CArchive, RequiredObjectMustNotBeNull)
{
    const auto bytes = ArchiveBytes().Null().bytes;
    CMemoryArchiveStream stream(bytes);
    CArchive ar(stream, CArchive::load);
    // ReadObjectOf treats the null tag as an error, while ReadObject returns null for it.
    EXPECT_THROW(ar.ReadObjectOf<CTestPoint>(), CArchiveException);
}

TEST(CArchive, DeepNestingIsRefusedBeforeTheStackRunsOut)
{
    // 100000 nodes would recurse 100000 frames deep.
    ArchiveBytes bytes;
    bytes.NewClass("CTestNode");
    // Each reference 1 is another CTestNode whose Serialize reads the next object, so every word
    // adds one level of recursion.
    for (int i = 0; i < 100000; ++i)
        bytes.ClassRef(1);
    bytes.Null();
    // The archive gives up with badData rather than recursing 100000 deep.
    EXPECT_EQ(LoadCause(bytes.bytes), CArchiveException::badData);

    // Ten levels are fine.
    ArchiveBytes shallow;
    // One full tag plus nine references makes ten nodes, the innermost with a null child.
    shallow.NewClass("CTestNode");
    for (int i = 0; i < 9; ++i)
        shallow.ClassRef(1);
    shallow.Null();
    EXPECT_EQ(LoadCause(shallow.bytes), CArchiveException::none);
}

TEST(CArchive, EnsureAvailableMeasuresTheMemoryStream)
{
    CMemoryArchiveStream stream(std::vector<std::uint8_t>(10, 0));
    CArchive ar(stream, CArchive::load);
    // EnsureAvailable counts the bytes left from the current position: 10 before any read, 6 after
    // reading four.
    EXPECT_NO_THROW(ar.EnsureAvailable(10));
    EXPECT_THROW(ar.EnsureAvailable(11), CArchiveException);
    std::int32_t value;
    ar >> value;
    EXPECT_NO_THROW(ar.EnsureAvailable(6));
    EXPECT_THROW(ar.EnsureAvailable(7), CArchiveException);
    // A request far beyond the stream's size is refused as well.
    EXPECT_THROW(ar.EnsureAvailable(12ull * 2000000000ull), CArchiveException);
}

TEST(CArchive, FileStreamRoundTripAndSize)
{
    const auto path = TempPath("roundtrip");
    {
        CFileArchiveStream file(path, CFileArchiveStream::OpenMode::write);
        ASSERT_TRUE(file.IsOpen());
        CArchive ar(file, CArchive::store);
        CTestPoint point;
        point.value = 42;
        ar.WriteObject(&point);
        ar << 2.5;
        // Flush writes out what the archive holds before the file's size is measured.
        ar.Flush();
    }
    // Tag 12 + name 10, the value 4, the double 8.
    EXPECT_EQ(std::filesystem::file_size(path), 22u + 4u + 8u);
    {
        CFileArchiveStream file(path, CFileArchiveStream::OpenMode::read);
        ASSERT_TRUE(file.IsOpen());
        CArchive ar(file, CArchive::load);
        // 34 is exactly the file's size, so one byte more is refused.
        EXPECT_NO_THROW(ar.EnsureAvailable(34));
        EXPECT_THROW(ar.EnsureAvailable(35), CArchiveException);
        std::unique_ptr<CTestPoint> point = ar.ReadObjectOf<CTestPoint>();
        double d;
        ar >> d;
        EXPECT_EQ(point->value, 42);
        EXPECT_EQ(d, 2.5);
        // After the object and the double, nothing remains.
        EXPECT_THROW(ar.EnsureAvailable(1), CArchiveException);
    }
    std::filesystem::remove(path);
}

TEST(CArchive, MissingFileReadsAsEmpty)
{
    CFileArchiveStream file(TempPath("does-not-exist"), CFileArchiveStream::OpenMode::read);
    EXPECT_FALSE(file.IsOpen());
    CArchive ar(file, CArchive::load);
    // A stream that failed to open can still back an archive; loading from it throws, as from an
    // empty archive.
    EXPECT_THROW(ar.ReadObject(nullptr), CArchiveException);
}

TEST(CArchive, PipeOfUnknownSizeIsBoundedPerRequest)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    ASSERT_EQ(write(fds[1], bytes, 4), 4);
    close(fds[1]);
    std::FILE* in = fdopen(fds[0], "rb");
    ASSERT_NE(in, nullptr);
    {
        CFileArchiveStream stream(in);
        // A pipe has no size, so Remaining reports unknownSize.
        EXPECT_EQ(stream.Remaining(), CArchiveStream::unknownSize);
        CArchive ar(stream, CArchive::load);
        // With no size to compare against, requests up to unknownSizeLimit pass and far larger
        // ones are refused.
        EXPECT_NO_THROW(ar.EnsureAvailable(CArchive::unknownSizeLimit));
        EXPECT_THROW(ar.EnsureAvailable(12ull * 2000000000ull), CArchiveException);
        std::uint32_t value;
        ar >> value;
        // The bytes 1, 2, 3, 4 read little-endian give 0x04030201.
        EXPECT_EQ(value, 0x04030201u);
        // The write end was closed, so a second read meets end of file.
        EXPECT_THROW(ar >> value, CArchiveException);
    }
    // The test opened this FILE and closes it after the stream's scope has ended.
    std::fclose(in);
}

TEST(CArchive, FullDiskIsReportedNotSwallowed)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    // /dev/full accepts the open but fails writes with ENOSPC.
    CFileArchiveStream file("/dev/full", CFileArchiveStream::OpenMode::write);
    ASSERT_TRUE(file.IsOpen());
    CArchive ar(file, CArchive::store);
    try {
        // Small writes land in the stdio buffer; the flush meets the full disk.
        std::vector<float> values(100000, 1.0f);
        ar.WriteArray(values.data(), values.size());
        ar.Flush();
        ADD_FAILURE() << "writing to a full disk reported success";
    } catch (const CArchiveException& e) {
        // Whether WriteArray or Flush meets the error, it must surface as writeFailed.
        EXPECT_EQ(e.m_cause, CArchiveException::writeFailed);
    }
}

} // namespace
