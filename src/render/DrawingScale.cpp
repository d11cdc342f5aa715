#include "render/DrawingScale.h"

#include <algorithm>
#include <cmath>

double DrawingScaleOf(const float minimum[3], const float maximum[3])
{
    double largest = 0.0;
    for (int i = 0; i < 3; ++i)
        largest = std::max({largest, std::fabs(double(minimum[i])), std::fabs(double(maximum[i]))});
    // Written so that a box without a size (NaN) is drawn as it is.
    if (!(largest >= std::ldexp(1.0, kDrawnSizeExponent)) || !std::isfinite(largest))
        return 1.0;
    return std::ldexp(1.0, kDrawnSizeExponent - std::ilogb(largest));
}
