// One polygon of a face: a primitive code, indices into the face's position
// array and one normal. Owns its index array outright; copies copy it. Up to
// three indices live inside the polygon itself, more on the heap.
#pragma once

#include "platform/CObject.h"

// Primitive codes; any other code is never drawn and has no depth.
constexpr int OPGL_TRIANGLES = 1;
constexpr int OPGL_TRIANGLE_STRIP = 2;
constexpr int OPGL_TRIANGLE_FAN = 3;
constexpr int OPGL_QUADS = 4;
constexpr int OPGL_QUAD_STRIP = 5;
constexpr int OPGL_POLYGON = 6;

class COPGLPolygon : public CObject
{
    DECLARE_SERIAL(COPGLPolygon)
  public:
    COPGLPolygon() = default;
    COPGLPolygon(const COPGLPolygon& other);
    COPGLPolygon& operator=(const COPGLPolygon& other);
    ~COPGLPolygon() override;

    // Replaces the index array by n indices, copied from source when given.
    // n <= 0 empties it.
    void SetIndices(int n, const int* source);
    // Moves other's indices here (the heap array itself, or a copy of inline
    // ones) and leaves other without indices.
    void TakeIndices(COPGLPolygon& other);

    void Serialize(CArchive& ar) override;

    // Up to this many indices need no heap array.
    static constexpr int kInlineIndices = 3;

    int type = 0;
    int indexCount = 0;
    // indexCount entries; nullptr when indexCount is 0, else inlineIndices or
    // a heap array of its own.
    int* indices = nullptr;
    float normal[3] = {0.0f, 0.0f, 0.0f};

  private:
    // A mesh is almost all triangles: one heap block each would cost more than
    // the indices themselves.
    int inlineIndices[kInlineIndices] = {0, 0, 0};
};
