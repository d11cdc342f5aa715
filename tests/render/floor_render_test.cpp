// Pictures of the floor passes rendered headless: shadow, mirror image, the cases that fall
// back to the plain gradient, and viewports too small for the shadow reduction.
#include "platform/OSMesaWindowPort.h"
#include "render/COPGLRender.h"
#include "render/RotationMath.h"
#include "scene/COPGLFace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

constexpr double kDegree = M_PI / 180.0;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba; // rows bottom first

    const unsigned char* At(int x, int y) const
    {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    int Luma(int x, int y) const
    {
        const unsigned char* p = At(x, y);
        return p[0] + p[1] + p[2];
    }
};

enum class Model { None, InvertedPyramid, Card };

// A face of triangles with outward normals computed from the winding.
COPGLFace MakeFace(const std::vector<float>& points, const std::vector<int>& triangles,
                   std::uint32_t color)
{
    const int count = static_cast<int>(triangles.size() / 3);
    COPGLFace face;
    face.vertices.SetVertices(static_cast<int>(points.size() / 3), points.data());
    face.polygons.SetPolygons(count, nullptr);
    for (int i = 0; i < count; ++i) {
        COPGLPolygon& polygon = face.polygons.polygons[i];
        polygon.type = OPGL_TRIANGLES;
        polygon.SetIndices(3, &triangles[3 * static_cast<std::size_t>(i)]);
        const float* a = &points[3 * static_cast<std::size_t>(triangles[3 * i])];
        const float* b = &points[3 * static_cast<std::size_t>(triangles[3 * i + 1])];
        const float* c = &points[3 * static_cast<std::size_t>(triangles[3 * i + 2])];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                 u[0] * v[1] - u[1] * v[0]};
        double unit[3];
        Normalize3(cross, unit);
        for (int k = 0; k < 3; ++k) {
            polygon.normal[k] = static_cast<float>(unit[k]);
        }
    }
    face.color = color;
    face.materialCode = 2;
    return face;
}

COPGLFace MakeModel(Model model, std::uint32_t color)
{
    if (model == Model::Card) {
        // One upright square: its shadow is a single layer.
        return MakeFace({-1, 0, 0, 1, 0, 0, 1, 0, 2, -1, 0, 2}, {0, 1, 2, 0, 2, 3}, color);
    }
    // Standing on its apex with the square on top: seen from below (as the mirror shows it)
    // only the sloping sides show, narrow at the floor and wide further down.
    return MakeFace({-1, -1, 2, 1, -1, 2, 1, 1, 2, -1, 1, 2, 0, 0, 0},
                    {0, 1, 2, 0, 2, 3, 1, 0, 4, 2, 1, 4, 3, 2, 4, 0, 3, 4}, color);
}

struct Shot {
    int width = 240;
    int height = 200;
    Model model = Model::InvertedPyramid;
    std::uint32_t color = 0x00C8C8C8u;
    int floorAxis = 1;
    int floorOn = 1;
    double tilt = 25.0;      // degrees towards the viewer; negative looks from below
    int viewportWidth = -1;  // -1: the window's width
    int viewportHeight = -1; // -1: the window's height
};

// Renders a shot with the model's Z axis upright, as the default orientation does.
Picture Render(const Shot& shot)
{
    OSMesaWindowPort port(shot.width, shot.height);
    COPGLRender render;
    // Light blue at the top, white at the bottom.
    render.backgroundTop[0] = 0.8f;
    render.backgroundTop[1] = 0.8f;
    render.backgroundTop[2] = 1.0f;
    render.backgroundBottom[0] = render.backgroundBottom[1] = render.backgroundBottom[2] = 1.0f;
    EXPECT_TRUE(render.CreateContext(&port));
    render.windowInfo.viewportWidth = shot.viewportWidth >= 0 ? shot.viewportWidth : shot.width;
    render.windowInfo.viewportHeight = shot.viewportHeight >= 0 ? shot.viewportHeight : shot.height;
    if (shot.model != Model::None) {
        const COPGLFace face = MakeModel(shot.model, shot.color);
        render.faceList.AddFaces(1, &face);
    }
    double upright[9], tilt[9];
    RotationX(-90.0 * kDegree, upright);
    RotationX(shot.tilt * kDegree, tilt);
    MultiplyMatrix3(upright, tilt, render.viewInfo.rotation);
    render.floorAxis = shot.floorAxis;
    render.floorOn = shot.floorOn;
    render.FitAndDraw(1.0, true);

    Picture picture;
    picture.width = shot.width;
    picture.height = shot.height;
    picture.rgba = port.PresentedPixels();
    return picture;
}

// Pixels where two pictures differ by more than `tolerance` in any channel.
std::vector<bool> Differs(const Picture& a, const Picture& b, int tolerance)
{
    std::vector<bool> mask(static_cast<std::size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const unsigned char* p = a.At(x, y);
            const unsigned char* q = b.At(x, y);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(p[c] - q[c]) > tolerance) {
                    mask[static_cast<std::size_t>(y) * a.width + x] = true;
                }
            }
        }
    }
    return mask;
}

