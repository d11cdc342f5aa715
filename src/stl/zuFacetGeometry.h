// How the reader takes one facet from its three corners and the file's normal: whether it is
// kept, whether its second and third corners swap so that the winding follows the file's
// normal, and the unit normal it keeps. Every path that reads facets (binary, text, the
// normals read back after the weld) goes through these, so that they agree to the last bit.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "stl/zuPoint3.h"

namespace zuFacetGeometry
{

inline bool IsFinite(const zuPoint3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

inline double Length(const zuPoint3& p)
{
    return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

inline zuPoint3 Scaled(const zuPoint3& p, double s)
{
    return {p.x * s, p.y * s, p.z * s};
}

// Whether corners p0, p1, p2 whose sides from p0 have the cross product wLength long span an
// area: wLength above 1e-13, or, for corners within 1 of the origin in every coordinate, above
// 1e-13 times the square of their largest coordinate. The limit stands for the noise that
// rounding leaves in a cross product, and that noise shrinks with the coordinates: a model
// written in large units (metres, for a part of a few millimetres) would otherwise lose facets
// that the same model in millimetres keeps. NaN spans no area.
inline bool SpansArea(const zuPoint3& p0, const zuPoint3& p1, const zuPoint3& p2, double wLength)
{
    if (wLength > 1e-13)
        return true;
    double largest = 0.0;
    for (const zuPoint3* p : {&p0, &p1, &p2})
        largest = std::max({largest, std::fabs(p->x), std::fabs(p->y), std::fabs(p->z)});
    return largest < 1.0 && wLength > 1e-13 * largest * largest;
}

// Twice the area of the facet with corners p0, p1, p2 (x, y, z each, as a mesh stores them):
// the length of the cross product of its sides from p0, worked out in double.
inline double TwiceArea(const float* p0, const float* p1, const float* p2)
{
    const double ax = double(p1[0]) - p0[0], ay = double(p1[1]) - p0[1], az = double(p1[2]) - p0[2];
    const double bx = double(p2[0]) - p0[0], by = double(p2[1]) - p0[1], bz = double(p2[2]) - p0[2];
    const double wx = ay * bz - az * by, wy = az * bx - ax * bz, wz = ax * by - ay * bx;
    return std::sqrt(wx * wx + wy * wy + wz * wz);
}

// The unit normal of the corners in their own order, or zero when they span no area.
inline zuPoint3 CornerNormal(const zuPoint3& p0, const zuPoint3& p1, const zuPoint3& p2)
{
    const zuPoint3 e1{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const zuPoint3 e2{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
    const zuPoint3 w{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                     e1.x * e2.y - e1.y * e2.x};
    const double wLength = Length(w);
    return SpansArea(p0, p1, p2, wLength) ? Scaled(w, 1.0 / wLength) : zuPoint3{0, 0, 0};
}

// The file's normal scaled to unit length when it is usable. Many exporters write zeros and
// leave the normal to the reader; lit with a zero normal the facet would be black.
inline bool FileNormal(const zuPoint3& fileNormal, zuPoint3& unit)
{
    const double fLength = Length(fileNormal);
    if (!(fLength > 1e-13 && std::isfinite(fLength)))
        return false;
    unit = Scaled(fileNormal, 1.0 / fLength);
    return true;
}

} // namespace zuFacetGeometry

struct zuFacetFrame {
    bool kept = false;    // finite corners spanning an area
    bool swapped = false; // the second and third corners swap
    zuPoint3 normal{0, 0, 0};
};

inline zuFacetFrame zuTakeFacet(const zuPoint3& p0, const zuPoint3& p1, const zuPoint3& p2,
                                const zuPoint3& fileNormal)
{
    using namespace zuFacetGeometry;
    zuFacetFrame frame;
    // A corner at infinity or NaN has no place in the model and would poison its bounds.
    if (!IsFinite(p0) || !IsFinite(p1) || !IsFinite(p2))
        return frame;
    const zuPoint3 u = CornerNormal(p0, p1, p2);
    const double uLength = Length(u);
    // Written so that a NaN (from an overflowing cross product) counts as degenerate too.
    if (!(uLength > 0.9))
        return frame;
    zuPoint3 m = u;
    FileNormal(fileNormal, m);
    const double mLength = Length(m);
    double s = 0.0;
    if (mLength > 1e-13 && uLength > 1e-13) {
        s = (m.x * u.x + m.y * u.y + m.z * u.z) / (mLength * uLength);
        s = std::clamp(s, -1.0, 1.0);
    }
    frame.kept = true;
    frame.swapped = s < 0;
    frame.normal = m;
    return frame;
}

// The normal zuTakeFacet keeps for a facet it keeps, without the rest of its work.
inline zuPoint3 zuKeptNormal(const zuPoint3& p0, const zuPoint3& p1, const zuPoint3& p2,
                             const zuPoint3& fileNormal)
{
    zuPoint3 m;
    if (zuFacetGeometry::FileNormal(fileNormal, m))
        return m;
    return zuFacetGeometry::CornerNormal(p0, p1, p2);
}
