// A flat array of single-precision points (x, y, z each), in the form the
// graphics library takes directly. Serves for positions and for normals.
// Owns its array outright; copies copy it.
#pragma once

#include "platform/CObject.h"

class COPGLVertex3D : public CObject
{
    DECLARE_SERIAL(COPGLVertex3D)
  public:
    COPGLVertex3D() = default;
    COPGLVertex3D(const COPGLVertex3D& other);
    COPGLVertex3D& operator=(const COPGLVertex3D& other);
    ~COPGLVertex3D() override;

    // Replaces the array by n points, copied from source (3 * n floats) when
    // given, else left for the caller to write. n <= 0 empties the container.
    void SetVertices(int n, const float* source);

    void Serialize(CArchive& ar) override;

    int count = 0;
    float* coords = nullptr; // 3 * count floats; nullptr when count is 0
};