int LowestRow(const std::vector<bool>& mask, int width)
{
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (mask[i]) {
            return static_cast<int>(i) / width;
        }
    }
    return -1;
}

// Total darkening of `picture` against `reference` over the pixels outside `model`.
long Darkening(const Picture& picture, const Picture& reference, const std::vector<bool>& model)
{
    long sum = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (!model[static_cast<std::size_t>(y) * picture.width + x]) {
                sum += std::max(0, reference.Luma(x, y) - picture.Luma(x, y));
            }
        }
    }
    return sum;
}

// The plain gradient: no model, no floor.
Picture Gradient(int width = 240, int height = 200)
{
    Shot shot;
    shot.width = width;
    shot.height = height;
    shot.model = Model::None;
    shot.floorAxis = 0;
    shot.floorOn = 0;
    return Render(shot);
}

// The floor's picture of an empty scene: the background after reduction and blur. Shadows are
// measured against it, so the rounding of those steps does not count as shadow.
Picture BlurredBackground()
{
    Shot shot;
    shot.model = Model::None;
    shot.floorOn = 0;
    return Render(shot);
}

} // namespace

TEST(FloorRender, PlainGradientRunsFromBottomToTopColour)
{
    const Picture g = Gradient();
    // Row centres interpolate between white (row 0) and (204, 204, 255) at the top;
    // 2 levels for rounding in the rasteriser.
    for (int y : {0, 100, 199}) {
        const double f = (y + 0.5) / 200.0;
        const unsigned char* p = g.At(120, y);
        EXPECT_NEAR(p[0], 255.0 - 51.0 * f, 2.0) << y;
        EXPECT_NEAR(p[2], 255.0, 2.0) << y;
    }
}

TEST(FloorRender, ShadowIsSoftAndDarkensTheFloorBesideTheModel)
{
    const Picture g = Gradient();
    Shot off;
    off.floorAxis = 0;
    off.floorOn = 0;
    Shot shadowOnly; // the reflection needs floorOn, the shadow only a floor axis
    shadowOnly.floorOn = 0;
    const Picture plain = Render(off);
    const Picture shadow = Render(shadowOnly);
    const std::vector<bool> model = Differs(plain, g, 6);

    // A clear darkening outside the model: at least 10 levels on average over 500 pixels.
    EXPECT_GT(Darkening(shadow, BlurredBackground(), model), 10L * 500L);
    // The stipple's checkerboard is blurred away: neighbours outside the model stay close
    // (the hard pattern would differ by ~150 per channel).
    int largestStep = 0;
    for (int y = 0; y < shadow.height; ++y) {
        for (int x = 0; x + 1 < shadow.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * shadow.width + x;
            if (!model[i] && !model[i + 1]) {
                largestStep =
                    std::max(largestStep, std::abs(shadow.Luma(x, y) - shadow.Luma(x + 1, y)));
            }
        }
    }
    EXPECT_LT(largestStep, 30);
}

TEST(FloorRender, MirrorImageIsFaintAndUpsideDownBelowTheModel)
{
    Shot shadowOnly;
    shadowOnly.floorOn = 0;
    Shot both;
    Shot off;
    off.floorAxis = 0;
    off.floorOn = 0;
    const Picture g = Gradient();
    const Picture model = Render(off);
    const Picture shadow = Render(shadowOnly);
    const Picture full = Render(both);
    const std::vector<bool> modelMask = Differs(model, g, 6);
    const int modelBottom = LowestRow(modelMask, g.width);
    ASSERT_GT(modelBottom, 0);

    // The reflection is what the floor switch adds on top of the shadow.
    const std::vector<bool> mirror = Differs(full, shadow, 3);
    int below = 0;
    int strongest = 0;
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * g.width + x;
            if (mirror[i]) {
                EXPECT_TRUE(modelMask[i] || y < modelBottom) << "mirror above the model's foot";
                below += y < modelBottom ? 1 : 0;
                for (int c = 0; c < 3; ++c) {
                    strongest =
                        std::max(strongest, std::abs(full.At(x, y)[c] - shadow.At(x, y)[c]));
                }
            }
        }
    }
    EXPECT_GT(below, 100);
    // Blended at 70/255: no pixel moves by more than 27 % of the full range (+2 rounding).
    EXPECT_LE(strongest, 72);

    // Upside down: the model narrows to its apex at the floor, so its mirror image starts
    // narrow just under the model and widens downwards.
    auto widthOfRow = [&](int y) {
        int n = 0;
        for (int x = 0; x < g.width; ++x) {
            n += mirror[static_cast<std::size_t>(y) * g.width + x] ? 1 : 0;
        }
        return n;
    };
    int lowestMirrorRow = LowestRow(mirror, g.width);
    ASSERT_GE(lowestMirrorRow, 0);
    const int span = modelBottom - lowestMirrorRow;
    ASSERT_GT(span, 6);
    EXPECT_LT(widthOfRow(modelBottom - 1 - span / 6), widthOfRow(lowestMirrorRow + span / 6));
}

