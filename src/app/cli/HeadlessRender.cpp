#include "app/cli/HeadlessRender.h"

#include "app/cli/CommandFailure.h"
#include "render/COPGLImageData.h"
#include "render/COPGLRender.h"
#include "render/MaterialImages.h"
#include "render/PngWriter.h"
#include "render/SceneSetup.h"
#include "settings/RenderSettings.h"
#include "stl/LoadModelLikeDocument.h"
#include "stl/zuMesh.h"
#include "stl/zuMeshFigures.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

RenderSettings ReadStoredSettingsOrDefaults()
{
    RenderSettings settings;
    Failure failure;
    if (!ReadRenderSettingsFromRegistry(settings, &failure))
        ReportWarning(failure, "the default parameters apply");
    return settings;
}

bool TakeOverlayOption(const char* arg, PictureOverlays& overlays)
{
    const std::string_view option = arg;
    if (option == "--open-edges")
        overlays.openEdges = true;
    else if (option == "--edges")
        overlays.edges = true;
    else
        return false;
    return true;
}

int RenderModelToFile(const std::string& input, const RenderSettings& settings, int width,
                      int height, const std::string& output, PictureFormat format,
                      const PictureOverlays& overlays)
{
    auto reader = std::make_unique<zuReadSTL>();
    Failure failure;
    if (!LoadModelLikeDocument(input.c_str(), *reader, &failure))
        return ReportFailure(failure, 2);
    if (reader->facetCount <= 0 || reader->vertexCount <= 0) {
        std::fprintf(stderr, "triglance: %s: the model has no facets\n", input.c_str());
        return 1;
    }

    auto render = std::make_unique<COPGLRender>();
    // Only the sphere-mapped materials draw with the images.
    if ((settings.material == MATERIAL_GOLD || settings.material == MATERIAL_SILVER) &&
        FindMaterialDirectory(g_materialDirectory)) {
        auto images = std::make_shared<MaterialImageSet>();
        LoadMaterialImages(*images);
        render->drawState.images = std::move(images);
    }
    SceneViewState view;
    std::shared_ptr<const zuMesh> mesh;
    try {
        mesh = reader->TakeMesh();
    } catch (const std::bad_alloc&) {
        FailWithErrno(&failure, "read", input, ENOMEM);
        return ReportFailure(failure, 2);
    }
    // The reader holds nothing of the model any more; the scene shares the mesh.
    reader.reset();
    // A big model's shadow is drawn on the second core while this one draws the reflection;
    // for a small one (a thumbnail of the files in a folder) the second context costs more.
    render->SetShadowWorker(mesh && mesh->FacetCount() >= COPGLRender::kShadowWorkerFacets);
    if (!BuildSceneFromModel(*render, mesh, settings, view, &failure)) {
        failure.subject = input;
        return ReportFailure(failure, 2);
    }
    if (overlays.openEdges || overlays.edges) {
        try {
            auto edges = std::make_shared<zuMeshEdges>();
            EdgeOverlay::FindLines(*mesh, nullptr, *edges);
            render->edgeOverlay.lines.push_back({std::move(mesh), std::move(edges)});
        } catch (const std::bad_alloc&) {
            FailOutOfMemory(&failure, "find the edges of", input, "them");
            return ReportFailure(failure, 2);
        }
        render->edgeOverlay.showFlagged = overlays.openEdges;
        render->edgeOverlay.showCreases = overlays.edges;
    }
    // A stored scale of 0 or less would skip the fit and leave the camera on the default box;
    // show the model at its natural size instead.
    const double scale = view.m_dDisplayScale > 0.0 ? view.m_dDisplayScale : 1.0;
    std::unique_ptr<COPGLImageData> image = render->RenderOffscreen(width, height, scale, &failure);
    if (!image || !image->HasPixels()) {
        if (image)
            failure = Failure{"render", {}, "the picture came out empty", 0};
        failure.subject = input + " at " + std::to_string(width) + "x" + std::to_string(height);
        return ReportFailure(failure, 2);
    }
    const bool written = format == PictureFormat::png
                             ? WritePngFile(output.c_str(), *image, &failure)
                             : image->SaveBmp(output.c_str(), &failure);
    if (!written)
        return ReportFailure(failure, 2);
    return 0;
}
