// Pure arithmetic of the floor passes: the floor plane, shadow and mirror matrices, the
// line-plane intersection, inverse transforms by linear solving, and the picture steps of the
// soft shadow (6x6 reduction, 5x5 blur) and of the reflection (alpha rule). No GL state is
// touched here; every buffer returned belongs to the caller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The half-toning of the shadow: a checkerboard that lets every second pixel through, as
// 32 rows of 4 bytes in the layout glPolygonStipple takes. The shadow pass gets the same
// average from ReduceShadowPicture with a background picture, which is much cheaper than
// stippled drawing in the software rasteriser.
extern const std::array<std::uint8_t, 128> g_shadowStipple;

// Shadow colour (RGBA) of the projected model.
inline constexpr float kShadowColor[4] = {0.2f, 0.2f, 0.2f, 0.3f};
// The directional light is turned into a point this far away for the shadow projection.
inline constexpr float kShadowLightDistance = 100000.0f;
// Source pixels per side of one block of the reduced shadow picture.
inline constexpr int kShadowReduction = 6;
// Alpha of every mirrored pixel that is not black.
inline constexpr unsigned char kReflectionAlpha = 70;
// Lengths, dot products and pivots at or below this count as zero.
inline constexpr double kFloorDegenerate = 1e-13;

// Floor plane for a floor axis code (1 or other: model Z, 2: Y, 3: X) and a scene box:
// a unit normal along that axis and a point a twentieth of the box diagonal below the box.
void FloorPlaneFromBounds(int floorAxis, const float boundsMin[3], const float boundsMax[3],
                          double normal[3], double point[3]);

// Column-major 4x4 that projects homogeneous points from `light` onto `plane` (a, b, c, d).
void MakeShadowMatrix(const double plane[4], const double light[4], double out[16]);

// Column-major 4x4 that mirrors points in the plane through `point` with normal `normal`.
void MakeReflectionMatrix(const double normal[3], const double point[3], double out[16]);

// Intersection of the line p1-p2 with a plane; false (out untouched) when they are parallel.
bool IntersectLinePlane(const double p1[3], const double p2[3], const double normal[3],
                        const double point[3], double out[3]);

// Solves G x = (q, 1) for a column-major 4x4 G; false (out untouched) when G is singular.
bool InverseTransformPoint(const double matrix[16], const double q[3], double out[3]);

// Solves A x = v for a column-major 3x3 A; false (out untouched) when A is singular.
bool InverseTransformDirection(const double matrix[9], const double v[3], double out[3]);

// 5x5 weighted blur of an RGBA picture (rows bottom first). Edge pixels are normalised by the
// weights that fall inside. Returns a new buffer of the same size, empty when width or height
// is not positive.
std::vector<unsigned char> GaussianBlur5x5(int width, int height, const unsigned char* rgba);

// The shadow picture averaged over 6x6 blocks.
struct ReducedPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels; // RGBA, rows bottom first, alpha 255
};

// Reduces a width x height RGBA picture to max(2, width / 6) x max(2, height / 6). Leftover
// rows and columns past the last whole block are dropped. Pictures smaller than two blocks
// read only pixels that exist: a block coordinate past the edge reads the last row or column
// instead. Empty result when width or height is not positive.
// With `background` (the same size, the picture before the shadow was drawn) each block
// averages its pixels of both pictures: the shadow then covers half of every block, as the
// checkerboard of g_shadowStipple lets it, without the cost of stippled drawing.
ReducedPicture ReduceShadowPicture(int width, int height, const unsigned char* rgba,
                                   const unsigned char* background = nullptr);

// Turns a read-back mirrored picture into an overlay: alpha kReflectionAlpha where the pixel
// is not black (red + green + blue of 4 or more), else 0. Colours are kept.
void ApplyReflectionAlpha(unsigned char* rgba, std::size_t pixelCount);
