// The renderer's context rules: creation, acquire/release nesting, presenting
// through a swap only, destruction.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "render/ElementDrawing.h"
#include "render/MaterialImages.h"
#include "render_test_support.h"

using namespace rendertest;

// A second CreateContext on a renderer that already has one returns false and keeps the first
// context; afterwards no drawable is held and none is left outstanding with the window.
TEST(RenderContext, SecondCreateKeepsTheFirstContext)
{
    WindowRender wr(32, 32);
    ASSERT_TRUE(wr.created);
    GLContext* first = wr.render.hGLRC.get();
    EXPECT_FALSE(wr.render.CreateContext(&wr.window));
    EXPECT_EQ(wr.render.hGLRC.get(), first);
    EXPECT_EQ(wr.render.hDC, nullptr);
    EXPECT_EQ(wr.window.OutstandingDrawables(), 0);
}

TEST(RenderContext, WindowWithoutDrawableGetsNoContext)
{
    // Whether one or two drawable requests fail, creation must fail without leaving a drawable
    // outstanding.
    for (int failures : {1, 2}) {
        OSMesaWindowPort window(32, 32);
        window.FailNextGetDrawable(failures);
        COPGLRender render;
        EXPECT_FALSE(render.CreateContext(&window)) << failures;
        EXPECT_FALSE(render.hGLRC) << failures;
        EXPECT_EQ(window.OutstandingDrawables(), 0);
    }
}

// Before the window has a context (a view not yet on screen) a frame with the floor must do
// nothing; the floor's mipmaps would otherwise ask GLU, which crashes without a context.
TEST(RenderContext, PresentWithoutAContextDoesNothing)
{
    OSMesaWindowPort window(32, 32);
    window.FailNextGetDrawable(1);
    COPGLRender render;
    EXPECT_FALSE(render.CreateContext(&window));
    // Material 2 and floor axis 1 with the floor on put this frame on the floor path, which is the
    // path that must not be reached without a context.
    render.faceList.AddFace(std::make_unique<COPGLFace>(MakeSquare(1.0f, 0.0f, 0x00C8C8C8, 2)));
    render.floorAxis = 1;
    render.floorOn = 1;
    render.FitAndDraw(1.0, true);
    render.Present();
    EXPECT_EQ(GLGetCurrentContext(), nullptr);
    EXPECT_EQ(render.hDC, nullptr);
}

// Reads back, from the context made current, the state that creation sets: depth test with LEQUAL,
// alpha blending, two-sided lighting, normalising and culling off, and a front ambient red of 0.1.
TEST(RenderContext, CreationSetsTheInitialState)
{
    WindowRender wr(32, 32);
    ASSERT_EQ(wr.render.MakeCurrent(true), 1);
    GLint value = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    // With an alignment of 1, a 2-pixel RGB row of 6 bytes is read with no padding to 8.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 1);
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &value);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    float ambient[4];
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    EXPECT_FLOAT_EQ(ambient[0], 0.1f);
    wr.render.MakeCurrent(false);
}

// Present both acquires and releases on its own, so nothing is held or current once it returns.
TEST(RenderContext, PresentLeavesNothingHeldOrCurrent)
{
    WindowRender wr(32, 32);
    wr.render.Present();
    EXPECT_EQ(wr.render.hDC, nullptr);
    EXPECT_EQ(GLGetCurrentContext(), nullptr);
    EXPECT_EQ(wr.window.OutstandingDrawables(), 0);
}

// Acquiring is counted: only the outermost MakeCurrent(true) returns 1 and binds a drawable, and
// only the matching MakeCurrent(false) returns 1; an extra release returns 0.
TEST(RenderContext, InnerAcquireLeavesTheOuterDrawableAlone)
{
    WindowRender wr(32, 32);
    ASSERT_EQ(wr.render.MakeCurrent(true), 1);
    GLDrawable* held = wr.render.hDC;
    EXPECT_EQ(wr.render.MakeCurrent(true), 0);
    wr.render.Present(); // draws into the outer caller's context
    EXPECT_EQ(wr.render.hDC, held);
    EXPECT_EQ(GLGetCurrentContext(), wr.render.hGLRC.get());
    EXPECT_EQ(wr.render.MakeCurrent(false), 1);
    EXPECT_EQ(wr.render.MakeCurrent(false), 0);
    EXPECT_EQ(wr.window.OutstandingDrawables(), 0);
}

// When binding fails, MakeCurrent returns 0 and hands the drawable back to the window; once the
// window has a size again, binding succeeds.
TEST(RenderContext, FailedBindGivesTheDrawableBack)
{
    // A window of no size cannot be bound; once it has a size, frames work again.
    WindowRender wr(32, 32);
    wr.window.SetClientSize(0, 0);
    EXPECT_EQ(wr.render.MakeCurrent(true), 0);
    EXPECT_EQ(wr.render.hDC, nullptr);
    EXPECT_EQ(wr.window.OutstandingDrawables(), 0);
    wr.window.SetClientSize(16, 16);
    EXPECT_EQ(wr.render.MakeCurrent(true), 1);
    wr.render.MakeCurrent(false);
}

// The window's presented pixels change only on a swap; CaptureImage(0, 0) renders and reads the
// whole window, here 16 × 16, without touching what is shown.
TEST(RenderContext, OnlyASwapChangesThePresentedPicture)
{
    WindowRender wr(16, 16);
    const float top[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::copy(top, top + 4, wr.render.backgroundTop);
    std::copy(top, top + 4, wr.render.backgroundBottom);
    wr.render.Present();
    const std::vector<unsigned char> shown = wr.window.PresentedPixels();
    EXPECT_TRUE(Near(PixelAt(shown.data(), 16, 8, 8), {0, 0, 255, 255}, 1));

    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    std::copy(red, red + 4, wr.render.backgroundTop);
    std::copy(red, red + 4, wr.render.backgroundBottom);
    std::unique_ptr<COPGLImageData> captured = wr.render.CaptureImage(0, 0);
    ASSERT_TRUE(captured);
    EXPECT_TRUE(Near(PixelAt(captured->pixels, 16, 8, 8), {255, 0, 0, 255}, 1));
    EXPECT_EQ(wr.window.PresentedPixels(), shown);

    wr.render.Present();
    EXPECT_TRUE(Near(PixelAt(wr.window.PresentedPixels().data(), 16, 8, 8), {255, 0, 0, 255}, 1));
}

// Each renderer holds a shared reference to the image set: after the move, only the two renderers
// keep it, so it outlives the inner one and is freed with the outer one.
TEST(RenderContext, TheMaterialImagesGoWithTheLastRendererHoldingThem)
{
    auto images = std::make_shared<MaterialImageSet>();
    ASSERT_TRUE(images->gold.Allocate(2, 2, 0));
    const std::weak_ptr<MaterialImageSet> watch = images;
    {
        COPGLRender first;
        first.drawState.images = images;
        {
            COPGLRender second;
            second.drawState.images = std::move(images);
        }
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
}
