/*
 * Supplies the geometry and picture processing behind the floor, its shadow and its reflection.
 * The floor plane is placed under the model's bounding box, and the planar shadow and mirror
 * matrices are built from that plane, column-major as GL loads them. Points and directions are
 * mapped back through a matrix by a small LU solver, lines are cut by the plane, and the rendered
 * shadow and reflection pictures are blurred, shrunk by block averaging and given alpha.
 */
#include "render/FloorMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

// Builds 32 rows of 4 bytes each, alternating 0xAA and 0x55 from row to row, so that the set bits
// form a checkerboard.
constexpr std::array<std::uint8_t, 128> MakeStipple()
{
    std::array<std::uint8_t, 128> rows{};
    for (int row = 0; row < 32; ++row) {
        for (int b = 0; b < 4; ++b) {
            rows[static_cast<std::size_t>(row * 4 + b)] = (row % 2 == 0) ? 0xAA : 0x55;
        }
    }
    return rows;
}

// The weights are symmetric with 127 at the centre; the rows sum to 30, 128, 255, 128 and 30,
// hence the total of 571.
constexpr int kBlurKernel[5][5] = {
    {2, 7, 12, 7, 2},   {7, 31, 52, 31, 7}, {12, 52, 127, 52, 12},
    {7, 31, 52, 31, 7}, {2, 7, 12, 7, 2},
};
constexpr int kBlurKernelSum = 571;

// Solves a x = b for a column-major n x n matrix by LU decomposition with partial pivoting,
// each row scaled by its largest entry. False when a row is all zeros or a pivot is zero.
template <int N> bool SolveLinear(const double* columnMajor, const double* b, double* x)
{
    // Copies into row-major order so that row swaps exchange whole rows.
    double a[N][N];
    for (int r = 0; r < N; ++r) {
        for (int c = 0; c < N; ++c) {
            a[r][c] = columnMajor[c * N + r];
        }
    }
    // Pivots are compared by each entry divided by its row's largest magnitude, so that a row
    // multiplied by a large factor does not win the pivot on size alone.
    double scale[N];
    for (int r = 0; r < N; ++r) {
        double largest = 0.0;
        for (int c = 0; c < N; ++c) {
            largest = std::max(largest, std::fabs(a[r][c]));
        }
        if (largest == 0.0) {
            return false;
        }
        scale[r] = 1.0 / largest;
    }
    int order[N];
    for (int k = 0; k < N; ++k) {
        int pivotRow = k;
        // Starting below every weight means some row is always chosen, and a zero weight then
        // shows up as the zero-pivot failure below.
        double best = -1.0;
        for (int r = k; r < N; ++r) {
            const double weight = scale[r] * std::fabs(a[r][k]);
            if (weight > best) {
                best = weight;
                pivotRow = r;
            }
        }
        if (pivotRow != k) {
            for (int c = 0; c < N; ++c) {
                std::swap(a[pivotRow][c], a[k][c]);
            }
            std::swap(scale[pivotRow], scale[k]);
        }
        // Records the row swapped in at step k so that the right-hand side can be permuted in the
        // same sequence.
        order[k] = pivotRow;
        if (a[k][k] == 0.0) {
            return false;
        }
        for (int r = k + 1; r < N; ++r) {
            const double factor = a[r][k] / a[k][k];
            // The factor is stored where the eliminated entry was, so that a holds the unit lower
            // factor beneath its diagonal and the upper factor on and above it.
            a[r][k] = factor;
            for (int c = k + 1; c < N; ++c) {
                a[r][c] -= factor * a[k][c];
            }
        }
    }
    double y[N];
    for (int r = 0; r < N; ++r) {
        y[r] = b[r];
    }
    // Swaps must be replayed in the order they were made, since a later swap can move a row an
    // earlier one brought up.
    for (int k = 0; k < N; ++k) {
        std::swap(y[k], y[order[k]]);
    }
    // Forward substitution with the unit lower factor, then back substitution with the upper
    // factor dividing by its diagonal.
    for (int r = 0; r < N; ++r) {
        for (int c = 0; c < r; ++c) {
            y[r] -= a[r][c] * y[c];
        }
    }
    for (int r = N - 1; r >= 0; --r) {
        for (int c = r + 1; c < N; ++c) {
            y[r] -= a[r][c] * y[c];
        }
        y[r] /= a[r][r];
    }
    for (int r = 0; r < N; ++r) {
        x[r] = y[r];
    }
    return true;
}

} // namespace

const std::array<std::uint8_t, 128> g_shadowStipple = MakeStipple();

