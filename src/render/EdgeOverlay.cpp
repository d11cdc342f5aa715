#include "render/EdgeOverlay.h"

#include "stl/zuEdgeOutline.h"
#include "stl/zuMesh.h"
#include "stl/zuMeshFigures.h"

#include <GL/gl.h>

#include <algorithm>
#include <initializer_list>
#include <new>

namespace
{

// Lines in one part: the software rasteriser bins a whole draw before it flushes, as with the
// faces (TriangleParts.h).
constexpr std::size_t kPartLines = std::size_t{1} << 16;
constexpr std::size_t kFloatsPerLine = 6;
// A flagged edge: a vivid core on a dark rim, so that it stands out on light and dark
// materials and backgrounds alike.
constexpr float kFlaggedWidth = 3.0f;
constexpr float kFlaggedRimWidth = 5.0f;
constexpr unsigned char kFlaggedRimColor[3] = {40, 0, 40};
constexpr float kCreaseWidth = 1.0f;
// Up to this many flagged edges are drawn each, with their rims; beyond it their outline is
// drawn, and without rims if it is as long: such edges lie so close that they would cover one
// another's rims, and each rim costs a frame as much as its line.
constexpr std::size_t kFewLines = std::size_t{1} << 16;

// Draws the lines between the vertex pairs of ends, part by part, each part's corners filled
// into buffer just before it is drawn.
void DrawLines(const zuMesh& mesh, const std::vector<std::int32_t>& ends,
               std::vector<float>& buffer, const std::atomic<bool>* abandon)
{
    const std::size_t lines = ends.size() / 2;
    if (lines == 0)
        return;
    try {
        buffer.resize(std::max(buffer.size(), std::min(lines, kPartLines) * kFloatsPerLine));
    } catch (const std::bad_alloc&) {
        return;
    }
    const float* points = mesh.Positions();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, buffer.data());
    for (std::size_t first = 0; first < lines; first += kPartLines) {
        if (first > 0) {
            if (abandon != nullptr && abandon->load(std::memory_order_relaxed))
                break;
            glFlush();
        }
        const std::size_t count = std::min(kPartLines, lines - first);
        float* out = buffer.data();
        for (std::size_t k = 0; k < 2 * count; ++k, out += 3)
            std::copy_n(points + 3 * static_cast<std::size_t>(ends[2 * first + k]), 3, out);
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(2 * count));
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}

struct LineStyle {
    const unsigned char* color;
    float width;
};

// Draws the lines once in each style, in order, as plain lines (no stipple, blending, light or
// texture of the faces drawn before), depth-tested or not; leaves the depth test on.
void DrawInStyles(const MeshEdgeLines& lines, const std::vector<std::int32_t>& ends,
                  bool depthTested, std::initializer_list<LineStyle> styles,
                  std::vector<float>& buffer, const std::atomic<bool>* abandon)
{
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    if (!depthTested)
        glDisable(GL_DEPTH_TEST);
    for (const LineStyle& style : styles) {
        glColor3ub(style.color[0], style.color[1], style.color[2]);
        glLineWidth(style.width);
        DrawLines(*lines.mesh, ends, buffer, abandon);
    }
    glEnable(GL_DEPTH_TEST);
}

} // namespace

const MeshEdgeLines* EdgeOverlay::Own(const zuMesh* drawn) const
{
    for (const MeshEdgeLines& entry : lines)
        if (entry.mesh.get() == drawn && entry.edges)
            return &entry;
    return nullptr;
}

const MeshEdgeLines* EdgeOverlay::Creases(const zuMesh* model, const zuMesh* drawn) const
{
    if (!showCreases || lines.empty() || lines.front().mesh.get() != model)
        return nullptr;
    const MeshEdgeLines* own = Own(drawn);
    return own != nullptr && own->edges->CreaseCount() > 0 ? own : nullptr;
}

const std::vector<std::int32_t>& EdgeOverlay::FlaggedDrawn(const zuMeshEdges& edges)
{
    return edges.FlaggedCount() <= kFewLines || edges.flaggedOutline.empty() ? edges.flagged
                                                                             : edges.flaggedOutline;
}

std::optional<zuMeshFigures>
EdgeOverlay::FindLines(const zuMesh& mesh, const std::atomic<bool>* cancel, zuMeshEdges& edges)
{
    std::optional<zuMeshFigures> figures = zuMeasureMesh(mesh, cancel, 0, &edges);
    if (figures && edges.FlaggedCount() > kFewLines)
        edges.flaggedOutline = zuOutlineEdges(mesh, edges.flagged);
    return figures;
}

const MeshEdgeLines* EdgeOverlay::Flagged(const zuMesh* model, const zuMesh* drawn) const
{
    if (!showFlagged || lines.empty() || drawn == nullptr)
        return nullptr;
    const MeshEdgeLines& whole = lines.front();
    if (whole.mesh.get() != model || !whole.edges)
        return nullptr;
    const MeshEdgeLines* chosen = &whole;
    if (drawn != model &&
        FlaggedDrawn(*whole.edges).size() / 2 > static_cast<std::size_t>(drawn->FacetCount()))
        chosen = Own(drawn);
    return chosen != nullptr && !FlaggedDrawn(*chosen->edges).empty() ? chosen : nullptr;
}

void EdgeOverlay::DrawCreases(const MeshEdgeLines& lines, std::vector<float>& buffer,
                              const std::atomic<bool>* abandon)
{
    DrawInStyles(lines, lines.edges->creases, true, {{kCreaseColor, kCreaseWidth}}, buffer,
                 abandon);
}

void EdgeOverlay::DrawFlagged(const MeshEdgeLines& lines, std::vector<float>& buffer,
                              const std::atomic<bool>* abandon)
{
    // Seen wherever the edge is: the model's own faces do not hide it. The rim first, the
    // core over it.
    const std::vector<std::int32_t>& ends = FlaggedDrawn(*lines.edges);
    if (ends.size() / 2 <= kFewLines)
        DrawInStyles(lines, ends, false,
                     {{kFlaggedRimColor, kFlaggedRimWidth}, {kFlaggedColor, kFlaggedWidth}}, buffer,
                     abandon);
    else
        DrawInStyles(lines, ends, false, {{kFlaggedColor, kFlaggedWidth}}, buffer, abandon);
}
