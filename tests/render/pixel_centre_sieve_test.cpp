// The sieve that leaves out triangles covering no pixel centre: which triangles it drops, and
// that drawing through it gives the very pixels of drawing every triangle.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "render/ElementDrawing.h"
#include "render/PixelCentreSieve.h"
#include "render/TriangleParts.h"
#include "render_test_support.h"

using namespace rendertest;

namespace
{

// A column-major 4 x 4 identity, used as both model-view and projection so points are given
// straight in normalized device coordinates.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A triangle given in window pixels of a 10 x 10 viewport at the origin, under identity
// matrices (window = (ndc + 1) * 5).
bool CoversIn10x10(float x0, float y0, float x1, float y1, float x2, float y2)
{
    const PixelCentreSieve sieve(kIdentity, kIdentity, {0, 0, 10, 10}, 2.0);
    // Inverts window = (ndc + 1) * 5: window 2.5 gives ndc -0.5.
    const auto ndc = [](float w) { return w / 5.0f - 1.0f; };
    const float a[3] = {ndc(x0), ndc(y0), 0}, b[3] = {ndc(x1), ndc(y1), 0},
                c[3] = {ndc(x2), ndc(y2), 0};
    return sieve.MayCover(a, b, c);
}

} // namespace

// Pixel centres lie at half-integers, so a box from 2.6 to 2.9 sits between the centres 2.5 and
// 3.5 on both axes, and a triangle spanning a centre on one axis only is still dropped. The two
// near misses place the widening between a fiftieth of a pixel (2.52 is kept) and a sixteenth
// (2.56 is dropped).
TEST(PixelCentreSieve, DropsOnlyTrianglesWithNoCentreInTheirWidenedBox)
{
    const struct {
        float x0, y0, x1, y1, x2, y2;
        bool covers;
        const char* what;
    } cases[] = {
        {2.6f, 2.6f, 2.9f, 2.6f, 2.7f, 2.9f, false, "inside one pixel, between its centres"},
        {2.6f, 2.0f, 2.9f, 2.0f, 2.7f, 4.0f, false, "spans a centre in y only"},
        {2.0f, 2.6f, 4.0f, 2.6f, 2.7f, 2.9f, false, "spans a centre in x only"},
        {2.4f, 2.4f, 2.6f, 2.4f, 2.5f, 2.6f, true, "around a centre"},
        {2.52f, 2.52f, 2.9f, 2.52f, 2.7f, 2.9f, true, "a fiftieth of a pixel from a centre"},
        {2.56f, 2.56f, 2.9f, 2.56f, 2.7f, 2.9f, false, "a sixteenth of a pixel from a centre"},
        {0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 10.0f, true, "half the viewport"},
        {2.6f, 2.6f, 2.6f, 2.6f, 2.6f, 2.6f, false, "a point between centres"},
        {60.6f, 2.6f, 60.9f, 2.6f, 60.7f, 2.9f, true, "far outside the view: kept unlooked"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoversIn10x10(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2), c.covers) << c.what;
}

TEST(PixelCentreSieve, KeepsTrianglesReachingBehindTheEye)
{
    // glFrustum(-1, 1, -1, 1, 1, 10): w is the distance in front of the eye.
    const float frustum[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -11.0f / 9, -1, 0, 0, -20.0f / 9, 0};
    const PixelCentreSieve sieve(kIdentity, frustum, {0, 0, 100, 100}, 10.0);
    const float behind[3] = {0.013f, 0.013f, 1.0f}, near1[3] = {0.011f, 0.011f, -2.0f},
                near2[3] = {0.012f, 0.011f, -2.0f};
    // The corner at z = 1 has w = -1, behind the eye, where dividing by w would throw it across
    // the view; such a triangle is kept.
    EXPECT_TRUE(sieve.MayCover(behind, near1, near2));
    const float front[3] = {0.012f, 0.012f, -2.0f};
    // At z = -2, w = 2, so x = 0.011 maps to ndc 0.0055 and window (0.0055 + 1) * 50 = 50.275, and
    // 0.012 to 50.3, all between the centres 49.5 and 50.5.
    EXPECT_FALSE(sieve.MayCover(front, near1, near2)); // all ahead: a speck between centres
}

TEST(PixelCentreSieve, IsInactiveWhenTheContextDrawsOutlinesOrSamplesManyTimes)
{
    WindowRender wr(16, 16);
    ASSERT_TRUE(wr.created);
    // The GL calls below need the window's context current; MakeCurrent(true) returns 1 when it
    // is.
    ASSERT_EQ(wr.render.MakeCurrent(true), 1);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    EXPECT_TRUE(PixelCentreSieve::ForCurrentContext(1.0).Active());
    // Line mode on the back faces alone turns the sieve off.
    glPolygonMode(GL_BACK, GL_LINE);
    EXPECT_FALSE(PixelCentreSieve::ForCurrentContext(1.0).Active());
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_POLYGON_SMOOTH);
    EXPECT_FALSE(PixelCentreSieve::ForCurrentContext(1.0).Active());
    glDisable(GL_POLYGON_SMOOTH);
    // A NaN argument also leaves the sieve inactive, even with fill mode and no smoothing.
    EXPECT_FALSE(PixelCentreSieve::ForCurrentContext(NAN).Active());
    wr.render.MakeCurrent(false);
}

