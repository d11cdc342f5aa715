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

  private:
    bool active = false;
    // The rows of projection times model view that give clip x, y and w.
    double row[3][4] = {};
    // The viewport's half sizes and centre.
    double halfWidth = 0, halfHeight = 0, centreX = 0, centreY = 0;
    // How far the context's clip x and y may lie from the exact ones, over the model.
    double clipErrorX = 0, clipErrorY = 0, clipErrorW = 0;
};
