#include "stl/zuCoarseMesh.h"

#include "stl/zuFacetGeometry.h"
#include "stl/zuPowerOfTwoScale.h"
#include "stl/zuTwoThreads.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>

namespace
{

// A grid is never finer than this many cells, so that a cell's number fits 32 bits.
constexpr std::int64_t kMaxCells = std::int64_t{1} << 31;
// Models with fewer facets are drawn whole at the pace of the mouse anyway, unless they fill
// the picture more than this many times over (at 800 x 600, a frame's filling alone would take
// longer than a twentieth of a second here).
constexpr int kCoarseFrom = 100000;
constexpr double kFillHeavy = 250.0;
// The finest grid of the copies: with a model filling an 800 x 600 view, its cells are about 4
// pixels across.
constexpr int kFinestGrid = 160;
// The most facets the coarsest copy of a surface has: four times the copy it stopped before.
constexpr int kLargestCoarsest = 8000;

struct Cluster {
    float sum[3] = {0, 0, 0};
    std::uint32_t count = 0;
    std::uint32_t cell = 0;
};

// The clusters of the cells met so far, by cell number: a table that grows with the cells a
// surface passes through (a few per cell along its length), so that it stays in the cache where
// a table of every cell of the grid would not.
class CellClusters
{
  public:
    CellClusters() : slots(4096, kEmpty) {}

    // The cluster of cell, a new one when the cell is met first.
    std::uint32_t At(std::uint32_t cell)
    {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t s = Hash(cell) & mask;; s = (s + 1) & mask) {
            const std::uint64_t slot = slots[s];
            if (slot == kEmpty) {
                const auto id = static_cast<std::uint32_t>(clusters.size());
                slots[s] = (std::uint64_t{cell} << 32) | id;
                clusters.emplace_back().cell = cell;
                if (2 * clusters.size() > slots.size())
                    Grow();
                return id;
            }
            if (static_cast<std::uint32_t>(slot >> 32) == cell)
                return static_cast<std::uint32_t>(slot);
        }
    }

    std::vector<Cluster> clusters;

  private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

    static std::size_t Hash(std::uint32_t cell)
    {
        const std::uint64_t h = cell * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }

    void Grow()
    {
        std::vector<std::uint64_t> old(2 * slots.size(), kEmpty);
        old.swap(slots);
        const std::size_t mask = slots.size() - 1;
        for (const std::uint64_t slot : old) {
            if (slot == kEmpty)
                continue;
            std::size_t s = Hash(static_cast<std::uint32_t>(slot >> 32)) & mask;
            while (slots[s] != kEmpty)
                s = (s + 1) & mask;
            slots[s] = slot;
        }
    }

    std::vector<std::uint64_t> slots; // cell << 32 | cluster
};

// The coarse facets met so far, each by its three clusters turned so that the smallest comes
// first: the same triangle with the same winding is one entry. Open addressing over a table a
// power of two long, at most half full.
class TriangleSet
{
  public:
    TriangleSet() : slots(1024, kEmpty) {}

    // False when the triangle was there already.
    bool Insert(std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        if (b < a && b < c)
            std::tie(a, b, c) = std::tuple(b, c, a);
        else if (c < a && c < b)
            std::tie(a, b, c) = std::tuple(c, a, b);
        if (2 * (triangles.size() / 3 + 1) > slots.size())
            Grow();
        const std::size_t mask = slots.size() - 1;
        for (std::size_t s = Hash(a, b, c) & mask;; s = (s + 1) & mask) {
            const std::uint32_t t = slots[s];
            if (t == kEmpty) {
                slots[s] = static_cast<std::uint32_t>(triangles.size() / 3);
                triangles.insert(triangles.end(), {a, b, c});
                return true;
            }
            if (triangles[3 * t] == a && triangles[3 * t + 1] == b && triangles[3 * t + 2] == c)
                return false;
        }
    }

    std::vector<std::uint32_t> triangles; // three clusters each, in the order met

  private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

    static std::size_t Hash(std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        std::uint64_t h = a * 0x9E3779B97F4A7C15ull;
        h ^= (b + (h >> 29)) * 0xC2B2AE3D27D4EB4Full;
        h ^= (c + (h >> 31)) * 0x165667B19E3779F9ull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }

