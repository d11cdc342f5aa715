#include "render/PixelCentreSieve.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#ifndef GL_SAMPLE_BUFFERS
#define GL_SAMPLE_BUFFERS 0x80A8
#endif

namespace
{

// A float's relative rounding, and how many of them the context's transform may gather: the
// product of the two matrices (four products and three sums an entry), then four products and
// three sums a coordinate, with room to spare.
constexpr double kFloatStep = 1.0 / (1 << 24);
constexpr double kRoundings = 32.0;
// Pixels a corner may move beyond the clip coordinates' error: the divide and the viewport in
// float, and the snapping of corners to the rasteriser's grid (1/256 of a pixel, rounded).
constexpr double kSnap = 1.0 / 32.0;
// Normalised coordinates beyond which a triangle is kept without a look: outside the view, the
// rasteriser clips it anyway, and the bound on the divide's error below assumes no more.
constexpr double kFarOut = 4.0;

// Window coordinates are tested in fixed point, in steps of 1/256 of a pixel.
constexpr double kSteps = 256.0;
constexpr std::int32_t kWholeStep = 256;
constexpr int kLargestViewport = 1 << 16;
// A corner whose place is this uncertain, in steps, tells nothing.
constexpr double kWideMargin = 1e8;

// The greatest step at or below v, in pixels (within a few viewports of 0).
inline std::int32_t StepBelow(double v)
{
    const double steps = v * kSteps;
    const auto t = static_cast<std::int32_t>(steps);
    return t - (static_cast<double>(t) > steps ? 1 : 0);
}

// Whether a whole number of pixels lies in [low, high], in steps: the greatest one at or
// below high, against low.
inline bool HoldsWhole(std::int32_t low, std::int32_t high)
{
    return (high & ~(kWholeStep - 1)) >= low;
}

} // namespace

PixelCentreSieve PixelCentreSieve::ForCurrentContext(double reach)
{
    GLint mode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    GLint renderMode = 0;
    glGetIntegerv(GL_RENDER_MODE, &renderMode);
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    if (mode[0] != GL_FILL || mode[1] != GL_FILL || renderMode != GL_RENDER || sampleBuffers != 0 ||
        glIsEnabled(GL_POLYGON_SMOOTH) || !std::isfinite(reach))
        return {};
    float modelView[16], projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    return PixelCentreSieve(modelView, projection,
                            {viewport[0], viewport[1], viewport[2], viewport[3]}, reach);
}

PixelCentreSieve::PixelCentreSieve(const float modelView[16], const float projection[16],
                                   const std::array<int, 4>& viewport, double reach)
{
    // Window coordinates of the largest viewports would not fit the steps' integers.
    if (viewport[2] <= 0 || viewport[3] <= 0 || viewport[2] > kLargestViewport ||
        viewport[3] > kLargestViewport)
        return;
    // Clip row r is projection row r times the model view; its error is bounded by the same
    // sums taken over the entries' sizes.
    const int rows[3] = {0, 1, 3};
    const double extent[4] = {reach, reach, reach, 1.0};
    double error[3];
    for (int r = 0; r < 3; ++r) {
        double size = 0;
        for (int j = 0; j < 4; ++j) {
            double entry = 0, entrySize = 0;
            for (int k = 0; k < 4; ++k) {
                const double p = projection[rows[r] + 4 * k], m = modelView[k + 4 * j];
                entry += p * m;
                entrySize += std::fabs(p) * std::fabs(m);
            }
            row[r][j] = entry;
            size += entrySize * extent[j];
        }
        error[r] = kRoundings * kFloatStep * size;
        if (!std::isfinite(error[r]))
            return;
    }
    clipErrorW = error[2];
    halfWidth = 0.5 * viewport[2];
    halfHeight = 0.5 * viewport[3];
    centreX = viewport[0] + halfWidth - 0.5;
    centreY = viewport[1] + halfHeight - 0.5;
    // Through the divide the clip coordinates' error becomes (error x + |x / w| error w) / (w -
    // error w) in normalised coordinates; |x / w| is at most kFarOut, and w is more than twice
    // its own error, so 1 / (w - error w) is less than 2 / w.
    stepsX = kSteps * halfWidth * (error[0] + kFarOut * error[2]) * 2.0;
    stepsY = kSteps * halfHeight * (error[1] + kFarOut * error[2]) * 2.0;
    active = true;
}

PixelCentreSieve::Corner PixelCentreSieve::Project(const float* p) const
{
    constexpr Corner unsure{0, 0, -1, -1};
    const double px = p[0], py = p[1], pz = p[2];
    const double cw = row[2][0] * px + row[2][1] * py + row[2][2] * pz + row[2][3];
    // At or near the eye's plane the corner's place on the screen is not known well.
    if (!(cw > 2.0 * clipErrorW))
        return unsure;
    const double reciprocal = 1.0 / cw;
    const double nx = (row[0][0] * px + row[0][1] * py + row[0][2] * pz + row[0][3]) * reciprocal;
    const double ny = (row[1][0] * px + row[1][1] * py + row[1][2] * pz + row[1][3]) * reciprocal;
    // The margin: the clip coordinates' error, the divide's and viewport's own rounding and the
    // snapping to the rasteriser's grid, rounded up, and one step for rounding the place down.
    const double marginX = kSnap * kSteps + stepsX * reciprocal;
    const double marginY = kSnap * kSteps + stepsY * reciprocal;
    if (!(std::fabs(nx) <= kFarOut && std::fabs(ny) <= kFarOut && marginX < kWideMargin &&
          marginY < kWideMargin))
        return unsure;
    return {StepBelow(centreX + nx * halfWidth), StepBelow(centreY + ny * halfHeight),
            static_cast<std::int32_t>(marginX) + 2, static_cast<std::int32_t>(marginY) + 2};
}

bool PixelCentreSieve::MayCover(const Corner& a, const Corner& b, const Corner& c)
{
    const std::int32_t mx = std::max({a.marginX, b.marginX, c.marginX});
    const std::int32_t my = std::max({a.marginY, b.marginY, c.marginY});
    const bool inX = HoldsWhole(std::min({a.x, b.x, c.x}) - mx, std::max({a.x, b.x, c.x}) + mx);
    const bool inY = HoldsWhole(std::min({a.y, b.y, c.y}) - my, std::max({a.y, b.y, c.y}) + my);
    const bool unsure = (a.marginX | b.marginX | c.marginX) < 0;
    // Both tests taken whole and joined without a branch: which triangles cover a centre
    // follows no pattern a processor could foresee.
    return unsure | (inX & inY);
}

bool PixelCentreSieve::MayCover(const float* a, const float* b, const float* c) const
{
    return MayCover(Project(a), Project(b), Project(c));
}

PixelCentreSieve::PointSieve::PointSieve(const PixelCentreSieve& sieve, const float* points,
                                         float scale)
    : sieve(sieve), points(points), scale(scale), kept(kKept)
{
}

bool PixelCentreSieve::PointSieve::MayCover(const int* corner)
{
    Corner c[3];
    for (int k = 0; k < 3; ++k) {
        Kept& slot = kept[static_cast<std::size_t>(corner[k]) & (kKept - 1)];
        if (slot.point != corner[k]) {
            const float* p = points + 3 * static_cast<std::size_t>(corner[k]);
            // The point exactly as it is sent.
            const float sent[3] = {p[0] * scale, p[1] * scale, p[2] * scale};
            slot.corner = sieve.Project(sent);
            slot.point = corner[k];
        }
        c[k] = slot.corner;
    }
    return PixelCentreSieve::MayCover(c[0], c[1], c[2]);
}
