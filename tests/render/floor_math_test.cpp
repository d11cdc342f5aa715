// The floor's pure helpers: plane, matrices, solvers, blur, reduction and alpha rule.
#include "render/COPGLWindowInfo.h"
#include "render/FloorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// Column-major 4x4 times (x, y, z, w).
void Transform(const double m[16], const double in[4], double out[4])
{
    // Element (r, c) sits at m[4c + r], so each output component is row r of m dotted with the
    // input; the tests use this to check matrices by what they do to points.
    for (int r = 0; r < 4; ++r) {
        out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
    }
}

// Builds a width x height RGBA buffer, rows one after another, filled with one colour; alpha
// defaults to 255, opaque.
std::vector<unsigned char> Uniform(int width, int height, unsigned char r, unsigned char g,
                                   unsigned char b, unsigned char a = 255)
{
    // The size is multiplied in std::size_t, so width * height * 4 is never formed in int.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = a;
    }
    return pixels;
}

// Returns the first of the four RGBA bytes of (x, y) in a row-major picture of the given width; it
// does not check x or y, so callers keep them inside the picture.
unsigned char* Pixel(std::vector<unsigned char>& rgba, int width, int x, int y)
{
    return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
}

} // namespace

// The stipple is 32 rows of 4 bytes; 0xAA on even rows and 0x55 on odd rows makes every bit differ
// from its neighbours to the left, right, above and below.
TEST(FloorMath, StippleIsACheckerboard)
{
    for (int row = 0; row < 32; ++row) {
        for (int b = 0; b < 4; ++b) {
            EXPECT_EQ(g_shadowStipple[row * 4 + b], row % 2 == 0 ? 0xAA : 0x55) << row;
        }
    }
}

// The cases expect axis 1 to give a z normal, 2 a y normal and 3 an x normal, while 0, 7 and -1
// all fall back to z; the plane point sits one gap below the box minimum of 0 along that normal
// and is 0 elsewhere.
TEST(FloorMath, FloorPlaneOfUnitBoxLiesAGapBelowIt)
{
    const float lo[3] = {0, 0, 0};
    const float hi[3] = {1, 1, 1};
    // gap = 0.05 * sqrt(3)
    const double gap = 0.05 * std::sqrt(3.0);
    struct Case {
        int axis;
        int normalAxis;
    };
    const Case cases[] = {{1, 2}, {2, 1}, {3, 0}, {0, 2}, {7, 2}, {-1, 2}};
    for (const Case& c : cases) {
        double n[3], p[3];
        FloorPlaneFromBounds(c.axis, lo, hi, n, p);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(n[i], i == c.normalAxis ? 1.0 : 0.0) << "axis " << c.axis;
            EXPECT_NEAR(p[i], i == c.normalAxis ? -gap : 0.0, 1e-7) << "axis " << c.axis;
        }
    }
}

TEST(FloorMath, FloorPlaneForYAxisBoxWithMinimumYMinusFive)
{
    // Differences (12, 16, 0): diagonal exactly 20, gap 1.
    const float lo[3] = {3, -5, 2};
    const float hi[3] = {15, 11, 2};
    double n[3], p[3];
    // Axis 2 selects the y normal, so the point is the minimum y less the gap: -5 - 1 = -6.
    FloorPlaneFromBounds(2, lo, hi, n, p);
    EXPECT_EQ(n[0], 0.0);
    EXPECT_EQ(n[1], 1.0);
    EXPECT_EQ(n[2], 0.0);
    EXPECT_DOUBLE_EQ(p[1], -6.0);
    EXPECT_EQ(p[0], 0.0);
    EXPECT_EQ(p[2], 0.0);
}

TEST(FloorMath, MirrorMatrixOfUnitBoxFloor)
{
    const float lo[3] = {0, 0, 0};
    const float hi[3] = {1, 1, 1};
    double n[3], p[3], m[16];
    FloorPlaneFromBounds(1, lo, hi, n, p);
    // The floor is z = -0.05 * sqrt(3), about -0.0866; reflecting in it negates z and adds twice
    // that offset, giving -0.1732 in element 14 (row 2, column 3).
    MakeReflectionMatrix(n, p, m);
    const double expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, -0.1732, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(m[i], expected[i], 1e-4) << "element " << i;
    }
}

