#include "stl/zuEdgeOutline.h"

#include "stl/zuMesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace
{

class OutlineWalk
{
  public:
    OutlineWalk(const zuMesh& mesh, const std::vector<std::int32_t>& ends, double tolerance)
        : positions(mesh.Positions()), ends(ends), squaredTolerance(tolerance * tolerance),
          visited(ends.size() / 2, false)
    {
        // Each end of each edge, by its vertex: the edges at a vertex lie together.
        incidence.reserve(ends.size());
        for (std::size_t slot = 0; slot < ends.size(); ++slot)
            incidence.emplace_back(ends[slot], slot);
        std::sort(incidence.begin(), incidence.end());
    }

    std::vector<std::int32_t> Run()
    {
        // The chains from every end and fork first, then the loops that are left.
        for (std::size_t at = 0; at < incidence.size();) {
            const auto [first, last] = Group(incidence[at].first);
            if (last - first != 2)
                for (std::size_t k = first; k < last; ++k)
                    Walk(incidence[k].second);
            at = last;
        }
        for (std::size_t slot = 0; slot < ends.size(); slot += 2)
            Walk(slot);
        return std::move(outline);
    }

  private:
    // The range of incidence of vertex v.
    std::pair<std::size_t, std::size_t> Group(std::int32_t v) const
    {
        const auto range =
            std::equal_range(incidence.begin(), incidence.end(), std::pair{v, std::size_t{0}},
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        return {static_cast<std::size_t>(range.first - incidence.begin()),
                static_cast<std::size_t>(range.second - incidence.begin())};
    }

    double SquaredDistance(std::int32_t a, std::int32_t b) const
    {
        const float* p = positions + 3 * static_cast<std::size_t>(a);
        const float* q = positions + 3 * static_cast<std::size_t>(b);
        const double dx = double(p[0]) - q[0], dy = double(p[1]) - q[1], dz = double(p[2]) - q[2];
        return dx * dx + dy * dy + dz * dz;
    }

    void Keep(std::int32_t from, std::int32_t to)
    {
        if (from != to)
            outline.insert(outline.end(), {from, to});
    }

    // Follows the chain that leaves along the edge of slot (from the vertex at slot) until an
    // end, a fork or an edge already walked.
    void Walk(std::size_t slot)
    {
        if (visited[slot / 2])
            return;
        std::int32_t kept = ends[slot];
        for (;;) {
            visited[slot / 2] = true;
            const std::int32_t next = ends[slot ^ 1];
            const auto [first, last] = Group(next);
            if (last - first != 2) {
                Keep(kept, next);
                return;
            }
            const std::size_t onward = incidence[first].second / 2 == slot / 2
                                           ? incidence[first + 1].second
                                           : incidence[first].second;
            if (visited[onward / 2]) {
                Keep(kept, next);
                return;
            }
            if (SquaredDistance(kept, next) >= squaredTolerance) {
                Keep(kept, next);
                kept = next;
            }
            slot = onward;
        }
    }

    const float* positions;
    const std::vector<std::int32_t>& ends;
    const double squaredTolerance;
    std::vector<std::pair<std::int32_t, std::size_t>> incidence;
    std::vector<bool> visited;
    std::vector<std::int32_t> outline;
};

} // namespace

std::vector<std::int32_t> zuOutlineEdges(const zuMesh& mesh, const std::vector<std::int32_t>& ends)
{
    zuPoint3 min, max;
    if (!mesh.Bounds(min, max))
        return ends;
    const double diagonal =
        std::sqrt((max.x - min.x) * (max.x - min.x) + (max.y - min.y) * (max.y - min.y) +
                  (max.z - min.z) * (max.z - min.z));
    return OutlineWalk(mesh, ends, diagonal * kOutlineShare).Run();
}
