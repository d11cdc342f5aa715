/*
 * Checks how COPGLElementList's GetBounds folds the points of faces, lines and model meshes into
 * one box, how AddFaces copies while AddFace takes ownership, and how RemoveAll frees everything,
 * using the live block count to catch copies and leaks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "MeshSupport.h"
#include "scene/AllocationCounter.h"
#include "scene/SceneFixtures.h"

namespace
{

struct Box {
    // Starts at sentinel corners so a test can see that GetBounds left the box untouched when it
    // reports no bounds.
    float minimum[3] = {-99, -99, -99};
    float maximum[3] = {99, 99, 99};
};

void ExpectBox(const Box& box, Point low, Point high)
{
    EXPECT_EQ(box.minimum[0], low.x);
    EXPECT_EQ(box.minimum[1], low.y);
    EXPECT_EQ(box.minimum[2], low.z);
    EXPECT_EQ(box.maximum[0], high.x);
    EXPECT_EQ(box.maximum[1], high.y);
    EXPECT_EQ(box.maximum[2], high.z);
}

TEST(COPGLElementList, NoPointsMeansNoBounds)
{
    COPGLElementList list;
    Box box;
    EXPECT_FALSE(list.GetBounds(box.minimum, box.maximum));

    COPGLFace pointless;
    // A face with one polygon but no points, a line with no points and a plain element each add
    // nothing to the bounds.
    pointless.polygons.SetPolygons(1, nullptr);
    list.AddFaces(1, &pointless);
    list.AddElement(std::make_unique<COPGLLine>());
    list.AddElement(std::make_unique<COPGLElement>());
    EXPECT_FALSE(list.GetBounds(box.minimum, box.maximum));
    ExpectBox(box, {-99, -99, -99}, {99, 99, 99}); // untouched
}

TEST(COPGLElementList, BoundsCoverFacesAndLines)
{
    COPGLElementList list;
    COPGLFace face;
    SetPoints(face.vertices, {{0, 0, 0}, {1, 2, 3}});
    list.AddFaces(1, &face);
    auto line = std::make_unique<COPGLLine>();
    SetPoints(line->points, {{-1, 5, 0}});
    list.AddElement(std::move(line));
    // A plain element has no points and is passed over.
    list.AddElement(std::make_unique<COPGLElement>());

    Box box;
    ASSERT_TRUE(list.GetBounds(box.minimum, box.maximum));
    // Low x -1 and high y 5 come from the line, high x 1 and high z 3 from the face's second
    // point.
    ExpectBox(box, {-1, 0, 0}, {1, 5, 3});
}

TEST(COPGLElementList, PointsNoPolygonUsesStillWidenTheBounds)
{
    // Point (-4, 8, -2) is named by no index, yet it sets the low x and z and the high y.
    COPGLFace face = MakeFace({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-4, 8, -2}}, 1, {0, 1, 2});
    COPGLElementList list;
    list.AddFaces(1, &face);
    Box box;
    ASSERT_TRUE(list.GetBounds(box.minimum, box.maximum));
    ExpectBox(box, {-4, 0, -2}, {1, 8, 0});
}

TEST(COPGLElementList, AddFacesAppendsIndependentCopies)
{
    COPGLFace sources[2] = {MakeFace({{0, 0, 0}}, 1, {}), MakeFace({{1, 1, 1}}, 1, {})};
    sources[1].materialCode = 3;
    COPGLElementList list;
    // A count of zero or below appends nothing and reserves no element storage.
    list.AddFaces(0, sources);
    list.AddFaces(-1, sources);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.elements.capacity(), 0u);

    list.AddFaces(1, sources);
    COPGLElement* first = list.elements[0].get();
    // Appending keeps earlier elements at their addresses, since the list holds each one through
    // its own pointer.
    list.AddFaces(2, sources);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.elements[0].get(), first);
    // The third element is the copy of sources[1], whose materialCode was set to 3.
    auto* last = static_cast<COPGLFace*>(list.elements[2].get());
    EXPECT_EQ(last->GetElementType(), OPGL_TYPE_FACE);
    EXPECT_EQ(last->materialCode, 3);

    // Changing the source afterwards leaves the copy's coordinates and material as they were.
    sources[1].vertices.coords[0] = 50.0f;
    sources[1].materialCode = 4;
    EXPECT_EQ(last->vertices.coords[0], 1.0f);
    EXPECT_EQ(last->materialCode, 3);
}

TEST(COPGLElementList, AddFaceAppendsTheFaceItself)
{
    COPGLElementList list;
    list.AddFace(nullptr);
    EXPECT_EQ(list.count(), 0);
    COPGLFace first = MakeFace({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, {0, 1, 2});
    list.AddFaces(1, &first);

    auto face = std::make_unique<COPGLFace>(MakeFace({{0, 0, 0}, {2, 0, 0}}, 1, {0, 1, 0}));
    const COPGLFace* handed = face.get();
    const float* coords = face->vertices.coords.data();
    // Counted after the face is built, so only allocations made by AddFace itself show.
    const long before = LiveAllocations();
    list.AddFace(std::move(face));
    // Only the element array grew; the face and its arrays were not copied.
    EXPECT_EQ(LiveAllocations(), before);
    // The unique pointer is moved from, leaving the caller with null.
    EXPECT_EQ(face, nullptr);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.elements[1].get(), handed);
    EXPECT_EQ(static_cast<const COPGLFace*>(list.elements[1].get())->vertices.coords.data(),
              coords);
}

TEST(COPGLElementList, RemoveAllDestroysEveryElement)
{
    COPGLElementList list;
    list.RemoveAll();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.elements.capacity(), 0u);

    // Counted before the elements exist; the local face dies at the brace, so the count returns
    // here only if RemoveAll freed the list's copies.
    const long before = LiveAllocations();
    {
        COPGLFace face = MakeFace({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, {0, 1, 2});
        list.AddFaces(1, &face);
        auto line = std::make_unique<COPGLLine>();
        SetPoints(line->points, {{1, 2, 3}});
        list.AddElement(std::move(line));
    }
    list.RemoveAll();
    const long after = LiveAllocations();
    EXPECT_EQ(after, before); // the faces' and lines' own arrays went too
    EXPECT_EQ(list.count(), 0);
    // RemoveAll also gives back the element array's storage, and a second call on the empty list
    // leaves the count at zero.
    EXPECT_EQ(list.elements.capacity(), 0u);
    list.RemoveAll();
    EXPECT_EQ(list.count(), 0);
}

} // namespace

TEST(COPGLElementList, AModelMeshWidensTheBoundsByItsPositions)
{
    // The last point is in no facet, and still counts, as for polygons.
    auto face = std::make_unique<COPGLFace>();
    // Twelve floats make four points; the single triangle uses the first three.
    face->mesh = MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, -4, 8, -2}, {0, 1, 2});
    COPGLElementList list;
    list.AddFace(std::move(face));
    Box box;
    ASSERT_TRUE(list.GetBounds(box.minimum, box.maximum));
    ExpectBox(box, {-4, 0, -2}, {1, 8, 0});
}
