#include <gtest/gtest.h>

#include "scene/AllocationCounter.h"
#include "scene/COPGLPolygonList.h"
#include "scene/COPGLVertex3D.h"
#include "scene/SceneFixtures.h"

namespace
{

TEST(COPGLVertex3D, CountOfZeroOrLessLeavesNoStorage)
{
    const float source[6] = {1, 2, 3, 4, 5, 6};
    COPGLVertex3D v;
    EXPECT_EQ(v.count, 0);
    EXPECT_EQ(v.coords, nullptr);
    for (int n : {0, -1, -2000000000}) {
        v.SetVertices(2, source);
        v.SetVertices(n, source);
        EXPECT_EQ(v.count, 0) << n;
        EXPECT_EQ(v.coords, nullptr) << n;
    }
    v.SetVertices(2, source);
    ASSERT_EQ(v.count, 2);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v.coords[i], source[i]);
}

TEST(COPGLVertex3D, WithoutSourceTheCallerWritesThePoints)
{
    COPGLVertex3D v;
    v.SetVertices(3, nullptr);
    ASSERT_EQ(v.count, 3);
    ASSERT_NE(v.coords, nullptr);
    for (int i = 0; i < 9; ++i)
        v.coords[i] = static_cast<float>(i);
    EXPECT_EQ(v.coords[8], 8.0f);
}

TEST(COPGLVertex3D, OwnArrayAsSourceKeepsItsValues)
{
    COPGLVertex3D v;
    SetPoints(v, {{1, 2, 3}, {4, 5, 6}});
    v.SetVertices(v.count, v.coords);
    ASSERT_EQ(v.count, 2);
    EXPECT_EQ(v.coords[0], 1.0f);
    EXPECT_EQ(v.coords[5], 6.0f);
    v.SetVertices(1, v.coords);
    ASSERT_EQ(v.count, 1);
    EXPECT_EQ(v.coords[2], 3.0f);
}

TEST(COPGLVertex3D, CopiesOwnTheirStorage)
{
    COPGLVertex3D source;
    SetPoints(source, {{1, 2, 3}});
    COPGLVertex3D copy(source);
    COPGLVertex3D assigned;
    assigned = source;
    copy.coords[0] = 9.0f;
    assigned.coords[1] = 9.0f;
    EXPECT_NE(copy.coords, source.coords);
    EXPECT_EQ(source.coords[0], 1.0f);
    EXPECT_EQ(source.coords[1], 2.0f);
}

TEST(COPGLPolygon, StartsEmptyAndCopiesDeeply)
{
    COPGLPolygon polygon;
    EXPECT_EQ(polygon.type, 0);
    EXPECT_EQ(polygon.indexCount, 0);
    EXPECT_EQ(polygon.indices, nullptr);
    EXPECT_EQ(polygon.normal[0], 0.0f);
    EXPECT_EQ(polygon.normal[1], 0.0f);
    EXPECT_EQ(polygon.normal[2], 0.0f);

    SetPolygon(polygon, 6, {4, 5, 6, 7}, {0, 1, 0});
    COPGLPolygon copy(polygon);
    copy.indices[0] = 99;
    EXPECT_EQ(polygon.indices[0], 4);
    EXPECT_EQ(copy.type, 6);
    EXPECT_EQ(copy.indexCount, 4);
    EXPECT_EQ(copy.normal[1], 1.0f);

    polygon.SetIndices(0, copy.indices);
    EXPECT_EQ(polygon.indexCount, 0);
    EXPECT_EQ(polygon.indices, nullptr);
}

TEST(COPGLPolygonList, ReplacingFivePolygonsByTwoFreesAllFiveIndexArrays)
{
    COPGLPolygonList list;
    list.SetPolygons(5, nullptr);
    for (int i = 0; i < 5; ++i)
        SetPolygon(list.polygons[i], 1, {0, 1, 2});
    const long before = LiveAllocations();
    list.SetPolygons(2, nullptr);
    const long after = LiveAllocations();
    // Gone: the array of 5 and its 5 index arrays; new: the array of 2.
    EXPECT_EQ(after - before, -5);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.polygons[0].indices, nullptr);
    EXPECT_EQ(list.polygons[1].type, 0);
}

TEST(COPGLPolygonList, CopyingCopiesEveryIndexArray)
{
    COPGLPolygonList source;
    source.SetPolygons(2, nullptr);
    SetPolygon(source.polygons[0], 1, {0, 1, 2}, {0, 0, 1});
    SetPolygon(source.polygons[1], 4, {3, 4, 5, 6}, {1, 0, 0});

    COPGLPolygonList viaSet;
    viaSet.SetPolygons(source.count, source.polygons);
    COPGLPolygonList viaCopy(source);
    for (COPGLPolygonList* copy : {&viaSet, &viaCopy}) {
        ASSERT_EQ(copy->count, 2);
        EXPECT_EQ(copy->polygons[1].type, 4);
        ASSERT_EQ(copy->polygons[1].indexCount, 4);
        EXPECT_EQ(copy->polygons[1].indices[3], 6);
        EXPECT_EQ(copy->polygons[1].normal[0], 1.0f);
        EXPECT_NE(copy->polygons[1].indices, source.polygons[1].indices);
        copy->polygons[0].indices[0] = 42;
    }
    EXPECT_EQ(source.polygons[0].indices[0], 0);
}

TEST(COPGLPolygonList, CountOfZeroOrLessEmptiesTheList)
{
    COPGLPolygonList list;
    list.SetPolygons(3, nullptr);
    list.SetPolygons(-1, nullptr);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.polygons, nullptr);
}

} // namespace
