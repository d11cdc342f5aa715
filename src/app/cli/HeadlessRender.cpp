#include "app/cli/HeadlessRender.h"

#include "platform/sys/ReplaceFile.h"
#include "render/COPGLRender.h"
#include "render/MaterialImages.h"
#include "render/PngWriter.h"
#include "render/SceneSetup.h"
#include "settings/RenderSettings.h"
#include "stl/LoadModelLikeDocument.h"

#include <cstdio>

HeadlessPicture RenderModelFile(const char* path, const RenderSettings& settings, int width,
                                int height)
{
    HeadlessPicture picture;
    auto reader = std::make_unique<zuReadSTL>();
    if (!LoadModelLikeDocument(path, *reader, &picture.reason)) {
        picture.status = HeadlessPicture::Status::unreadable;
        return picture;
    }
    if (reader->facetCount <= 0 || reader->vertexCount <= 0) {
        picture.status = HeadlessPicture::Status::noFacets;
        picture.reason = std::string(path) + ": the model has no facets";
        return picture;
    }
    // Only the sphere-mapped materials draw with the images.
    if ((settings.material == MATERIAL_GOLD || settings.material == MATERIAL_SILVER) &&
        FindMaterialDirectory(g_materialDirectory))
        LoadMaterialImages();

    auto render = std::make_unique<COPGLRender>();
    SceneViewState view;
    BuildSceneFromModel(*render, *reader, settings, view);
    // The scene has its own copy now; the reader's arrays would only add to the peak.
    reader.reset();
    // A stored scale of 0 or less would skip the fit and leave the camera on the default box;
    // show the model at its natural size instead.
    const double scale = view.m_dDisplayScale > 0.0 ? view.m_dDisplayScale : 1.0;
    picture.image.reset(render->RenderOffscreen(width, height, scale));
    if (!picture.image || !picture.image->HasPixels()) {
        picture.image.reset();
        picture.status = HeadlessPicture::Status::notRendered;
        picture.reason = std::string("cannot render ") + path + " at " + std::to_string(width) +
                         "x" + std::to_string(height);
        return picture;
    }
    picture.status = HeadlessPicture::Status::rendered;
    return picture;
}

int ReportHeadlessFailure(const HeadlessPicture& picture)
{
    switch (picture.status) {
    case HeadlessPicture::Status::unreadable:
        std::fprintf(stderr, "triglance: cannot read %s\n", picture.reason.c_str());
        return 2;
    case HeadlessPicture::Status::noFacets:
        std::fprintf(stderr, "triglance: %s\n", picture.reason.c_str());
        return 1;
    default:
        std::fprintf(stderr, "triglance: %s\n", picture.reason.c_str());
        return 2;
    }
}

bool WritePictureFile(const std::string& path, const COPGLImageData& image, PictureFormat format,
                      std::string* reason)
{
    return ReplaceFileVia(
        path, 0666,
        [&](const std::string& newFile) {
            return format == PictureFormat::png ? WritePngFile(newFile.c_str(), image)
                                                : image.SaveBmp(newFile.c_str());
        },
        reason);
}
