/*
 * Small 3x3 matrix helpers for row vectors, so each matrix is the transpose of its usual
 * column-vector form. Products go left to right: v * A * B applies A first, then B.
 */
#include "render/RotationMath.h"

#include <cmath>

double Normalize3(const double v[3], double out[3])
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Vectors shorter than this are treated as having no direction, and their output is all zeros
    // rather than a division by a near-zero length.
    if (length > 1e-13) {
        for (int i = 0; i < 3; ++i)
            out[i] = v[i] / length;
    } else {
        out[0] = out[1] = out[2] = 0.0;
    }
    return length;
}

void RotationAboutAxis(const double axis[3], double angle, double out[9])
{
    const double x = axis[0], y = axis[1], z = axis[2];
    const double c = std::cos(angle), s = std::sin(angle), k = 1.0 - c;
    // Rodrigues' form transposed: with axis (0,0,1) and a quarter turn, row (1,0,0) becomes
    // (0,1,0).
    out[0] = c + x * x * k;
    out[1] = x * y * k + z * s;
    out[2] = x * z * k - y * s;
    out[3] = x * y * k - z * s;
    out[4] = c + y * y * k;
    out[5] = y * z * k + x * s;
    out[6] = x * z * k + y * s;
    out[7] = y * z * k - x * s;
    out[8] = c + z * z * k;
}

void MultiplyMatrix3(const double left[9], const double right[9], double out[9])
{
    // The product goes to a temporary first, so out may alias left or right without overwriting
    // inputs still needed.
    double result[9];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            result[row * 3 + col] = left[row * 3] * right[col] +
                                    left[row * 3 + 1] * right[3 + col] +
                                    left[row * 3 + 2] * right[6 + col];
    for (int i = 0; i < 9; ++i)
        out[i] = result[i];
}

void RotationX(double angle, double out[9])
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double m[9] = {1, 0, 0, 0, c, s, 0, -s, c};
    for (int i = 0; i < 9; ++i)
        out[i] = m[i];
}

void RotationY(double angle, double out[9])
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double m[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
    for (int i = 0; i < 9; ++i)
        out[i] = m[i];
}

void RotationZ(double angle, double out[9])
{
    const double c = std::cos(angle), s = std::sin(angle);
    // With t = pi/2, the first row is (0,1,0), so the row vector (1,0,0) turns to (0,1,0), the
    // same sense as RotationAboutAxis.
    const double m[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        out[i] = m[i];
}

void IdentityMatrix3(double out[9])
{
    // Indices 0, 4 and 8 are the diagonal, the only ones with i % 4 == 0.
    for (int i = 0; i < 9; ++i)
        out[i] = (i % 4 == 0) ? 1.0 : 0.0;
}
