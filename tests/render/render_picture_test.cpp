// Frames checked by their pixels: background, model, transparency, gold, and
// the batched triangle path against the per-polygon one.
#include <gtest/gtest.h>

#include <memory>

#include "render/COPGLImageData.h"
#include "render/ElementDrawing.h"
#include "render/MaterialImages.h"
#include "render_test_support.h"

using namespace rendertest;

namespace
{

class RenderPicture : public ::testing::Test
{
  protected:
    // Renders the renderer's scene offscreen over the fixture's background, camera fitted at
    // scale 1.
    std::unique_ptr<COPGLImageData> Shoot(COPGLRender& render, int w, int h)
    {
        for (int i = 0; i < 3; ++i) {
            render.backgroundTop[i] = top[i] / 255.0f;
            render.backgroundBottom[i] = bottom[i] / 255.0f;
        }
        render.floorAxis = 0;
        render.floorOn = 0;
        return render.RenderOffscreen(w, h, 1.0);
    }

    Rgba top = {204, 204, 255, 255};
    Rgba bottom = {255, 255, 255, 255};
};

} // namespace

TEST_F(RenderPicture, GradientRunsFromBottomToTop)
{
    COPGLRender render;
    auto image = Shoot(render, 40, 30);
    ASSERT_TRUE(image && image->HasPixels());
    // Pixel centres sit half a row inside the edges; 3 levels covers that.
    EXPECT_TRUE(Near(PixelAt(image->pixels, 40, 0, 0), {255, 255, 255, 0}, 3));
    EXPECT_TRUE(Near(PixelAt(image->pixels, 40, 39, 0), {255, 255, 255, 0}, 3));
    EXPECT_TRUE(Near(PixelAt(image->pixels, 40, 0, 29), {204, 204, 255, 0}, 3));
    EXPECT_TRUE(Near(PixelAt(image->pixels, 40, 39, 29), {204, 204, 255, 0}, 3));
    EXPECT_TRUE(Near(PixelAt(image->pixels, 40, 20, 15), {229, 229, 255, 0}, 3));
}

TEST_F(RenderPicture, ModelCoversTheCentreOnly)
{
    COPGLRender render;
    // Painted red: a high shininess keeps the highlight out of the green channel.
    COPGLFace square = MakeSquare(1.0f, 0.0f, 0x000000FFu, 1);
    render.faceList.AddFaces(1, &square);
    auto image = Shoot(render, 64, 64);
    ASSERT_TRUE(image && image->HasPixels());
    const Rgba centre = PixelAt(image->pixels, 64, 32, 32);
    EXPECT_GT(centre[0], 150);
    EXPECT_LT(centre[1], 60);
    EXPECT_LT(centre[2], 60);
    EXPECT_TRUE(Near(PixelAt(image->pixels, 64, 0, 0), {255, 255, 255, 0}, 3));
}

TEST_F(RenderPicture, TransparentFaceIsBlendedOverTheOpaqueOne)
{
    COPGLRender render;
    // The transparent face comes first in the list and nearer the eye; drawn
    // in list order it would hide the blue one behind it by depth.
    COPGLFace glass = MakeSquare(1.0f, 0.1f, 0x800000FFu, 1);
    COPGLFace blue = MakeSquare(1.0f, -0.1f, 0x00FF0000u, 1);
    render.faceList.AddFaces(1, &glass);
    render.faceList.AddFaces(1, &blue);
    auto image = Shoot(render, 64, 64);
    ASSERT_TRUE(image && image->HasPixels());
    const Rgba centre = PixelAt(image->pixels, 64, 32, 32);
    EXPECT_GT(centre[0], 80);
    EXPECT_GT(centre[2], 80);
    EXPECT_LT(centre[1], 60);
}