    void Grow()
    {
        slots.assign(2 * slots.size(), kEmpty);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t t = 0; t < triangles.size() / 3; ++t) {
            std::size_t s =
                Hash(triangles[3 * t], triangles[3 * t + 1], triangles[3 * t + 2]) & mask;
            while (slots[s] != kEmpty)
                s = (s + 1) & mask;
            slots[s] = static_cast<std::uint32_t>(t);
        }
    }

    std::vector<std::uint32_t> slots;
};

// The grid's cells: which cell a corner falls into.
struct Grid {
    float origin[3];
    bool wide; // the box spans more than a float holds: offsets in double
    double inverse;
    std::int64_t counts[3];
    float sumScale;

    std::uint32_t CellOf(const float* p) const
    {
        std::int64_t index = 0;
        for (int k = 2; k >= 0; --k) {
            const double offset =
                wide ? double(p[k]) - double(origin[k]) : double(p[k] - origin[k]);
            const auto i = std::clamp<std::int64_t>(static_cast<std::int64_t>(offset * inverse), 0,
                                                    counts[k] - 1);
            index = index * counts[k] + i;
        }
        return static_cast<std::uint32_t>(index);
    }
};

// The clusters met and the coarse facets kept over a run of the source's facets.
struct Share {
    CellClusters cells;
    TriangleSet kept;
    std::vector<int> keptFrom; // the facet each kept triangle came from first

    void Gather(const zuFacetSource& source, const Grid& grid, int begin, int end)
    {
        // Neighbouring facets of a mesh share corners, whose clusters are known from the facet
        // before; corners next to each other often share a cell, whose cluster needs no
        // lookup either.
        std::uint32_t before[9] = {}, beforeCluster[3] = {};
        bool beforeMet = false;
        std::uint32_t lastCell = 0xFFFFFFFFu, lastCluster = 0;
        const auto clusterOf = [&](const float* p) {
            std::uint32_t bits[3];
            std::memcpy(bits, p, sizeof bits);
            if (beforeMet)
                for (int m = 0; m < 3; ++m)
                    if (bits[0] == before[3 * m] && bits[1] == before[3 * m + 1] &&
                        bits[2] == before[3 * m + 2])
                        return beforeCluster[m];
            const std::uint32_t cell = grid.CellOf(p);
            if (cell != lastCell) {
                lastCell = cell;
                lastCluster = cells.At(cell);
            }
            return lastCluster;
        };
        const auto add = [&](std::uint32_t id, const float* p) {
            Cluster& cluster = cells.clusters[id];
            for (int k = 0; k < 3; ++k)
                cluster.sum[k] += p[k] * grid.sumScale;
            ++cluster.count;
        };
        constexpr int kRun = 256;
        float corners[9 * kRun];
        for (int first = begin; first < end; first += kRun) {
            const int count = std::min(kRun, end - first);
            source.CornerRun(first, count, corners);
            for (int i = 0; i < count; ++i) {
                const float* p = corners + 9 * i;
                const std::uint32_t a = clusterOf(p);
                const std::uint32_t b = clusterOf(p + 3);
                const std::uint32_t c = clusterOf(p + 6);
                add(a, p);
                add(b, p + 3);
                add(c, p + 6);
                std::memcpy(before, p, sizeof before);
                beforeCluster[0] = a;
                beforeCluster[1] = b;
                beforeCluster[2] = c;
                beforeMet = true;
                if (a != b && b != c && a != c && kept.Insert(a, b, c))
                    keptFrom.push_back(first + i);
            }
        }
    }

    // Takes in the share of the facets after this one's: its clusters' cells are numbered
    // after this share's own as they were met, and its new coarse facets kept after this
    // share's, in the order met: as if one pass had met them all.
    void Append(const Share& later)
    {
        std::vector<std::uint32_t> ours(later.cells.clusters.size());
        for (std::size_t j = 0; j < ours.size(); ++j) {
            const Cluster& theirs = later.cells.clusters[j];
            ours[j] = cells.At(theirs.cell);
            Cluster& cluster = cells.clusters[ours[j]];
            for (int k = 0; k < 3; ++k)
                cluster.sum[k] += theirs.sum[k];
            cluster.count += theirs.count;
        }
        const std::vector<std::uint32_t>& t = later.kept.triangles;
        for (std::size_t i = 0; i < t.size() / 3; ++i)
            if (kept.Insert(ours[t[3 * i]], ours[t[3 * i + 1]], ours[t[3 * i + 2]]))
                keptFrom.push_back(later.keptFrom[i]);
    }
};

// A facet's unit normal from its corners; false for one without area.
bool NormalOf(const float* p0, const float* p1, const float* p2, float* out)
{
    const double u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double w[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                         u[0] * w[1] - u[1] * w[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0.0))
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<float>(n[k] / length);
    return true;
}