TEST(FloorMath, MirrorMatrixReflectsAPointInATiltedPlane)
{
    // Plane through (1, 2, 3) with an unnormalised normal (0, 3, 4).
    const double n[3] = {0, 3, 4};
    const double p[3] = {1, 2, 3};
    double m[16];
    MakeReflectionMatrix(n, p, m);
    // (1, 2, 3) + 2 * (0, 0.6, 0.8) lies 2 above the plane; its mirror 2 below.
    const double above[4] = {1, 3.2, 4.6, 1};
    double image[4];
    // The expected values only hold if the normal is scaled to unit length internally: (0, 3, 4) /
    // 5 = (0, 0.6, 0.8), and the image is the point less 4 units along it, (1, 3.2 - 2.4, 4.6 -
    // 3.2) = (1, 0.8, 1.4).
    Transform(m, above, image);
    EXPECT_NEAR(image[0], 1.0, 1e-12);
    EXPECT_NEAR(image[1], 0.8, 1e-12);
    EXPECT_NEAR(image[2], 1.4, 1e-12);
    EXPECT_NEAR(image[3], 1.0, 1e-12);
}

TEST(FloorMath, MirrorMatrixWithZeroNormalIsIdentity)
{
    const double n[3] = {0, 0, 0};
    const double p[3] = {4, 5, 6};
    double m[16];
    MakeReflectionMatrix(n, p, m);
    for (int i = 0; i < 16; ++i) {
        // Indices 0, 5, 10 and 15 (i % 5 == 0) are the diagonal, so a zero normal must give the
        // identity and not a matrix with a NaN or a collapsed axis.
        EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0 : 0.0) << "element " << i;
    }
}

TEST(FloorMath, ShadowMatrixSendsPointsOntoThePlaneAwayFromTheLight)
{
    // The plane is given as (a, b, c, d) with ax + by + cz + d = 0, so (0, 0, 1, 2) is z = -2; the
    // light is a point, w = 1.
    const double plane[4] = {0, 0, 1, 2}; // z = -2
    const double light[4] = {3, 4, 10, 1};
    double m[16];
    MakeShadowMatrix(plane, light, m);
    const double points[][4] = {{0, 0, 0, 1}, {1, -1, 5, 1}, {-2, 7, -1, 1}};
    for (const auto& x : points) {
        double s[4];
        Transform(m, x, s);
        ASSERT_NE(s[3], 0.0);
        // The shadow matrix yields homogeneous points, so each is divided by w before checking
        // that it lies on the plane.
        const double q[3] = {s[0] / s[3], s[1] / s[3], s[2] / s[3]};
        EXPECT_NEAR(q[2], -2.0, 1e-12);
        // The shadow lies on the ray from the light through the point.
        const double t = (light[2] - q[2]) / (light[2] - x[2]);
        EXPECT_NEAR(q[0], light[0] + t * (x[0] - light[0]), 1e-12);
        EXPECT_NEAR(q[1], light[1] + t * (x[1] - light[1]), 1e-12);
    }
    // Element (r, c) at 4c + r: dot - L[r] P[c] on the diagonal, dot = 12.
    EXPECT_DOUBLE_EQ(m[0], 12.0);
    // dot = P . L = 1 * 10 + 2 * 1 = 12; the diagonal element for z is 12 - L[2] P[2] = 12 - 10 =
    // 2, and element 13 (row 1, column 3) is -L[1] P[3] = -8.
    EXPECT_DOUBLE_EQ(m[10], 12.0 - 10.0);
    EXPECT_DOUBLE_EQ(m[4 * 3 + 1], -4.0 * 2.0);
}

