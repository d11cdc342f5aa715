// A drawable mesh: point positions, optional normals and polygons indexing
// the positions. Owns its containers; a copy is deep and starts without the
// renderer's draw cache.
#pragma once

#include <memory>

#include "scene/COPGLElement.h"
#include "scene/COPGLPolygonList.h"
#include "scene/COPGLVertex3D.h"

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

    // Drawn by the renderer: 1 when drawn, 0 when there was nothing to draw.
    int Draw(int noNormals, int keepMaterial);

    void Serialize(CArchive& ar) override;

    COPGLVertex3D vertices;
    // None: each polygon's own normal; one: for the whole face; more: one per point.
    COPGLVertex3D normals;
    COPGLPolygonList polygons;

    // The renderer's flat drawing arrays, built on first draw. Never archived
    // and never copied (a copy starts empty); whoever changes the geometry of
    // a drawn face resets it.
    mutable std::shared_ptr<void> drawCache;
};
