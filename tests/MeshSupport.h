// Compact meshes for tests, made from plain lists: positions (x, y, z each), three point
// indices per facet and one normal per facet (z up when none is given).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "stl/zuMesh.h"

inline std::shared_ptr<zuMesh> MakeMesh(const std::vector<float>& positions,
                                        const std::vector<int>& indices,
                                        std::vector<float> normals = {})
{
    if (normals.empty())
        for (std::size_t f = 0; f < indices.size() / 3; ++f)
            normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
    LargeArray<float> p(positions.size());
    std::copy(positions.begin(), positions.end(), p.begin());
    LargeArray<std::int32_t> i(indices.size());
    std::copy(indices.begin(), indices.end(), i.begin());
    LargeArray<float> n(normals.size());
    std::copy(normals.begin(), normals.end(), n.begin());
    zuPoint3 min{0, 0, 0}, max{0, 0, 0};
    for (std::size_t k = 0; k + 2 < positions.size(); k += 3) {
        const zuPoint3 q{positions[k], positions[k + 1], positions[k + 2]};
        if (k == 0)
            min = max = q;
        min = {std::min(min.x, q.x), std::min(min.y, q.y), std::min(min.z, q.z)};
        max = {std::max(max.x, q.x), std::max(max.y, q.y), std::max(max.z, q.z)};
    }
    return std::make_shared<zuMesh>(std::move(p), std::move(i), std::move(n), min, max);
}