TEST(FloorMath, LinePlaneIntersection)
{
    const double n[3] = {0, 0, 1};
    const double p[3] = {0, 0, -1};
    const double e1[3] = {1, 2, 5};
    const double e2[3] = {1, 2, 3};
    double out[3] = {9, 9, 9};
    // The plane z = -1 lies outside the span z = 3 to 5 between the end points, so the call must
    // treat them as a line, not a segment.
    ASSERT_TRUE(IntersectLinePlane(e1, e2, n, p, out));
    EXPECT_DOUBLE_EQ(out[0], 1.0);
    EXPECT_DOUBLE_EQ(out[1], 2.0);
    EXPECT_DOUBLE_EQ(out[2], -1.0);

    const double parallel[3] = {4, 0, 5};
    double untouched[3] = {9, 9, 9};
    // Both points have z = 5, so the direction is perpendicular to the normal; the call fails and
    // leaves the output as it was.
    EXPECT_FALSE(IntersectLinePlane(e1, parallel, n, p, untouched));
    EXPECT_EQ(untouched[0], 9.0);
    EXPECT_EQ(untouched[2], 9.0);
}

TEST(FloorMath, InverseTransformPointUndoesRotationAndTranslation)
{
    // Rotation by 30 degrees about z, then translation (1, 2, -40).
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const double g[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 1, 2, -40, 1};
    const double x[4] = {3, -4, 5, 1};
    double q4[4];
    Transform(g, x, q4);
    const double q[3] = {q4[0], q4[1], q4[2]};
    double out[3];
    // g maps x to q, so solving g * out = q must give back x to rounding.
    ASSERT_TRUE(InverseTransformPoint(g, q, out));
    EXPECT_NEAR(out[0], 3.0, 1e-12);
    EXPECT_NEAR(out[1], -4.0, 1e-12);
    EXPECT_NEAR(out[2], 5.0, 1e-12);
}

