// zuMesh: one STL model, read and welded, in the compact form that everything showing it
// shares: the welded positions, three vertex indices and one unit normal per facet. The reader
// makes it once; from then on it is read-only and held through std::shared_ptr<const zuMesh>
// by the document, the scene of every context and the shadow worker, never copied.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/sys/LargeArray.h"
#include "stl/zuPoint3.h"

class zuMesh
{
  public:
    zuMesh() = default;
    // Takes the arrays over: positions holds 3 floats per vertex, indices 3 vertex indices per
    // facet (each below the vertex count, in drawing order), normals 3 floats per facet. min
    // and max bound the vertices in the precision they were read in.
    zuMesh(LargeArray<float> positions, LargeArray<std::int32_t> indices, LargeArray<float> normals,
           const zuPoint3& min, const zuPoint3& max);
    zuMesh(const zuMesh&) = delete;
    zuMesh& operator=(const zuMesh&) = delete;

    int VertexCount() const { return static_cast<int>(positions.size() / 3); }
    int FacetCount() const { return static_cast<int>(indices.size() / 3); }
    const float* Positions() const { return positions.data(); }
    const std::int32_t* Indices() const { return indices.data(); }
    const float* Normals() const { return normals.data(); }

    // The welded vertices' bounding box as read (an ASCII file's doubles, not the floats
    // above); false for a mesh without vertices.
    bool Bounds(zuPoint3& min, zuPoint3& max) const;

    // The bytes the arrays hold.
    std::size_t ByteSize() const;

    // How many facets had a file normal more than 90 degrees from the winding of their corners
    // as written. The reader turned those to follow the normal, so the arrays no longer show
    // it; whoever read the file tells it here before the mesh is shared.
    int FlippedFacets() const { return flippedFacets; }
    void SetFlippedFacets(int count) { flippedFacets = count; }

  private:
    LargeArray<float> positions;
    LargeArray<std::int32_t> indices;
    LargeArray<float> normals;
    zuPoint3 boundsMin{0, 0, 0};
    zuPoint3 boundsMax{0, 0, 0};
    int flippedFacets = 0;
};