TEST(FloorRender, FromBelowOrFloorOffTheBackgroundIsThePlainGradient)
{
    Shot offBelow;
    offBelow.floorAxis = 0;
    offBelow.floorOn = 0;
    offBelow.tilt = -25.0;
    Shot below;
    below.tilt = -25.0;
    // From below, both floor passes leave the frame exactly as without a floor.
    EXPECT_EQ(Render(below).rgba, Render(offBelow).rgba);

    // With the floor off, everything around the model is the plain gradient.
    Shot off;
    off.floorAxis = 0;
    off.floorOn = 0;
    const Picture plain = Render(off);
    const Picture g = Gradient();
    const std::vector<bool> model = Differs(plain, g, 0);
    EXPECT_EQ(Darkening(plain, g, model), 0L);
    EXPECT_EQ(LowestRow(Differs(plain, g, 0), g.width) > 0, true);
}

TEST(FloorRender, EmptySceneGivesTheBlurredBackground)
{
    Shot empty;
    empty.model = Model::None;
    const Picture blurred = Render(empty);
    const Picture g = Gradient();
    // Averaging and blurring a linear gradient keeps it nearly linear: within 4 levels,
    // except the two outer rows, where the texture's edge sample is an average of 6 rows.
    for (int y = 2; y < g.height - 2; ++y) {
        for (int x = 0; x < g.width; x += 7) {
            for (int c = 0; c < 3; ++c) {
                ASSERT_NEAR(blurred.At(x, y)[c], g.At(x, y)[c], 4) << x << "," << y;
            }
        }
    }
}

TEST(FloorRender, TransparentModelCastsABlendedShadow)
{
    const Picture g = Gradient();
    const Picture floor = BlurredBackground();
    auto shadowDarkening = [&](std::uint32_t transparencyByte) {
        Shot shot;
        shot.model = Model::Card; // one layer: overlapping facets would blend again
        shot.floorOn = 0;         // shadow alone
        shot.color = 0x00C8C8C8u | (transparencyByte << 24);
        Shot off = shot;
        off.floorAxis = 0;
        const Picture plain = Render(off);
        std::vector<bool> model = Differs(plain, g, 2);
        // The opaque model's outline too, so every case measures the same floor pixels.
        Shot opaque;
        opaque.model = Model::Card;
        opaque.floorAxis = 0;
        opaque.floorOn = 0;
        const std::vector<bool> solid = Differs(Render(opaque), g, 2);
        for (std::size_t i = 0; i < model.size(); ++i) {
            model[i] = model[i] || solid[i];
        }
        return static_cast<double>(Darkening(Render(shot), floor, model));
    };
    const double opaque = shadowDarkening(0);
    ASSERT_GT(opaque, 0.0);
    // Bytes up to 5 still cast the opaque shadow; above 5 the shadow colour is blended at 30 %,
    // which leaves 0.3 of the darkening (bounds allow for blur and rounding).
    struct Case {
        std::uint32_t byte;
        double low, high;
    };
    const Case cases[] = {{2, 0.98, 1.02}, {5, 0.98, 1.02}, {6, 0.25, 0.35}, {178, 0.25, 0.35}};
    for (const Case& c : cases) {
        const double ratio = shadowDarkening(c.byte) / opaque;
        EXPECT_GE(ratio, c.low) << "byte " << c.byte;
        EXPECT_LE(ratio, c.high) << "byte " << c.byte;
    }
}

TEST(FloorRender, TinyViewportsRenderWithoutFault)
{
    // Narrower or lower than two 6-pixel blocks: the shadow reduction must stay inside the
    // read-back picture (AddressSanitizer build checks that).
    struct Case {
        int width, height;
    };
    const Case cases[] = {{1, 1}, {5, 5}, {11, 400}, {400, 11}, {12, 12}};
    for (const Case& c : cases) {
        Shot shot;
        shot.width = c.width;
        shot.height = c.height;
        const Picture picture = Render(shot);
        ASSERT_EQ(picture.rgba.size(), static_cast<std::size_t>(c.width) * c.height * 4);
        // Something was drawn: at 1 x 1 the model covers the only pixel, so only "not black".
        int brightest = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                brightest = std::max(brightest, picture.Luma(x, y));
            }
        }
        EXPECT_GT(brightest, 0) << c.width << "x" << c.height;
    }
}

TEST(FloorRender, EmptyViewportDrawsNoFloor)
{
    // A minimised window reports a client size of 0: there is no picture to read back, so
    // neither floor pass may reduce or blur one (AddressSanitizer build checks that).
    struct Case {
        int width, height;
    };
    const Case cases[] = {{0, 40}, {40, 0}, {0, 0}};
    for (const Case& c : cases) {
        Shot shot;
        shot.width = 40;
        shot.height = 40;
        shot.viewportWidth = c.width;
        shot.viewportHeight = c.height;
        EXPECT_EQ(Render(shot).rgba.size(), 40u * 40u * 4u) << c.width << "x" << c.height;
    }
}