TEST(FloorMath, InverseTransformPointRefusesSingularMatrices)
{
    const double q[3] = {1, 2, 3};
    // Row 1 all zeros.
    const double zeroRow[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Rows 0 and 1 proportional: elimination leaves an exactly zero pivot.
    const double rankDeficient[16] = {1, 2, 0, 0, 2, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const double* g : {zeroRow, rankDeficient}) {
        double out[3] = {7, 7, 7};
        // A failed solve must leave the output untouched.
        EXPECT_FALSE(InverseTransformPoint(g, q, out));
        EXPECT_EQ(out[0], 7.0);
        EXPECT_EQ(out[1], 7.0);
        EXPECT_EQ(out[2], 7.0);
    }
}

TEST(FloorMath, InverseTransformDirectionSolvesAndRefuses)
{
    // A rotation's inverse is its transpose: x = A^T v.
    const double c = std::cos(0.7), s = std::sin(0.7);
    // The columns are (1, 0, 0), (0, c, s) and (0, -s, c); the expected values are the rows of
    // this matrix dotted with v.
    const double a[9] = {1, 0, 0, 0, c, s, 0, -s, c}; // column-major rotation about x
    const double v[3] = {0.35, 0.4, 1.0};
    double out[3];
    ASSERT_TRUE(InverseTransformDirection(a, v, out));
    EXPECT_NEAR(out[0], 0.35, 1e-12);
    EXPECT_NEAR(out[1], c * 0.4 + s * 1.0, 1e-12);
    EXPECT_NEAR(out[2], -s * 0.4 + c * 1.0, 1e-12);

    // The first two columns are proportional, (2, 4, 6) = 2 * (1, 2, 3), so the matrix has no
    // inverse.
    const double singular[9] = {1, 2, 3, 2, 4, 6, 0, 0, 1};
    double untouched[3] = {5, 5, 5};
    EXPECT_FALSE(InverseTransformDirection(singular, v, untouched));
    EXPECT_EQ(untouched[0], 5.0);
}

TEST(FloorMath, BlurCornerUsesTheNineInsideWeights)
{
    // One bright source pixel near the corner at a time; the corner output is
    // 255 * weight / 302, truncated.
    struct Case {
        int x, y, weight;
    };
    // 302 is the sum of the kernel weights that fall inside the picture at the corner: 127 + 2 *
    // 52 + 2 * 12 + 31 + 2 * 7 + 2; the divisor is the inside weight sum, not the full kernel. A
    // source three columns away lies outside the 5 x 5 reach and gives 0.
    const Case cases[] = {{0, 0, 127}, {1, 0, 52}, {2, 0, 12}, {0, 1, 52}, {1, 1, 31},
                          {2, 1, 7},   {0, 2, 12}, {1, 2, 7},  {2, 2, 2},  {3, 0, 0}};
    for (const Case& c : cases) {
        auto picture = Uniform(6, 5, 0, 0, 0);
        Pixel(picture, 6, c.x, c.y)[0] = 255;
        const auto blurred = GaussianBlur5x5(6, 5, picture.data());
        ASSERT_EQ(blurred.size(), picture.size());
        EXPECT_EQ(blurred[0], 255 * c.weight / 302) << c.x << "," << c.y;
        // Only the red channel carries the impulse; alpha of the corner pixel stays 255.
        EXPECT_EQ(blurred[3], 255) << "alpha";
    }
}

TEST(FloorMath, BlurOfInteriorImpulseAndUniformPictures)
{
    auto impulse = Uniform(9, 9, 0, 0, 0);
    Pixel(impulse, 9, 4, 4)[1] = 255;
    const auto blurred = GaussianBlur5x5(9, 9, impulse.data());
    // 571 is the full kernel sum: 127 + 4 * 52 + 4 * 12 + 4 * 31 + 8 * 7 + 4 * 2. The centre gets
    // 255 * 127 / 571 = 56, two columns right 255 * 12 / 571 = 5, three columns right nothing.
    EXPECT_EQ(blurred[(4 * 9 + 4) * 4 + 1], 255 * 127 / 571);
    EXPECT_EQ(blurred[(4 * 9 + 6) * 4 + 1], 255 * 12 / 571);
    EXPECT_EQ(blurred[(4 * 9 + 7) * 4 + 1], 0);

    // A uniform picture of any size stays exactly uniform, alpha 255 included.
    for (int size : {1, 2, 3, 4, 7}) {
        const auto flat = Uniform(size, size + 1, 17, 200, 255);
        EXPECT_EQ(GaussianBlur5x5(size, size + 1, flat.data()), flat) << size;
    }
}

TEST(FloorMath, BlurOfEmptyPictureIsNone)
{
    const unsigned char one[4] = {1, 2, 3, 4};
    // A width or height of zero or below gives an empty result.
    EXPECT_TRUE(GaussianBlur5x5(0, 5, one).empty());
    EXPECT_TRUE(GaussianBlur5x5(5, 0, one).empty());
    EXPECT_TRUE(GaussianBlur5x5(-3, 2, one).empty());
}

// 600 / 6 = 100 and 400 / 6 = 66 with 4 rows over; 66 * 6 = 396, so the block rows end at 395.
TEST(FloorMath, Reduce600x400To100x66WithoutTheLeftoverRows)
{
    // Rows 396 to 399 lie past the last whole block: white there must not show.
    auto picture = Uniform(600, 400, 0, 0, 0);
    for (int y = 396; y < 400; ++y) {
        for (int x = 0; x < 600; ++x) {
            Pixel(picture, 600, x, y)[0] = 255;
        }
    }
    // One bright pixel in block (column 3, row 2): 255 / 36 truncated is 7.
    Pixel(picture, 600, 3 * 6 + 5, 2 * 6 + 1)[2] = 255;
    const ReducedPicture reduced = ReduceShadowPicture(600, 400, picture.data());
    ASSERT_EQ(reduced.width, 100);
    ASSERT_EQ(reduced.height, 66);
    ASSERT_EQ(reduced.pixels.size(), 100u * 66u * 4u);
    for (int i = 0; i < 66; ++i) {
        for (int j = 0; j < 100; ++j) {
            const unsigned char* p = &reduced.pixels[(i * 100 + j) * 4];
            ASSERT_EQ(p[0], 0) << j << "," << i;
            ASSERT_EQ(p[1], 0);
            ASSERT_EQ(p[2], (j == 3 && i == 2) ? 7 : 0) << j << "," << i;
            ASSERT_EQ(p[3], 255);
        }
    }
}

TEST(FloorMath, ReduceAveragesEachChannelAndTruncates)
{
    // A 12 x 12 picture: block (0, 0) holds 18 pixels of 10 and 18 of 11 in red -> 10.5 -> 10.
    auto picture = Uniform(12, 12, 10, 100, 200, 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x) {
            Pixel(picture, 12, x, y)[0] = 11;
        }
    }
    // 12 / 6 = 2 blocks each way; the red sum of block (0, 0) is 18 * 11 + 18 * 10 = 378, and 378
    // / 36 = 10 in integer division.
    const ReducedPicture reduced = ReduceShadowPicture(12, 12, picture.data());
    ASSERT_EQ(reduced.width, 2);
    ASSERT_EQ(reduced.height, 2);
    EXPECT_EQ(reduced.pixels[0], 10);
    EXPECT_EQ(reduced.pixels[1], 100);
    EXPECT_EQ(reduced.pixels[2], 200);
    EXPECT_EQ(reduced.pixels[3], 255) << "the reduced picture is opaque";
}

