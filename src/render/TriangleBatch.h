// Faces made only of triangles, without a normal array, drawn in one call: per corner the
// polygon's normal and the corner's position. The corners are built on a face's first draw
// and kept in its drawCache; where the current context has buffer objects they are written
// straight into one of that context's buffers, so neither we nor the driver hold a copy.
#pragma once

#include "scene/COPGLFace.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

// Whether face can be drawn by DrawTriangleBatch.
bool IsBatchable(const COPGLFace& face);

// Draws face with the vertex array enabled by the caller; leaves the current normal at the
// last polygon's. False when there was no memory for the corners (nothing was drawn).
bool DrawTriangleBatch(const COPGLFace& face);

// A number for face's current geometry: the same as long as the face is unchanged (whoever
// changes a face's geometry resets its drawCache), and never given to another geometry.
// Builds the batch's bookkeeping when missing, which needs no context; 0 when out of memory.
// *onlyTriangles (when given) tells whether every polygon of the face is a triangle, known
// from the bookkeeping without a walk over the polygons.
std::uint64_t TriangleBatchSerial(const COPGLFace& face, bool* onlyTriangles = nullptr);

// Takes back the errors the current context has queued, so that the next check sees its own.
void ClearGLErrors();

// Draws count vertices or indices in parts of at most part (a multiple of 3), calling
// draw(first, n) for each, with a flush between parts. The software rasteriser keeps every
// triangle of a draw binned until it is flushed: a million triangles in one draw held about
// 100 MB of bins. The picture is the same, since the parts go out in order.
void DrawInParts(std::size_t count, std::size_t part,
                 const std::function<void(std::size_t first, std::size_t n)>& draw);

// Deletes the buffers of faces gone since the current context last drew.
void ReleaseRetiredBatchBuffers();

// Calls visit(polygon, corner) for each triangle of face that can be drawn, with its polygon
// and its three indices (const int*): the complete triangles of its polygons with every corner
// inside its points. An index outside the points would read past the array, and such a
// triangle cannot be drawn correctly either way.
template <class Visit> void ForEachDrawableTriangle(const COPGLFace& face, Visit visit)
{
    const int points = face.vertices.count;
    for (int i = 0; i < face.polygons.count; ++i) {
        const COPGLPolygon& polygon = face.polygons.polygons[i];
        const int complete = std::max(polygon.indexCount, 0) / 3 * 3;
        for (int k = 0; k + 2 < complete; k += 3) {
            const int* corner = polygon.indices + k;
            if (corner[0] < 0 || corner[0] >= points || corner[1] < 0 || corner[1] >= points ||
                corner[2] < 0 || corner[2] >= points)
                continue;
            visit(polygon, corner);
        }
    }
}
