#include "render/TriangleParts.h"

#include "render/ElementDrawing.h"
#include "render/PixelCentreSieve.h"
#include "scene/COPGLFace.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <optional>

namespace
{

// Fills the buffer with fill(out, normal, corner) triangle by triangle, up to limit triangles,
// and draws it with draw(corners, triangles) whenever a part is full, with a flush between
// parts. A triangle the sieve (when there is one) finds covering no pixel centre is taken but
// neither filled nor drawn. The parts go out in order, so the picture is the one a single draw
// would give.
template <class Fill, class Draw>
bool InParts(const COPGLFace& face, std::vector<float>& buffer, std::size_t floatsPerTriangle,
             std::size_t partTriangles, const std::atomic<bool>* abandon, std::size_t limit,
             std::optional<PixelCentreSieve::PointSieve>& sieve, Fill fill, Draw draw)
{
    try {
        buffer.resize(partTriangles * floatsPerTriangle);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::size_t triangles = 0;
    bool flush = false;
    const auto drawPart = [&] {
        if (flush)
            glFlush();
        draw(buffer.data(), triangles);
        flush = true;
        triangles = 0;
    };
    float* out = buffer.data();
    bool stopped = limit == 0;
    std::size_t taken = 0;
    face.ForEachTriangle([&](const float* normal, const int* corner) {
        if (stopped)
            return;
        stopped = ++taken == limit;
        if (sieve && !sieve->MayCover(corner))
            return;
        fill(out, normal, corner);
        out += floatsPerTriangle;
        if (++triangles == partTriangles) {
            drawPart();
            out = buffer.data();
            stopped = stopped || (abandon != nullptr && abandon->load(std::memory_order_relaxed));
        }
    });
    if (triangles > 0 && !(abandon != nullptr && abandon->load(std::memory_order_relaxed)))
        drawPart();
    return true;
}

// Point corner of points, times scale (exactly the point when scale is 1).
inline void PutPoint(float* out, const float* points, int corner, float scale)
{
    const float* p = points + static_cast<std::size_t>(corner) * 3;
    out[0] = p[0] * scale;
    out[1] = p[1] * scale;
    out[2] = p[2] * scale;
}

// The normal of the face's last polygon or facet, or nullptr when it has none.
const float* LastNormal(const COPGLFace& face)
{
    if (face.mesh)
        return face.mesh->FacetCount() > 0
                   ? face.mesh->Normals() +
                         3 * (static_cast<std::size_t>(face.mesh->FacetCount()) - 1)
                   : nullptr;
    return face.polygons.polygons.empty() ? nullptr : face.polygons.polygons.back().normal;
}

// The sieve for drawing face's points times scale in the current context, when the context
// has one and there is memory for it.
std::optional<PixelCentreSieve::PointSieve> FaceSieve(const COPGLFace& face, float scale)
{
    double reach = 0;
    zuPoint3 min, max;
    if (face.mesh && face.mesh->Bounds(min, max)) {
        for (double v : {min.x, min.y, min.z, max.x, max.y, max.z})
            reach = std::max(reach, std::fabs(v));
    } else {
        const float* p = face.PointCoords();
        for (std::size_t i = 0, n = 3 * static_cast<std::size_t>(face.PointCount()); i < n; ++i)
            reach = std::max(reach, static_cast<double>(std::fabs(p[i])));
    }
    const PixelCentreSieve sieve =
        PixelCentreSieve::ForCurrentContext(reach * std::fabs(static_cast<double>(scale)));
    std::optional<PixelCentreSieve::PointSieve> points;
    if (sieve.Active()) {
        try {
            points.emplace(sieve, face.PointCoords(), scale);
        } catch (const std::bad_alloc&) {
            // Every triangle is sent, as without a sieve.
        }
    }
    return points;
}

} // namespace

bool DrawTriangleParts(const COPGLFace& face, ElementDrawState& state)
{
    constexpr std::size_t kFloatsPerCorner = 6; // normal, then position
    constexpr GLsizei stride = kFloatsPerCorner * sizeof(float);
    const float* points = face.PointCoords();
    const float scale = state.positionScale;
    std::optional<PixelCentreSieve::PointSieve> sieve = FaceSieve(face, scale);
    glEnableClientState(GL_NORMAL_ARRAY);
    const bool drawn = InParts(
        face, state.corners, 3 * kFloatsPerCorner, state.partTriangles, state.abandon, SIZE_MAX,
        sieve,
        [points, scale](float* out, const float* normal, const int* corner) {
            for (int c = 0; c < 3; ++c, out += kFloatsPerCorner) {
                std::copy_n(normal, 3, out);
                PutPoint(out + 3, points, corner[c], scale);
            }
        },
        [](const float* corners, std::size_t triangles) {
            glNormalPointer(GL_FLOAT, stride, corners);
            glVertexPointer(3, GL_FLOAT, stride, corners + 3);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(3 * triangles));
        });
    glDisableClientState(GL_NORMAL_ARRAY);
    // The vertex array points at the face's own points again, as the caller set it.
    glVertexPointer(3, GL_FLOAT, 0, points);
    // Leave the current normal where drawing polygon by polygon leaves it.
    if (const float* last = LastNormal(face); drawn && last != nullptr)
        glNormal3fv(last);
    return drawn;
}

bool DrawTrianglePositions(const COPGLFace& face, std::vector<float>& buffer,
                           std::size_t partTriangles, const std::atomic<bool>* abandon,
                           std::size_t limit, float positionScale)
{
    const float* points = face.PointCoords();
    // A picture cut short only gets the drawing code ready: its triangles must reach the
    // rasteriser whatever they cover.
    std::optional<PixelCentreSieve::PointSieve> sieve;
    if (limit == SIZE_MAX)
        sieve = FaceSieve(face, positionScale);
    glEnableClientState(GL_VERTEX_ARRAY);
    const bool drawn = InParts(
        face, buffer, 9, partTriangles, abandon, limit, sieve,
        [points, positionScale](float* out, const float*, const int* corner) {
            for (int c = 0; c < 3; ++c)
                PutPoint(out + 3 * c, points, corner[c], positionScale);
        },
        [](const float* corners, std::size_t triangles) {
            glVertexPointer(3, GL_FLOAT, 0, corners);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(3 * triangles));
        });
    glDisableClientState(GL_VERTEX_ARRAY);
    return drawn;
}

void ClearGLErrors()
{
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}