TEST(FloorMath, ReduceSmallPicturesReadsOnlyWhatExists)
{
    // Under AddressSanitizer a read past the exact-size buffer fails this test.
    struct Case {
        int width, height, reducedWidth, reducedHeight;
    };
    // Each case expects at least 2 blocks per axis, so 1, 5 and 11 all give 2, while 13 gives 13 /
    // 6 = 2 and 400 gives 66.
    const Case cases[] = {{1, 1, 2, 2},     {5, 5, 2, 2},  {11, 400, 2, 66},
                          {400, 11, 66, 2}, {13, 7, 2, 2}, {12, 12, 2, 2}};
    for (const Case& c : cases) {
        const auto picture = Uniform(c.width, c.height, 30, 60, 90);
        const ReducedPicture reduced = ReduceShadowPicture(c.width, c.height, picture.data());
        ASSERT_EQ(reduced.width, c.reducedWidth) << c.width << "x" << c.height;
        ASSERT_EQ(reduced.height, c.reducedHeight) << c.width << "x" << c.height;
        // Blocks that reach past the edge repeat the edge, so a flat picture stays flat.
        EXPECT_EQ(reduced.pixels, Uniform(c.reducedWidth, c.reducedHeight, 30, 60, 90));
    }
    // A zero or negative size gives an empty result even with no input buffer.
    EXPECT_EQ(ReduceShadowPicture(0, 5, nullptr).width, 0);
    EXPECT_TRUE(ReduceShadowPicture(5, -1, nullptr).pixels.empty());
}

TEST(FloorMath, ReduceTinyPictureUsesTheEdgePixels)
{
    // 1 x 1: every block is made of the single pixel.
    const unsigned char one[4] = {9, 8, 7, 0};
    const ReducedPicture reduced = ReduceShadowPicture(1, 1, one);
    // A 1 x 1 picture still reduces to 2 x 2 blocks, 16 bytes, and the input alpha 0 becomes 255.
    ASSERT_EQ(reduced.pixels.size(), 16u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(reduced.pixels[i * 4 + 0], 9);
        EXPECT_EQ(reduced.pixels[i * 4 + 1], 8);
        EXPECT_EQ(reduced.pixels[i * 4 + 2], 7);
        EXPECT_EQ(reduced.pixels[i * 4 + 3], 255);
    }
}

