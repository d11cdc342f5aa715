// zuPointView: points stored as three coordinates each (float from a binary file, double from
// text), read as doubles, the precision the weld compares in. zuWeldDistance is the distance
// the weld compares with its tolerance, the same expression everywhere.
#pragma once

#include <cmath>
#include <cstddef>

#include "stl/zuPoint3.h"

template <class T> struct zuPointView {
    const T* xyz;

    zuPoint3 operator[](std::size_t i) const
    {
        const T* p = xyz + 3 * i;
        return {static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
    }
    double Coordinate(std::size_t i, int axis) const
    {
        return static_cast<double>(xyz[3 * i + axis]);
    }
    void Prefetch(std::size_t i) const { __builtin_prefetch(xyz + 3 * i); }
};

inline double zuWeldDistance(const zuPoint3& a, const zuPoint3& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
