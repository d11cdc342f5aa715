// Building the renderer's scene from a read STL model and the rendering
// parameters: one face sharing the model's mesh, the standard orientation, the
// floor and the background colours. The view's BuildScene reads the parameters
// from the store and calls BuildSceneFromModel; the headless render passes its
// own. Nothing here keeps the settings.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Types.h"
#include "platform/sys/Failure.h"

class COPGLRender;
class zuMesh;
struct RenderSettings;

// The view members the scene setup writes.
struct SceneViewState {
    bool m_bFitPending = false;
    double m_dDisplayScale = 1.0;
    int m_nAxisAngle = 0;
};

// Rebuilds the renderer's scene from mesh (none or an empty one: an empty scene) with settings
// (presets already applied). False, with an empty scene and the reason in *failure, when there
// is no memory for the face.
bool BuildSceneFromModel(COPGLRender& render, std::shared_ptr<const zuMesh> mesh,
                         const RenderSettings& settings, SceneViewState& view,
                         Failure* failure = nullptr);

// The face's colour word: the colour's RGB and the transparency byte.
std::uint32_t FaceColorWord(COLORREF modelColor, int transparency);

// The rotation and the floor settings give: the standard orientation and the floor across
// the vertical axis, or none when the floor is switched off.
void SetStandardOrientation(COPGLRender& render, const RenderSettings& settings);

// The standard orientation for a vertical axis code (0 X, 1 Y, else Z) turned
// by axisAngle degrees about it and tipped 25 degrees towards the viewer.
void StandardRotation(int verticalAxis, int axisAngle, double out[9]);
