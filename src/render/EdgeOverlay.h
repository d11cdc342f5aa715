// Lines drawn over the shaded model along some of its edges: the edges that keep it from being
// closed, in a vivid colour seen through the model from any side, so that a hole at the back is
// found by turning; and its creases, as thin dark lines where the model does not hide them. The
// lines come from the edges found with the model's figures (zuMeshEdges) of the model and of
// each coarse copy it is drawn from while it turns, all shared, never copied. With both
// switches off nothing is drawn and the frame is exactly what it is without them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ElementDrawState;
class zuMesh;
struct zuMeshEdges;
struct zuMeshFigures;

// The edges of one mesh, beside the mesh whose vertices they join.
struct MeshEdgeLines {
    std::shared_ptr<const zuMesh> mesh;
    std::shared_ptr<const zuMeshEdges> edges;
};

class EdgeOverlay
{
  public:
    // What the frames draw (both off at first).
    bool showFlagged = false;
    bool showCreases = false;
    // The model's lines first, then those of its coarse copies; empty until they are found.
    std::vector<MeshEdgeLines> lines;

    // The lines a frame of model draws over drawn (model itself or one of its coarse copies),
    // or null for none. Creases are always the drawn mesh's own, which its surface does not
    // cover; the flagged edges are the model's, unless they are more than the coarse copy has
    // facets (a copy is drawn to keep up with the mouse).
    const MeshEdgeLines* Creases(const zuMesh* model, const zuMesh* drawn) const;
    const MeshEdgeLines* Flagged(const zuMesh* model, const zuMesh* drawn) const;
    // The flagged edges a frame draws of edges: all of them while they are few, else their
    // outline when it was made (within a pixel of them unless the view is zoomed far in).
    static const std::vector<std::int32_t>& FlaggedDrawn(const zuMeshEdges& edges);
    // Measures mesh (zuMeasureMesh) and fills edges with the lines its frames draw, with the
    // outline of the flagged edges when they are too many to draw each; nothing once *cancel
    // (when given) has become true. Throws std::bad_alloc.
    static std::optional<zuMeshFigures>
    FindLines(const zuMesh& mesh, const std::atomic<bool>* cancel, zuMeshEdges& edges);

    // Draws the lines with the model-view matrix of the model loaded, lighting and textures
    // off; buffer takes each part's corners. Between parts they stop once *abandon is set.
    // Creases are depth-tested against the faces drawn (which the frame pushes back a little
    // in depth meanwhile, or a face would half hide the lines along its own edges); flagged
    // edges go over everything.
    static void DrawCreases(const MeshEdgeLines& lines, std::vector<float>& buffer,
                            const std::atomic<bool>* abandon);
    static void DrawFlagged(const MeshEdgeLines& lines, std::vector<float>& buffer,
                            const std::atomic<bool>* abandon);

    // The colours of the lines, red, green and blue.
    static constexpr unsigned char kFlaggedColor[3] = {255, 0, 255};
    static constexpr unsigned char kCreaseColor[3] = {26, 26, 26};

  private:
    const MeshEdgeLines* Own(const zuMesh* drawn) const;
};
