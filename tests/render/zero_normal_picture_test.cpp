// A real model whose file gives every facet a zero normal (an old Blender export, kept in
// tests/data/stl) is drawn shaded like any other: lit faces and shaded faces, not a flat dark
// silhouette.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "render/COPGLImageData.h"
#include "render/SceneSetup.h"
#include "render_test_support.h"
#include "settings/RenderSettings.h"
#include "stl/LoadModelLikeDocument.h"

using namespace rendertest;

TEST(ZeroNormalPicture, ModelWithZeroFileNormalsIsShaded)
{
    const std::string path = std::string(TRIGLANCE_CORPUS_DIR) + "/trimesh__teapot.stl";
    zuReadSTL reader;
    Failure failure;
    ASSERT_TRUE(LoadModelLikeDocument(path.c_str(), reader, &failure)) << failure.Message();
    ASSERT_EQ(reader.facetCount, 894);

    // A flat pure blue background tells the model's pixels from it.
    RenderSettings settings;
    settings.gradient = 0;
    settings.backColor = 0xFF0000;
    settings.floor = 0;
    COPGLRender render;
    SceneViewState view;
    BuildSceneFromModel(render, reader.TakeMesh(), settings, view);
    constexpr int kWidth = 160, kHeight = 120;
    std::unique_ptr<COPGLImageData> image(
        render.RenderOffscreen(kWidth, kHeight, view.m_dDisplayScale));
    ASSERT_TRUE(image && image->HasPixels());

    const int bytes = image->BytesPerPixel();
    int modelPixels = 0, darkest = 255, brightest = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        const unsigned char* p = image->pixels + static_cast<std::size_t>(i) * bytes;
        if (p[0] < 8 && p[1] < 8 && p[2] > 247)
            continue; // background
        ++modelPixels;
        const int grey = (p[0] + p[1] + p[2]) / 3;
        darkest = std::min(darkest, grey);
        brightest = std::max(brightest, grey);
    }
    // The fitted teapot covers about 8 % of the picture.
    EXPECT_GT(modelPixels, kWidth * kHeight / 20);
    // The matte grey model (200, 200, 200) facing the light shows above half its colour, and
    // faces turned away are clearly darker; a zero normal gives one flat dark level.
    EXPECT_GT(brightest, 120);
    EXPECT_GT(brightest - darkest, 60);
}
