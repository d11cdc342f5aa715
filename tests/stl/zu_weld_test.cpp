#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "StlTestFiles.h"
#include "stl/LoadModelLikeDocument.h"
#include "stl/zuMesh.h"
#include "stl/zuReadSTL.h"
#include "stl/zuWeld.h"

namespace
{

using stltest::Corner;
using stltest::Index;
using stltest::Normal;
using stltest::Vertex;

double Distance(const zuPoint3& a, const zuPoint3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

struct PairCase {
    const char* what;
    zuPoint3 a, b;
    double tolerance;
    int vertices; // after welding
};

class WeldPairs : public ::testing::TestWithParam<PairCase>
{
};

TEST_P(WeldPairs, MergeOnlyWithinTheToleranceAndTheSameKey)
{
    const PairCase& c = GetParam();
    const zuPoint3 points[2] = {c.a, c.b};
    const zuWeldedPoints welded = zuWeldPoints(points, 2, c.tolerance);
    ASSERT_EQ(welded.kept.size(), static_cast<size_t>(c.vertices)) << c.what;
    // The representative is the first point.
    EXPECT_EQ(welded.kept[0], 0) << c.what;
    EXPECT_EQ(welded.fresh[1], c.vertices - 1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, WeldPairs,
    ::testing::Values(
        // |a| and |b| both round to key 10 with t = 1.
        PairCase{"closer than t", {10.2, 0, 0}, {10.2, 0.999, 0}, 1.0, 1},
        PairCase{"exactly t apart", {10.2, 0, 0}, {10.2, 1.0, 0}, 1.0, 2},
        PairCase{"identical", {3, 4, 5}, {3, 4, 5}, 0.001, 1},
        // 0.49 t and 0.51 t from the origin round to keys 0 and 1: no comparison.
        PairCase{"close but different keys", {0.49, 0, 0}, {0.51, 0, 0}, 1.0, 2},
        // |v| / t near 5e9 is beyond 32 bits: the key keeps the low 32 bits.
        PairCase{"survey coordinates", {5e6, 4e6, 300}, {5e6, 4e6, 300.0005}, 0.001, 1},
        PairCase{"survey coordinates apart", {5e6, 4e6, 300}, {5e6, 4e6, 300.002}, 0.001, 2},
        // |v| / t beyond 64 bits.
        PairCase{"huge coordinates", {1e30, 1e30, 0}, {1e30, 1e30, 0}, 0.001, 1},
        PairCase{"zero tolerance merges nothing", {1, 1, 1}, {1, 1, 1}, 0.0, 2},
        PairCase{"NaN tolerance merges nothing",
                 {1, 1, 1},
                 {1, 1, 1},
                 std::numeric_limits<double>::quiet_NaN(),
                 2}));

TEST(Weld, TwoTrianglesSharingAnEdgeLeaveFourVertices)
{
    zuReadSTL reader;
    reader.AddFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    reader.AddFacet({1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_EQ(reader.WeldVertices(0.001), 2);
    EXPECT_EQ(reader.vertexCount, 4);
    // Representatives keep their old order: (0,0,0), (1,0,0), (0,1,0), (1,1,0).
    const zuMesh& mesh = reader.Mesh();
    const int expected[2][3] = {{0, 1, 2}, {1, 3, 2}};
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(Index(mesh, f, c), expected[f][c]);
    EXPECT_EQ(Vertex(mesh, 3).x, 1.0);
    EXPECT_EQ(Vertex(mesh, 3).y, 1.0);
}

TEST(Weld, ASliverWhoseCornersMergeIsRemovedAndTheOrderKept)
{
    zuReadSTL reader;
    reader.AddFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    // Corners two and three are 0.0002 apart (area 0.0001, not degenerate when read).
    reader.AddFacet({5, 0, 0}, {6, 0, 0}, {6, 0.0002, 0}, {0, 0, 1});
    reader.AddFacet({0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {0, 0, 1});
    ASSERT_EQ(reader.facetCount, 3);
    EXPECT_EQ(reader.WeldVertices(0.001), 2);
    EXPECT_EQ(reader.facetCount, 2);
    const zuMesh& mesh = reader.Mesh();
    EXPECT_EQ(Corner(mesh, 1, 0).z, 2.0);
    // The sliver's normal went with it.
    EXPECT_EQ(Normal(mesh, 1).z, 1.0);
}

TEST(Weld, CornersNearTheEndOfTheDoubleRangeWeldByDistance)
{
    // Text can hold coordinates whose sum is beyond the double range. Such a corner took no
    // part in the weld when its bucket was compared pair by pair (and did when it was compared
    // by cells): here each facet's first two corners, 1e-200 apart, stayed apart.
    zuReadSTL reader;
    const double big = 1e308, below = 9.99999999999999e307;
    ASSERT_EQ(reader.AddFacet({big, big, 0}, {big, big, 1e-200}, {below, big, 0}, {0, 0, 0}), 0);
    ASSERT_EQ(reader.AddFacet({big, big, 0}, {big, big, 2e-200}, {below, big, 0}, {0, 0, 0}), 1);
    const double t = reader.WeldTolerance(0.001);
    ASSERT_EQ(t, 0.001);
    // Both facets collapse: left are the corner at x = 1e308 and the one below it.
    EXPECT_EQ(reader.WeldVertices(t), 0);
    EXPECT_EQ(reader.vertexCount, 2);
}

TEST(Weld, NormalsAreNotRecomputed)
{
    zuReadSTL reader;
    reader.AddFacet({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, -1});
    reader.AddFacet({0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {0, 0, 0});
    reader.WeldVertices(0.001);
    EXPECT_EQ(reader.vertexCount, 4);
    EXPECT_EQ(Normal(reader.Mesh(), 0).z, -1.0);
    // Without a normal in the file it is the corners' own, (2,0,0) x (0,0,2) scaled.
    EXPECT_EQ(Normal(reader.Mesh(), 1).y, -1.0);
}

// A sphere of stacks x slices quads, each corner repeated in every facet that uses it, with
// every coordinate jittered by less than jitter, centred on centre, rounded to float.
void AddSphere(zuReadSTL& reader, zuPoint3 centre, double radius, int stacks, int slices,
               double jitter, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-jitter, jitter);
    // Floats, as the mesh keeps them, so that the rule can be checked on the mesh.
    auto single = [](double v) { return static_cast<double>(static_cast<float>(v)); };
    auto point = [&](int i, int j) {
        const double theta = M_PI * i / stacks, phi = 2 * M_PI * (j % slices) / slices;
        return zuPoint3{single(centre.x + radius * std::sin(theta) * std::cos(phi) + noise(random)),
                        single(centre.y + radius * std::sin(theta) * std::sin(phi) + noise(random)),
                        single(centre.z + radius * std::cos(theta) + noise(random))};
    };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const zuPoint3 a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1),
                           d = point(i, j + 1);
            reader.AddFacet(a, b, c, {0, 0, 0});
            reader.AddFacet(a, c, d, {0, 0, 0});
        }
}

struct SphereCase {
    const char* what;
    zuPoint3 centre;
    double jitter;
};

class WeldSpheres : public ::testing::TestWithParam<SphereCase>
{
};

// Checks the weld rule as a property, whatever the order inside a bucket: every vertex moves
// to a representative closer than t with the same key, and no two representatives with the
// same key are closer than t.
TEST_P(WeldSpheres, EveryMergeFollowsTheRule)
{
    const SphereCase& c = GetParam();
    const double t = 0.001;
    // The same sphere twice: one as read, one welded.
    zuReadSTL asRead, reader;
    AddSphere(asRead, c.centre, 10.0, 60, 90, c.jitter, 7);
    AddSphere(reader, c.centre, 10.0, 60, 90, c.jitter, 7);
    const zuMesh& read = asRead.Mesh();
    std::vector<zuPoint3> before;
    for (int v = 0; v < read.VertexCount(); ++v)
        before.push_back(Vertex(read, v));
    std::vector<std::array<int, 3>> corners;
    for (int f = 0; f < read.FacetCount(); ++f)
        corners.push_back({Index(read, f, 0), Index(read, f, 1), Index(read, f, 2)});
    auto key = [t](const zuPoint3& p) {
        const double r = std::floor(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) / t + 0.5);
        return static_cast<uint32_t>(std::fmod(r, 4294967296.0));
    };
    const int facetsBefore = reader.facetCount;
    reader.WeldVertices(t);

    // Map facets again by position of their surviving corners.
    const zuMesh& mesh = reader.Mesh();
    std::map<uint32_t, std::vector<int>> byKey;
    for (int i = 0; i < reader.vertexCount; ++i)
        byKey[key(Vertex(mesh, i))].push_back(i);
    for (const auto& [k, members] : byKey)
        for (size_t i = 0; i < members.size(); ++i)
            for (size_t j = i + 1; j < members.size(); ++j)
                ASSERT_GE(Distance(Vertex(mesh, members[i]), Vertex(mesh, members[j])), t);
    int kept = 0, f = 0;
    for (int old = 0; old < facetsBefore; ++old) {
        const auto& oc = corners[old];
        if (f < reader.facetCount) {
            bool same = true;
            for (int k = 0; k < 3; ++k) {
                const zuPoint3& was = before[oc[k]];
                const zuPoint3 now = Corner(mesh, f, k);
                same = same && Distance(was, now) < t && key(was) == key(now);
            }
            if (same) {
                ++f;
                ++kept;
            }
        }
    }
    EXPECT_EQ(kept, reader.facetCount) << c.what; // every kept facet matched in order
    EXPECT_GT(reader.facetCount, facetsBefore * 9 / 10) << c.what;
    if (c.jitter == 0) {
        // Exact copies all merge: 59 rings of 90 corners and the two poles.
        EXPECT_EQ(reader.vertexCount, 59 * 90 + 2) << c.what;
        EXPECT_EQ(reader.facetCount, facetsBefore) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Spheres, WeldSpheres,
                         ::testing::Values(SphereCase{"centred, exact copies", {0, 0, 0}, 0.0},
                                           SphereCase{"moved, exact copies", {40, -25, 7}, 0.0},
                                           SphereCase{"centred, jittered", {0, 0, 0}, 2e-4},
                                           SphereCase{"moved, jittered", {40, -25, 7}, 2e-4}));

TEST(Weld, ACornerRepeatedInEveryFacetThatUsesItIsKeptOnce)
{
    // 600,000 facets of a strip over 300,002 points, each point named in three facets: a
    // copy per corner (1.8 million of 24 bytes) and a record per facet would take over 70 MB.
    constexpr int kFacets = 600000;
    zuReadSTL reader;
    const long before = stltest::ResidentKilobytes();
    for (int i = 0; i < kFacets; ++i) {
        const double x = i / 2;
        if (i % 2 == 0)
            reader.AddFacet({x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}, {0, 0, 1});
        else
            reader.AddFacet({x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}, {0, 0, 1});
    }
    ASSERT_EQ(reader.facetCount, kFacets);
    // Points, three ids and a normal per facet, and the table that finds the copies.
    EXPECT_GE(before, 0);
    EXPECT_LT(stltest::ResidentKilobytes() - before, 52 * 1024);
    EXPECT_EQ(reader.WeldVertices(0.001), kFacets);
    EXPECT_EQ(reader.vertexCount, kFacets + 2);
    EXPECT_EQ(Vertex(reader.Mesh(), kFacets + 1).x, kFacets / 2);
}

TEST(DocumentTolerance, NeverMoreThanATenThousandthOfAPercentOfTheDiagonal)
{
    zuReadSTL reader;
    EXPECT_EQ(reader.WeldTolerance(0.001), 0.001); // no vertices: as asked
    // A part of 66 mm stored in metres.
    reader.AddFacet({0, 0, 0}, {0.066, 0.040, 0.030}, {0.066, 0, 0}, {0, 0, 0});
    EXPECT_DOUBLE_EQ(reader.WeldTolerance(0.001),
                     1e-5 * std::sqrt(0.066 * 0.066 + 0.04 * 0.04 + 0.03 * 0.03));
    // Now 200 units across: 1e-5 of that is 0.002.
    reader.AddFacet({0, 0, 0}, {200, 0, 0}, {0, 0.01, 0}, {0, 0, 0});
    EXPECT_EQ(reader.WeldTolerance(0.001), 0.001);
}

TEST(DocumentLoad, KeepsTheDetailOfAModelStoredInMetres)
{
    // A strip of triangles 0.0005 m wide: with 0.001 every facet would collapse.
    std::vector<stltest::Triangle> strip;
    for (int i = 0; i < 100; ++i) {
        const float x = 0.0005f * i, next = 0.0005f * (i + 1);
        strip.push_back({{0, 0, 1}, {{x, 0, 0}, {next, 0, 0}, {x, 0.0005f, 0}}});
        strip.push_back({{0, 0, 1}, {{next, 0, 0}, {next, 0.0005f, 0}, {x, 0.0005f, 0}}});
    }
    stltest::TempFile file(stltest::BinaryImage(strip));
    zuReadSTL reader;
    Failure failure;
    ASSERT_TRUE(LoadModelLikeDocument(file.path.c_str(), reader, &failure)) << failure.Message();
    EXPECT_EQ(reader.facetCount, 200);
    EXPECT_EQ(reader.vertexCount, 2 * 101);
}

TEST(DocumentLoad, ASingleTriangleIsNotWelded)
{
    // Its corners are closer than 0.001, yet three vertices are never welded.
    stltest::TempFile file(
        stltest::BinaryImage({{{0, 0, 1}, {{0, 0, 0}, {0.0005f, 0, 0}, {0, 0.0005f, 0}}}}));
    zuReadSTL reader;
    ASSERT_TRUE(LoadModelLikeDocument(file.path.c_str(), reader, nullptr));
    EXPECT_EQ(reader.facetCount, 1);
    EXPECT_EQ(reader.vertexCount, 3);
}

TEST(DocumentLoad, SaysWhenTheRecordsDisagreeWithTheHeader)
{
    std::vector<stltest::Triangle> four;
    for (int i = 0; i < 4; ++i)
        four.push_back(stltest::UnitTriangle(2.0f * i));
    const std::vector<stltest::Triangle> six(6, stltest::UnitTriangle());
    struct Case {
        const char* what;
        std::string contents;
        std::string note;
        int facets; // read all the same
    };
    const Case cases[] = {
        {"cut short", stltest::BinaryImage(four, 10),
         "the header promises 10 facets, the file holds 4", 4},
        {"cut inside a record", stltest::BinaryImage(four, 10).substr(0, 84 + 50 * 3 + 20),
         "the header promises 10 facets, the file holds 3", 3},
        {"header only", stltest::BinaryImage({}, 5),
         "the header promises 5 facets, the file holds 0", 0},
        // Random bytes: the count read as the header's unsigned number.
        {"a count of random bytes", stltest::BinaryImage(four, -1),
         "the header promises 4294967295 facets, the file holds 4", 4},
        {"whole records past the count", stltest::BinaryImage(six, 3),
         "the header promises 3 facets, the file holds 6", -1},
        {"as promised", stltest::BinaryImage(four), "", 4},
        // A writer that could not go back to fill in the count.
        {"count left at 0", stltest::BinaryImage(four, 0), "", 4},
        {"a chain of two whole images", stltest::BinaryImage(four) + stltest::BinaryImage(four), "",
         -1},
        {"text",
         "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
         "vertex 0 1 0\nendloop\nendfacet\nendsolid t\n",
         "", 1},
    };
    for (const Case& c : cases) {
        stltest::TempFile file(c.contents);
        zuReadSTL reader;
        Failure failure;
        std::string note = "unchanged";
        ASSERT_TRUE(LoadModelLikeDocument(file.path.c_str(), reader, &failure, &note)) << c.what;
        EXPECT_EQ(note, c.note) << c.what;
        if (c.facets >= 0) {
            EXPECT_EQ(reader.facetCount, c.facets) << c.what;
        }
    }
}

TEST(DocumentLoad, ReportsFilesThatCannotBeOpened)
{
    zuReadSTL reader;
    Failure failure;
    EXPECT_FALSE(LoadModelLikeDocument("/nonexistent/dir/model.stl", reader, &failure));
    EXPECT_EQ(failure.Message(),
              "cannot read /nonexistent/dir/model.stl: No such file or directory");
    EXPECT_EQ(failure.errorNumber, ENOENT);
    const std::string dir = std::filesystem::temp_directory_path().string();
    EXPECT_FALSE(LoadModelLikeDocument(dir.c_str(), reader, &failure));
    EXPECT_EQ(failure.Message(), "cannot read " + dir + ": Is a directory");
    // A device would feed the binary loop forever.
    EXPECT_FALSE(LoadModelLikeDocument("/dev/zero", reader, &failure));
    EXPECT_EQ(failure.Message(), "cannot read /dev/zero: not a regular file");
}

} // namespace
