/*
 * Checks the default values and type codes of COPGLElement, COPGLLine and COPGLFace, and that
 * copying a face or line duplicates its point, normal and polygon arrays while a face's model mesh
 * stays shared between copies.
 */
#include <gtest/gtest.h>

#include <memory>

#include "MeshSupport.h"
#include "scene/SceneFixtures.h"

namespace
{

TEST(COPGLElement, InitialValuesAndTypes)
{
    // Each case pairs an element with the type code and default colour it must report.
    struct Case {
        std::unique_ptr<COPGLElement> element;
        int type;
        std::uint32_t color;
    };
    Case cases[] = {
        {std::make_unique<COPGLElement>(), 10, 0x01000000u},
        {std::make_unique<COPGLLine>(), 11, 0x01000000u},
        {std::make_unique<COPGLFace>(), 12, 0x00C8C8C8u},
    };
    for (const Case& c : cases) {
        const COPGLElement& e = *c.element;
        EXPECT_EQ(e.GetElementType(), c.type);
        EXPECT_EQ(e.color, c.color) << c.type;
        EXPECT_EQ(e.tag, 0);
        EXPECT_EQ(e.materialCode, 0);
        EXPECT_EQ(e.reserved, 0);
    }
    EXPECT_EQ(OPGL_TYPE_ELEMENT, 10);
    EXPECT_EQ(OPGL_TYPE_LINE, 11);
    EXPECT_EQ(OPGL_TYPE_FACE, 12);

    COPGLFace face;
    EXPECT_EQ(face.vertices.count(), 0);
    EXPECT_EQ(face.normals.count(), 0);
    EXPECT_EQ(face.polygons.count(), 0);
    COPGLLine line;
    EXPECT_EQ(line.lineType, 0);
    EXPECT_EQ(line.points.count(), 0);
}

TEST(COPGLFace, CopyIsDeepButSharesTheModelMesh)
{
    COPGLFace source = MakeFace({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, {0, 1, 2});
    SetPoints(source.normals, {{0, 0, 1}});
    source.tag = 3;
    source.color = 0x33112233u;
    source.materialCode = 101;
    source.reserved = 4;

    // The copy carries every scalar field and an empty mesh pointer, as the source has none.
    COPGLFace copy(source);
    EXPECT_EQ(copy.tag, 3);
    EXPECT_EQ(copy.color, 0x33112233u);
    EXPECT_EQ(copy.materialCode, 101);
    EXPECT_EQ(copy.reserved, 4);
    EXPECT_EQ(copy.mesh, nullptr);
    ASSERT_EQ(copy.vertices.count(), 3);
    ASSERT_EQ(copy.normals.count(), 1);
    ASSERT_EQ(copy.polygons.count(), 1);
    // Separate buffers show each array was duplicated rather than pointed at.
    EXPECT_NE(copy.vertices.coords.data(), source.vertices.coords.data());
    EXPECT_NE(copy.normals.coords.data(), source.normals.coords.data());
    EXPECT_NE(copy.polygons.polygons[0].indices(), source.polygons.polygons[0].indices());

    // Writes to the source's point and index arrays stay out of the copy.
    source.vertices.coords[3] = 7.0f;
    source.polygons.polygons[0].indices()[2] = 0;
    EXPECT_EQ(copy.vertices.coords[3], 1.0f);
    EXPECT_EQ(copy.polygons.polygons[0].indices()[2], 2);

    COPGLFace assigned;
    assigned.mesh = MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    // Assigning a face without a mesh drops the target's mesh along with its old geometry.
    assigned = source;
    EXPECT_EQ(assigned.mesh, nullptr); // the geometry is the source's now
    EXPECT_EQ(assigned.vertices.coords[3], 7.0f);

    // A model's mesh is never copied: every copy of its face draws the same one.
    COPGLFace model;
    model.mesh = MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    const COPGLFace shared(model);
    EXPECT_EQ(shared.mesh, model.mesh);
    // With a mesh set, PointCoords gives the mesh's positions and the polygon vertex list stays
    // empty.
    EXPECT_EQ(shared.PointCoords(), model.mesh->Positions());
    EXPECT_EQ(shared.vertices.count(), 0);
}

TEST(COPGLLine, CopyIsDeep)
{
    COPGLLine source;
    source.lineType = 2;
    SetPoints(source.points, {{1, 2, 3}});
    COPGLLine copy(source);
    // The line's points are its own after copying.
    source.points.coords[0] = 5.0f;
    EXPECT_EQ(copy.lineType, 2);
    EXPECT_EQ(copy.points.coords[0], 1.0f);
}

} // namespace
