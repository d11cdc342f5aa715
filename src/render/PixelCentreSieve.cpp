#include "render/PixelCentreSieve.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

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
    if (viewport[2] <= 0 || viewport[3] <= 0)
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
    clipErrorX = error[0];
    clipErrorY = error[1];
    clipErrorW = error[2];
    halfWidth = 0.5 * viewport[2];
    halfHeight = 0.5 * viewport[3];
    centreX = viewport[0] + halfWidth;
    centreY = viewport[1] + halfHeight;
    active = true;
}

bool PixelCentreSieve::MayCover(const float* a, const float* b, const float* c) const
{
    const float* corners[3] = {a, b, c};
    double x[3], y[3], wLeast = INFINITY;
    for (int k = 0; k < 3; ++k) {
        const double px = corners[k][0], py = corners[k][1], pz = corners[k][2];
        const double cx = row[0][0] * px + row[0][1] * py + row[0][2] * pz + row[0][3];
        const double cy = row[1][0] * px + row[1][1] * py + row[1][2] * pz + row[1][3];
        const double cw = row[2][0] * px + row[2][1] * py + row[2][2] * pz + row[2][3];
        // At or near the eye's plane the corner's place on the screen is not known well.
        if (!(cw > 2.0 * clipErrorW))
            return true;
        const double nx = cx / cw, ny = cy / cw;
        if (!(std::fabs(nx) <= kFarOut && std::fabs(ny) <= kFarOut))
            return true;
        x[k] = centreX + nx * halfWidth;
        y[k] = centreY + ny * halfHeight;
        wLeast = std::min(wLeast, cw);
    }
    // The clip coordinates' error, through the divide, in pixels.
    const double xMargin =
        kSnap + halfWidth * (clipErrorX + kFarOut * clipErrorW) / (wLeast - clipErrorW);
    const double yMargin =
        kSnap + halfHeight * (clipErrorY + kFarOut * clipErrorW) / (wLeast - clipErrorW);
    // Pixel centres lie at half-integers: is there one within the widened span on each axis?
    const auto holdsCentre = [](const double* v, double margin) {
        const double low = std::min({v[0], v[1], v[2]}) - 0.5 - margin;
        const double high = std::max({v[0], v[1], v[2]}) - 0.5 + margin;
        return std::ceil(low) <= high;
    };
    return holdsCentre(x, xMargin) && holdsCentre(y, yMargin);
}
