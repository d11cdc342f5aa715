// The view's own zoom and pan: the arithmetic that keeps the point under the cursor in place,
// and frames that show the fitted picture magnified about that point or moved in the view's
// plane. A fit and a copy of the scene keep them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "render/COPGLImageData.h"
#include "render/ViewFraming.h"
#include "render_test_support.h"

using namespace rendertest;

namespace
{

// Where a point of the fitted picture shows with the view's zoom and pan.
PicturePoint Shown(const COPGLViewInfo& view, const PicturePoint& fitted)
{
    return {fitted.x * view.zoomFactor + view.pan[0], fitted.y * view.zoomFactor + view.pan[1]};
}

// The point of the fitted picture that shows at `at`.
PicturePoint FittedUnder(const COPGLViewInfo& view, const PicturePoint& at)
{
    return {(at.x - view.pan[0]) / view.zoomFactor, (at.y - view.pan[1]) / view.zoomFactor};
}

struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// The pixels unlike the white background, as a box in pixel centres (y down).
Box ModelBox(const COPGLImageData& image)
{
    Box box{1e9, 1e9, -1e9, -1e9};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Rows are bottom first.
            if (Near(PixelAt(image.pixels, image.width, x, y), {255, 255, 255, 0}, 40))
                continue;
            const double down = image.height - 1 - y;
            box = {std::min(box.left, x + 0.5), std::min(box.top, down + 0.5),
                   std::max(box.right, x + 0.5), std::max(box.bottom, down + 0.5)};
        }
    return box;
}

class Framing : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        sphere = MakeSphere(48, 24, 0x000000FFu, 1);
        render.faceList.AddFaces(1, &sphere);
        std::fill(std::begin(render.backgroundTop), std::end(render.backgroundTop), 1.0f);
        std::fill(std::begin(render.backgroundBottom), std::end(render.backgroundBottom), 1.0f);
        render.SetFloorCode(0);
        // Half the usual size: the sphere takes a quarter of the height and stays whole when
        // magnified twice about a point beside it.
        render.FitCamera(0.5);
    }
    Box Drawn()
    {
        const std::unique_ptr<COPGLImageData> image = render.RenderOffscreen(kWidth, kHeight, 0.0);
        EXPECT_TRUE(image && image->HasPixels());
        return image && image->HasPixels() ? ModelBox(*image) : Box{};
    }

    static constexpr int kWidth = 240;
    static constexpr int kHeight = 180;
    COPGLFace sphere;
    COPGLRender render;
};

} // namespace

TEST(ViewFraming, PixelsArePicturePointsFromTheMiddleInHalfHeights)
{
    const PicturePoint middle = PicturePointOf(2, 2, 5, 5);
    EXPECT_DOUBLE_EQ(middle.x, 0.0);
    EXPECT_DOUBLE_EQ(middle.y, 0.0);
    // The top-left pixel of a 400 x 200 view: its middle is half a pixel inside the corner.
    const PicturePoint corner = PicturePointOf(0, 0, 400, 200);
    EXPECT_DOUBLE_EQ(corner.x, -199.5 / 100.0);
    EXPECT_DOUBLE_EQ(corner.y, 99.5 / 100.0);
    EXPECT_DOUBLE_EQ(WheelZoom(1.0), 1.1);
    EXPECT_DOUBLE_EQ(WheelZoom(-2.0), 1.0 / (1.1 * 1.1));
    EXPECT_DOUBLE_EQ(WheelZoom(0.0), 1.0);
}

