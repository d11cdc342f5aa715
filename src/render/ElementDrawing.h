// Drawing of scene elements with the fixed-function pipeline: material
// presets, the gold and silver sphere-map textures, and triangle faces drawn
// in parts. Defines COPGLFace::Draw and COPGLElementList::DrawFaces and
// DrawLines; callers own the context and every other GL state.
#pragma once

#include "render/TriangleParts.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

class COPGLElementList;
class COPGLFace;
struct MaterialImageSet;

// What drawing elements needs of the renderer that draws them; each renderer has its own, so
// that renderers on two threads never share what they change.
class ElementDrawState
{
  public:
    // What the context's texture holds: 0 none or unknown, 1 the gold image, 2 the silver image.
    int currentTexture = 0;
    // Whether faces made only of triangles, without a normal array, go out in parts filled
    // from their triangles (the default) instead of one call per polygon.
    bool batched = true;
    // The gold and silver images; without them those materials draw untextured.
    std::shared_ptr<const MaterialImageSet> images;
    // Set by whoever no longer wants the picture: drawing in parts stops at the next part.
    const std::atomic<bool>* abandon = nullptr;
    // One part's corners, filled afresh for each part.
    std::vector<float> corners;
    // Triangles in one part (kPartTriangles unless the renderer chose fewer, to hold fewer bins).
    std::size_t partTriangles = kPartTriangles;
    // What the faces' points are multiplied by as they are drawn (COPGLWindowInfo's
    // drawingScale): 1 but for models far beyond any real size.
    float positionScale = 1.0f;
};

// Sets ambient, specular and shininess of the preset of materialCode and, for
// gold and silver with their image loaded, the sphere-mapped texture.
void SetupMaterial(ElementDrawState& state, int materialCode);

// Draws the count faces farthest first, by each face's deepest sample point
// under depthMatrix (the view's 3x3 rotation, column-major), so blending sees
// what lies behind. Blending and lighting are the caller's. False when there was
// no memory to sort them: they are drawn in the given order then.
bool DrawFacesFarthestFirst(ElementDrawState& state, COPGLFace* const* faces, int count,
                            const double depthMatrix[9]);

// The two halves of drawing a list whose transparent faces must come after
// everything opaque. The first draws the opaque faces and puts the transparent
// ones aside; false when there was no memory to hold them, and then every face
// has been drawn in list order. The second draws the faces put aside farthest
// first, blended and lit; false when they could not be sorted.
bool DrawOpaqueFaces(ElementDrawState& state, COPGLElementList& list,
                     std::vector<COPGLFace*>& transparent);
bool DrawTransparentFaces(ElementDrawState& state, const std::vector<COPGLFace*>& transparent,
                          const double depthMatrix[9]);