// The copies, coarsest first, of a source of facets facets: the finest from the source itself,
// each coarser one from the one before, which is cheap.
std::vector<std::shared_ptr<const zuMesh>> Levels(const zuFacetSource& source,
                                                  const zuCopyMade& copyMade = {})
{
    std::vector<std::shared_ptr<const zuMesh>> levels;
    const long facets = source.FacetCount();
    std::shared_ptr<const zuMesh> finer = zuClusterMesh(source, kFinestGrid);
    for (int grid = kFinestGrid; finer; grid /= 2) {
        if (copyMade)
            copyMade(finer);
        if (finer->FacetCount() <= 2000)
            break;
        if (finer->FacetCount() * 2 < facets)
            levels.insert(levels.begin(), finer);
        finer = zuClusterMesh(zuMeshFacets(*finer), grid / 2);
    }
    // Each copy has about a quarter of the facets of the one before on a surface, and the
    // descent ends with a coarsest copy of a few thousand. A soup of large facets crossing the
    // box keeps nearly all of them until the grid is a few cells: its copies would all be too
    // large to follow the mouse but for the last.
    if (finer && finer->FacetCount() > 0 &&
        (levels.empty() || levels.front()->FacetCount() > kLargestCoarsest))
        levels.insert(levels.begin(), finer);
    return levels;
}

} // namespace

void zuMeshFacets::CornerRun(int first, int count, float* corners) const
{
    const std::int32_t* index = mesh.Indices() + 3 * static_cast<std::size_t>(first);
    for (int c = 0; c < 3 * count; ++c, corners += 3)
        std::copy_n(mesh.Positions() + 3 * static_cast<std::size_t>(index[c]), 3, corners);
}

void zuMeshFacets::Normal(int facet, float normal[3]) const
{
    std::copy_n(mesh.Normals() + 3 * static_cast<std::size_t>(facet), 3, normal);
}

bool zuMeshFacets::Bounds(float min[3], float max[3]) const
{
    const float* p = mesh.Positions();
    for (int v = 0; v < mesh.VertexCount(); ++v, p += 3)
        for (int k = 0; k < 3; ++k) {
            min[k] = v == 0 ? p[k] : std::min(min[k], p[k]);
            max[k] = v == 0 ? p[k] : std::max(max[k], p[k]);
        }
    return mesh.VertexCount() > 0;
}

