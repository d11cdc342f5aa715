// The floor shadow as a picture: the background with the model's shadow cast flat on the
// floor, drawn in the current context, read back, averaged down and blurred. The frame then
// lays the picture over its viewport as a texture. The view's own context can draw it, or a
// context of its own on another thread while the view draws the reflection; both give the
// same picture.
#pragma once

#include "render/FloorMath.h"

#include <cstdint>
#include <functional>
#include <vector>

class COPGLFace;

struct ShadowJob {
    int width = 0;
    int height = 0;
    // Casts world points from the light onto the floor plane (column-major).
    double shadowMatrix[16] = {};
    float backgroundTop[3] = {};
    float backgroundBottom[3] = {};
    // The faces that cast a shadow, in list order, and what their points are multiplied by
    // as they are drawn (ElementDrawState::positionScale).
    std::vector<const COPGLFace*> casters;
    float positionScale = 1.0f;
};

// Draws one face's shadow: positions only; colour and blending are already set.
using ShadowFaceDrawer = std::function<void(const COPGLFace&)>;

// Draws the job with the frame's projection and model-view current and fills out; false when
// there was no memory for the pictures. Leaves lighting, depth test and texturing off.
bool RenderShadowPicture(const ShadowJob& job, const ShadowFaceDrawer& draw, ReducedPicture& out);

// The background: a vertical gradient from bottom to top over a width x height viewport.
// Leaves lighting off and the depth test on.
void DrawGradientBackground(int width, int height, const float top[3], const float bottom[3]);
