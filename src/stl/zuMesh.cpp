/*
 * The constructor takes the three arrays over by move. Bounds gives the stored box only when there
 * are positions. ByteSize adds up the bytes of all three arrays.
 */
#include "stl/zuMesh.h"

#include <utility>

zuMesh::zuMesh(LargeArray<float> positions, LargeArray<std::int32_t> indices,
               LargeArray<float> normals, const zuPoint3& min, const zuPoint3& max)
    : positions(std::move(positions)), indices(std::move(indices)), normals(std::move(normals)),
      boundsMin(min), boundsMax(max)
{
}

bool zuMesh::Bounds(zuPoint3& min, zuPoint3& max) const
{
    if (positions.empty())
        return false;
    min = boundsMin;
    max = boundsMax;
    return true;
}

std::size_t zuMesh::ByteSize() const
{
    return positions.size() * sizeof(float) + indices.size() * sizeof(std::int32_t) +
           normals.size() * sizeof(float);
}