std::shared_ptr<zuMesh> zuClusterMesh(const zuFacetSource& source, int gridCells)
{
    gridCells = std::clamp(gridCells, 1, 1024);
    float bounds[2][3] = {{0, 0, 0}, {0, 0, 0}};
    source.Bounds(bounds[0], bounds[1]);
    // The span of a box across the float range (±3.4e38, as random bytes read as a model give)
    // does not fit a float, and every corner would fall into one cell: such a box is measured
    // in double. Any other keeps its float arithmetic, and its cells.
    double span[3], extent = 0.0;
    bool wide = false;
    for (int k = 0; k < 3; ++k) {
        const float narrow = bounds[1][k] - bounds[0][k];
        wide = wide || !std::isfinite(narrow);
        span[k] = std::isfinite(narrow) ? narrow : double(bounds[1][k]) - double(bounds[0][k]);
        extent = std::max(extent, span[k]);
    }
    // Cubic cells; the counts along the shorter sides follow, and the table stays bounded.
    double cell = extent > 0.0 ? extent / gridCells : 1.0;
    std::int64_t counts[3];
    for (;;) {
        std::int64_t cells = 1;
        for (int k = 0; k < 3; ++k) {
            counts[k] =
                std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(span[k] / cell)));
            cells *= counts[k];
        }
        if (cells <= kMaxCells)
            break;
        cell *= 1.25;
    }
    Grid grid{{bounds[0][0], bounds[0][1], bounds[0][2]},
              wide,
              1.0 / cell,
              {counts[0], counts[1], counts[2]},
              // The clusters' sums are floats: a model far beyond any real size (coordinates
              // past 2^63) is summed scaled down by a power of two, which is exact, so that no
              // sum overflows.
              static_cast<float>(zuScaleDownTo(zuLargestCoordinate(bounds[0], bounds[1]), 63))};
    const float sumScale = grid.sumScale;

    // Each cell's cluster, numbered as the cells are first met; a large source in two shares
    // on two threads, the second's then taken into the first's.
    Share shares[2];
    const int facets = source.FacetCount();
    const int half = zuTwoThreads::Pay(static_cast<std::size_t>(facets)) ? facets / 2 : facets;
    if (half < facets) {
        zuTwoThreads threads;
        threads.Run([&] { shares[0].Gather(source, grid, 0, half); },
                    [&] { shares[1].Gather(source, grid, half, facets); });
        shares[0].Append(shares[1]);
        shares[1] = Share();
    } else {
        shares[0].Gather(source, grid, 0, facets);
    }
    const std::vector<Cluster>& clusters = shares[0].cells.clusters;
    const TriangleSet& kept = shares[0].kept;
    const std::vector<int>& keptFrom = shares[0].keptFrom;

    // Only clusters a facet kept are vertices of the coarse mesh, numbered in first use.
    std::vector<std::uint32_t> vertexOfCluster(clusters.size(), 0xFFFFFFFFu);
    std::vector<float> positions;
    LargeArray<std::int32_t> indices(kept.triangles.size());
    for (std::size_t i = 0; i < kept.triangles.size(); ++i) {
        const std::uint32_t cluster = kept.triangles[i];
        std::uint32_t& vertex = vertexOfCluster[cluster];
        if (vertex == 0xFFFFFFFFu) {
            vertex = static_cast<std::uint32_t>(positions.size() / 3);
            const Cluster& c = clusters[cluster];
            for (int k = 0; k < 3; ++k)
                positions.push_back(c.sum[k] / static_cast<float>(c.count) / sumScale);
        }
        indices[i] = static_cast<std::int32_t>(vertex);
    }
    LargeArray<float> outPositions(positions.size());
    std::copy(positions.begin(), positions.end(), outPositions.begin());
    LargeArray<float> normals(kept.triangles.size());
    for (std::size_t f = 0; f < kept.triangles.size() / 3; ++f) {
        const float* p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = positions.data() + 3 * static_cast<std::size_t>(indices[3 * f + k]);
        if (!NormalOf(p[0], p[1], p[2], normals.data() + 3 * f))
            source.Normal(keptFrom[f], normals.data() + 3 * f);
    }
    const zuPoint3 low{bounds[0][0], bounds[0][1], bounds[0][2]},
        high{bounds[1][0], bounds[1][1], bounds[1][2]};
    return std::make_shared<zuMesh>(std::move(outPositions), std::move(indices), std::move(normals),
                                    low, high);
}

std::shared_ptr<zuMesh> zuClusterMeshWithin(const zuFacetSource& source, int gridCells,
                                            long maxFacets)
{
    std::shared_ptr<zuMesh> copy = zuClusterMesh(source, gridCells);
    for (int grid = gridCells / 2; grid >= 1 && copy && copy->FacetCount() > maxFacets; grid /= 2)
        copy = zuClusterMesh(zuMeshFacets(*copy), grid);
    return copy;
}

std::vector<std::shared_ptr<const zuMesh>> zuCoarseLevels(const zuMesh& mesh)
{
    std::vector<std::shared_ptr<const zuMesh>> levels;
    if (mesh.FacetCount() < kCoarseFrom && !(zuFillShare(mesh) > kFillHeavy))
        return levels;
    return Levels(zuMeshFacets(mesh));
}

std::vector<std::shared_ptr<const zuMesh>> zuCoarseLevelsBeforeWeld(const zuFacetSource& source,
                                                                    const zuCopyMade& copyMade)
{
    if (source.FacetCount() < kCoarseFrom)
        return {};
    return Levels(source, copyMade);
}

double zuFillShare(const zuMesh& mesh)
{
    zuPoint3 min, max;
    if (!mesh.Bounds(min, max))
        return 0.0;
    const double side = std::max({max.x - min.x, max.y - min.y, max.z - min.z});
    if (!(side > 0.0) || !std::isfinite(side))
        return 0.0;
    const float* p = mesh.Positions();
    const std::int32_t* corner = mesh.Indices();
    double twiceArea = 0.0;
    for (int f = 0; f < mesh.FacetCount(); ++f, corner += 3)
        twiceArea += zuFacetGeometry::TwiceArea(p + 3 * static_cast<std::size_t>(corner[0]),
                                                p + 3 * static_cast<std::size_t>(corner[1]),
                                                p + 3 * static_cast<std::size_t>(corner[2]));
    const double share = 0.5 * twiceArea / (side * side);
    return std::isfinite(share) ? share : 0.0;
}
