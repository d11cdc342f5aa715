// The figures of a welded mesh worked out in the plainest way, to check zuMeasureMesh against:
// a std::map from each edge to the facets along it, a search through the facets for the
// shells, and long double sums taken from the origin (the volume agrees only for a closed
// mesh, where it does not depend on that point). It follows the counting rules written
// beside zuMeshFigures and shares no code with it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "stl/zuMesh.h"

namespace stltest
{

struct ReferenceFigures {
    int degenerateFacets = 0;
    int shells = 0;
    std::int64_t edges = 0;
    std::int64_t openEdges = 0;
    std::int64_t nonManifoldEdges = 0;
    std::int64_t inconsistentEdges = 0;
    bool closed = false;
    long double area = 0;
    long double volume = 0;
    long double volumeScale = 0; // the sum of the tetrahedra's sizes, for a tolerance
};

inline ReferenceFigures MeasureByReference(const zuMesh& mesh)
{
    ReferenceFigures r;
    const int facets = mesh.FacetCount();
    const std::int32_t* index = mesh.Indices();
    const float* position = mesh.Positions();
    const auto corner = [&](int f, int k) {
        const float* p = position + 3 * static_cast<std::size_t>(index[3 * f + k]);
        return std::vector<long double>{p[0], p[1], p[2]};
    };
    std::vector<bool> degenerate(static_cast<std::size_t>(facets));
    // Edge (low, high) -> the facets along it, each with whether it runs from low to high.
    std::map<std::pair<int, int>, std::vector<std::pair<int, bool>>> edges;
    for (int f = 0; f < facets; ++f) {
        const auto a = corner(f, 0), b = corner(f, 1), c = corner(f, 2);
        // The degenerate test as the rule words it: in double, (b - a) x (c - a).
        const double u[3] = {double(b[0]) - double(a[0]), double(b[1]) - double(a[1]),
                             double(b[2]) - double(a[2])};
        const double v[3] = {double(c[0]) - double(a[0]), double(c[1]) - double(a[1]),
                             double(c[2]) - double(a[2])};
        const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                             u[0] * v[1] - u[1] * v[0]};
        const double length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        r.area += length / 2;
        const long double tetrahedron =
            (a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
             a[2] * (b[0] * c[1] - b[1] * c[0])) /
            6;
        r.volume += tetrahedron;
        r.volumeScale += std::fabs(tetrahedron);
        // No longer than 1e-13, or, with every coordinate below 1, than 1e-13 times the
        // square of the largest.
        long double largest = 0;
        for (const auto& p : {a, b, c})
            for (long double x : p)
                largest = std::max(largest, std::fabs(x));
        if (!(length > 1e-13 * std::min(1.0, double(largest * largest)))) {
            degenerate[static_cast<std::size_t>(f)] = true;
            ++r.degenerateFacets;
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const int from = index[3 * f + k], to = index[3 * f + (k + 1) % 3];
            edges[{std::min(from, to), std::max(from, to)}].push_back({f, from < to});
        }
    }

    std::vector<std::vector<int>> neighbours(static_cast<std::size_t>(facets));
    for (const auto& [edge, along] : edges) {
        ++r.edges;
        if (along.size() == 1)
            ++r.openEdges;
        else if (along.size() >= 3)
            ++r.nonManifoldEdges;
        else if (along[0].second == along[1].second)
            ++r.inconsistentEdges;
        // Each facet along the edge is joined to the first one: a star, not every pair.
        const int first = along[0].first;
        for (std::size_t k = 1; k < along.size(); ++k) {
            neighbours[static_cast<std::size_t>(first)].push_back(along[k].first);
            neighbours[static_cast<std::size_t>(along[k].first)].push_back(first);
        }
    }
    r.closed =
        r.edges > 0 && r.openEdges == 0 && r.nonManifoldEdges == 0 && r.inconsistentEdges == 0;

    std::vector<bool> seen(static_cast<std::size_t>(facets));
    for (int start = 0; start < facets; ++start) {
        if (seen[static_cast<std::size_t>(start)] || degenerate[static_cast<std::size_t>(start)])
            continue;
        ++r.shells;
        std::vector<int> stack{start};
        seen[static_cast<std::size_t>(start)] = true;
        while (!stack.empty()) {
            const int f = stack.back();
            stack.pop_back();
            for (int g : neighbours[static_cast<std::size_t>(f)])
                if (!seen[static_cast<std::size_t>(g)]) {
                    seen[static_cast<std::size_t>(g)] = true;
                    stack.push_back(g);
                }
        }
    }
    return r;
}

} // namespace stltest
