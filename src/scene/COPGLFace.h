// A drawable mesh: point positions, optional normals and polygons indexing the positions, or
// instead a model's compact mesh (shared with everything else that shows the model, never
// copied). Owns its containers; a copy is deep but shares the compact mesh.
#pragma once

#include <memory>

#include "scene/COPGLElement.h"
#include "scene/COPGLPolygonList.h"
#include "scene/COPGLVertex3D.h"
#include "stl/zuMesh.h"

class ElementDrawState;

// Light grey, opaque.
constexpr std::uint32_t OPGL_DEFAULT_FACE_COLOR = 0x00C8C8C8u;

class COPGLFace : public COPGLElement
{
    DECLARE_SERIAL(COPGLFace)
  public:
    COPGLFace();
    COPGLFace(const COPGLFace& other);
    COPGLFace& operator=(const COPGLFace& other);

    int GetElementType() const override;

    // The depth key for ordering transparent faces: the largest view depth of
    // the polygons' sample points under m (3 x 3, column-major), 0 when none.
    float GetMaxDepth(const double m[9]) const;

    // Drawn by the renderer with its drawing state: 1 when drawn, 0 when there was nothing to
    // draw.
    int Draw(ElementDrawState& state, int noNormals, int keepMaterial);

    // The points the face's triangles index: the mesh's positions, or vertices.
    int PointCount() const { return mesh ? mesh->VertexCount() : vertices.count(); }
    const float* PointCoords() const { return mesh ? mesh->Positions() : vertices.coords.data(); }

    // Whether the face is made of triangles only, each with its own normal: a mesh, or
    // polygons of type 1 without a normal array. Such a face is drawn in parts.
    bool IsTriangleFace() const;

    // Calls visit(normal, corner) for each triangle of the face that can be drawn, with its
    // normal (const float[3]) and its three point indices (const int*): the mesh's facets, or
    // the complete triangles of the polygons with every corner inside the points (an index
    // outside them would read past the array, and such a triangle cannot be drawn anyway).
    template <class Visit> void ForEachTriangle(Visit visit) const;

    void Serialize(CArchive& ar) override;

    COPGLVertex3D vertices;
    // None: each polygon's own normal; one: for the whole face; more: one per point.
    COPGLVertex3D normals;
    COPGLPolygonList polygons;
    // When set, the face is this mesh's triangles, each lit with its facet's normal, and the
    // three containers above stay empty.
    std::shared_ptr<const zuMesh> mesh;
};

template <class Visit> void COPGLFace::ForEachTriangle(Visit visit) const
{
    if (mesh) {
        // The reader's indices are inside the positions by construction.
        const int* corner = mesh->Indices();
        const float* normal = mesh->Normals();
        for (int f = mesh->FacetCount(); f > 0; --f, corner += 3, normal += 3)
            visit(normal, corner);
        return;
    }
    const int points = vertices.count();
    for (const COPGLPolygon& polygon : polygons.polygons) {
        const int complete = polygon.indexCount() / 3 * 3;
        for (int k = 0; k + 2 < complete; k += 3) {
            const int* corner = polygon.indices() + k;
            if (corner[0] < 0 || corner[0] >= points || corner[1] < 0 || corner[1] >= points ||
                corner[2] < 0 || corner[2] >= points)
                continue;
            visit(polygon.normal, corner);
        }
    }
}