void FloorPlaneFromBounds(int floorAxis, const float boundsMin[3], const float boundsMax[3],
                          double normal[3], double point[3])
{
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        const float delta = boundsMax[i] - boundsMin[i];
        sum += static_cast<double>(delta) * static_cast<double>(delta);
    }
    // The diagonal is summed in double to avoid float overflow in the squares and then rounded to
    // float. For a box 3 by 4 by 0 the diagonal is 5, the gap 0.25, and with floorAxis 1 the floor
    // lies at z = minimum z minus 0.25.
    const float diagonal = static_cast<float>(std::sqrt(sum));
    const double gap = 0.05 * diagonal;
    // Axis index the floor is perpendicular to: 2 is the model's Y, 3 its X, anything else Z.
    const int axis = floorAxis == 2 ? 1 : floorAxis == 3 ? 0 : 2;
    for (int i = 0; i < 3; ++i) {
        normal[i] = 0.0;
        point[i] = 0.0;
    }
    normal[axis] = 1.0;
    point[axis] = boundsMin[axis] - gap;
}

// Projects points onto the plane a x + b y + c z + d = 0 as seen from light, as the dot product
// times the identity minus light times plane transposed. A light with w of 0 is a direction and
// one with w of 1 a point.
void MakeShadowMatrix(const double plane[4], const double light[4], double out[16])
{
    const double dot =
        plane[0] * light[0] + plane[1] * light[1] + plane[2] * light[2] + plane[3] * light[3];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            out[4 * c + r] = (r == c ? dot : 0.0) - light[r] * plane[c];
        }
    }
}

// The upper 3x3 is the mirror I − 2 n nᵀ / |n|², which needs no unit normal; a normal with squared
// length at or below kFloorDegenerate gives the identity instead.
void MakeReflectionMatrix(const double normal[3], const double point[3], double out[16])
{
    const double k = normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2];
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            const double unit = r == c ? 1.0 : 0.0;
            out[4 * c + r] = k > kFloorDegenerate ? unit - 2.0 * normal[r] * normal[c] / k : unit;
        }
        out[4 * c + 3] = 0.0;
    }
    // The translation is point minus the mirrored point, so that point itself maps to itself and
    // the mirror passes through it.
    for (int r = 0; r < 3; ++r) {
        double hp = 0.0;
        for (int c = 0; c < 3; ++c) {
            hp += out[4 * c + r] * point[c];
        }
        out[12 + r] = point[r] - hp;
    }
    out[15] = 1.0;
}

// Intersects the infinite line through p1 and p2, not the segment: t can fall outside 0 to 1. A
// line whose direction is nearly parallel to the plane returns false and leaves out untouched.
bool IntersectLinePlane(const double p1[3], const double p2[3], const double normal[3],
                        const double point[3], double out[3])
{
    double d = 0.0;
    double offset = 0.0;
    for (int i = 0; i < 3; ++i) {
        d += (p2[i] - p1[i]) * normal[i];
        offset += (p1[i] - point[i]) * normal[i];
    }
    if (std::fabs(d) <= kFloorDegenerate) {
        return false;
    }
    const double t = -offset / d;
    for (int i = 0; i < 3; ++i) {
        out[i] = p1[i] + t * (p2[i] - p1[i]);
    }
    return true;
}

// Solves matrix times x equals (q, 1) and returns the first three components without dividing by
// the fourth, which comes out 1 when the matrix's bottom row is 0 0 0 1.
bool InverseTransformPoint(const double matrix[16], const double q[3], double out[3])
{
    const double rhs[4] = {q[0], q[1], q[2], 1.0};
    double x[4];
    if (!SolveLinear<4>(matrix, rhs, x)) {
        return false;
    }
    out[0] = x[0];
    out[1] = x[1];
    out[2] = x[2];
    return true;
}

bool InverseTransformDirection(const double matrix[9], const double v[3], double out[3])
{
    return SolveLinear<3>(matrix, v, out);
}

