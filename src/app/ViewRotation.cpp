/*
 * Works on a row-major 3x3 rotation. A drag builds an increment about an axis in the screen plane,
 * multiplies it onto the current rotation and re-orthonormalises, so rounding does not let
 * repeated products drift away from a rotation. Floor codes cycle and map to the scene setup's
 * standard rotations.
 */
#include "app/ViewRotation.h"

#include "render/RotationMath.h"
#include "render/SceneSetup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

void NormalizeRow(double rotation[9], int row)
{
    Normalize3(rotation + 3 * row, rotation + 3 * row);
}

void Cross(const double a[3], const double b[3], double out[3])
{
    // Computed into temporaries first, so out may be the same array as a or b.
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

} // namespace

void Reorthonormalize(double m[9])
{
    NormalizeRow(m, 0);
    NormalizeRow(m, 1);
    // Row 2 is made perpendicular to rows 0 and 1, then row 1 is rebuilt from rows 2 and 0, so all
    // three rows end up mutually perpendicular while row 0 keeps its direction.
    Cross(m, m + 3, m + 6);
    NormalizeRow(m, 2);
    Cross(m + 6, m, m + 3);
    NormalizeRow(m, 1);
}

void ApplyDragToRotation(double rotation[9], int dx, int dy, int windowSize)
{
    const double x = dx;
    const double y = dy;
    const double size = std::max(windowSize, 1);
    // The degree factors cancel, leaving distance/size times pi. A drag of size/2 straight up (dx
    // 0, dy size/2) gives pi/2 about axis (-1, 0, 0).
    const double angle = (std::sqrt(x * x + y * y) / size) * 180.0 * std::numbers::pi / 180.0;
    const double length = std::sqrt(y * y + x * x + 0.0);
    double axis[3] = {0.0, 0.0, 0.0};
    // A drag of no length keeps the axis all zero instead of dividing by zero.
    if (length > 1e-13) {
        axis[0] = -y / length;
        axis[1] = x / length;
    }
    double increment[9];
    RotationAboutAxis(axis, angle, increment);
    MultiplyMatrix3(rotation, increment, rotation);
    Reorthonormalize(rotation);
}

int NextFloorCode(int floorCode)
{
    switch (floorCode) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 3;
    default:
        return 0;
    }
}

bool PresetRotation(int floorCode, int axisAngle, double out[9])
{
    // Floor code 1 stands on Z, 2 on Y, 3 on X: the scene setup's vertical axes 2, 1, 0.
    switch (floorCode) {
    case 1:
        StandardRotation(2, axisAngle, out);
        return true;
    case 2:
        StandardRotation(1, axisAngle, out);
        return true;
    case 3:
        StandardRotation(0, axisAngle, out);
        return true;
    default:
        return false;
    }
}