TEST(ViewFraming, ZoomKeepsThePointUnderTheCursorWithinItsLimits)
{
    struct Case {
        double startZoom;
        double factor;
        double expectedZoom;
    };
    const Case cases[] = {
        {1.0, 1.1, 1.1},  {1.5, 1.0 / 1.1, 1.5 / 1.1}, {1.0, 100.0, 10.0}, {9.5, 1.1, 10.0},
        {1.0, 1e-4, 0.1}, {0.11, 1.0 / 1.1, 0.1},      {10.0, 2.0, 10.0},  {0.1, 0.5, 0.1},
    };
    const PicturePoint at{0.7, -0.4};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.startZoom << " x " << c.factor);
        COPGLViewInfo view;
        view.zoomFactor = c.startZoom;
        view.pan[0] = 0.2;
        view.pan[1] = -0.1;
        const PicturePoint under = FittedUnder(view, at);
        ZoomAbout(view, c.factor, at);
        EXPECT_NEAR(view.zoomFactor, c.expectedZoom, 1e-12);
        const PicturePoint now = Shown(view, under);
        EXPECT_NEAR(now.x, at.x, 1e-12);
        EXPECT_NEAR(now.y, at.y, 1e-12);
    }
    // Nothing that is not a magnification changes anything.
    for (double factor : {0.0, -1.0, std::nan(""), double(INFINITY)}) {
        COPGLViewInfo view;
        ZoomAbout(view, factor, at);
        EXPECT_EQ(view.zoomFactor, 1.0);
        EXPECT_EQ(view.pan[0], 0.0);
        EXPECT_EQ(view.pan[1], 0.0);
    }
}

TEST(ViewFraming, PanFollowsThePixelsMovedAndResetGoesBackToTheFit)
{
    COPGLViewInfo view;
    PanBy(view, 100, -50, 400);
    EXPECT_DOUBLE_EQ(view.pan[0], 0.5);
    EXPECT_DOUBLE_EQ(view.pan[1], 0.25);
    view.zoomFactor = 3.0;
    ResetFraming(view);
    EXPECT_EQ(view.zoomFactor, 1.0);
    EXPECT_EQ(view.pan[0], 0.0);
    EXPECT_EQ(view.pan[1], 0.0);
}

TEST_F(Framing, ZoomMagnifiesThePictureAboutThePointUnderTheCursor)
{
    const Box fitted = Drawn();
    ASSERT_LT(fitted.left, fitted.right);
    // Up and to the left of the sphere, so that magnifying about the middle would differ.
    const int cx = kWidth / 2 - 40;
    const int cy = kHeight / 2 - 30;
    ZoomAbout(render.viewInfo, 2.0, PicturePointOf(cx, cy, kWidth, kHeight));
    const Box zoomed = Drawn();
    // Each edge moves twice as far from the cursor; a pixel either way for the edges' cover.
    const double x = cx + 0.5;
    const double y = cy + 0.5;
    EXPECT_NEAR(zoomed.left, x + 2 * (fitted.left - x), 1.5);
    EXPECT_NEAR(zoomed.right, x + 2 * (fitted.right - x), 1.5);
    EXPECT_NEAR(zoomed.top, y + 2 * (fitted.top - y), 1.5);
    EXPECT_NEAR(zoomed.bottom, y + 2 * (fitted.bottom - y), 1.5);
}

TEST_F(Framing, PanMovesThePictureByThePixelsDragged)
{
    const Box fitted = Drawn();
    ASSERT_LT(fitted.left, fitted.right);
    PanBy(render.viewInfo, 37, -21, kHeight);
    const Box moved = Drawn();
    EXPECT_NEAR(moved.left, fitted.left + 37, 1.0);
    EXPECT_NEAR(moved.right, fitted.right + 37, 1.0);
    EXPECT_NEAR(moved.top, fitted.top - 21, 1.0);
    EXPECT_NEAR(moved.bottom, fitted.bottom - 21, 1.0);
}

TEST_F(Framing, AFitAndACopyOfTheSceneKeepTheFraming)
{
    ZoomAbout(render.viewInfo, 1.5, {0.3, 0.2});
    PanBy(render.viewInfo, 10, 5, kHeight);
    const COPGLViewInfo before = render.viewInfo;
    render.FitCamera(1.0);
    EXPECT_EQ(render.viewInfo.zoomFactor, before.zoomFactor);
    EXPECT_EQ(render.viewInfo.pan[0], before.pan[0]);
    EXPECT_EQ(render.viewInfo.pan[1], before.pan[1]);
    const std::unique_ptr<COPGLRender> copy = render.CloneScene();
    EXPECT_EQ(copy->viewInfo.zoomFactor, before.zoomFactor);
    EXPECT_EQ(copy->viewInfo.pan[0], before.pan[0]);
    EXPECT_EQ(copy->viewInfo.pan[1], before.pan[1]);
}