namespace
{

// Many triangles from a tenth of a pixel to a few pixels across, scattered over a unit cube
// moved by offset, each with a normal of its own.
COPGLFace Specks(int count, float offset, unsigned seed)
{
    // A fixed seed makes every call with the same arguments build the same triangles.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(-1.0f, 1.0f), size(0.0f, 1.0f);
    std::vector<float> points;
    std::vector<int> corners;
    std::vector<float> normals;
    for (int t = 0; t < count; ++t) {
        // 40 raised to a value in [0, 1) puts reach between 0.002 and 0.08 units; each corner lies
        // within reach of the centre on every axis.
        const float reach = 0.002f * std::pow(40.0f, size(random));
        const float centre[3] = {place(random), place(random), place(random)};
        for (int c = 0; c < 3; ++c) {
            for (int k = 0; k < 3; ++k)
                points.push_back(offset + centre[k] + reach * place(random));
            // Each triangle has three corners of its own, shared with no other triangle.
            corners.push_back(3 * t + c);
        }
        float n[3] = {place(random), place(random), place(random)};
        // The tiny addend keeps a zero vector from causing a division by zero.
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) + 1e-6f;
        for (float v : n)
            normals.push_back(v / length);
    }
    COPGLFace face;
    face.mesh = MakeMesh(points, corners, normals);
    face.color = 0x0040A0E0u;
    face.materialCode = 0;
    return face;
}

// Every triangle of face in one draw, corners laid out as the parts lay them out.
void DrawEveryTriangle(const COPGLFace& face, bool withNormals)
{
    // With normals each corner takes six floats, the triangle's normal then its position; without,
    // three floats of position.
    std::vector<float> corners;
    const float* points = face.PointCoords();
    face.ForEachTriangle([&](const float* normal, const int* corner) {
        for (int c = 0; c < 3; ++c) {
            if (withNormals)
                corners.insert(corners.end(), normal, normal + 3);
            corners.insert(corners.end(), points + 3 * corner[c], points + 3 * corner[c] + 3);
        }
    });
    // The stride is in bytes: 24 with normals, 12 without.
    const GLsizei stride = (withNormals ? 6 : 3) * sizeof(float);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (withNormals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, corners.data());
    }
    // Positions start three floats in when the normal comes first.
    glVertexPointer(3, GL_FLOAT, stride, corners.data() + (withNormals ? 3 : 0));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(corners.size() / (withNormals ? 6 : 3)));
    // Disabling the normal array is harmless when it was never enabled.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

std::vector<unsigned char> Pixels(int width, int height)
{
    glFinish();
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    // Rows come back bottom first, four bytes per pixel, the same layout for both pictures
    // compared.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

} // namespace

