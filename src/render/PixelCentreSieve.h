// PixelCentreSieve: tells, before a triangle is sent, whether it can cover a pixel's centre in
// the current context. A filled triangle makes fragments only at the pixel centres it covers, so
// one that covers none changes nothing in the picture, and leaving it out saves the rasteriser
// its vertices and setup. A model of millions of facets at a few hundred pixels across has far
// more facets than covered centres: most of them are smaller than a pixel and fall between
// centres.
//
// The test is conservative: a triangle is kept unless its box on the screen, widened by more
// than the rounding of the context's own transform and snapping can move a corner, holds no
// pixel centre in x or none in y. Triangles with a corner at or behind the eye, or far outside
// the view, are always kept. The pictures are therefore exactly those of drawing every triangle.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class PixelCentreSieve
{
  public:
    // A sieve for the current context's matrices and viewport, for points whose coordinates lie
    // within reach of 0 (after the drawing scale); inactive (keeping everything) when the context
    // draws anything but filled, single-sampled polygons into the frame.
    static PixelCentreSieve ForCurrentContext(double reach);
    // The same for the given matrices (column-major, as GL keeps them) and viewport (x, y,
    // width, height), for a context known to draw filled, single-sampled polygons.
    PixelCentreSieve(const float modelView[16], const float projection[16],
                     const std::array<int, 4>& viewport, double reach);
    PixelCentreSieve() = default;

    bool Active() const { return active; }
    // False only when the triangle of corners a, b and c (three coordinates each, as sent)
    // covers no pixel centre.
    bool MayCover(const float* a, const float* b, const float* c) const;

    class PointSieve;

  private:
    // A corner's place in the window less one half (where pixel centres fall on whole
    // numbers), in steps of 1/256 of a pixel rounded down, and how many steps the context may
    // place it otherwise; a negative marginX when the place tells nothing (at or behind the
    // eye, or far outside the view).
    struct Corner {
        std::int32_t x, y, marginX, marginY;
    };
    Corner Project(const float* p) const;
    static bool MayCover(const Corner& a, const Corner& b, const Corner& c);

    bool active = false;
    // The rows of projection times model view that give clip x, y and w.
    double row[3][4] = {};
    // The viewport's centre less one half, and its half sizes.
    double centreX = 0, centreY = 0, halfWidth = 0, halfHeight = 0;
    // How far the context's clip w may lie from the exact one over the model, and how many
    // steps its x and y may move through the divide, times w.
    double clipErrorW = 0, stepsX = 0, stepsY = 0;
};

// The sieve for triangles given by their corners' numbers among points (times scale, as
// they are sent), in the context sieve was made for. A mesh's facets share corners with their
// neighbours, and neighbours come close together: each point's place is kept for a while, so
// that most points are placed once, not once for each of the six or so facets around them.
// Throws std::bad_alloc.
class PixelCentreSieve::PointSieve
{
  public:
    PointSieve(const PixelCentreSieve& sieve, const float* points, float scale);
    bool MayCover(const int* corner);

  private:
    static constexpr std::size_t kKept = 8192;
    struct Kept {
        int point = -1;
        Corner corner;
    };
    PixelCentreSieve sieve;
    const float* points;
    float scale;
    std::vector<Kept> kept; // by the low bits of the point's number
};
