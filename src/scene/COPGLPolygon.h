// One polygon of a face: a primitive code, indices into the face's position
// array and one normal. Owns its indices outright; copies copy them. Up to
// three indices live inside the polygon itself, more in a heap array of its own.
#pragma once

#include <memory>
#include <utility>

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

    // Replaces the indices by n indices, copied from source when given, else
    // zero for the caller to write. n <= 0 empties the polygon.
    void SetIndices(int n, const int* source);
    // Moves other's indices here (the heap array itself, or a copy of inline
    // ones) and leaves other without indices.
    void TakeIndices(COPGLPolygon& other);

    int indexCount() const { return storedCount; }
    // indexCount() entries; nullptr when there are none.
    const int* indices() const
    {
        if (storedCount > kInlineIndices)
            return heapIndices.get();
        return storedCount > 0 ? inlineIndices : nullptr;
    }
    int* indices() { return const_cast<int*>(std::as_const(*this).indices()); }

    void Serialize(CArchive& ar) override;

    // Up to this many indices need no heap array.
    static constexpr int kInlineIndices = 3;

    int type = 0;
    float normal[3] = {0.0f, 0.0f, 0.0f};

  private:
    // Where the indices are follows from their number alone: inlineIndices up
    // to kInlineIndices, else heapIndices, which is null otherwise.
    int storedCount = 0;
    // A mesh is almost all triangles: one heap block each would cost more than
    // the indices themselves.
    int inlineIndices[kInlineIndices] = {0, 0, 0};
    std::unique_ptr<int[]> heapIndices;
};