TEST(PixelCentreSieve, DrawingThroughItGivesThePixelsOfEveryTriangle)
{
    constexpr int kWidth = 203, kHeight = 149; // odd sizes: centres off the quarter pixels
    WindowRender wr(kWidth, kHeight);
    ASSERT_TRUE(wr.created);
    ASSERT_EQ(wr.render.MakeCurrent(true), 1);
    const struct {
        const char* what;
        float offset;       // where the specks lie, moved back by the model view
        bool perspective;   // a frustum, else an orthographic box
        float turn, mirror; // degrees about (1, 2, 3); -1 mirrors y as the reflection does
        bool shadowPath;    // positions only, as the shadow draws, without lighting
    } cases[] = {
        {"orthographic, at the origin", 0.0f, false, 0.0f, 1.0f, false},
        {"perspective, turned", 0.0f, true, 37.0f, 1.0f, false},
        {"mirrored, turned", 0.0f, true, 211.0f, -1.0f, false},
        {"far from the origin", 100.0f, true, 73.0f, 1.0f, false},
        {"positions only, turned", 0.0f, false, 129.0f, 1.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Seed 7 in every round, so only the transforms and offset change between cases.
        const COPGLFace face = Specks(20000, c.offset, 7);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        if (c.perspective)
            glFrustum(-0.4, 0.4, -0.3, 0.3, 1.0, 20.0);
        else
            glOrtho(-1.6, 1.6, -1.2, 1.2, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (c.perspective)
            glTranslatef(0.0f, 0.0f, -5.0f);
        // A y scale of -1 mirrors the scene and reverses each triangle's winding.
        glScalef(1.0f, c.mirror, 1.0f);
        glRotatef(c.turn, 1.0f, 2.0f, 3.0f);
        // Moving back by offset brings the specks placed around offset to the origin before the
        // turn and scale.
        glTranslatef(-c.offset, -c.offset, -c.offset);
        glEnable(GL_DEPTH_TEST);
        if (c.shadowPath) {
            glDisable(GL_LIGHTING);
            // With blending and the depth test, pixel values depend on drawing order, so the match
            // holds only if the sieving path keeps the order of the triangles it draws.
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glColor4f(0.1f, 0.1f, 0.1f, 0.3f);
        } else {
            glDisable(GL_BLEND);
            glEnable(GL_LIGHTING);
            glEnable(GL_LIGHT0);
            const float diffuse[4] = {0.9f, 0.5f, 0.2f, 1.0f};
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        }

        // Red 0.2 is stored as 0.2 * 255 = 51, the value the count below compares with.
        glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawEveryTriangle(face, !c.shadowPath);
        // The reference picture, every triangle drawn without the sieve.
        const std::vector<unsigned char> every = Pixels(kWidth, kHeight);

        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (c.shadowPath) {
            std::vector<float> buffer;
            ASSERT_TRUE(DrawTrianglePositions(face, buffer, 1000));
        } else {
            ElementDrawState state;
            state.partTriangles = 1000;
            glEnableClientState(GL_VERTEX_ARRAY);
            ASSERT_TRUE(DrawTriangleParts(face, state));
            glDisableClientState(GL_VERTEX_ARRAY);
        }
        // The same scene drawn through the sieving paths, after a fresh clear.
        const std::vector<unsigned char> sieved = Pixels(kWidth, kHeight);
        // The two pictures must match byte for byte.
        EXPECT_TRUE(every == sieved);

        // The picture is not empty, and the sieve had most triangles to drop: the comparison
        // above is about something.
        const PixelCentreSieve sieve = PixelCentreSieve::ForCurrentContext(c.offset + 1.01);
        ASSERT_TRUE(sieve.Active());
        int dropped = 0;
        const float* p = face.PointCoords();
        face.ForEachTriangle([&](const float*, const int* k) {
            dropped += !sieve.MayCover(p + 3 * k[0], p + 3 * k[1], p + 3 * k[2]);
        });
        // More than 5,000 of the 20,000 specks must be dropped, but not all of them.
        EXPECT_GT(dropped, 20000 / 4);
        EXPECT_LT(dropped, 20000);
        int changed = 0;
        for (std::size_t i = 0; i < every.size(); i += 4)
            changed += every[i] != 51; // the clear colour's red
        EXPECT_GT(changed, 500);
    }
    wr.render.MakeCurrent(false);
}
