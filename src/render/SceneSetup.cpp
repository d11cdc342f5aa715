#include "render/SceneSetup.h"

#include "render/COPGLRender.h"
#include "render/RotationMath.h"
#include "settings/RenderSettings.h"
#include "stl/zuMesh.h"
#include "stl/zuReadSTL.h"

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
    RotationX(0.4363323129985824, factor);
    MultiplyMatrix3(out, factor, out);
}

namespace
{

void SetRgb(float target[4], COLORREF color)
{
    target[0] = static_cast<float>(RedOf(color)) / 255.0f;
    target[1] = static_cast<float>(GreenOf(color)) / 255.0f;
    target[2] = static_cast<float>(BlueOf(color)) / 255.0f;
}

void FillFace(COPGLFace& face, const zuMesh& mesh)
{
    face.vertices.SetVertices(mesh.VertexCount(), mesh.Positions());
    face.polygons.SetPolygons(mesh.FacetCount(), nullptr);
    const float* normals = mesh.Normals();
    const int32_t* indices = mesh.Indices();
    for (int i = 0; i < mesh.FacetCount(); ++i) {
        COPGLPolygon& polygon = face.polygons.polygons[i];
        polygon.type = OPGL_TRIANGLES;
        for (int k = 0; k < 3; ++k)
            polygon.normal[k] = normals[3 * static_cast<std::size_t>(i) + k];
        polygon.SetIndices(3, indices + 3 * static_cast<std::size_t>(i));
    }
}

} // namespace

std::unique_ptr<COPGLFace> BuildModelFace(const zuReadSTL& reader)
{
    auto face = std::make_unique<COPGLFace>();
    FillFace(*face, reader.Mesh());
    return face;
}

bool BuildSceneFromModel(COPGLRender& render, const zuReadSTL& reader,
                         const RenderSettings& settings, SceneViewState& view, Failure* failure,
                         std::unique_ptr<COPGLFace> prebuilt)
{
    render.FinishShadowWork();
    render.faceList.RemoveAll();
    render.lineList.RemoveAll();
    view.m_bFitPending = true;
    if (reader.vertexCount == 0 || reader.facetCount == 0)
        return true;

    view.m_dDisplayScale = settings.displayScale;
    try {
        // Handed over rather than copied: a copy would hold the whole mesh twice.
        auto face = prebuilt ? std::move(prebuilt) : BuildModelFace(reader);
        face->color = FaceColorWord(settings.modelColor, settings.transparency);
        face->materialCode = settings.material;
        face->tag = 0;
        render.faceList.RemoveAll();
        render.faceList.AddFace(std::move(face));
    } catch (const std::bad_alloc&) {
        render.faceList.RemoveAll();
        const std::string facets = std::to_string(reader.facetCount) + " facets";
        return FailOutOfMemory(failure, "build the scene of", "the model", facets.c_str());
    }

    view.m_nAxisAngle = settings.axisAngle;
    StandardRotation(settings.verticalAxis, settings.axisAngle, render.viewInfo.rotation);

    if (settings.floor != 0) {
        if (settings.verticalAxis == 0)
            render.floorAxis = 3;
        else if (settings.verticalAxis == 1)
            render.floorAxis = 2;
        else if (settings.verticalAxis == 2)
            render.floorAxis = 1;
        render.floorOn = 1;
    } else {
        render.floorAxis = 0;
        render.floorOn = 0;
    }

    SetRgb(g_backgroundTop, settings.backColor);
    SetRgb(g_backgroundBottom, settings.gradient != 0 ? settings.backColor2 : settings.backColor);
    return true;
}
