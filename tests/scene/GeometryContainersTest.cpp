/*
 * Exercises the three geometry containers the scene stores: a flat coordinate array of three
 * floats per point, a polygon's index array, and a list of polygons. Each test fills a container
 * through SetVertices, SetIndices, SetPolygons or the fixture helpers, then checks its count, its
 * storage and that copies are deep. Heap use is measured with LiveAllocations before and after a
 * step, so a difference of zero means no block was allocated or freed, and any other difference
 * counts blocks gained or lost. Several cases pass a container's own storage as the source, which
 * must still work when the container reallocates.
 */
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
    EXPECT_EQ(v.count(), 0);
    EXPECT_EQ(v.coords.capacity(), 0u);
    for (int n : {0, -1, -2000000000}) {
        // Filling two points first means each case starts from allocated storage, so the checks
        // show that a count of zero or less releases it rather than merely leaving it alone.
        v.SetVertices(2, source);
        v.SetVertices(n, source);
        EXPECT_EQ(v.count(), 0) << n;
        EXPECT_EQ(v.coords.capacity(), 0u) << n;
    }
    // After the refused counts, two points read from the six floats give count 2, with coords
    // equal to the source element by element.
    v.SetVertices(2, source);
    ASSERT_EQ(v.count(), 2);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v.coords[i], source[i]);
}

TEST(COPGLVertex3D, WithoutSourceTheCallerWritesThePoints)
{
    COPGLVertex3D v;
    // With a null source SetVertices only sizes the array: three points give nine floats, which
    // the caller writes afterwards.
    v.SetVertices(3, nullptr);
    ASSERT_EQ(v.count(), 3);
    ASSERT_EQ(v.coords.size(), 9u);
    for (int i = 0; i < 9; ++i)
        v.coords[i] = static_cast<float>(i);
    EXPECT_EQ(v.coords[8], 8.0f);
}

TEST(COPGLVertex3D, OwnArrayAsSourceKeepsItsValues)
{
    COPGLVertex3D v;
    SetPoints(v, {{1, 2, 3}, {4, 5, 6}});
    // The container's own coords are the source, so the values must survive even if SetVertices
    // replaces the array it is reading from.
    v.SetVertices(v.count(), v.coords.data());
    ASSERT_EQ(v.count(), 2);
    EXPECT_EQ(v.coords[0], 1.0f);
    EXPECT_EQ(v.coords[5], 6.0f);
    // Shrinking to one point from its own data keeps the first triple, so coords[2] is still 3.
    v.SetVertices(1, v.coords.data());
    ASSERT_EQ(v.count(), 1);
    EXPECT_EQ(v.coords[2], 3.0f);
}

TEST(COPGLVertex3D, CopiesOwnTheirStorage)
{
    COPGLVertex3D source;
    SetPoints(source, {{1, 2, 3}});
    COPGLVertex3D copy(source);
    COPGLVertex3D assigned;
    assigned = source;
    // Writing into both copies must leave the source unchanged, which shows that copy construction
    // and assignment each give their own array.
    copy.coords[0] = 9.0f;
    assigned.coords[1] = 9.0f;
    EXPECT_NE(copy.coords.data(), source.coords.data());
    EXPECT_EQ(source.coords[0], 1.0f);
    EXPECT_EQ(source.coords[1], 2.0f);
}

TEST(COPGLPolygon, StartsEmptyAndCopiesDeeply)
{
    COPGLPolygon polygon;
    // A default polygon has type 0, no indices, a null indices pointer and a zero normal.
    EXPECT_EQ(polygon.type, 0);
    EXPECT_EQ(polygon.indexCount(), 0);
    EXPECT_EQ(polygon.indices(), nullptr);
    EXPECT_EQ(polygon.normal[0], 0.0f);
    EXPECT_EQ(polygon.normal[1], 0.0f);
    EXPECT_EQ(polygon.normal[2], 0.0f);

    SetPolygon(polygon, 6, {4, 5, 6, 7}, {0, 1, 0});
    COPGLPolygon copy(polygon);
    // The original still holds 4 after the copy's first index changes, so copy construction
    // duplicated the indices.
    copy.indices()[0] = 99;
    EXPECT_EQ(polygon.indices()[0], 4);
    EXPECT_EQ(copy.type, 6);
    EXPECT_EQ(copy.indexCount(), 4);
    EXPECT_EQ(copy.normal[1], 1.0f);

    // A count of zero empties the polygon back to a null pointer, even though a valid source is
    // passed.
    polygon.SetIndices(0, copy.indices());
    EXPECT_EQ(polygon.indexCount(), 0);
    EXPECT_EQ(polygon.indices(), nullptr);
}

