#include <gtest/gtest.h>

#include <vector>

#include "MeshSupport.h"
#include "scene/SceneFixtures.h"

namespace
{

// Column-major 3 x 3; only the third row (m[2], m[5], m[8]) gives depth.
const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double depthIsX[9] = {0, 0, 1, 0, 1, 0, 1, 0, 0};

struct DepthCase {
    const char* what;
    int type;
    std::vector<int> indices;
    float expected;
    const double* m = identity;
};

// Points: 0 to 2 on z = 0, 3 at z = 3, 4 at z = 6, 5 at z = -3.
COPGLFace FaceFor(const DepthCase& c)
{
    COPGLFace face;
    SetPoints(face.vertices, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {1, 1, 6}, {0, 0, -3}});
    face.polygons.SetPolygons(1, nullptr);
    face.polygons.polygons[0].type = c.type;
    face.polygons.polygons[0].SetIndices(static_cast<int>(c.indices.size()), c.indices.data());
    return face;
}

// With one corner at height h over two at 0, the centroid is at h / 3 and the
// highest sample half-way between, at 2h / 3. A quad: h / 4, then 5h / 8.
const DepthCase depthCases[] = {
    {"flat triangle", 1, {0, 1, 2}, 0.0f},
    {"one corner at 3", 1, {0, 1, 3}, 2.0f},
    {"incomplete second triangle is ignored", 1, {0, 1, 2, 4, 4}, 0.0f},
    {"all below zero", 1, {5, 5, 5}, -3.0f},
    {"depth along x", 1, {0, 1, 2}, 2.0f, depthIsX},
    {"strip: second triangle reaches point 4", 2, {0, 1, 2, 4}, 4.0f},
    {"strip of two indices", 2, {0, 4}, 0.0f},
    // The fan's second triangle holds both 3 and 4: centroid 3, half-way to 4 is 4.5.
    {"fan shares its first index", 3, {3, 0, 1, 4}, 4.5f},
    {"strip over the same indices", 2, {3, 0, 1, 4}, 4.0f},
    {"quad with one corner at 6", 4, {0, 1, 2, 4}, 3.75f},
    {"incomplete second quad is ignored", 4, {0, 1, 2, 0, 4, 4, 4}, 0.0f},
    {"quad strip: second quad", 5, {0, 1, 2, 0, 4, 1}, 3.75f},
    {"quad strip missing its last index", 5, {0, 1, 2, 0, 4}, 0.0f},
    // Five corners, one at 6: centroid 1.2, half-way 3.6.
    {"polygon", 6, {0, 1, 2, 0, 4}, 3.6f},
    {"type 0 has no depth", 0, {4, 4, 4}, 0.0f},
    {"type 7 has no depth", 7, {4, 4, 4}, 0.0f},
    {"triangle with an index past the points", 1, {0, 1, 99, 0, 1, 3}, 2.0f},
    {"negative index", 6, {0, -1, 4}, 0.0f},
};

TEST(COPGLFace, MaxDepthOfEachPrimitive)
{
    for (const DepthCase& c : depthCases) {
        const COPGLFace face = FaceFor(c);
        EXPECT_FLOAT_EQ(face.GetMaxDepth(c.m), c.expected) << c.what;
    }
}

TEST(COPGLFace, MaxDepthOfTheDocumentedTriangles)
{
    const COPGLFace flat = MakeFace({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, 1, {0, 1, 2});
    EXPECT_EQ(flat.GetMaxDepth(identity), 0.0f);
    const COPGLFace raised = MakeFace({{0, 0, 0}, {3, 0, 0}, {0, 3, 3}}, 1, {0, 1, 2});
    EXPECT_EQ(raised.GetMaxDepth(identity), 2.0f);
}

TEST(COPGLFace, MaxDepthWithoutPolygonsOrPointsIsZero)
{
    COPGLFace noPolygons;
    SetPoints(noPolygons.vertices, {{0, 0, 5}});
    EXPECT_EQ(noPolygons.GetMaxDepth(identity), 0.0f);

    COPGLFace noPoints;
    noPoints.polygons.SetPolygons(1, nullptr);
    SetPolygon(noPoints.polygons.polygons[0], 1, {0, 0, 0});
    EXPECT_EQ(noPoints.GetMaxDepth(identity), 0.0f);
}

} // namespace

TEST(COPGLFace, AMeshFaceHasTheDepthOfTheSameTrianglesAsPolygons)
{
    // Facets at z 0, rising to 3 and to 6: the deepest sample is the last one's 4.
    const std::vector<float> points = {0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 3, 1, 1, 6, 0, 0, -3};
    const std::vector<int> corners = {0, 1, 2, 0, 1, 3, 5, 5, 5, 0, 2, 4};
    COPGLFace model;
    model.mesh = MakeMesh(points, corners);
    COPGLFace polygons;
    polygons.vertices.SetVertices(6, points.data());
    polygons.polygons.SetPolygons(1, nullptr);
    polygons.polygons.polygons[0].type = OPGL_TRIANGLES;
    polygons.polygons.polygons[0].SetIndices(static_cast<int>(corners.size()), corners.data());
    for (const double* m : {identity, depthIsX}) {
        EXPECT_FLOAT_EQ(model.GetMaxDepth(m), polygons.GetMaxDepth(m));
        EXPECT_NE(model.GetMaxDepth(m), 0.0f);
    }
    EXPECT_FLOAT_EQ(model.GetMaxDepth(identity), 4.0f);
}
