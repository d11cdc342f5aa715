#include "render/DrawingScale.h"

#include <algorithm>
#include <cmath>

double DrawingScaleOf(const float minimum[3], const float maximum[3])
{
    double largest = 0.0, extent = 0.0;
    for (int i = 0; i < 3; ++i) {
        largest = std::max({largest, std::fabs(double(minimum[i])), std::fabs(double(maximum[i]))});
        extent = std::max(extent, double(maximum[i]) - double(minimum[i]));
    }
    // Written so that a box without a size (NaN) is drawn as it is.
    if (!std::isfinite(largest) || !std::isfinite(extent))
        return 1.0;
    if (largest >= std::ldexp(1.0, kDrawnSizeExponent))
        return std::ldexp(1.0, kDrawnSizeExponent - std::ilogb(largest));
    // A single point has no size to bring anywhere.
    if (extent > 0.0 && extent < std::ldexp(1.0, -kDrawnSizeExponent))
        return std::ldexp(1.0, -kDrawnSizeExponent - std::ilogb(extent));
    return 1.0;
}