TEST(COPGLPolygon, UpToThreeIndicesNeedNoHeapBlockAndCopiesKeepTheirOwn)
{
    COPGLPolygon polygon;
    // Baseline of live heap blocks, taken after the polygon exists so that only index storage is
    // measured.
    const long before = LiveAllocations();
    SetPolygon(polygon, 1, {7, 8, 9});
    // Three indices fit in the polygon itself, so setting them allocates nothing.
    EXPECT_EQ(LiveAllocations(), before);
    COPGLPolygon copy(polygon);
    COPGLPolygon assigned;
    assigned = polygon;
    EXPECT_EQ(LiveAllocations(), before);
    for (COPGLPolygon* other : {&copy, &assigned}) {
        ASSERT_EQ(other->indexCount(), 3);
        // Each copy points at its own inline slots, not at the source's.
        EXPECT_NE(other->indices(), polygon.indices());
        EXPECT_EQ(other->indices()[2], 9);
        other->indices()[0] = 42;
    }
    EXPECT_EQ(polygon.indices()[0], 7);

    // Growing past the inline slots and shrinking back, each time from the
    // polygon's own indices.
    assigned.SetIndices(2, assigned.indices());
    // Shrinking to two from its own array keeps the first two values, including the 42 written
    // through the copy.
    EXPECT_EQ(assigned.indices()[0], 42);
    EXPECT_EQ(assigned.indices()[1], 8);
    SetPolygon(assigned, 6, {1, 2, 3, 4, 5});
    // Five indices exceed the inline slots and take exactly one heap block.
    EXPECT_EQ(LiveAllocations(), before + 1);
    // The source points into the polygon's own heap array at 3, 4, 5; these must be copied inline
    // before the block is freed, and the count returns to the baseline.
    assigned.SetIndices(3, assigned.indices() + 2);
    EXPECT_EQ(LiveAllocations(), before);
    EXPECT_EQ(assigned.indices()[0], 3);
    EXPECT_EQ(assigned.indices()[2], 5);
    // Self-assignment must leave the indices intact, so the middle one is still 4.
    assigned = assigned;
    EXPECT_EQ(assigned.indices()[1], 4);
}

TEST(COPGLPolygon, TakingIndicesMovesHeapArraysAndCopiesInlineOnes)
{
    COPGLPolygon inlineSource;
    COPGLPolygon heapSource;
    SetPolygon(inlineSource, 1, {3, 4, 5});
    SetPolygon(heapSource, 4, {0, 1, 2, 3});
    // The heap array's address is kept to show that taking hands over the pointer instead of
    // copying.
    const int* heapArray = heapSource.indices();
    COPGLPolygon target;
    // Taking from an inline source copies the three values and leaves the source empty with a null
    // pointer.
    target.TakeIndices(inlineSource);
    EXPECT_EQ(inlineSource.indexCount(), 0);
    EXPECT_EQ(inlineSource.indices(), nullptr);
    ASSERT_EQ(target.indexCount(), 3);
    EXPECT_NE(target.indices(), nullptr);
    EXPECT_EQ(target.indices()[2], 5);
    target.TakeIndices(heapSource);
    // From a heap source the very same array changes hands, and the source is left with none.
    EXPECT_EQ(target.indices(), heapArray);
    EXPECT_EQ(target.indexCount(), 4);
    EXPECT_EQ(heapSource.indices(), nullptr);
}

// Five polygons of four indices: more than fit inside a polygon, so each has
// a heap array that has to go.
TEST(COPGLPolygonList, ReplacingFivePolygonsByTwoFreesAllFiveIndexArrays)
{
    COPGLPolygonList list;
    list.SetPolygons(5, nullptr);
    for (int i = 0; i < 5; ++i)
        SetPolygon(list.polygons[i], 4, {0, 1, 2, 3});
    // Baseline after all five index arrays exist.
    const long before = LiveAllocations();
    list.SetPolygons(2, nullptr);
    const long after = LiveAllocations();
    // Gone: the array of 5 and its 5 index arrays; new: the array of 2.
    EXPECT_EQ(after - before, -5);
    ASSERT_EQ(list.count(), 2);
    // The two remaining polygons are default ones, not survivors of the old five.
    EXPECT_EQ(list.polygons[0].indices(), nullptr);
    EXPECT_EQ(list.polygons[1].type, 0);
}

TEST(COPGLPolygonList, CopyingCopiesEveryIndexArray)
{
    COPGLPolygonList source;
    source.SetPolygons(2, nullptr);
    SetPolygon(source.polygons[0], 1, {0, 1, 2}, {0, 0, 1});
    SetPolygon(source.polygons[1], 4, {3, 4, 5, 6}, {1, 0, 0});

    COPGLPolygonList viaSet;
    // SetPolygons with a source array copies each polygon deeply, the same as the list's copy
    // constructor.
    viaSet.SetPolygons(source.count(), source.polygons.data());
    COPGLPolygonList viaCopy(source);
    for (COPGLPolygonList* copy : {&viaSet, &viaCopy}) {
        ASSERT_EQ(copy->count(), 2);
        EXPECT_EQ(copy->polygons[1].type, 4);
        ASSERT_EQ(copy->polygons[1].indexCount(), 4);
        EXPECT_EQ(copy->polygons[1].indices()[3], 6);
        EXPECT_EQ(copy->polygons[1].normal[0], 1.0f);
        EXPECT_NE(copy->polygons[1].indices(), source.polygons[1].indices());
        // Writing through each copy's first polygon must not reach the source, which the check
        // after the loop confirms.
        copy->polygons[0].indices()[0] = 42;
    }
    EXPECT_EQ(source.polygons[0].indices()[0], 0);
}

TEST(COPGLPolygonList, CountOfZeroOrLessEmptiesTheList)
{
    COPGLPolygonList list;
    list.SetPolygons(3, nullptr);
    // A negative count empties the list and releases its capacity, as a count of zero does.
    list.SetPolygons(-1, nullptr);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.polygons.capacity(), 0u);
}

} // namespace
