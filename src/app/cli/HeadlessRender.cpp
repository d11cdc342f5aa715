#include "app/cli/HeadlessRender.h"

#include "app/cli/CommandFailure.h"
#include "render/COPGLImageData.h"
#include "render/COPGLRender.h"
#include "render/MaterialImages.h"
#include "render/PngWriter.h"
#include "render/SceneSetup.h"
#include "settings/RenderSettings.h"
#include "stl/LoadModelLikeDocument.h"

#include <cstdio>
#include <memory>

RenderSettings ReadStoredSettingsOrDefaults()
{
    RenderSettings settings;
    Failure failure;
    if (!ReadRenderSettingsFromRegistry(settings, &failure))
        ReportWarning(failure, "the default parameters apply");
    return settings;
}

int RenderModelToFile(const std::string& input, const RenderSettings& settings, int width,
                      int height, const std::string& output, PictureFormat format)
{
    auto reader = std::make_unique<zuReadSTL>();
    Failure failure;
    if (!LoadModelLikeDocument(input.c_str(), *reader, &failure))
        return ReportFailure(failure, 2);
    if (reader->facetCount <= 0 || reader->vertexCount <= 0) {
        std::fprintf(stderr, "triglance: %s: the model has no facets\n", input.c_str());
        return 1;
    }

    // Only the sphere-mapped materials draw with the images.
    if ((settings.material == MATERIAL_GOLD || settings.material == MATERIAL_SILVER) &&
        FindMaterialDirectory(g_materialDirectory))
        LoadMaterialImages();

    auto render = std::make_unique<COPGLRender>();
    SceneViewState view;
    if (!BuildSceneFromModel(*render, *reader, settings, view, &failure)) {
        failure.subject = input;
        return ReportFailure(failure, 2);
    }
    // The scene has its own copy now; the reader's arrays would only add to the peak.
    reader.reset();
    // A stored scale of 0 or less would skip the fit and leave the camera on the default box;
    // show the model at its natural size instead.
    const double scale = view.m_dDisplayScale > 0.0 ? view.m_dDisplayScale : 1.0;
    std::unique_ptr<COPGLImageData> image(render->RenderOffscreen(width, height, scale, &failure));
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
