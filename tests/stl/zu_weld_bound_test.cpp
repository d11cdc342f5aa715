// Inputs that put hundreds of thousands of vertices into one weld bucket. The results alone
// would not show a weld that compares every pair in such a bucket, so these tests also carry
// a CTest time limit (test_timeouts.cmake) that such a weld cannot meet.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "StlTestFiles.h"
#include "stl/LoadModelLikeDocument.h"
#include "stl/zuMesh.h"
#include "stl/zuReadSTL.h"

namespace
{

TEST(WeldBound, RingCentredOnTheOriginInTheYZPlane)
{
    // A fan from the centre to a ring of 300,000 points: every ring point lies at the same
    // distance from the origin (one bucket key) and has x = 0, and appears in two facets.
    // Neighbours on the ring are 0.0021 apart, more than the tolerance.
    constexpr int kPoints = 300000;
    constexpr double kRadius = 100.0002;
    auto ring = [](int i) {
        const double angle = 2 * M_PI * (i % kPoints) / kPoints;
        return zuPoint3{0.0, kRadius * std::cos(angle), kRadius * std::sin(angle)};
    };
    zuReadSTL reader;
    for (int i = 0; i < kPoints; ++i)
        ASSERT_EQ(reader.AddFacet({0, 0, 0}, ring(i), ring(i + 1), {1, 0, 0}), i);

    EXPECT_EQ(reader.WeldVertices(0.001), kPoints);
    // The centre comes first, then the ring points in the order they first appeared.
    ASSERT_EQ(reader.vertexCount, kPoints + 1);
    const zuMesh& mesh = reader.Mesh();
    for (int i = 0; i < kPoints; ++i) {
        const zuPoint3 expected = ring(i);
        ASSERT_EQ(stltest::Vertex(mesh, i + 1).y, static_cast<float>(expected.y)) << i;
        ASSERT_EQ(stltest::Vertex(mesh, i + 1).z, static_cast<float>(expected.z)) << i;
        ASSERT_EQ(stltest::Index(mesh, i, 0), 0);
        ASSERT_EQ(stltest::Index(mesh, i, 1), i + 1);
        ASSERT_EQ(stltest::Index(mesh, i, 2), (i + 1) % kPoints + 1);
    }
}

TEST(WeldBound, FiftyMegabytesOfRandomBytes)
{
    // The file of: python3 -c "import random; r=random.Random(7);
    //   open('random.stl','wb').write(r.randbytes(50*1024*1024))"
    // Huge coordinates share bucket key 0, and about half of all random floats lie within
    // the tolerance of zero.
    const std::string bytes = stltest::PythonRandomBytes(7, 50u << 20);
    ASSERT_EQ(bytes.substr(0, 4), "\x38\xb4\xe6\x52"); // Python's first bytes
    const stltest::TempFile file(bytes);
    zuReadSTL reader;
    Failure failure;
    ASSERT_TRUE(LoadModelLikeDocument(file.path.c_str(), reader, &failure)) << failure.Message();
    EXPECT_GT(reader.facetCount, 0);
    // Representatives of one key are at least the tolerance apart and keep their own
    // coordinates, so welding the result again at the same tolerance merges nothing.
    const int vertices = reader.vertexCount, facets = reader.facetCount;
    EXPECT_EQ(reader.WeldVertices(reader.WeldTolerance(kDocumentWeldTolerance)), facets);
    EXPECT_EQ(reader.vertexCount, vertices);
    EXPECT_TRUE(stltest::IndicesValid(reader.Mesh()));
}

} // namespace
