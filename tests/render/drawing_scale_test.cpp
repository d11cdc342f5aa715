// Models far beyond any real size (a broken file, or bytes that are no model read as one):
// drawn scaled by a power of two to 2^40 units, or to 2^-40 across, their pictures are
// exactly those of the same model there, floor, shadow, reflection and lines included.
// Unscaled, a huge model's shadow went at about 2^60 units and its whole picture at 2^117; a
// tiny one lost its reflection.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "render/COPGLImageData.h"
#include "render/DrawingScale.h"
#include "render/EdgeOverlay.h"
#include "render/RotationMath.h"
#include "render_test_support.h"
#include "scene/COPGLFace.h"
#include "stl/zuMeshFigures.h"

using namespace rendertest;

namespace
{

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// A cube of side 2^exponent from the origin without its top (z = side) facets: creases along
// its sides, open edges round the top.
std::shared_ptr<const zuMesh> OpenCube(int exponent)
{
    const float side = std::ldexp(1.0f, exponent);
    std::vector<float> positions;
    for (int k = 0; k < 8; ++k)
        positions.insert(positions.end(),
                         {(k & 1) ? side : 0.0f, (k & 2) ? side : 0.0f, (k & 4) ? side : 0.0f});
    return MakeMesh(positions, {0, 2, 1, 1, 2, 3, 0, 1, 5, 0, 5, 4, 2, 6, 7,
                                2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5});
}

// How a picture is drawn: the floor's shadow on a second context or in the frame's own, the
// faces in parts filled from their triangles or one call per facet.
struct Way {
    bool shadowWorker;
    bool batched;
};

// The open cube of side 2^exponent with the floor under it, turned so that the floor shows,
// its open edges and creases drawn over it.
std::vector<unsigned char> Picture(int exponent, Way way)
{
    COPGLRender render;
    render.drawState.batched = way.batched;
    ShowWithItsLines(render, OpenCube(exponent));
    render.edgeOverlay.showFlagged = true;
    render.edgeOverlay.showCreases = true;
    render.backgroundTop[0] = render.backgroundTop[1] = 0.8f;
    render.backgroundTop[2] = 1.0f;
    render.backgroundBottom[0] = render.backgroundBottom[1] = render.backgroundBottom[2] = 1.0f;
    render.SetFloorCode(1);
    render.SetShadowWorker(way.shadowWorker);
    double upright[9], tilt[9], turn[9];
    RotationX(-70.0 * M_PI / 180.0, upright);
    RotationZ(30.0 * M_PI / 180.0, turn);
    MultiplyMatrix3(turn, upright, tilt);
    std::copy(tilt, tilt + 9, render.viewInfo.rotation);
    const std::unique_ptr<COPGLImageData> image = render.RenderOffscreen(kWidth, kHeight, 1.0);
    if (!image || !image->HasPixels())
        return {};
    return std::vector<unsigned char>(
        image->pixels, image->pixels + static_cast<std::size_t>(kWidth) * kHeight * 4);
}

} // namespace

TEST(DrawingScale, OneWithinTwoToTheFortyEitherWayThenAPowerOfTwoBringingTheModelThere)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float largest = std::numeric_limits<float>::max(); // just below 2^128
    struct Case {
        float low, high;
        double scale;
    } cases[] = {
        {-1.0f, 1.0f, 1.0},
        {0.0f, std::nextafter(std::ldexp(1.0f, 40), 0.0f), 1.0},
        {0.0f, std::ldexp(1.0f, 40), 1.0},
        {-std::ldexp(1.0f, 41), 5.0f, 0.5},
        {0.0f, std::ldexp(1.5f, 100), std::ldexp(1.0, -60)},
        {-largest, largest, std::ldexp(1.0, -87)},
        // Small by its extent, wherever it lies.
        {0.0f, std::ldexp(1.0f, -40), 1.0},
        {1.0f, 1.0f + std::ldexp(1.0f, -23), 1.0},
        {0.0f, std::nextafter(std::ldexp(1.0f, -40), 0.0f), 2.0},
        {-std::ldexp(1.5f, -100), 0.0f, std::ldexp(1.0, 60)},
        {std::ldexp(1.0f, -149), std::ldexp(1.0f, -148), std::ldexp(1.0, 109)},
        {3.0f, 3.0f, 1.0},
        {nan, nan, 1.0},
    };
    for (const Case& c : cases) {
        const float low[3] = {c.low, 0.0f, 0.0f};
        const float high[3] = {c.high, 0.0f, 0.0f};
        EXPECT_EQ(DrawingScaleOf(low, high), c.scale) << c.low << " " << c.high;
    }
}

TEST(DrawingScale, AModelBeyondTwoToTheFortyIsDrawnAsTheSameModelThere)
{
    for (const Way way : {Way{false, true}, Way{true, true}, Way{false, false}}) {
        SCOPED_TRACE(std::string(way.shadowWorker ? "shadow worker" : "shadow in place") +
                     (way.batched ? ", in parts" : ", per facet"));
        const std::vector<unsigned char> there = Picture(40, way);
        ASSERT_FALSE(there.empty());
        // The model is in it: its blue faces and its open edges' colour.
        int blue = 0, flagged = 0;
        for (std::size_t i = 0; i < there.size(); i += 4) {
            const Rgba p = {there[i], there[i + 1], there[i + 2], 0};
            blue += p[2] > p[0] + 60 && p[2] > p[1] + 60;
            const unsigned char* c = EdgeOverlay::kFlaggedColor;
            flagged += Near(p, {c[0], c[1], c[2], 0}, 8);
        }
        EXPECT_GT(blue, 100);
        EXPECT_GT(flagged, 20);
        for (int exponent : {60, 100, 127})
            EXPECT_EQ(Picture(exponent, way), there) << "2^" << exponent;
        // And as small: the same model at 2^-40.
        const std::vector<unsigned char> small = Picture(-40, way);
        for (int exponent : {-60, -100, -126})
            EXPECT_EQ(Picture(exponent, way), small) << "2^" << exponent;
    }
}
