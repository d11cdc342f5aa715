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

void SetBackground(Rgba top, Rgba bottom)
{
    for (int i = 0; i < 3; ++i) {
        g_backgroundTop[i] = top[i] / 255.0f;
        g_backgroundBottom[i] = bottom[i] / 255.0f;
    }
}

// Renders the renderer's scene offscreen, camera fitted at scale 1.
std::unique_ptr<COPGLImageData> Shoot(COPGLRender& render, int w, int h)
{
    render.floorAxis = 0;
    render.floorOn = 0;
    return std::unique_ptr<COPGLImageData>(render.RenderOffscreen(w, h, 1.0));
}

class RenderPicture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetBackground({204, 204, 255, 255}, {255, 255, 255, 255});
        SetBatchedFaceDrawing(true);
    }
    void TearDown() override
    {
        g_goldImage.Clear();
        SetBatchedFaceDrawing(true);
    }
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
    ASSERT_TRUE(g_goldImage.Allocate(4, 4, 0));
    for (int i = 0; i < 16; ++i)
        g_goldImage.pixels[i * 3 + 1] = 255;
    auto textured = Shoot(render, 64, 64);
    ASSERT_TRUE(textured && textured->HasPixels());
    const Rgba green = PixelAt(textured->pixels, 64, 32, 32);
    EXPECT_LT(green[0], 10);
    EXPECT_LT(green[2], 10);
    EXPECT_GT(green[1], 100);
    EXPECT_EQ(currentTexture, 0);
}

TEST_F(RenderPicture, TextureIsClearedAfterEveryFrame)
{
    WindowRender wr(32, 32);
    ASSERT_TRUE(g_goldImage.Allocate(2, 2, 0));
    COPGLFace gold = MakeSquare(1.0f, 0.0f, 0, 101);
    wr.render.faceList.AddFaces(1, &gold);
    wr.render.FitAndDraw(1.0, true);
    EXPECT_EQ(currentTexture, 0);
}

// The batched path must not change a single pixel, lit, textured or blended.
TEST_F(RenderPicture, BatchedTrianglesMatchThePerPolygonPixels)
{
    const struct {
        const char* name;
        std::uint32_t color;
        int material;
    } cases[] = {{"plastic", 0x003080E0u, 0},
                 {"silver", 0x00E6EDF0u, 102},
                 {"half transparent", 0x7F20C040u, 2}};
    ASSERT_TRUE(g_silverImage.Allocate(8, 8, 0));
    for (int i = 0; i < 64 * 3; ++i)
        g_silverImage.pixels[i] = static_cast<unsigned char>(i * 7);
    for (const auto& c : cases) {
        COPGLRender render;
        COPGLFace sphere = MakeSphere(90, 60, c.color, c.material); // 10,800 facets
        render.faceList.AddFaces(1, &sphere);
        render.viewInfo.rotation[4] = 0.0;
        render.viewInfo.rotation[5] = 1.0;
        render.viewInfo.rotation[7] = -1.0;
        render.viewInfo.rotation[8] = 0.0;

        SetBatchedFaceDrawing(false);
        auto perPolygon = Shoot(render, 160, 120);
        SetBatchedFaceDrawing(true);
        auto batched = Shoot(render, 160, 120);
        ASSERT_TRUE(perPolygon && batched) << c.name;
        const std::size_t bytes = 160 * 120 * 4;
        int differing = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            differing += perPolygon->pixels[i] != batched->pixels[i];
        EXPECT_EQ(differing, 0) << c.name;
        // And the sphere is really there.
        EXPECT_FALSE(Near(PixelAt(batched->pixels, 160, 80, 60), {229, 229, 255, 0}, 10)) << c.name;
    }
    g_silverImage.Clear();
}

TEST_F(RenderPicture, EmptySceneDrawsOnlyTheBackground)
{
    SetBackground({10, 20, 30, 255}, {10, 20, 30, 255});
    COPGLRender render;
    auto image = Shoot(render, 16, 16);
    ASSERT_TRUE(image && image->HasPixels());
    for (int y = 0; y < 16; y += 5)
        for (int x = 0; x < 16; x += 5)
            EXPECT_TRUE(Near(PixelAt(image->pixels, 16, x, y), {10, 20, 30, 0}, 1));
}
