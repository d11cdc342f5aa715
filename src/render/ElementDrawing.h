// Drawing of scene elements with the fixed-function pipeline: material
// presets, the gold and silver sphere-map textures, and the batched drawing
// of triangle faces. Defines COPGLFace::Draw and COPGLElementList::DrawFaces
// and DrawLines; callers own the context and every other GL state.
#pragma once

#include <vector>

class COPGLElementList;
class COPGLFace;

// What the context's texture holds: 0 none or unknown, 1 the gold image,
// 2 the silver image.
extern int currentTexture;

// Sets ambient, specular and shininess of the preset of materialCode and, for
// gold and silver with their image loaded, the sphere-mapped texture.
void SetupMaterial(int materialCode);

// Whether faces made only of triangles, without a normal array, are drawn from
// flat arrays in one call (the default) instead of one call per polygon.
void SetBatchedFaceDrawing(bool enabled);
bool BatchedFaceDrawing();

// Draws the count faces farthest first, by each face's deepest sample point
// under depthMatrix (the view's 3x3 rotation, column-major), so blending sees
// what lies behind. Blending and lighting are the caller's. False when there was
// no memory to sort them: they are drawn in the given order then.
bool DrawFacesFarthestFirst(COPGLFace* const* faces, int count, const double depthMatrix[9]);

// The two halves of drawing a list whose transparent faces must come after
// everything opaque. The first draws the opaque faces and puts the transparent
// ones aside; false when there was no memory to hold them, and then every face
// has been drawn in list order. The second draws the faces put aside farthest
// first, blended and lit; false when they could not be sorted.
bool DrawOpaqueFaces(COPGLElementList& list, std::vector<COPGLFace*>& transparent);
bool DrawTransparentFaces(const std::vector<COPGLFace*>& transparent, const double depthMatrix[9]);
