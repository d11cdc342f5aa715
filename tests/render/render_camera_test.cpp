// Camera fit, projection and model-view of the renderer, and the 3x3 helpers.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <utility>

#include "render/RotationMath.h"
#include "render_test_support.h"

using namespace rendertest;

namespace
{

// A face whose box runs from (0,0,0) to (6,8,0): diagonal 10.
COPGLFace DiagonalTenFace()
{
    return MakeFace({0, 0, 0, 6, 8, 0, 6, 0, 0}, {{0, 1, 2}}, {0, 0, 1}, 0x00C8C8C8u, 2);
}

// Near and far planes and the vertical angle read back from a perspective matrix.
struct Frustum {
    double nearPlane, farPlane, fovY, aspect;
};

Frustum ReadProjection()
{
    // OpenGL returns the matrix in column-major order.
    double p[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    Frustum f;
    // With p[10] = -(f + n) / (f - n) and p[14] = -2fn / (f - n), dividing p[14] by p[10] - 1
    // leaves n, and by p[10] + 1 leaves f.
    f.nearPlane = p[14] / (p[10] - 1.0);
    f.farPlane = p[14] / (p[10] + 1.0);
    // p[5] is the cotangent of half the vertical angle.
    f.fovY = 2.0 * std::atan(1.0 / p[5]) * 180.0 / M_PI;
    // p[0] is p[5] divided by the aspect ratio.
    f.aspect = p[5] / p[0];
    return f;
}

} // namespace

TEST(RenderCamera, FitOfATenUnitBoxGivesTheDocumentedFigures)
{
    WindowRender wr(64, 48);
    ASSERT_TRUE(wr.created);
    COPGLFace face = DiagonalTenFace();
    wr.render.faceList.AddFaces(1, &face);
    wr.render.viewInfo.rotation[1] = 0.25; // must survive the fit
    wr.render.FitAndDraw(1.0, true);

    const COPGLWindowInfo& info = wr.render.windowInfo;
    EXPECT_FLOAT_EQ(info.modelSize, 10.0f);
    EXPECT_NEAR(info.viewDistance, 41.0742, 1e-3);
    EXPECT_EQ(wr.render.viewInfo.zoom, 1.2f);
    // The centre is the box's midpoint, (6 / 2, 8 / 2).
    EXPECT_FLOAT_EQ(wr.render.viewInfo.center[0], 3.0f);
    EXPECT_FLOAT_EQ(wr.render.viewInfo.center[1], 4.0f);
    EXPECT_EQ(wr.render.viewInfo.rotation[1], 0.25);
    // The figures fit fovY = 2 atan(tan 10° / zoom): tan 10° = 0.17633, divided by 1.2 gives
    // 0.14694, whose atan 8.359° doubles to 16.718°.
    EXPECT_NEAR(info.GetFovY(wr.render.viewInfo.zoom), 16.718, 1e-3);

    ASSERT_EQ(wr.render.MakeCurrent(true), 1);
    wr.render.ApplyProjection();
    // The planes expected below sit 20 units either side of viewDistance 41.0742.
    const Frustum f = ReadProjection();
    wr.render.MakeCurrent(false);
    // Single-precision figures, so compare to a few thousandths.
    EXPECT_NEAR(f.nearPlane, 21.0742, 2e-3);
    EXPECT_NEAR(f.farPlane, 61.0742, 2e-3);
    EXPECT_NEAR(f.fovY, 16.718, 1e-3);
}

TEST(RenderCamera, DisplayScaleTwoHalvesTheAngle)
{
    WindowRender wr(64, 48);
    COPGLFace face = DiagonalTenFace();
    wr.render.faceList.AddFaces(1, &face);
    wr.render.FitAndDraw(2.0, false);
    // The display scale doubles the fitted zoom from 1.2 to 2.4, and 2 atan(0.17633 / 2.4) =
    // 8.40°.
    EXPECT_EQ(wr.render.viewInfo.zoom, 2.4f);
    EXPECT_NEAR(wr.render.windowInfo.GetFovY(2.4f), 8.4, 0.05);
}

TEST(RenderCamera, DefaultFieldOfViewAtZoomOneIsTwentyDegrees)
{
    COPGLWindowInfo info;
    // At zoom 1 the formula leaves the 20-degree default unchanged.
    EXPECT_NEAR(info.GetFovY(1.0f), 20.0, 1e-9);
}

TEST(RenderCamera, ZeroViewportHeightUsesOneForTheAspect)
{
    WindowRender wr(64, 48);
    wr.render.windowInfo.viewportWidth = 64;
    wr.render.windowInfo.viewportHeight = 0;
    ASSERT_EQ(wr.render.MakeCurrent(true), 1);
    wr.render.ApplyProjection();
    const Frustum f = ReadProjection();
    wr.render.MakeCurrent(false);
    // A height of 0 is taken as 1, so the aspect is 64 / 1 = 64 rather than a division by zero.
    EXPECT_NEAR(f.aspect, 64.0, 1e-9);
}

TEST(RenderCamera, EmptySceneKeepsTheLastBox)
{
    COPGLRender render;
    float lo[3], hi[3];
    // With no elements the bounds still succeed, as the box from -100 to 100.
    EXPECT_TRUE(render.GetSceneBounds(lo, hi));
    EXPECT_EQ(lo[0], -100.0f);
    EXPECT_EQ(hi[2], 100.0f);

    COPGLFace face = DiagonalTenFace();
    render.faceList.AddFaces(1, &face);
    // This call records the face's box, 0 to 6 by 0 to 8; after removal the next call returns that
    // box again.
    render.GetSceneBounds(lo, hi);
    render.faceList.RemoveAll();
    render.GetSceneBounds(lo, hi);
    EXPECT_EQ(hi[0], 6.0f);
    EXPECT_EQ(hi[1], 8.0f);
}

TEST(RenderCamera, BoundsJoinFacesAndLines)
{
    COPGLRender render;
    COPGLFace face = MakeFace({0, 0, 0, 1, 2, 3, 1, 0, 0}, {{0, 1, 2}}, {0, 0, 1}, 0, 0);
    render.faceList.AddFaces(1, &face);
    auto line = std::make_unique<COPGLLine>();
    const float point[3] = {-1, 5, 0};
    line->points.SetVertices(1, point);
    render.lineList.AddElement(std::move(line));
    float lo[3], hi[3];
    // The box joins both lists: lo x -1 and hi y 5 come from the line point, hi z 3 from the face.
    render.GetSceneBounds(lo, hi);
    EXPECT_EQ(lo[0], -1.0f);
    EXPECT_EQ(hi[1], 5.0f);
    EXPECT_EQ(hi[2], 3.0f);
}

TEST(RenderCamera, ModelViewPutsTheCentreOnTheLineOfSight)
{
    WindowRender wr(32, 32);
    wr.render.viewInfo.center[0] = 3.0f;
    wr.render.viewInfo.center[1] = -2.0f;
    wr.render.windowInfo.viewDistance = 50.0f;
    RotationY(0.7, wr.render.viewInfo.rotation);
    ASSERT_EQ(wr.render.MakeCurrent(true), 1);
    double m[16];
    wr.render.ApplyModelView(m);
    wr.render.MakeCurrent(false);
    // The library keeps its matrices in single precision: compare to 1e-5.
    // The centre maps to (0, 0, -viewDistance).
    const double p[3] = {3.0, -2.0, 0.0};
    for (int row = 0; row < 3; ++row) {
        // m is column-major, so row r of the eye point sums m[r], m[4 + r] and m[8 + r] times the
        // point's coordinates, plus the translation m[12 + r].
        const double eye = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
        EXPECT_NEAR(eye, row == 2 ? -50.0 : 0.0, 1e-5);
    }
    // The model's x axis goes where row 0 of the rotation says.
    EXPECT_NEAR(m[0], std::cos(0.7), 1e-6);
    EXPECT_NEAR(m[2], -std::sin(0.7), 1e-6);
    // ApplyModelView stores in windowInfo the same matrix it returns.
    EXPECT_EQ(m[0], wr.render.windowInfo.modelViewMatrix[0]);
}

TEST(RenderCamera, FloorVisibilityReadsTheFloorAxisColumn)
{
    struct Case {
        int axis;
        int element;
    } cases[] = {{1, 10}, {2, 6}, {3, 2}, {7, 10}};
    for (const Case& c : cases) {
        COPGLWindowInfo info;
        for (double& v : info.modelViewMatrix)
            v = 0.0;
        info.modelViewMatrix[c.element] = 0.0031;
        EXPECT_TRUE(info.IsFloorVisible(c.axis)) << c.axis;
        // The limit lies between 0.003 and 0.0031, with 0.003 itself counting as not visible.
        info.modelViewMatrix[c.element] = 0.003;
        EXPECT_FALSE(info.IsFloorVisible(c.axis)) << c.axis;
    }
}

TEST(RotationMath, NormalizeOfZeroIsZero)
{
    const double zero[3] = {0, 0, 0};
    double out[3] = {1, 1, 1};
    // Normalize3 returns the input's length; a zero vector gives length 0 and a zero output
    // instead of a division by zero.
    EXPECT_EQ(Normalize3(zero, out), 0.0);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[2], 0.0);
    const double v[3] = {3, 0, 4};
    // (3, 0, 4) has length 5, so z becomes 4 / 5 = 0.8.
    EXPECT_DOUBLE_EQ(Normalize3(v, out), 5.0);
    EXPECT_DOUBLE_EQ(out[2], 0.8);
}