TEST_F(RenderPicture, GoldIsTexturedOnlyWithItsImage)
{
    COPGLRender render;
    COPGLFace gold = MakeSquare(1.0f, 0.0f, 0x00FFFFFFu, 101);
    render.faceList.AddFaces(1, &gold);

    auto plain = Shoot(render, 64, 64);
    ASSERT_TRUE(plain && plain->HasPixels());
    const Rgba grey = PixelAt(plain->pixels, 64, 32, 32);
    EXPECT_LE(std::abs(grey[0] - grey[1]), 4);
    EXPECT_LE(std::abs(grey[1] - grey[2]), 4);

    // A pure green image: modulated, red and blue vanish.
    auto images = std::make_shared<MaterialImageSet>();
    ASSERT_TRUE(images->gold.Allocate(4, 4, 0));
    for (int i = 0; i < 16; ++i)
        images->gold.pixels[i * 3 + 1] = 255;
    render.drawState.images = images;
    auto textured = Shoot(render, 64, 64);
    ASSERT_TRUE(textured && textured->HasPixels());
    const Rgba green = PixelAt(textured->pixels, 64, 32, 32);
    EXPECT_LT(green[0], 10);
    EXPECT_LT(green[2], 10);
    EXPECT_GT(green[1], 100);
    EXPECT_EQ(render.drawState.currentTexture, 0);
}

TEST_F(RenderPicture, TextureIsClearedAfterEveryFrame)
{
    WindowRender wr(32, 32);
    auto images = std::make_shared<MaterialImageSet>();
    ASSERT_TRUE(images->gold.Allocate(2, 2, 0));
    wr.render.drawState.images = images;
    COPGLFace gold = MakeSquare(1.0f, 0.0f, 0, 101);
    wr.render.faceList.AddFaces(1, &gold);
    wr.render.FitAndDraw(1.0, true);
    EXPECT_EQ(wr.render.drawState.currentTexture, 0);
}

// Drawing in parts, from a polygon list or from a model's shared mesh, must not change a single
// pixel against one call per polygon, lit, textured or blended, also across a part's end.
TEST_F(RenderPicture, TrianglesInPartsMatchThePerPolygonPixels)
{
    const struct {
        const char* name;
        std::uint32_t color;
        int material;
        int slices, stacks;
    } cases[] = {{"plastic", 0x003080E0u, 0, 90, 60},
                 {"silver", 0x00E6EDF0u, 102, 90, 60},
                 {"half transparent", 0x7F20C040u, 2, 90, 60},
                 {"more than one part", 0x003080E0u, 0, 400, 90}}; // 72,000 facets
    auto images = std::make_shared<MaterialImageSet>();
    ASSERT_TRUE(images->silver.Allocate(8, 8, 0));
    for (int i = 0; i < 64 * 3; ++i)
        images->silver.pixels[i] = static_cast<unsigned char>(i * 7);
    for (const auto& c : cases) {
        const COPGLFace sphere = MakeSphere(c.slices, c.stacks, c.color, c.material);
        const auto shoot = [&](const COPGLFace& face, bool batched) {
            COPGLRender render;
            render.drawState.images = images;
            render.drawState.batched = batched;
            render.faceList.AddFaces(1, &face);
            render.viewInfo.rotation[4] = 0.0;
            render.viewInfo.rotation[5] = 1.0;
            render.viewInfo.rotation[7] = -1.0;
            render.viewInfo.rotation[8] = 0.0;
            return Shoot(render, 160, 120);
        };
        const auto perPolygon = shoot(sphere, false);
        ASSERT_TRUE(perPolygon) << c.name;
        // And the sphere is really there.
        EXPECT_FALSE(Near(PixelAt(perPolygon->pixels, 160, 80, 60), {229, 229, 255, 0}, 10))
            << c.name;
        const COPGLFace model = MeshFaceOf(sphere);
        for (const auto& [what, picture] : {std::pair{"polygons in parts", shoot(sphere, true)},
                                            std::pair{"mesh in parts", shoot(model, true)},
                                            std::pair{"mesh per facet", shoot(model, false)}}) {
            ASSERT_TRUE(picture) << c.name << ", " << what;
            const std::size_t bytes = 160 * 120 * 4;
            int differing = 0;
            for (std::size_t i = 0; i < bytes; ++i)
                differing += perPolygon->pixels[i] != picture->pixels[i];
            EXPECT_EQ(differing, 0) << c.name << ", " << what;
        }
    }
}

TEST_F(RenderPicture, EmptySceneDrawsOnlyTheBackground)
{
    top = bottom = {10, 20, 30, 255};
    COPGLRender render;
    auto image = Shoot(render, 16, 16);
    ASSERT_TRUE(image && image->HasPixels());
    for (int y = 0; y < 16; y += 5)
        for (int x = 0; x < 16; x += 5)
            EXPECT_TRUE(Near(PixelAt(image->pixels, 16, x, y), {10, 20, 30, 0}, 1));
}