TEST(FloorMath, ReduceWithBackgroundMatchesTheStippledShadow)
{
    // The stippled shadow lets the shadow colour through where g_shadowStipple has a bit set
    // (leftmost pixel in the high bit); averaging the unstippled shadow with the background
    // must give the same blocks, up to one level of truncation.
    const int w = 60, h = 48;
    std::vector<unsigned char> background(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char* p = Pixel(background, w, x, y);
            p[0] = static_cast<unsigned char>(100 + y / 4);
            p[1] = static_cast<unsigned char>(150 + x / 8);
            p[2] = static_cast<unsigned char>(255 - y / 3);
            p[3] = 255;
        }
    }
    // The shadow covers x 12 to 36 and y 6 to 29; x 12 and y 6, 12, 18 and 24 start blocks.
    auto inShadow = [](int x, int y) { return x >= 12 && x < 37 && y >= 6 && y < 30; };
    auto stippleBit = [](int x, int y) {
        // The pattern repeats every 32 pixels each way: row y % 32, byte (x % 32) / 8.
        const int byte = g_shadowStipple[(y % 32) * 4 + (x % 32) / 8];
        return ((byte >> (7 - x % 8)) & 1) != 0;
    };
    // Opaque: the shadow grey replaces the pixel; transparent: blended at 30 %.
    const double opacities[] = {1.0, 0.3};
    for (double opacity : opacities) {
        auto shadowed = background;
        auto stippled = background;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (!inShadow(x, y)) {
                    continue;
                }
                for (int c = 0; c < 3; ++c) {
                    const double bg = Pixel(background, w, x, y)[c];
                    // The cast truncates; at 30 % over a background of 100 the value is 15.3 + 70
                    // = 85.3, stored as 85.
                    const auto value =
                        static_cast<unsigned char>(opacity * 51 + (1 - opacity) * bg);
                    Pixel(shadowed, w, x, y)[c] = value;
                    if (stippleBit(x, y)) {
                        Pixel(stippled, w, x, y)[c] = value;
                    }
                }
            }
        }
        // The expected blocks come from the stippled picture alone; the second call gets the full
        // shadow plus the background to average with.
        const ReducedPicture expected = ReduceShadowPicture(w, h, stippled.data());
        const ReducedPicture averaged =
            ReduceShadowPicture(w, h, shadowed.data(), background.data());
        ASSERT_EQ(averaged.width, expected.width);
        ASSERT_EQ(averaged.height, expected.height);
        // Blocks cut by the shadow's edge at x = 37 may differ by one pixel of 36 (< 6 levels).
        for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
            const int column = static_cast<int>(i / 4) % expected.width;
            // Column 6 covers x 36 to 41, and only x = 36 of it is in the shadow.
            const int tolerance = column == 6 ? 6 : 1;
            EXPECT_NEAR(averaged.pixels[i], expected.pixels[i], tolerance)
                << "opacity " << opacity << " byte " << i;
        }
    }
}

TEST(FloorMath, ReflectionAlphaRule)
{
    struct Case {
        unsigned char r, g, b, alpha;
    };
    // The cases fit a rule on r + g + b: a sum of 3 or less gives alpha 0, 4 or more gives 70,
    // whatever the earlier alpha of 123; colour bytes stay as they were.
    const Case cases[] = {{1, 1, 1, 0}, {2, 1, 1, 70}, {0, 0, 0, 0},
                          {0, 0, 3, 0}, {0, 0, 4, 70}, {255, 255, 255, 70}};
    for (const Case& c : cases) {
        unsigned char pixel[4] = {c.r, c.g, c.b, 123};
        ApplyReflectionAlpha(pixel, 1);
        EXPECT_EQ(pixel[3], c.alpha) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(pixel[0], c.r);
        EXPECT_EQ(pixel[1], c.g);
        EXPECT_EQ(pixel[2], c.b);
    }
}

TEST(FloorMath, FloorVisibilityThreshold)
{
    struct Case {
        int axis;
        int element;
    };
    // Axis 1 reads element 10, axis 2 element 6, axis 3 element 2, and any other axis falls back
    // to 10; these are row 2 of the first three columns in column-major order.
    const Case cases[] = {{1, 10}, {2, 6}, {3, 2}, {0, 10}, {5, 10}};
    for (const Case& c : cases) {
        for (double z : {-1.0, 0.0, 0.003, 0.0031, 0.5}) {
            COPGLWindowInfo info;
            // All three candidates are zeroed, so only the element under test can decide
            // visibility.
            info.modelViewMatrix[2] = info.modelViewMatrix[6] = info.modelViewMatrix[10] = 0.0;
            info.modelViewMatrix[c.element] = z;
            // The test is strictly greater than 0.003: 0.003 gives not visible, 0.0031 visible.
            EXPECT_EQ(info.IsFloorVisible(c.axis), z > 0.003) << c.axis << " " << z;
        }
    }
}
