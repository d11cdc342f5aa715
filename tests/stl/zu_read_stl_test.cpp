#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>

#include "StlTestFiles.h"
#include "stl/LoadModelLikeDocument.h"
#include "stl/zuMesh.h"
#include "stl/zuReadSTL.h"

namespace
{

using stltest::BinaryImage;
using stltest::Corner;
using stltest::Index;
using stltest::Normal;
using stltest::ReadContents;
using stltest::Triangle;
using stltest::UnitTriangle;
using stltest::Vertex;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The mesh keeps floats: a point or normal is compared as the double it came from, rounded.
void ExpectPoint(const zuPoint3& p, double x, double y, double z)
{
    EXPECT_FLOAT_EQ(static_cast<float>(p.x), static_cast<float>(x));
    EXPECT_FLOAT_EQ(static_cast<float>(p.y), static_cast<float>(y));
    EXPECT_FLOAT_EQ(static_cast<float>(p.z), static_cast<float>(z));
}

// ---- AddFacet ----------------------------------------------------------------------------

TEST(AddFacet, StoresCornersAndTheFileNormalScaledToUnitLength)
{
    zuReadSTL reader;
    EXPECT_EQ(reader.AddFacet({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 5}), 0);
    ASSERT_EQ(reader.facetCount, 1);
    ASSERT_EQ(reader.vertexCount, 3);
    const zuMesh& mesh = reader.Mesh();
    EXPECT_EQ(Index(mesh, 0, 0), 0);
    EXPECT_EQ(Index(mesh, 0, 1), 1);
    EXPECT_EQ(Index(mesh, 0, 2), 2);
    ExpectPoint(Normal(mesh, 0), 0, 0, 1);
    ExpectPoint(Vertex(mesh, 1), 2, 0, 0);
}

TEST(AddFacet, AModelGrowsPastItsFirstRoomWithEveryFacetKept)
{
    // Thousands of facets, their corners repeated in the next facet: the room grows, nothing
    // is lost or moved.
    constexpr int kFacets = 5000;
    zuReadSTL reader;
    for (int i = 0; i < kFacets; ++i)
        ASSERT_EQ(
            reader.AddFacet({double(i), 0, 0}, {double(i + 1), 0, 0}, {double(i), 1, 0}, {0, 0, 1}),
            i);
    ASSERT_EQ(reader.vertexCount, 3 * kFacets);
    const zuMesh& mesh = reader.Mesh();
    ASSERT_EQ(mesh.FacetCount(), kFacets);
    for (int i = 0; i < kFacets; i += 7) {
        ExpectPoint(Corner(mesh, i, 1), i + 1, 0, 0);
        ExpectPoint(Corner(mesh, i, 2), i, 1, 0);
    }
}

TEST(AddFacet, ABinaryModelTakesNoFacetsByHand)
{
    zuReadSTL reader;
    ASSERT_EQ(ReadContents(reader, BinaryImage({UnitTriangle(0)})), 1);
    EXPECT_EQ(reader.AddFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), -1);
    EXPECT_EQ(reader.facetCount, 1);
}

struct WindingCase {
    zuPoint3 fileNormal;
    int second, third; // expected vertexIndex[1], [2]
    zuPoint3 stored;   // expected normal
};

class AddFacetWinding : public ::testing::TestWithParam<WindingCase>
{
};

TEST_P(AddFacetWinding, FollowsTheFileNormal)
{
    zuReadSTL reader;
    ASSERT_EQ(reader.AddFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, GetParam().fileNormal), 0);
    const zuMesh& mesh = reader.Mesh();
    EXPECT_EQ(Index(mesh, 0, 1), GetParam().second);
    EXPECT_EQ(Index(mesh, 0, 2), GetParam().third);
    const zuPoint3& s = GetParam().stored;
    ExpectPoint(Normal(mesh, 0), s.x, s.y, s.z);
}

INSTANTIATE_TEST_SUITE_P(
    Normals, AddFacetWinding,
    ::testing::Values(WindingCase{{0, 0, 3}, 1, 2, {0, 0, 1}},
                      // Against the corners' right-hand winding: second and third swap.
                      WindingCase{{0, 0, -2}, 2, 1, {0, 0, -1}},
                      // No normal in the file: the corners' own normal, in file order.
                      WindingCase{{0, 0, 0}, 1, 2, {0, 0, 1}},
                      // Perpendicular to the triangle: no preference, file order.
                      WindingCase{{1, 0, 0}, 1, 2, {1, 0, 0}},
                      // Too short to scale: treated as no normal.
                      WindingCase{{0, 0, -1e-14}, 1, 2, {0, 0, 1}},
                      // Not finite: treated as no normal rather than stored as NaN.
                      WindingCase{{kInf, 0, 0}, 1, 2, {0, 0, 1}},
                      WindingCase{{kNaN, 0, -1}, 1, 2, {0, 0, 1}}));

