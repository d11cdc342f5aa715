/*
 * Checks how scene objects are written to and read from an archive, through in-memory streams and
 * one file stream. Store writes an object with its class tag, Load reads one back as a given type,
 * and LoadCause turns a thrown CArchiveException into its cause so tables of bad input can be
 * compared. Layout tests match stored bytes against bytes built with ArchiveBytes, and round-trip
 * tests compare loaded objects field by field. Hostile, truncated and corrupted input must throw
 * only CArchiveException, free all it read, and leave an object whose load failed as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

#include "MeshSupport.h"
#include "platform/ArchiveBytes.h"
#include "platform/CArchive.h"
#include "scene/AllocationCounter.h"
#include "scene/SceneFixtures.h"

namespace
{

using Bytes = std::vector<std::uint8_t>;

Bytes Store(const CObject& object)
{
    CMemoryArchiveStream stream;
    // A store-mode archive over a fresh memory stream; WriteObject puts the class tag before the
    // object's own data.
    CArchive ar(stream, CArchive::store);
    ar.WriteObject(&object);
    return stream.Bytes();
}

template <class T> std::unique_ptr<T> Load(const Bytes& bytes)
{
    // The stream reads from the given bytes, and the archive in load mode builds one tagged object
    // and returns it as T.
    CMemoryArchiveStream stream(bytes);
    CArchive ar(stream, CArchive::load);
    return ar.ReadObjectOf<T>();
}

// The cause a load of bytes throws, or none.
template <class T> CArchiveException::Cause LoadCause(const Bytes& bytes)
{
    // The loaded object is discarded, since only whether and why the load throws matters; any
    // other exception passes through and fails the test.
    try {
        Load<T>(bytes);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}

void ExpectSameVertices(const COPGLVertex3D& a, const COPGLVertex3D& b)
{
    // Comparing the flat vectors checks the point count and every float at once.
    EXPECT_EQ(a.coords, b.coords);
}

void ExpectSameFaces(const COPGLFace& a, const COPGLFace& b)
{
    EXPECT_EQ(a.tag, b.tag);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.materialCode, b.materialCode);
    EXPECT_EQ(a.reserved, b.reserved);
    ExpectSameVertices(a.vertices, b.vertices);
    ExpectSameVertices(a.normals, b.normals);
    // ASSERT returns from this helper at the first count mismatch, so the loops never index past
    // the shorter array.
    ASSERT_EQ(a.polygons.count(), b.polygons.count());
    for (int p = 0; p < a.polygons.count(); ++p) {
        const COPGLPolygon& pa = a.polygons.polygons[p];
        const COPGLPolygon& pb = b.polygons.polygons[p];
        EXPECT_EQ(pa.type, pb.type);
        ASSERT_EQ(pa.indexCount(), pb.indexCount());
        for (int i = 0; i < pa.indexCount(); ++i)
            EXPECT_EQ(pa.indices()[i], pb.indices()[i]);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(pa.normal[k], pb.normal[k]);
    }
}

// A face with per-point normals, two kinds of polygon and every element
// field set.
COPGLFace RichFace()
{
    // Every element field gets a value other than its default, so a field that is not stored or
    // read back shows up in the comparison.
    COPGLFace face;
    face.tag = 7;
    face.color = 0x80102030u;
    face.materialCode = 101;
    face.reserved = -5;
    SetPoints(face.vertices, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5f}});
    SetPoints(face.normals, {{0, 0, 1}, {0, 0, 1}, {0, 0.6f, 0.8f}, {0, 0, -1}});
    // Two polygons: a triangle whose three indices fit inline and a four-index polygon kept on the
    // heap, each with its own normal.
    face.polygons.SetPolygons(2, nullptr);
    SetPolygon(face.polygons.polygons[0], 1, {0, 1, 2}, {0, 0, 1});
    SetPolygon(face.polygons.polygons[1], 6, {0, 2, 3, 1}, {0.25f, -0.5f, 1});
    return face;
}

// A list holding a face, a line and a plain element.
Bytes ListArchive()
{
    COPGLElementList list;
    COPGLFace face = RichFace();
    // AddFaces takes a count and an array of faces; the list's order is face, line, then plain
    // element, which the list round trip checks.
    list.AddFaces(1, &face);
    auto line = std::make_unique<COPGLLine>();
    line->lineType = 2;
    line->color = 0x1400FF00u;
    SetPoints(line->points, {{-1, 5, 0}, {2, 2, 2}});
    list.AddElement(std::move(line));
    list.AddElement(std::make_unique<COPGLElement>());
    return Store(list);
}

TEST(SceneArchive, FaceLayoutByteByByte)
{
    // One triangle over three points; the fixture gives it the normal (0, 0, 1), which the next
    // lines replace.
    COPGLFace face = MakeFace({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}}, 1, {0, 1, 2});
    face.polygons.polygons[0].normal[0] = 0.0f;
    face.polygons.polygons[0].normal[1] = -1.0f;
    face.polygons.polygons[0].normal[2] = 0.5f;

    using namespace floatbits;
    // Expected order: the face's class tag and four element ints, the points as a new class with
    // count 3 and nine floats, the normals reusing that class by reference with count 0, the
    // polygon list with count 1, then one polygon with type, count, indices and normal.
    const Bytes expected = ArchiveBytes()
                               .NewClass("COPGLFace")
                               .Ints({0, 0x00C8C8C8, 0, 0}) // tag, color, material, reserved
                               .NewClass("COPGLVertex3D")
                               .Int(3)
                               .Words({zero, zero, zero, one, zero, zero, zero, two, zero})
                               .ClassRef(2) // the normals: the second class seen
                               .Int(0)
                               .NewClass("COPGLPolygonList")
                               .Int(1)
                               .NewClass("COPGLPolygon")
                               .Ints({1, 3, 0, 1, 2}) // type, index count, indices
                               .Words({zero, minusOne, half})
                               .bytes;
    EXPECT_EQ(Store(face), expected);
}

TEST(SceneArchive, LineAndListLayout)
{
    COPGLElementList list;
    auto line = std::make_unique<COPGLLine>();
    line->lineType = 1;
    SetPoints(line->points, {{3, 0, 1}});
    list.AddElement(std::move(line));
    list.AddElement(std::make_unique<COPGLElement>());

    using namespace floatbits;
    // A line stores the same four element ints as a plain element, followed by its lineType and
    // its points; here both defaults store color as 0x01000000, unlike the face's 0x00C8C8C8.
    const Bytes expected = ArchiveBytes()
                               .NewClass("COPGLElementList")
                               .Int(2)
                               .NewClass("COPGLLine")
                               .Ints({0, 0x01000000, 0, 0})
                               .Int(1) // lineType
                               .NewClass("COPGLVertex3D")
                               .Int(1)
                               .Words({three, zero, one})
                               .NewClass("COPGLElement")
                               .Ints({0, 0x01000000, 0, 0})
                               .bytes;
    EXPECT_EQ(Store(list), expected);
}

TEST(SceneArchive, FaceRoundTrip)
{
    const COPGLFace face = RichFace();
    // Load checks the stored class is a face, and ExpectSameFaces compares it with the original
    // field by field.
    std::unique_ptr<COPGLFace> back = Load<COPGLFace>(Store(face));
    ExpectSameFaces(*back, face);

    // A default face, with no points, normals or polygons, must round-trip as well.
    const COPGLFace empty;
    ExpectSameFaces(*Load<COPGLFace>(Store(empty)), empty);
}

TEST(SceneArchive, ListRoundTripKeepsKindsAndOrder)
{
    std::unique_ptr<COPGLElementList> list = Load<COPGLElementList>(ListArchive());
    ASSERT_EQ(list->count(), 3);
    // Each element comes back as its stored kind, in order, as reported by GetElementType.
    EXPECT_EQ(list->elements[0]->GetElementType(), OPGL_TYPE_FACE);
    EXPECT_EQ(list->elements[1]->GetElementType(), OPGL_TYPE_LINE);
    EXPECT_EQ(list->elements[2]->GetElementType(), OPGL_TYPE_ELEMENT);
    ExpectSameFaces(*static_cast<COPGLFace*>(list->elements[0].get()), RichFace());
    const auto* line = static_cast<COPGLLine*>(list->elements[1].get());
    EXPECT_EQ(line->lineType, 2);
    EXPECT_EQ(line->color, 0x1400FF00u);
    ASSERT_EQ(line->points.count(), 2);
    EXPECT_EQ(line->points.coords[1], 5.0f);

    // The bounds cover the line as well as the face: its point (-1, 5, 0) gives low x -1 and high
    // y 5, outside the face's unit square.
    float low[3], high[3];
    ASSERT_TRUE(list->GetBounds(low, high));
    EXPECT_EQ(low[0], -1.0f);
    EXPECT_EQ(high[1], 5.0f);
}

TEST(SceneArchive, HostileArchivesThrow)
{
    // Writes the four element fields that start a face: tag, color as a raw word, material and
    // reserved.
    const auto element = [](ArchiveBytes& b) { b.Int(0).Word(0).Int(0).Int(0); };
    struct Case {
        const char* what;
        Bytes bytes;
        CArchiveException::Cause cause;
    };
    ArchiveBytes hugePoints, hugePolygons, hugeIndices, hugeList, negativePoints, lineInFace,
        vertexInList, nullInList, indexPastPoints, shortNormals, listInList;
    // A count near two billion followed by a single word: the load must report end of input
    // instead of trusting the count.
    hugePoints.NewClass("COPGLVertex3D").Int(2000000000).Word(0);
    hugePolygons.NewClass("COPGLPolygonList").Int(2000000000).Word(0);
    hugeIndices.NewClass("COPGLPolygon").Int(1).Int(2000000000).Int(0);
    hugeList.NewClass("COPGLElementList").Int(0x7FFFFFFF).Word(0);
    // A negative count is bad data, not end of input.
    negativePoints.NewClass("COPGLVertex3D").Int(-1);
    // The face's slot for its points holds a polygon list, which must be refused as a bad class.
    lineInFace.NewClass("COPGLFace");
    element(lineInFace);
    lineInFace.NewClass("COPGLPolygonList").Int(0);
    vertexInList.NewClass("COPGLElementList").Int(1).NewClass("COPGLVertex3D").Int(0);
    // A null object in an element slot is a bad class, as is a reference to class 1, which in this
    // archive is the list itself.
    nullInList.NewClass("COPGLElementList").Int(1).Null().Word(0).Word(0).Word(0).Word(0);
    listInList.NewClass("COPGLElementList").Int(1).ClassRef(1).Int(0).Word(0).Word(0).Word(0);
    // One point, normals by reference with count 0, and one triangle whose index 1 lies past the
    // only point: bad data.
    indexPastPoints.NewClass("COPGLFace");
    element(indexPastPoints);
    indexPastPoints.NewClass("COPGLVertex3D").Int(1).Int(0).Int(0).Int(0);
    indexPastPoints.ClassRef(2).Int(0);
    indexPastPoints.NewClass("COPGLPolygonList").Int(1).NewClass("COPGLPolygon");
    indexPastPoints.Int(1).Int(3).Int(0).Int(0).Int(1).Int(0).Int(0).Int(0);
    // Three points but two normals; a count of zero normals is allowed, but any other count must
    // match the points.
    shortNormals.NewClass("COPGLFace");
    element(shortNormals);
    shortNormals.NewClass("COPGLVertex3D").Int(3);
    for (int i = 0; i < 9; ++i)
        shortNormals.Int(0);
    shortNormals.ClassRef(2).Int(2);
    for (int i = 0; i < 6; ++i)
        shortNormals.Int(0);
    shortNormals.NewClass("COPGLPolygonList").Int(0);

    const Case cases[] = {
        {"two billion points", hugePoints.bytes, CArchiveException::endOfFile},
        {"two billion polygons", hugePolygons.bytes, CArchiveException::endOfFile},
        {"two billion indices", hugeIndices.bytes, CArchiveException::endOfFile},
        {"2^31 - 1 elements", hugeList.bytes, CArchiveException::endOfFile},
        {"negative point count", negativePoints.bytes, CArchiveException::badData},
        {"polygon list where points belong", lineInFace.bytes, CArchiveException::badClass},
        {"points where an element belongs", vertexInList.bytes, CArchiveException::badClass},
        {"null element", nullInList.bytes, CArchiveException::badClass},
        {"list inside a list", listInList.bytes, CArchiveException::badClass},
        {"index past the last point", indexPastPoints.bytes, CArchiveException::badData},
        {"two normals for three points", shortNormals.bytes, CArchiveException::badData},
    };
    // Each case loads as CObject, so the class named in the bytes decides what gets built.
    for (const Case& c : cases)
        EXPECT_EQ(LoadCause<CObject>(c.bytes), c.cause) << c.what;
}

TEST(SceneArchive, TruncationAtEveryOffsetThrowsAndLeaksNothing)
{
    const Bytes whole = ListArchive();
    ASSERT_NE(Load<COPGLElementList>(whole), nullptr);
    std::vector<std::size_t> wrongCause, leaked;
    for (std::size_t size = 0; size < whole.size(); ++size) {
        // Every proper prefix, from empty to one byte short, must fail as end of input and leave
        // the live allocation count where it was.
        const Bytes prefix(whole.begin(), whole.begin() + static_cast<long>(size));
        const long before = LiveAllocations();
        CArchiveException::Cause cause = LoadCause<COPGLElementList>(prefix);
        if (cause != CArchiveException::endOfFile)
            wrongCause.push_back(size);
        // The prefix itself is still alive and counted in before.
        if (LiveAllocations() != before)
            leaked.push_back(size);
    }
    EXPECT_TRUE(wrongCause.empty()) << "first bad size " << wrongCause.front();
    EXPECT_TRUE(leaked.empty()) << "first leaking size " << leaked.front();
}

TEST(SceneArchive, AFailedLoadLeavesTheObjectAsItWas)
{
    const Bytes whole = ListArchive();
    // Skip the list's class tag; Serialize reads from the count on.
    const std::size_t tagSize = 12 + std::string("COPGLElementList").size();
    const Bytes body(whole.begin() + static_cast<long>(tagSize), whole.end() - 1);

    COPGLElementList list;
    // A face with one point at (9, 9, 9) and a polygon with no indices, held by the list before
    // the failed load.
    COPGLFace face = MakeFace({{9, 9, 9}}, 1, {});
    list.AddFaces(1, &face);
    COPGLElement* kept = list.elements[0].get();
    CMemoryArchiveStream stream(body);
    CArchive ar(stream, CArchive::load);
    // Serialize loads over a list that already holds an element; when it fails, the same element
    // object must remain with its old points.
    EXPECT_THROW(list.Serialize(ar), CArchiveException);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.elements[0].get(), kept);
    EXPECT_EQ(static_cast<COPGLFace*>(kept)->vertices.coords[0], 9.0f);
}

// What an object's own Serialize writes, without its class tag.
Bytes Body(CObject& object)
{
    CMemoryArchiveStream stream;
    CArchive ar(stream, CArchive::store);
    // Calling Serialize directly skips WriteObject's class tag, so these bytes are exactly what a
    // later Serialize in load mode reads.
    object.Serialize(ar);
    return stream.Bytes();
}

TEST(SceneArchive, EachContainerReadsOverWhatItHeldOrKeepsItWhenCutShort)
{
    COPGLVertex3D points, otherPoints;
    SetPoints(points, {{1, 2, 3}, {4, 5, 6}});
    SetPoints(otherPoints, {{7, 8, 9}, {-1, -2, -3}, {0.5f, 0, 0}});
    // Five indices and four: both on the heap; three: inline.
    COPGLPolygon polygon, otherPolygon, triangle;
    SetPolygon(polygon, OPGL_POLYGON, {0, 1, 2, 3, 4}, {1, 0, 0});
    SetPolygon(otherPolygon, OPGL_QUADS, {4, 3, 2, 1}, {0, -1, 0});
    SetPolygon(triangle, OPGL_TRIANGLES, {7, 8, 9});
    COPGLPolygonList polygons, otherPolygons;
    polygons.SetPolygons(1, &polygon);
    // Copies of three polygons, so the source list mixes heap, inline and heap index arrays.
    const COPGLPolygon mixed[3] = {otherPolygon, triangle, polygon};
    otherPolygons.SetPolygons(3, mixed);
    COPGLFace face = RichFace();
    COPGLFace otherFace = MakeFace({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, OPGL_TRIANGLES, {2, 1, 0});

    struct Case {
        const char* what;
        CObject& target;
        CObject& source;
    };
    const Case cases[] = {
        {"points", points, otherPoints},
        {"heap indices over heap indices", polygon, otherPolygon},
        {"inline indices over heap indices", otherPolygon, triangle},
        {"polygon list", polygons, otherPolygons},
        {"face", face, otherFace},
    };
    // For each pair, the source's body cut by one byte must throw, free what it read aside and
    // leave the target storing the same bytes; the uncut body must then load over the target.
    for (const Case& c : cases) {
        const Bytes kept = Body(c.target);
        const Bytes wanted = Body(c.source);
        // If the two bodies were equal, the unchanged check would prove nothing.
        ASSERT_NE(kept, wanted) << c.what;
        const long before = LiveAllocations();
        {
            const Bytes cut(wanted.begin(), wanted.end() - 1);
            CMemoryArchiveStream stream(cut);
            CArchive ar(stream, CArchive::load);
            EXPECT_THROW(c.target.Serialize(ar), CArchiveException) << c.what;
        }
        EXPECT_EQ(LiveAllocations(), before) << c.what << ": what was read aside is freed";
        EXPECT_EQ(Body(c.target), kept) << c.what;

        CMemoryArchiveStream stream(wanted);
        CArchive ar(stream, CArchive::load);
        // The full body loaded over the old contents must store back exactly as the source's body.
        c.target.Serialize(ar);
        EXPECT_EQ(Body(c.target), wanted) << c.what;
    }
}

TEST(SceneArchive, CorruptBytesNeverCrash)
{
    // Every byte replaced by values that make counts huge, negative or zero:
    // the load either succeeds or throws the archive exception, nothing else.
    const Bytes whole = ListArchive();
    std::vector<std::size_t> otherFailures;
    for (std::size_t at = 0; at < whole.size(); ++at) {
        for (std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            Bytes corrupt = whole;
            // One byte replaced at a time, five values per offset, across the whole archive.
            corrupt[at] = value;
            try {
                Load<COPGLElementList>(corrupt);
            } catch (const CArchiveException&) {
            } catch (...) {
                // Any exception other than CArchiveException is recorded by offset; only the
                // archive exception is an accepted failure.
                otherFailures.push_back(at);
            }
        }
    }
    EXPECT_TRUE(otherFailures.empty()) << "first offset " << otherFailures.front();
}

TEST(SceneArchive, FaceThroughAFile)
{
    // The name includes gtest's random seed, so runs with different seeds use different files.
    const auto path = std::filesystem::temp_directory_path() /
                      ("triglance-face-" +
                       std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".bin");
    const COPGLFace face = RichFace();
    {
        CFileArchiveStream file(path, CFileArchiveStream::OpenMode::write);
        CArchive ar(file, CArchive::store);
        ar.WriteObject(&face);
        // Flush is called before the scope ends and the file is opened again for reading.
        ar.Flush();
    }
    {
        CFileArchiveStream file(path, CFileArchiveStream::OpenMode::read);
        CArchive ar(file, CArchive::load);
        // A file stream read must give the same face as the memory streams do.
        ExpectSameFaces(*ar.ReadObjectOf<COPGLFace>(), face);
    }
    std::filesystem::remove(path);
}

} // namespace

TEST(SceneArchive, AModelMeshIsStoredAsTheTrianglesItHolds)
{
    // Stored, a mesh face is the polygon face the scene would have held: one triangle per facet
    // with its normal; read back, it is that polygon face.
    COPGLFace model;
    model.color = 0x20102030u;
    model.materialCode = 3;
    // Four points and two facets, (0, 1, 2) and (2, 1, 3), with one normal per facet; MakeMesh
    // takes flat coordinate, index and normal arrays.
    model.mesh = MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1}, {0, 1, 2, 2, 1, 3},
                          {0, 0, 1, 0.5f, 0.5f, 0.70710677f});
    COPGLFace polygons;
    polygons.color = model.color;
    polygons.materialCode = model.materialCode;
    SetPoints(polygons.vertices, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}});
    polygons.polygons.SetPolygons(2, nullptr);
    SetPolygon(polygons.polygons.polygons[0], OPGL_TRIANGLES, {0, 1, 2}, {0, 0, 1});
    SetPolygon(polygons.polygons.polygons[1], OPGL_TRIANGLES, {2, 1, 3}, {0.5f, 0.5f, 0.70710677f});
    // Byte equality shows the mesh is stored as the polygon face: shared points, no per-point
    // normals, and each facet's normal on its triangle.
    EXPECT_EQ(Store(model), Store(polygons));
    // Loading gives the polygon face, not a mesh.
    ExpectSameFaces(*Load<COPGLFace>(Store(model)), polygons);
}
