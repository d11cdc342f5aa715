/*
 * Turns a mesh and the render settings into the renderer's scene: one face over the shared mesh, a
 * fixed rotation, a floor code and two background colours. The old scene is cleared first, so an
 * empty mesh or a failed allocation leaves nothing drawn.
 */
#include "render/SceneSetup.h"

#include "render/COPGLRender.h"
#include "render/RotationMath.h"
#include "scene/COPGLFace.h"
#include "settings/RenderSettings.h"
#include "stl/zuMesh.h"

#include <cstddef>
#include <memory>
#include <new>
#include <numbers>
#include <string>
#include <utility>

std::uint32_t FaceColorWord(COLORREF modelColor, int transparency)
{
    // Only the low 8 bits survive, so out-of-range percentages wrap.
    const auto byte = static_cast<std::int64_t>(transparency * 255.0 / 100.0);
    return (modelColor & 0x00FFFFFFu) | (static_cast<std::uint32_t>(byte & 0xFF) << 24);
}

void StandardRotation(int verticalAxis, int axisAngle, double out[9])
{
    constexpr double pi = std::numbers::pi;
    double factor[9];
    IdentityMatrix3(out);
    // Code 0 lays X upright with a quarter turn about Z and a half turn about Y, code 1 needs one
    // quarter turn about Y, and any other code stands Z up.
    if (verticalAxis == 0) {
        RotationZ(pi / 2, factor);
        MultiplyMatrix3(out, factor, out);
        RotationY(pi, factor);
        MultiplyMatrix3(out, factor, out);
    } else if (verticalAxis == 1) {
        RotationY(pi / 2, factor);
        MultiplyMatrix3(out, factor, out);
    } else {
        RotationX(-pi / 2, factor);
        MultiplyMatrix3(out, factor, out);
    }
    if (axisAngle != 0) {
        RotationY(axisAngle * pi / 180.0, factor);
        MultiplyMatrix3(out, factor, out);
    }
    // Twenty-five degrees in radians, applied last so it tips the already turned model.
    RotationX(0.4363323129985824, factor);
    MultiplyMatrix3(out, factor, out);
}

void SetStandardOrientation(COPGLRender& render, const RenderSettings& settings)
{
    StandardRotation(settings.verticalAxis, settings.axisAngle, render.viewInfo.rotation);
    // The floor code counts down from the vertical axis: X gives 3, Y 2 and Z 1, while 0 turns the
    // floor off.
    if (settings.floor == 0)
        render.SetFloorCode(0);
    else if (settings.verticalAxis >= 0 && settings.verticalAxis <= 2)
        render.SetFloorCode(3 - settings.verticalAxis);
    else
        render.floorOn = 1; // any other axis stands Z upright and keeps the floor it had
}

namespace
{

void SetRgb(float target[4], COLORREF color)
{
    target[0] = static_cast<float>(RedOf(color)) / 255.0f;
    target[1] = static_cast<float>(GreenOf(color)) / 255.0f;
    target[2] = static_cast<float>(BlueOf(color)) / 255.0f;
}

} // namespace

bool BuildSceneFromModel(COPGLRender& render, std::shared_ptr<const zuMesh> mesh,
                         const RenderSettings& settings, SceneViewState& view, Failure* failure)
{
    // ShadowJob keeps raw pointers to faces, so shadow work is finished before the lists that own
    // them are emptied.
    render.FinishShadowWork();
    render.faceList.RemoveAll();
    render.lineList.RemoveAll();
    render.coarseFaceList.RemoveAll();
    // A fit is requested even when the scene ends up empty.
    view.m_bFitPending = true;
    if (!mesh || mesh->VertexCount() == 0 || mesh->FacetCount() == 0)
        return true;

    view.m_dDisplayScale = settings.displayScale;
    try {
        // The face shares the model's mesh: nothing of it is copied.
        auto face = std::make_unique<COPGLFace>();
        face->mesh = std::move(mesh);
        face->color = FaceColorWord(settings.modelColor, settings.transparency);
        face->materialCode = settings.material;
        face->tag = 0;
        render.faceList.RemoveAll();
        render.faceList.AddFace(std::move(face));
    } catch (const std::bad_alloc&) {
        render.faceList.RemoveAll();
        return FailOutOfMemory(failure, "build the scene of", "the model", "its face");
    }

    view.m_nAxisAngle = settings.axisAngle;
    SetStandardOrientation(render, settings);

    SetRgb(render.backgroundTop, settings.backColor);
    SetRgb(render.backgroundBottom,
           settings.gradient != 0 ? settings.backColor2 : settings.backColor);
    return true;
}