struct ZeroNormalCase {
    const char* what;
    zuPoint3 p0, p1, p2;
    zuPoint3 fileNormal;
    zuPoint3 expected; // the unit normal of p0, p1, p2 by the right-hand rule
};

class AddFacetWithoutNormal : public ::testing::TestWithParam<ZeroNormalCase>
{
};

TEST_P(AddFacetWithoutNormal, TakesTheNormalOfItsCornersAndKeepsTheirOrder)
{
    const ZeroNormalCase& c = GetParam();
    zuReadSTL reader;
    ASSERT_EQ(reader.AddFacet(c.p0, c.p1, c.p2, c.fileNormal), 0) << c.what;
    const zuMesh& mesh = reader.Mesh();
    for (int corner = 0; corner < 3; ++corner)
        EXPECT_EQ(Index(mesh, 0, corner), corner) << c.what;
    ExpectPoint(Normal(mesh, 0), c.expected.x, c.expected.y, c.expected.z);
}

INSTANTIATE_TEST_SUITE_P(
    Triangles, AddFacetWithoutNormal,
    ::testing::Values(
        ZeroNormalCase{"in the x-y plane", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}},
        ZeroNormalCase{
            "clockwise seen from +z", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, -1}},
        ZeroNormalCase{"in the y-z plane", {0, 0, 5}, {0, 2, 5}, {0, 0, 7}, {0, 0, 0}, {1, 0, 0}},
        // (1,1,0) x (0,1,1) = (1,-1,1), of length sqrt(3).
        ZeroNormalCase{"slanted",
                       {1, 1, 1},
                       {2, 2, 1},
                       {1, 2, 2},
                       {0, 0, 0},
                       {1 / std::sqrt(3.0), -1 / std::sqrt(3.0), 1 / std::sqrt(3.0)}},
        ZeroNormalCase{
            "normal of length 1e-13", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1e-13, 0, 0}, {0, 0, 1}},
        ZeroNormalCase{
            "NaN normal", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {kNaN, kNaN, kNaN}, {0, 0, -1}},
        ZeroNormalCase{"normal too long to measure",
                       {0, 0, 0},
                       {1, 0, 0},
                       {0, 1, 0},
                       {1e300, -1e300, 0},
                       {0, 0, 1}}));

TEST(BinaryRead, ZeroFileNormalsBecomeTheCornersNormal)
{
    // Two facets as old Blender exporters write them, with zeros where the normal goes, and
    // one with a normal of its own, which is kept.
    const Triangle up{{0, 0, 0}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    const Triangle down{{0, 0, 0}, {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}}};
    const Triangle own{{0, 1, 0}, {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}};
    zuReadSTL reader;
    ASSERT_EQ(ReadContents(reader, BinaryImage({up, down, own})), 3);
    const zuMesh& mesh = reader.Mesh();
    ExpectPoint(Normal(mesh, 0), 0, 0, 1);
    ExpectPoint(Normal(mesh, 1), 0, 0, -1);
    ExpectPoint(Normal(mesh, 2), 0, 1, 0);
    for (int f = 0; f < 3; ++f)
        for (int corner = 0; corner < 3; ++corner)
            EXPECT_EQ(Index(mesh, f, corner), 3 * f + corner);
}

struct DegenerateCase {
    const char* what;
    zuPoint3 p0, p1, p2;
};

class AddFacetDegenerate : public ::testing::TestWithParam<DegenerateCase>
{
};

