// A flat array of single-precision points (x, y, z each), in the form the
// graphics library takes directly. Serves for positions and for normals.
// Owns its array outright; copies copy it.
#pragma once

#include <vector>

#include "platform/CObject.h"

class COPGLVertex3D : public CObject
{
    DECLARE_SERIAL(COPGLVertex3D)
  public:
    COPGLVertex3D() = default;
    COPGLVertex3D(const COPGLVertex3D& other);
    COPGLVertex3D& operator=(const COPGLVertex3D& other);

    // Replaces the array by n points, copied from source (3 * n floats) when
    // given, else zero for the caller to write. n <= 0 empties the container
    // and frees its storage.
    void SetVertices(int n, const float* source);

    // The number of whole points in coords.
    int count() const { return static_cast<int>(coords.size() / 3); }

    void Serialize(CArchive& ar) override;

    // x, y, z of each point in turn; empty, with no storage, when there are none.
    std::vector<float> coords;
};
