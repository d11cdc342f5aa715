// Scaling by a power of two, which binary floating point does exactly (short of overflow and
// underflow): how a model far beyond any real size is brought into the range that single
// precision arithmetic on it can hold, with results that are those of the model at that size.
#pragma once

#include <algorithm>
#include <cmath>

// The largest magnitude of the coordinates of the box from low to high.
inline double zuLargestCoordinate(const float low[3], const float high[3])
{
    double largest = 0.0;
    for (int k = 0; k < 3; ++k)
        largest = std::max({largest, std::fabs(double(low[k])), std::fabs(double(high[k]))});
    return largest;
}

// 1 while largest is below 2^exponent (or not finite), else the power of two that brings it
// between 2^exponent and twice that.
inline double zuScaleDownTo(double largest, int exponent)
{
    if (!std::isfinite(largest) || !(largest >= std::ldexp(1.0, exponent)))
        return 1.0;
    return std::ldexp(1.0, exponent - std::ilogb(largest));
}
