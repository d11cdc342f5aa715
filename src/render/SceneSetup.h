// Building the renderer's scene from a read STL model and the rendering
// parameters: one face for the whole mesh, the standard orientation, the floor
// and the background colours. The view's BuildScene reads the parameters from
// the store and calls BuildSceneFromModel; the headless render passes its own.
// Nothing here keeps the reader or the settings.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Types.h"
#include "platform/sys/Failure.h"

class COPGLFace;
class COPGLRender;
class zuReadSTL;
struct RenderSettings;

// The view members the scene setup writes.
struct SceneViewState {
    bool m_bFitPending = false;
    double m_dDisplayScale = 1.0;
    int m_nAxisAngle = 0;
};

// Rebuilds the renderer's scene from reader with settings (presets already applied). False,
// with an empty scene and the reason in *failure, when there is no memory for the mesh.
// prebuilt, when given, is BuildModelFace's face of the same reader.
bool BuildSceneFromModel(COPGLRender& render, const zuReadSTL& reader,
                         const RenderSettings& settings, SceneViewState& view,
                         Failure* failure = nullptr, std::unique_ptr<COPGLFace> prebuilt = nullptr);

// The mesh of reader as the scene's face, without colour or material: the longest part of a
// scene, which needs neither the renderer nor the settings, so a loading thread can do it.
// Throws std::bad_alloc.
std::unique_ptr<COPGLFace> BuildModelFace(const zuReadSTL& reader);

// The face's colour word: the colour's RGB and the transparency byte.
std::uint32_t FaceColorWord(COLORREF modelColor, int transparency);

// The standard orientation for a vertical axis code (0 X, 1 Y, else Z) turned
// by axisAngle degrees about it and tipped 25 degrees towards the viewer.
void StandardRotation(int verticalAxis, int axisAngle, double out[9]);
