#include "stl/zuEdgeOutline.h"

#include "stl/zuMesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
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
            incidence.push_back(static_cast<std::uint64_t>(ends[slot]) << 32 | slot);
        std::sort(incidence.begin(), incidence.end());
    }

    std::vector<std::int32_t> Run()
    {
        // The chains from every end and fork first, then the loops that are left.
        for (std::size_t at = 0; at < incidence.size();) {
            const auto [first, last] = Group(VertexOf(incidence[at]));
            if (last - first != 2)
                for (std::size_t k = first; k < last; ++k)
                    Walk(SlotOf(incidence[k]));
            at = last;
        }
        for (std::size_t slot = 0; slot < ends.size(); slot += 2)
            Walk(slot);
        return std::move(outline);
    }

  private:
    static std::int32_t VertexOf(std::uint64_t entry)
    {
        return static_cast<std::int32_t>(entry >> 32);
    }
    static std::size_t SlotOf(std::uint64_t entry) { return entry & 0xFFFFFFFFu; }

    // The range of incidence of vertex v.
    std::pair<std::size_t, std::size_t> Group(std::int32_t v) const
    {
        const std::uint64_t low = static_cast<std::uint64_t>(v) << 32;
        const auto first = std::lower_bound(incidence.begin(), incidence.end(), low);
        const auto last = std::lower_bound(first, incidence.end(), low + (std::uint64_t{1} << 32));
        return {static_cast<std::size_t>(first - incidence.begin()),
                static_cast<std::size_t>(last - incidence.begin())};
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
            const std::size_t onward = SlotOf(incidence[first]) / 2 == slot / 2
                                           ? SlotOf(incidence[first + 1])
                                           : SlotOf(incidence[first]);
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
    // The vertex in the high 32 bits, the slot of ends in the low ones.
    std::vector<std::uint64_t> incidence;
    std::vector<bool> visited;
    std::vector<std::int32_t> outline;
};

} // namespace

std::vector<std::int32_t> zuOutlineEdges(const zuMesh& mesh, const std::vector<std::int32_t>& ends)
{
    zuPoint3 min, max;
    // A slot must fit in 32 bits.
    if (!mesh.Bounds(min, max) || ends.size() > UINT32_MAX)
        return ends;
    const double diagonal =
        std::sqrt((max.x - min.x) * (max.x - min.x) + (max.y - min.y) * (max.y - min.y) +
                  (max.z - min.z) * (max.z - min.z));
    return OutlineWalk(mesh, ends, diagonal * kOutlineShare).Run();
}