TEST_P(AddFacetDegenerate, AddsNothing)
{
    zuReadSTL reader;
    const DegenerateCase& c = GetParam();
    EXPECT_EQ(reader.AddFacet(c.p0, c.p1, c.p2, {0, 0, 1}), -1) << c.what;
    EXPECT_EQ(reader.facetCount, 0);
    EXPECT_EQ(reader.vertexCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Triangles, AddFacetDegenerate,
    ::testing::Values(
        DegenerateCase{"two equal corners", {0, 0, 0}, {1, 1, 1}, {1, 1, 1}},
        DegenerateCase{"collinear", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
        DegenerateCase{"tiny and collinear", {0, 0, 0}, {1e-7, 1e-7, 1e-7}, {2e-7, 2e-7, 2e-7}},
        DegenerateCase{"a side as short as the coordinates' rounding",
                       {3, -5.66485e-16, 12},
                       {3, 1.5, 0},
                       {3, 0, 12}},
        DegenerateCase{"NaN corner", {0, 0, 0}, {1, 0, 0}, {0, kNaN, 0}},
        DegenerateCase{"infinite corner", {kInf, 1, 1}, {1, kInf, 1}, {0, 0, 0}},
        DegenerateCase{"cross product overflows", {0, 0, 0}, {1e300, 0, 0}, {0, 1e300, 0}}));

// A right triangle with legs of 2^exponent keeps its facet and normal whatever its size: a part
// written in metres has facets far below the 1e-13 that rounding noise in millimetres takes.
TEST(AddFacet, ATriangleIsKeptAtEverySize)
{
    for (int exponent : {0, -20, -24, -40, -100}) {
        const double leg = std::ldexp(1.0, exponent);
        zuReadSTL reader;
        EXPECT_EQ(
            reader.AddFacet({leg, leg, leg}, {2 * leg, leg, leg}, {leg, 2 * leg, leg}, {0, 0, 0}),
            0)
            << "2^" << exponent;
        ASSERT_EQ(reader.facetCount, 1);
        const float* normal = reader.Mesh().Normals();
        EXPECT_EQ(normal[2], 1.0f) << "2^" << exponent;
    }
}

// ---- Binary reading ------------------------------------------------------------------

TEST(BinaryRead, ReadsRecordsAsTheyAre)
{
    zuReadSTL reader;
    const Triangle t{{0, 0, 2}, {{0.1f, 0, 0}, {1.5f, 0, 0}, {0.1f, 2.25f, 0}}};
    EXPECT_EQ(ReadContents(reader, BinaryImage({t})), 1);
    EXPECT_EQ(reader.LastFormat(), zuReadSTL::Format::binary);
    const zuMesh& mesh = reader.Mesh();
    EXPECT_EQ(Vertex(mesh, 0).x, double(0.1f));
    ExpectPoint(Vertex(mesh, 2), double(0.1f), 2.25, 0);
    ExpectPoint(Normal(mesh, 0), 0, 0, 1);
}

TEST(BinaryRead, ConcatenatedImagesFormOneModel)
{
    zuReadSTL reader;
    const std::string file = BinaryImage({UnitTriangle(0), UnitTriangle(2)}) +
                             BinaryImage({UnitTriangle(4), UnitTriangle(6), UnitTriangle(8)});
    EXPECT_EQ(ReadContents(reader, file), 5);
    EXPECT_EQ(Vertex(reader.Mesh(), 3 * 4).x, 8.0);
}

struct BinaryCase {
    const char* what;
    std::string contents;
    int facets;
    int64_t records;    // the whole records along the chain
    long long promised; // the first header's count, read as unsigned
};

class BinaryBadInput : public ::testing::TestWithParam<BinaryCase>
{
};

TEST_P(BinaryBadInput, KeepsTheCompleteRecordsOnly)
{
    zuReadSTL reader;
    const BinaryCase& c = GetParam();
    EXPECT_EQ(ReadContents(reader, c.contents), c.facets) << c.what;
    EXPECT_EQ(reader.RecordsHeld(), c.records) << c.what;
    EXPECT_EQ(reader.PromisedFacets(), c.promised) << c.what;
    EXPECT_EQ(reader.vertexCount, 3 * c.facets) << c.what;
}

std::string Truncated(std::string s, size_t cut)
{
    s.resize(s.size() - cut);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BinaryBadInput,
    ::testing::Values(
        BinaryCase{"empty file", "", 0, 0, -1}, BinaryCase{"4 bytes", "abcd", 0, 0, -1},
        BinaryCase{"83 bytes", std::string(83, 'x'), 0, 0, -1},
        BinaryCase{"header with count 0", BinaryImage({}, 0), 0, 0, 0},
        BinaryCase{"count exceeds records", BinaryImage({UnitTriangle(0), UnitTriangle(2)}, 5), 2,
                   2, 5},
        BinaryCase{"last record cut short",
                   Truncated(BinaryImage({UnitTriangle(0), UnitTriangle(2), UnitTriangle(4)}), 7),
                   2, 2, 3},
        // The count is never trusted for the allocation.
        BinaryCase{"count 2,147,483,647 with two records",
                   BinaryImage({UnitTriangle(0), UnitTriangle(2)}, INT_MAX), 2, 2, INT_MAX},
        BinaryCase{"negative count, then a good image",
                   BinaryImage({}, -5) + BinaryImage({UnitTriangle(0)}), 1, 1, (1ll << 32) - 5},
        BinaryCase{
            "NaN and infinite corners are skipped",
            BinaryImage({UnitTriangle(0), Triangle{{0, 0, 1}, {{kNaN, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                         Triangle{{0, 0, 1}, {{kInf, 1, 1}, {1, kInf, 1}, {0, 0, 0}}},
                         Triangle{{0, 0, 1}, {{0, 0, 0}, {-kInf, 0, 0}, {0, 1, 0}}},
                         UnitTriangle(3)}),
            2, 5, 5}));

std::string Noise(size_t size)
{
    std::string noise(size, '\0');
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < noise.size(); i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(&noise[i], &state, 8);
    }
    return noise;
}

void ExpectFiniteVertices(const zuMesh& mesh)
{
    for (int i = 0; i < mesh.VertexCount(); ++i) {
        const zuPoint3 v = Vertex(mesh, i);
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
}

TEST(BinaryRead, RandomBytesNeitherCrashNorOverAllocate)
{
    // 50 MB of noise; every record is read, no more, and nothing non-finite is kept.
    const std::string noise = Noise(50u << 20);
    // Whatever the counts in the chain of "headers" say, at most the records present are
    // read and reserved.
    const int present = static_cast<int>(noise.size() / 50);
    zuReadSTL reader;
    const int facets = ReadContents(reader, noise);
    EXPECT_LE(facets, present);
    EXPECT_LE(reader.RecordsHeld(), present);
    ExpectFiniteVertices(reader.Mesh());
}

TEST(AsciiRead, RandomBytesAfterSolidNeitherCrashNorOverAllocate)
{
    zuReadSTL reader;
    const std::string text = "solid noise\n" + Noise(8u << 20);
    const long before = stltest::ResidentKilobytes();
    const int facets = ReadContents(reader, text);
    EXPECT_EQ(reader.LastFormat(), zuReadSTL::Format::ascii);
    EXPECT_EQ(facets, 0); // no "endfacet" line in noise
    EXPECT_EQ(reader.Mesh().VertexCount(), 0);
    // Nothing is set aside for facets the text might have held (the file's own 8 MB is gone
    // again).
    EXPECT_GE(before, 0);
    EXPECT_LT(stltest::ResidentKilobytes() - before, 4 * 1024);
}

// ---- Format detection ------------------------------------------------------------------

const char* kAsciiFacet = "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n"
                          "  vertex 0 1 0\n endloop\nendfacet\n";

struct DetectCase {
    const char* what;
    std::string contents;
    zuReadSTL::Format format;
    int facets; // -1: text read as binary records, any count
};

class Detection : public ::testing::TestWithParam<DetectCase>
{
};

TEST_P(Detection, ChoosesTheReadingPath)
{
    zuReadSTL reader;
    const DetectCase& c = GetParam();
    const int facets = ReadContents(reader, c.contents);
    if (c.facets >= 0) {
        EXPECT_EQ(facets, c.facets) << c.what;
    }
    EXPECT_EQ(reader.LastFormat(), c.format) << c.what;
}

std::string Ascii(const std::string& first)
{
    return first + "\n" + kAsciiFacet + "endsolid x\n";
}

INSTANTIATE_TEST_SUITE_P(
    Files, Detection,
    ::testing::Values(
        DetectCase{"solid", Ascii("solid x"), zuReadSTL::Format::ascii, 1},
        DetectCase{"SOLID", Ascii("SOLID x"), zuReadSTL::Format::ascii, 1},
        // Other capitalisations, leading white space and a byte-order mark still read as text.
        DetectCase{"Solid", Ascii("Solid x"), zuReadSTL::Format::ascii, 1},
        DetectCase{"leading space", Ascii(" solid x"), zuReadSTL::Format::ascii, 1},
        DetectCase{"blank line first", Ascii("\r\n\tsolid x"), zuReadSTL::Format::ascii, 1},
        DetectCase{"byte-order mark", Ascii("\xEF\xBB\xBFsolid x"), zuReadSTL::Format::ascii, 1},
        DetectCase{"no solid line", std::string(kAsciiFacet) + std::string(kAsciiFacet),
                   zuReadSTL::Format::binary, -1},
        // CAD exporters put "solid" at the start of binary headers.
        DetectCase{"binary header starting with solid",
                   BinaryImage({UnitTriangle(0), UnitTriangle(2)}, "solid part"),
                   zuReadSTL::Format::binary, 2},
        DetectCase{"binary header starting with SOLID, stray bytes after the records",
                   BinaryImage({UnitTriangle(0)}, "SOLID part") + "xyz", zuReadSTL::Format::binary,
                   1},
        DetectCase{"two binary images with solid headers",
                   BinaryImage({UnitTriangle(0)}, "solid a") +
                       BinaryImage({UnitTriangle(2)}, "solid b"),
                   zuReadSTL::Format::binary, 2},
        DetectCase{"solid header, no records anywhere", BinaryImage({}, 0, "solid a"),
                   zuReadSTL::Format::ascii, 0},
        DetectCase{"solid header, records missing", BinaryImage({UnitTriangle(0)}, 2, "solid a"),
                   zuReadSTL::Format::ascii, 0},
        DetectCase{"plain binary", BinaryImage({UnitTriangle(0)}), zuReadSTL::Format::binary, 1}));

// ---- ASCII reading ----------------------------------------------------------------------

int ReadAscii(zuReadSTL& reader, const std::string& text)
{
    const int facets = ReadContents(reader, text);
    EXPECT_EQ(reader.LastFormat(), zuReadSTL::Format::ascii);
    return facets;
}

TEST(AsciiRead, ReadsAFacet)
{
    zuReadSTL reader;
    EXPECT_EQ(ReadAscii(reader,
                        "solid t\nfacet normal 0 0 -2\nouter loop\nvertex 1.5 2 3\n"
                        "vertex 2.5 2 3\nvertex 1.5 3e0 3\nendloop\nendfacet\nendsolid t\n"),
              1);
    const zuMesh& mesh = reader.Mesh();
    ExpectPoint(Vertex(mesh, 0), 1.5, 2, 3);
    ExpectPoint(Vertex(mesh, 2), 1.5, 3, 3);
    ExpectPoint(Normal(mesh, 0), 0, 0, -1);
    EXPECT_EQ(Index(mesh, 0, 1), 2); // normal against the winding
}

TEST(AsciiRead, AFacetTakesNeitherNormalNorCornersFromTheOneBefore)
{
    // The second facet has no normal part: it gets the normal of its own corners (+z), not
    // the first facet's -z, which would also swap its corners.
    zuReadSTL reader;
    EXPECT_EQ(ReadAscii(reader, "solid t\n"
                                "facet normal 0 0 -1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                                "vertex 0 1 0\nendloop\nendfacet\n"
                                "facet\nouter loop\nvertex 5 0 0\nvertex 6 0 0\nvertex 5 1 0\n"
                                "endloop\nendfacet\n"),
              2);
    const zuMesh& mesh = reader.Mesh();
    ExpectPoint(Normal(mesh, 1), 0, 0, 1);
    EXPECT_EQ(Index(mesh, 1, 1), 4);
    EXPECT_EQ(Index(mesh, 1, 2), 5);
}

struct OwnCornersCase {
    const char* what;
    std::string text;
    int facets;
    std::vector<double> firstX; // x of the first corner of each facet read
};

class AsciiOwnCorners : public ::testing::TestWithParam<OwnCornersCase>
{
};

TEST_P(AsciiOwnCorners, AFacetIsReadOnlyWithThreeVertexLinesOfItsOwn)
{
    const OwnCornersCase& c = GetParam();
    zuReadSTL reader;
    ASSERT_EQ(ReadAscii(reader, c.text), c.facets) << c.what;
    for (int f = 0; f < c.facets; ++f)
        EXPECT_EQ(Corner(reader.Mesh(), f, 0).x, c.firstX[f]) << c.what;
}

std::string Corners(int x, int lines = 3)
{
    const std::string n = std::to_string(x);
    std::string text;
    const char* rest[] = {" 0 0\n", " 1 0\n", " 0 1\n"};
    for (int i = 0; i < lines; ++i)
        text += "vertex " + (i == 1 ? std::to_string(x + 1) : n) + rest[i];
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, AsciiOwnCorners,
    ::testing::Values(
        OwnCornersCase{"facets without loop lines",
                       "solid t\nfacet normal 0 0 1\n" + Corners(0) +
                           "endfacet\nfacet normal 0 0 1\n" + Corners(10) +
                           "endfacet\nfacet normal 0 0 1\n" + Corners(20) +
                           "endfacet\nfacet normal 0 0 1\n" + Corners(30) +
                           "endfacet\nfacet normal 0 0 1\n" + Corners(40) + "endfacet\n",
                       5,
                       {0, 10, 20, 30, 40}},
        OwnCornersCase{"a facet with two vertex lines is dropped",
                       "solid t\nfacet normal 0 0 1\nouter loop\n" + Corners(0) +
                           "endloop\nendfacet\nfacet normal 0 0 1\nouter loop\n" + Corners(10, 2) +
                           "endloop\nendfacet\nfacet normal 0 0 1\nouter loop\n" + Corners(20) +
                           "endloop\nendfacet\n",
                       2,
                       {0, 20}},
        OwnCornersCase{"bare endfacet lines add nothing",
                       "solid t\nfacet normal 0 0 1\nouter loop\n" + Corners(0) +
                           "endloop\nendfacet\nendfacet\nendfacet\nfacet normal 0 0 1\nendfacet\n",
                       1,
                       {0}},
        // The loop starts the corners afresh, so the stray line does not make up the third.
        OwnCornersCase{"a stray vertex line before the loop borrows nothing",
                       "solid t\n" + Corners(0) + "endfacet\n" + Corners(10, 1) +
                           "facet normal 0 0 1\nouter loop\n" + Corners(20, 2) +
                           "endloop\nendfacet\n",
                       1,
                       {0}}));

TEST(AsciiRead, AMillionBareEndfacetLinesGiveOneFacet)
{
    std::string text = "solid t\nfacet normal 0 0 1\nouter loop\n" + Corners(0) + "endloop\n";
    for (int i = 0; i < 1000000; ++i)
        text += "endfacet\n";
    zuReadSTL reader;
    EXPECT_EQ(ReadAscii(reader, text), 1);
    EXPECT_EQ(reader.vertexCount, 3);
}

TEST(AsciiRead, IgnoresAFourthVertexAndReadsPastEndsolid)
{
    zuReadSTL reader;
    EXPECT_EQ(ReadAscii(reader, "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n"
                                "vertex 1 0 0\nvertex 0 1 0\nvertex 9 9 9\nendloop\nendfacet\n"
                                "endsolid a\nsolid b\nfacet normal 0 0 1\nouter loop\n"
                                "vertex 0 0 1\nvertex 1 0 1\nvertex 0 1 1\nendloop\nendfacet\n"
                                "endsolid b\n"),
              2);
    ExpectPoint(Vertex(reader.Mesh(), 2), 0, 1, 0);
    ExpectPoint(Vertex(reader.Mesh(), 5), 0, 1, 1);
}

struct AsciiCase {
    const char* what;
    std::string text;
    int facets;
    zuPoint3 thirdPoint; // vertices[2] when facets > 0
};

class AsciiLines : public ::testing::TestWithParam<AsciiCase>
{
};

TEST_P(AsciiLines, ReadAsExpected)
{
    zuReadSTL reader;
    const AsciiCase& c = GetParam();
    ASSERT_EQ(ReadAscii(reader, c.text), c.facets) << c.what;
    if (c.facets > 0)
        ExpectPoint(Vertex(reader.Mesh(), 2), c.thirdPoint.x, c.thirdPoint.y, c.thirdPoint.z);
}

std::string Facet(const std::string& third, const std::string& end = "endfacet")
{
    return "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n" + third +
           "\nendloop\n" + end + "\nendsolid t\n";
}

INSTANTIATE_TEST_SUITE_P(
    Files, AsciiLines,
    ::testing::Values(
        AsciiCase{"commas", Facet("vertex 0.5, 1 ,2"), 1, {0.5, 1, 2}},
        // A comma separates numbers even without spaces around it.
        AsciiCase{"commas alone", Facet("vertex 0.5,1,2"), 1, {0.5, 1, 2}},
        AsciiCase{"tabs", Facet("\tvertex\t0.5\t1\t2"), 1, {0.5, 1, 2}},
        AsciiCase{"upper case", Facet("VERTEX 0.5 1 2", "ENDFACET"), 1, {0.5, 1, 2}},
        AsciiCase{"CR line ends",
                  "solid t\rFACET NORMAL 0 0 1\rOUTER LOOP\rVERTEX 0 0 0\rVERTEX 1 0 0\r"
                  "VERTEX 0 1 0\rENDLOOP\rENDFACET\rENDSOLID t\r",
                  1,
                  {0, 1, 0}},
        AsciiCase{"comment hides the rest", Facet("vertex 0 1 2 // 7 8 9"), 1, {0, 1, 2}},
        AsciiCase{"comment hides a keyword", Facet("vertex 0 1 2", "// endfacet"), 0, {}},
        AsciiCase{"NUL ends the line", Facet(std::string("vertex 0 1\0 2", 13)), 1, {0, 1, 0}},
        // Missing numbers read as 0; a present token that is no number too.
        AsciiCase{"too few numbers", Facet("vertex 0.5 1"), 1, {0.5, 1, 0}},
        AsciiCase{"no numbers", Facet("vertex"), 0, {}},
        AsciiCase{"nan and inf read as 0", Facet("vertex nan 1 inf"), 1, {0, 1, 0}},
        // A number beyond the double range reads as infinity: that facet is dropped.
        AsciiCase{"overflowing number", Facet("vertex 1e400 1 0"), 0, {}},
        AsciiCase{"only the first token is a keyword",
                  "solid t\nfacet normal 0 0 1 outer loop vertex 0 0 0 endloop endfacet\n",
                  0,
                  {}},
        AsciiCase{"keyword must be the whole token", Facet("vertex 0 1 2", "endfacets"), 0, {}},
        // A physical line longer than the buffer arrives as two: the third number lands in a
        // second line that starts with "3" and is ignored.
        AsciiCase{"line longer than the buffer",
                  Facet("vertex 0.5 2" + std::string(50000, ' ') + "3"),
                  1,
                  {0.5, 2, 0}}));

TEST(AsciiRead, FacetNormalWithNonNumbersGivesTheCornersNormal)
{
    // The numbers read as zeros, so the facet takes the normal of its corners.
    zuReadSTL reader;
    ASSERT_EQ(ReadAscii(reader, "solid t\nfacet normal +inf -inf weirdvalue\nouter loop\n"
                                "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n"),
              1);
    ExpectPoint(Normal(reader.Mesh(), 0), 0, 0, 1);
    EXPECT_EQ(Index(reader.Mesh(), 0, 1), 1);
}

TEST(AsciiRead, EmptySolidGivesNoFacets)
{
    zuReadSTL reader;
    EXPECT_EQ(ReadAscii(reader, "solid empty\nendsolid empty"), 0);
    EXPECT_EQ(reader.vertexCount, 0);
}

// Facet i joins a[i], a[i + 1] and b[i % 1000], with a[i] = (i, 0, 0) and b[j] = (j, 1, 0):
// the b points come again and again, in both halves of the file.
std::vector<Triangle> Comb(int facets)
{
    std::vector<Triangle> comb;
    for (int i = 0; i < facets; ++i) {
        const float x = static_cast<float>(i), b = static_cast<float>(i % 1000);
        comb.push_back({{0, 0, 1}, {{x, 0, 0}, {x + 1, 0, 0}, {b, 1, 0}}});
    }
    return comb;
}

TEST(BinaryRead, ALargeFileReadInTwoSharesKeepsTheOrderOfFirstAppearance)
{
    // Enough records for two threads; every b point of the second half was met in the first.
    constexpr int kFacets = 120000;
    stltest::TempFile file(BinaryImage(Comb(kFacets)));
    zuReadSTL reader;
    Failure failure;
    ASSERT_TRUE(LoadModelLikeDocument(file.path.c_str(), reader, &failure)) << failure.Message();
    ASSERT_EQ(reader.facetCount, kFacets);
    ASSERT_EQ(reader.vertexCount, kFacets + 1 + 1000);
    // First appearances: a0, a1, b0, then a[i + 1], b[i] for i below 1000, then a[i + 1].
    auto expected = [](int v) -> zuPoint3 {
        if (v < 2)
            return {double(v), 0, 0};
        if (v < 2002)
            return v % 2 == 0 ? zuPoint3{double((v - 2) / 2), 1, 0}
                              : zuPoint3{double((v + 1) / 2), 0, 0};
        return {double(v - 1000), 0, 0};
    };
    const zuMesh& mesh = reader.Mesh();
    for (int v = 0; v < mesh.VertexCount(); ++v) {
        const zuPoint3 p = Vertex(mesh, v), e = expected(v);
        ASSERT_TRUE(p.x == e.x && p.y == e.y && p.z == e.z) << v;
    }
    for (int f = 0; f < kFacets; f += 13) {
        EXPECT_EQ(Corner(mesh, f, 0).x, f);
        EXPECT_EQ(Corner(mesh, f, 1).x, f + 1);
        EXPECT_EQ(Corner(mesh, f, 2).x, f % 1000);
        EXPECT_EQ(Corner(mesh, f, 2).y, 1);
    }
}

struct ChangeCase {
    const char* what;
    std::string changed; // what the file holds when the normals are read back
};

class BinaryChangedMeanwhile : public ::testing::TestWithParam<ChangeCase>
{
};

TEST_P(BinaryChangedMeanwhile, TheModelIsDroppedWithTheReason)
{
    // The normals are read from the file again after the weld: a file that no longer holds
    // what it held must not lend the model another file's normals.
    const std::string original = BinaryImage(Comb(500));
    stltest::TempFile file(original);
    zuReadSTL reader;
    ASSERT_EQ(stltest::ReadFile(reader, file.path), 500);
    {
        std::ofstream rewrite(file.path, std::ios::binary | std::ios::trunc);
        rewrite.write(GetParam().changed.data(),
                      static_cast<std::streamsize>(GetParam().changed.size()));
    }
    EXPECT_EQ(reader.WeldVertices(0.001), 0) << GetParam().what;
    EXPECT_EQ(reader.ReadError(), ESTALE) << GetParam().what;
    EXPECT_EQ(reader.vertexCount, 0);
    EXPECT_EQ(reader.Mesh().FacetCount(), 0);
}

std::string WithNormal(std::string image, int record, float nz)
{
    uint32_t bits;
    std::memcpy(&bits, &nz, 4);
    for (int i = 0; i < 4; ++i)
        image[84 + 50 * static_cast<std::size_t>(record) + 8 + i] =
            static_cast<char>((bits >> (8 * i)) & 0xFF);
    return image;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BinaryChangedMeanwhile,
    ::testing::Values(ChangeCase{"one normal turned", WithNormal(BinaryImage(Comb(500)), 321, -1)},
                      ChangeCase{"cut short", Truncated(BinaryImage(Comb(500)), 50 * 100)},
                      ChangeCase{"emptied", ""}));

TEST(BinaryRead, AnUnchangedFileGivesItsNormalsAfterTheWeld)
{
    std::vector<Triangle> comb = Comb(500);
    comb[321].normal[2] = -1; // against the winding: swapped, and kept
    stltest::TempFile file(BinaryImage(comb));
    zuReadSTL reader;
    ASSERT_EQ(stltest::ReadFile(reader, file.path), 500);
    EXPECT_EQ(reader.WeldVertices(0.001), 500);
    EXPECT_EQ(reader.ReadError(), 0);
    const zuMesh& mesh = reader.Mesh();
    ExpectPoint(Normal(mesh, 320), 0, 0, 1);
    ExpectPoint(Normal(mesh, 321), 0, 0, -1);
    EXPECT_EQ(Corner(mesh, 321, 1).y, 1); // the b point moved up to second place
}

TEST(Read, ReadsThroughTheCallersFileAndClosesIt)
{
    // The path is gone before Read runs: the model still comes through the open file, which
    // Read closes.
    stltest::TempFile file(BinaryImage({UnitTriangle(0)}));
    std::FILE* handle = std::fopen(file.path.c_str(), "rb");
    ASSERT_NE(handle, nullptr);
    const int fd = fileno(handle);
    std::remove(file.path.c_str());
    zuReadSTL reader;
    EXPECT_EQ(reader.Read(file.path.c_str(), handle), 1);
    EXPECT_EQ(reader.LastFormat(), zuReadSTL::Format::binary);
    EXPECT_EQ(reader.ReadError(), 0);
    errno = 0;
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST(Read, GivesTheReasonWhenTheFileCannotBeRead)
{
    // A directory opens for reading but gives no bytes.
    const std::string dir = std::filesystem::temp_directory_path().string();
    zuReadSTL reader;
    EXPECT_EQ(reader.Read(dir.c_str(), std::fopen(dir.c_str(), "rb")), 0);
    EXPECT_EQ(reader.LastFormat(), zuReadSTL::Format::none);
    EXPECT_EQ(reader.ReadError(), EISDIR);
    EXPECT_EQ(reader.Read("none", nullptr), 0);
}

} // namespace

class NormalsForgone : public ::testing::TestWithParam<bool>
{
};

TEST_P(NormalsForgone, TheModelIsTheSameWithoutNormals)
{
    // Enough facets for two shares, and one whose corners weld together, which the weld drops.
    std::vector<Triangle> comb = Comb(120000);
    comb[70000] = {{0, 0, 1}, {{5, 5, 0}, {5.0000001f, 5, 0}, {5, 6, 0}}};
    std::string contents = BinaryImage(comb);
    if (GetParam()) {
        std::ostringstream text;
        text << "solid comb\n";
        for (const Triangle& t : std::vector<Triangle>(comb.begin(), comb.begin() + 3000)) {
            text << "facet normal 0 0 1\nouter loop\n";
            for (const auto& v : t.corners)
                text << "vertex " << v[0] << ' ' << v[1] << ' ' << v[2] << '\n';
            text << "endloop\nendfacet\n";
        }
        text << "facet normal 0 0 1\nouter loop\nvertex 5 5 0\nvertex 5.0000001 5 0\n"
                "vertex 5 6 0\nendloop\nendfacet\nendsolid\n";
        contents = text.str();
    }
    stltest::TempFile file(contents);
    zuReadSTL plain, measured;
    measured.SetNormalsWanted(false);
    Failure failure;
    ASSERT_TRUE(LoadModelLikeDocument(file.path.c_str(), plain, &failure)) << failure.Message();
    ASSERT_TRUE(LoadModelLikeDocument(file.path.c_str(), measured, &failure)) << failure.Message();
    const zuMesh &a = plain.Mesh(), &b = measured.Mesh();
    ASSERT_EQ(a.FacetCount(), GetParam() ? 3000 : 119999); // the welded-away facet is gone
    ASSERT_EQ(b.FacetCount(), a.FacetCount());
    ASSERT_EQ(b.VertexCount(), a.VertexCount());
    EXPECT_TRUE(std::equal(a.Indices(), a.Indices() + 3 * a.FacetCount(), b.Indices()));
    EXPECT_TRUE(std::equal(a.Positions(), a.Positions() + 3 * a.VertexCount(), b.Positions()));
    EXPECT_EQ(b.Normals(), nullptr);
    EXPECT_EQ(b.ByteSize(), a.ByteSize() - 3 * sizeof(float) * a.FacetCount());
}

INSTANTIATE_TEST_SUITE_P(BinaryAndText, NormalsForgone, ::testing::Bool());

TEST(Read, BeforeTheWeldARunOfFacetsGivesEachFacetsCornersInDrawingOrder)
{
    // The coarse picture before the weld takes the corners a run of facets at a time; they must
    // be each facet's own, in the order it is drawn: turned where the file normal asked for it,
    // from a binary file's floats and from a text file's numbers alike.
    std::vector<Triangle> triangles;
    std::string text = "solid run\n";
    for (int i = 0; i < 40; ++i) {
        const float x = static_cast<float>(i), nz = i % 3 == 0 ? -1.0f : 1.0f;
        triangles.push_back({{0, 0, nz}, {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}}});
        text += "facet normal 0 0 " + std::to_string(nz) + "\nouter loop\n";
        for (const auto& corner : triangles.back().corners)
            text +=
                "vertex " + std::to_string(corner[0]) + " " + std::to_string(corner[1]) + " 0\n";
        text += "endloop\nendfacet\n";
    }
    text += "endsolid run\n";
    for (const std::string& contents : {BinaryImage(triangles), text}) {
        zuReadSTL reader;
        ASSERT_EQ(ReadContents(reader, contents), 40);
        std::vector<float> run(9 * 37);
        reader.ReadCornerRun(2, 37, run.data());
        for (int f = 2; f < 39; ++f) {
            float one[9], normal[3];
            reader.ReadFacet(f, one, normal);
            const float* given = run.data() + 9 * (f - 2);
            EXPECT_TRUE(std::equal(one, one + 9, given)) << f;
            // A facet whose file normal points down is turned: its last two corners change places.
            const Triangle& t = triangles[static_cast<std::size_t>(f)];
            const int second = t.normal[2] < 0 ? 2 : 1, third = 3 - second;
            EXPECT_EQ(given[0], t.corners[0][0]) << f;
            EXPECT_EQ(given[3], t.corners[second][0]) << f;
            EXPECT_EQ(given[7], t.corners[third][1]) << f;
        }
    }
}