// An invalid size or missing picture gives an empty vector. Alpha is blurred like the colours, and
// integer sums cannot overflow, since 255 times 571 is far below an int's range.
std::vector<unsigned char> GaussianBlur5x5(int width, int height, const unsigned char* rgba)
{
    std::vector<unsigned char> out;
    if (width <= 0 || height <= 0 || rgba == nullptr) {
        return out;
    }
    out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const bool innerRow = y >= 2 && y + 2 < height;
        for (int x = 0; x < width; ++x) {
            int sum[4] = {0, 0, 0, 0};
            int weightSum = 0;
            // Near the border, only the weights of pixels inside the picture are summed and
            // divided by, so edges are not darkened by missing neighbours; quotients are
            // truncated.
            if (innerRow && x >= 2 && x + 2 < width) {
                // Whole kernel inside: no bounds checks, fixed normaliser.
                const unsigned char* base = rgba + (y - 2) * stride + (x - 2) * 4;
                for (int ky = 0; ky < 5; ++ky) {
                    const unsigned char* p = base + ky * stride;
                    for (int kx = 0; kx < 5; ++kx, p += 4) {
                        const int w = kBlurKernel[ky][kx];
                        sum[0] += p[0] * w;
                        sum[1] += p[1] * w;
                        sum[2] += p[2] * w;
                        sum[3] += p[3] * w;
                    }
                }
                weightSum = kBlurKernelSum;
            } else {
                for (int dy = -2; dy <= 2; ++dy) {
                    const int sy = y + dy;
                    if (sy < 0 || sy >= height) {
                        continue;
                    }
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int sx = x + dx;
                        if (sx < 0 || sx >= width) {
                            continue;
                        }
                        const int w = kBlurKernel[dy + 2][dx + 2];
                        const unsigned char* p = rgba + sy * stride + sx * 4;
                        for (int ch = 0; ch < 4; ++ch) {
                            sum[ch] += p[ch] * w;
                        }
                        weightSum += w;
                    }
                }
            }
            unsigned char* o = out.data() + y * stride + x * 4;
            for (int ch = 0; ch < 4; ++ch) {
                o[ch] = static_cast<unsigned char>(sum[ch] / weightSum);
            }
        }
    }
    return out;
}

// Averages each n by n block of rgba, together with the same block of background when one is
// given, into one pixel with alpha 255. background must have the same width and height as rgba, as
// it is read with the same stride. The result is never smaller than 2 by 2, and an invalid input
// gives an empty picture.
ReducedPicture ReduceShadowPicture(int width, int height, const unsigned char* rgba,
                                   const unsigned char* background)
{
    ReducedPicture reduced;
    if (width <= 0 || height <= 0 || rgba == nullptr) {
        return reduced;
    }
    const int n = kShadowReduction;
    reduced.width = std::max(2, width / n);
    reduced.height = std::max(2, height / n);
    reduced.pixels.resize(static_cast<std::size_t>(reduced.width) * reduced.height * 4);

    // Source column of each block column; past the right edge of a tiny picture the last
    // column stands in, so nothing outside the picture is read.
    std::vector<int> sourceColumn(static_cast<std::size_t>(reduced.width) * n);
    for (std::size_t c = 0; c < sourceColumn.size(); ++c) {
        // For a width of n + 1, the reduced width is 2 and 2n columns are read; every column from
        // the width onwards reads the last column instead.
        sourceColumn[c] = std::min(static_cast<int>(c), width - 1) * 4;
    }
    const unsigned char* pictures[2] = {rgba, background};
    const int pictureCount = background != nullptr ? 2 : 1;
    // With a background, each output pixel divides by 2 n² samples, giving the plain mean of both
    // pictures' blocks.
    const std::uint32_t divisor = static_cast<std::uint32_t>(n * n * pictureCount);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(reduced.width) * 3);
    for (int i = 0; i < reduced.height; ++i) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int picture = 0; picture < pictureCount; ++picture) {
            for (int k = 0; k < n; ++k) {
                // Rows past the bottom reuse the last row, as columns do on the right.
                const int row = std::min(i * n + k, height - 1);
                const unsigned char* src = pictures[picture] + row * stride;
                const int* column = sourceColumn.data();
                std::uint32_t* sum = sums.data();
                for (int j = 0; j < reduced.width; ++j, sum += 3) {
                    std::uint32_t r = 0, g = 0, b = 0;
                    for (int kk = 0; kk < n; ++kk) {
                        const unsigned char* p = src + *column++;
                        r += p[0];
                        g += p[1];
                        b += p[2];
                    }
                    sum[0] += r;
                    sum[1] += g;
                    sum[2] += b;
                }
            }
        }
        unsigned char* dst =
            reduced.pixels.data() + static_cast<std::size_t>(i) * reduced.width * 4;
        for (int j = 0; j < reduced.width; ++j, dst += 4) {
            dst[0] = static_cast<unsigned char>(sums[j * 3 + 0] / divisor);
            dst[1] = static_cast<unsigned char>(sums[j * 3 + 1] / divisor);
            dst[2] = static_cast<unsigned char>(sums[j * 3 + 2] / divisor);
            dst[3] = 255;
        }
    }
    return reduced;
}

void ApplyReflectionAlpha(unsigned char* rgba, std::size_t pixelCount)
{
    for (std::size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        const int brightness = rgba[0] + rgba[1] + rgba[2];
        // A pixel whose red, green and blue sum below 4, near black, becomes fully transparent;
        // every other pixel takes kReflectionAlpha.
        rgba[3] = brightness < 4 ? 0 : kReflectionAlpha;
    }
}