TEST(RotationMath, AxisRotationsMatchTheElementaryOnes)
{
    const double t = 0.6;
    const struct {
        double axis[3];
        void (*elementary)(double, double*);
    } cases[] = {{{1, 0, 0}, RotationX}, {{0, 1, 0}, RotationY}, {{0, 0, 1}, RotationZ}};
    for (const auto& c : cases) {
        double a[9], b[9];
        // With a unit axis along x, y or z the general rotation matches the elementary one to
        // within 1e-15.
        RotationAboutAxis(c.axis, t, a);
        c.elementary(t, b);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(a[i], b[i], 1e-15);
    }
}

TEST(RotationMath, MultiplyMayWriteIntoAnOperand)
{
    double left[9], right[9], separate[9];
    RotationX(0.3, left);
    RotationZ(1.1, right);
    MultiplyMatrix3(left, right, separate);
    // The output may be the same array as the left operand, and the result is bit for bit what
    // separate storage gives.
    MultiplyMatrix3(left, right, left);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(left[i], separate[i]);
    // Row vectors: x turned by Z(t) lands on (cos t, sin t, 0).
    double z[9];
    RotationZ(1.1, z);
    EXPECT_NEAR(z[0], std::cos(1.1), 1e-15);
    EXPECT_NEAR(z[1], std::sin(1.1), 1e-15);
}
