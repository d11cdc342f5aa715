#include "render/DrawingScale.h"

#include "stl/zuPowerOfTwoScale.h"

#include <algorithm>
#include <cmath>

double DrawingScaleOf(const float minimum[3], const float maximum[3])
{
    const double largest = zuLargestCoordinate(minimum, maximum);
    double extent = 0.0;
    for (int i = 0; i < 3; ++i)
        extent = std::max(extent, double(maximum[i]) - double(minimum[i]));
    // Written so that a box without a size (NaN) is drawn as it is.
    if (!std::isfinite(largest) || !std::isfinite(extent))
        return 1.0;
    if (const double down = zuScaleDownTo(largest, kDrawnSizeExponent); down != 1.0)
        return down;
    // A single point has no size to bring anywhere.
    if (extent > 0.0 && extent < std::ldexp(1.0, -kDrawnSizeExponent))
        return std::ldexp(1.0, -kDrawnSizeExponent - std::ilogb(extent));
    return 1.0;
}
