#include "stl/zuCoarseMesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_set>
#include <vector>

namespace
{

// Cells are counted in a dense table up to this many (16 MB); a grid is never finer than that
// allows.
constexpr std::int64_t kMaxCells = std::int64_t{1} << 22;
// Models with fewer facets are drawn whole at the pace of the mouse anyway.
constexpr int kCoarseFrom = 100000;
// The finest grid of the copies: with a model filling an 800 x 600 view, its cells are about 4
// pixels across.
constexpr int kFinestGrid = 160;

struct Box {
    float min[3] = {0, 0, 0};
    float max[3] = {0, 0, 0};
};

Box BoundsOf(const zuClusterSource& source)
{
    Box box;
    float p[3];
    for (int v = 0; v < source.vertexCount; ++v) {
        source.position(v, p);
        for (int k = 0; k < 3; ++k) {
            box.min[k] = v == 0 ? p[k] : std::min(box.min[k], p[k]);
            box.max[k] = v == 0 ? p[k] : std::max(box.max[k], p[k]);
        }
    }
    return box;
}

// A facet by its three clusters, turned so that the smallest comes first: the same triangle
// with the same winding has one key.
struct TriangleKey {
    std::int32_t a, b, c;
    bool operator==(const TriangleKey&) const = default;
};

struct TriangleKeyHash {
    std::size_t operator()(const TriangleKey& k) const
    {
        std::uint64_t h = static_cast<std::uint32_t>(k.a) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint32_t>(k.b) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
        h ^= static_cast<std::uint32_t>(k.c) * 0x165667B19E3779F9ull + (h >> 31);
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
};

TriangleKey Turned(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

} // namespace

std::shared_ptr<zuMesh> zuClusterMesh(const zuClusterSource& source, int gridCells)
{
    gridCells = std::clamp(gridCells, 1, 1024);
    const Box box = BoundsOf(source);
    float extent = 0.0f;
    for (int k = 0; k < 3; ++k)
        extent = std::max(extent, box.max[k] - box.min[k]);
    // Cubic cells; the counts along the shorter sides follow, and the table stays bounded.
    double cell = extent > 0.0f ? double(extent) / gridCells : 1.0;
    std::int64_t counts[3];
    for (;;) {
        std::int64_t cells = 1;
        for (int k = 0; k < 3; ++k) {
            counts[k] = std::max<std::int64_t>(
                1, static_cast<std::int64_t>(std::ceil((box.max[k] - box.min[k]) / cell)));
            cells *= counts[k];
        }
        if (cells <= kMaxCells)
            break;
        cell *= 1.25;
    }
    const double inverse = 1.0 / cell;

    // Each vertex's cluster, numbered as the cells are first met.
    std::vector<std::int32_t> clusterOfCell(
        static_cast<std::size_t>(counts[0] * counts[1] * counts[2]), -1);
    std::vector<std::int32_t> clusterOfVertex(static_cast<std::size_t>(source.vertexCount));
    std::vector<double> sums;
    std::vector<std::int32_t> members;
    float p[3];
    for (int v = 0; v < source.vertexCount; ++v) {
        source.position(v, p);
        std::int64_t index = 0;
        for (int k = 2; k >= 0; --k) {
            const auto i = std::clamp<std::int64_t>(
                static_cast<std::int64_t>((p[k] - box.min[k]) * inverse), 0, counts[k] - 1);
            index = index * counts[k] + i;
        }
        std::int32_t& cluster = clusterOfCell[static_cast<std::size_t>(index)];
        if (cluster < 0) {
            cluster = static_cast<std::int32_t>(members.size());
            members.push_back(0);
            sums.insert(sums.end(), {0.0, 0.0, 0.0});
        }
        clusterOfVertex[static_cast<std::size_t>(v)] = cluster;
        ++members[static_cast<std::size_t>(cluster)];
        for (int k = 0; k < 3; ++k)
            sums[3 * static_cast<std::size_t>(cluster) + k] += p[k];
    }
    std::vector<std::int32_t>().swap(clusterOfCell);

    // Facets over three clusters, each triangle once per winding.
    std::unordered_set<TriangleKey, TriangleKeyHash> seen;
    std::vector<std::int32_t> corners;
    std::vector<float> fallbackNormals;
    int c[3];
    float n[3];
    for (int f = 0; f < source.facetCount; ++f) {
        source.facet(f, c, n);
        const std::int32_t a = clusterOfVertex[static_cast<std::size_t>(c[0])];
        const std::int32_t b = clusterOfVertex[static_cast<std::size_t>(c[1])];
        const std::int32_t d = clusterOfVertex[static_cast<std::size_t>(c[2])];
        if (a == b || b == d || a == d || !seen.insert(Turned(a, b, d)).second)
            continue;
        corners.insert(corners.end(), {a, b, d});
        fallbackNormals.insert(fallbackNormals.end(), {n[0], n[1], n[2]});
    }

    // Only clusters some facet kept are vertices of the coarse mesh, numbered in first use.
    std::vector<std::int32_t> vertexOfCluster(members.size(), -1);
    std::vector<float> positions;
    for (std::int32_t& corner : corners) {
        std::int32_t& vertex = vertexOfCluster[static_cast<std::size_t>(corner)];
        if (vertex < 0) {
            vertex = static_cast<std::int32_t>(positions.size() / 3);
            const double count = members[static_cast<std::size_t>(corner)];
            for (int k = 0; k < 3; ++k)
                positions.push_back(
                    static_cast<float>(sums[3 * static_cast<std::size_t>(corner) + k] / count));
        }
        corner = vertex;
    }

    LargeArray<float> outPositions(positions.size());
    std::copy(positions.begin(), positions.end(), outPositions.begin());
    LargeArray<std::int32_t> outIndices(corners.size());
    std::copy(corners.begin(), corners.end(), outIndices.begin());
    LargeArray<float> outNormals(corners.size());
    for (std::size_t f = 0; f < corners.size() / 3; ++f) {
        const float* q[3];
        for (int k = 0; k < 3; ++k)
            q[k] = positions.data() + 3 * static_cast<std::size_t>(corners[3 * f + k]);
        const double u[3] = {q[1][0] - q[0][0], q[1][1] - q[0][1], q[1][2] - q[0][2]};
        const double w[3] = {q[2][0] - q[0][0], q[2][1] - q[0][1], q[2][2] - q[0][2]};
        const double cross[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                 u[0] * w[1] - u[1] * w[0]};
        const double length =
            std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
        for (int k = 0; k < 3; ++k)
            outNormals[3 * f + k] =
                length > 0.0 ? static_cast<float>(cross[k] / length) : fallbackNormals[3 * f + k];
    }
    zuPoint3 min{box.min[0], box.min[1], box.min[2]}, max{box.max[0], box.max[1], box.max[2]};
    return std::make_shared<zuMesh>(std::move(outPositions), std::move(outIndices),
                                    std::move(outNormals), min, max);
}

std::shared_ptr<zuMesh> zuCoarseMesh(const zuClusterSource& source, int maxFacets, int maxGrid)
{
    if (source.facetCount <= 0 || source.vertexCount <= 0)
        return nullptr;
    // A closed surface keeps about as many facets as its cells, which grow with the square of
    // the grid: the next grid is guessed from the last count.
    int grid = std::max(maxGrid, 8);
    std::shared_ptr<zuMesh> coarse = zuClusterMesh(source, grid);
    while (coarse->FacetCount() > maxFacets && grid > 8) {
        const double shrink = std::sqrt(double(maxFacets) / coarse->FacetCount()) * 0.95;
        grid = std::max(8, std::min(grid - 1, static_cast<int>(grid * shrink)));
        coarse = zuClusterMesh(source, grid);
    }
    return coarse;
}

std::vector<std::shared_ptr<const zuMesh>> zuCoarseLevels(const zuMesh& mesh)
{
    std::vector<std::shared_ptr<const zuMesh>> levels;
    if (mesh.FacetCount() < kCoarseFrom)
        return levels;
    // The finest from the model itself, each coarser one from the one before: that is cheap.
    std::shared_ptr<const zuMesh> finer = zuClusterMesh(zuClusterSourceOf(mesh), kFinestGrid);
    for (int grid = kFinestGrid; finer && finer->FacetCount() > 2000; grid /= 2) {
        if (finer->FacetCount() * 2 < mesh.FacetCount())
            levels.insert(levels.begin(), finer);
        finer = zuClusterMesh(zuClusterSourceOf(*finer), grid / 2);
    }
    return levels;
}

zuClusterSource zuClusterSourceOf(const zuMesh& mesh)
{
    zuClusterSource source;
    source.vertexCount = mesh.VertexCount();
    source.facetCount = mesh.FacetCount();
    const float* positions = mesh.Positions();
    const std::int32_t* indices = mesh.Indices();
    const float* normals = mesh.Normals();
    source.position = [positions](int v, float out[3]) {
        std::copy_n(positions + 3 * static_cast<std::size_t>(v), 3, out);
    };
    source.facet = [indices, normals](int f, int corners[3], float normal[3]) {
        std::copy_n(indices + 3 * static_cast<std::size_t>(f), 3, corners);
        std::copy_n(normals + 3 * static_cast<std::size_t>(f), 3, normal);
    };
    return source;
}
