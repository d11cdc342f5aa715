#include "stl/zuMeshFigures.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <exception>
#include <numbers>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sys/LargeArray.h"
#include "stl/zuFacetGeometry.h"

// The edges are found without a table of all of them: the half-edges (one per side of a facet)
// are grouped by their lower vertex, one range of vertices at a time, by a counting sort into
// a reused buffer; each group is sorted by the upper vertex, and every run of equal pairs is
// one edge. The ranges are cut so that those being counted at once hold about 1/8 of all
// half-edges, whatever the number of threads: the buffers stay small whatever the model. Facets
// that share an edge are joined in a union-find over the facets, which every thread updates at once
// by compare-and-swap.

namespace
{

// Facets per chunk of a pass over the facets: a multiple of 64, so that every chunk owns
// whole words of the degenerate bits.
constexpr int kChunkFacets = 1 << 14;
// Blocks of vertices whose half-edges are counted to share the vertices out into ranges.
constexpr int kMaxBlocks = 4096;
// Ranges per thread: the edge buffers in use at once hold about 1/8 of the half-edges.
constexpr int kRangesPerThread = 8;
// Below this a range is not worth splitting further.
constexpr std::int64_t kMinRangeHalfEdges = 1 << 16;
// Groups up to this size are sorted by insertion; larger ones (a vertex shared by very many
// facets) by std::sort.
constexpr std::size_t kInsertionSortLimit = 32;
// Two facets' normals further apart than this make their edge a crease.
const double kCreaseCosine = std::cos(zuMeshEdges::kCreaseDegrees * std::numbers::pi / 180.0);

struct ChunkSums {
    double area = 0.0;
    double volume6 = 0.0;
    int degenerate = 0;
    int shells = 0;
    // Where the lower vertices of the chunk's edges lie, so that a range of vertices can pass
    // over chunks that cannot hold its edges: between these two, and in these of 64 equal
    // parts of all vertices (a few much shared vertices leave the rest of the chunk apart).
    std::int32_t lowVertex = INT32_MAX;
    std::int32_t highVertex = -1;
    std::uint64_t parts = 0;
};

struct EdgeCounts {
    std::int64_t edges = 0;
    std::int64_t open = 0;
    std::int64_t nonManifold = 0;
    std::int64_t inconsistent = 0;
};

struct VertexRange {
    std::int32_t begin;
    std::int32_t end;
    std::int64_t halfEdges; // whose lower vertex lies in the range
};

// Sets of facets that many threads join at once. A root hangs below a smaller index only, so
// the parents always point downwards and no cycle can form whatever the interleaving; a
// thread hangs a root by compare-and-swap, and only a root is ever hung.
class FacetSets
{
  public:
    explicit FacetSets(std::int32_t* parents) : parents(parents) {}

    std::int32_t Find(std::int32_t x) const
    {
        for (;;) {
            const std::int32_t parent = Load(x);
            if (parent == x)
                return x;
            const std::int32_t grandparent = Load(parent);
            if (grandparent == parent)
                return parent;
            // Path halving: x is no root and never becomes one again, and its grandparent is
            // one of its ancestors, so the store keeps the set as it is.
            std::atomic_ref<std::int32_t>(parents[x]).store(grandparent, std::memory_order_relaxed);
            x = grandparent;
        }
    }

    void Join(std::int32_t a, std::int32_t b) const
    {
        for (;;) {
            a = Find(a);
            b = Find(b);
            if (a == b)
                return;
            if (a < b)
                std::swap(a, b);
            std::int32_t expected = a;
            if (std::atomic_ref<std::int32_t>(parents[a])
                    .compare_exchange_weak(expected, b, std::memory_order_relaxed))
                return;
            // Another thread hung a meanwhile: look again.
        }
    }

  private:
    std::int32_t Load(std::int32_t x) const
    {
        return std::atomic_ref<std::int32_t>(parents[x]).load(std::memory_order_relaxed);
    }

    std::int32_t* parents;
};

class MeshMeasure
{
  public:
    MeshMeasure(const zuMesh& mesh, const std::atomic<bool>* cancel, int workers)
        : mesh(mesh), indices(mesh.Indices()), positions(mesh.Positions()),
          facetCount(mesh.FacetCount()), vertexCount(mesh.VertexCount()), cancel(cancel),
          workers(workers)
    {
    }

    bool Run(zuMeshFigures& figures, zuMeshEdges* edges);

  private:
    bool Stopped() const
    {
        return stop.load(std::memory_order_relaxed) ||
               (cancel && cancel->load(std::memory_order_relaxed));
    }
    bool Degenerate(std::int32_t facet) const
    {
        return (degenerateBits[static_cast<std::size_t>(facet) >> 6] >> (facet & 63)) & 1u;
    }
    std::int32_t ChunkEnd(std::size_t chunk) const
    {
        return static_cast<std::int32_t>(std::min<std::int64_t>(
            facetCount, (static_cast<std::int64_t>(chunk) + 1) * kChunkFacets));
    }

    template <class Work> void RunOnThreads(int threads, Work& work);
    void MeasureFacets(std::vector<std::uint32_t>& blockHalfEdges, std::size_t chunk);
    std::vector<VertexRange> ShareOutVertices(const std::vector<std::uint32_t>& blockHalfEdges);
    void CountEdges(const VertexRange& range, std::uint32_t* groupEnds, std::uint64_t* halfEdges,
                    EdgeCounts& counts, zuMeshEdges* kept);
    inline void CountGroup(std::int32_t low, std::uint64_t* begin, std::uint64_t* end,
                           EdgeCounts& counts, zuMeshEdges* kept);
    bool Crease(std::int32_t a, std::int32_t b, bool sameWay) const;

    const zuMesh& mesh;
    const std::int32_t* indices;
    const float* positions;
    const std::int32_t facetCount;
    const std::int32_t vertexCount;
    const std::atomic<bool>* cancel;
    const int workers;
    std::atomic<bool> stop{false};

    zuPoint3 centre{0, 0, 0};
    int blockShift = 0;
    int partShift = 0;
    LargeArray<std::uint64_t> degenerateBits;
    LargeArray<std::int32_t> parents;
    std::vector<ChunkSums> chunks;
};

// Runs work(worker) on up to threads threads, this one among them, and passes on the first
// exception any of them threw (the others stop soon after it). The work hands itself out, so
// fewer threads, when no more can be started, only take longer.
template <class Work> void MeshMeasure::RunOnThreads(int threads, Work& work)
{
    threads = std::max(threads, 1);
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(threads));
    auto run = [this, &work, &failures](int worker) {
        try {
            work(worker);
        } catch (...) {
            failures[static_cast<std::size_t>(worker)] = std::current_exception();
            stop = true;
        }
    };
    std::vector<std::thread> others;
    others.reserve(static_cast<std::size_t>(threads));
    for (int worker = 1; worker < threads; ++worker) {
        try {
            others.emplace_back(run, worker);
        } catch (const std::system_error&) {
            break;
        }
    }
    run(0);
    for (std::thread& thread : others)
        thread.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

void MeshMeasure::MeasureFacets(std::vector<std::uint32_t>& blockHalfEdges, std::size_t chunk)
{
    ChunkSums sums;
    std::uint64_t bits = 0;
    const std::int32_t begin = static_cast<std::int32_t>(chunk * kChunkFacets);
    const std::int32_t end = ChunkEnd(chunk);
    for (std::int32_t f = begin; f < end; ++f) {
        parents[static_cast<std::size_t>(f)] = f;
        const std::int32_t* corner = indices + 3 * static_cast<std::size_t>(f);
        const float* p0 = positions + 3 * static_cast<std::size_t>(corner[0]);
        const float* p1 = positions + 3 * static_cast<std::size_t>(corner[1]);
        const float* p2 = positions + 3 * static_cast<std::size_t>(corner[2]);
        // The corners from the box's centre: the volume's sum then loses little to rounding.
        const double x0 = p0[0] - centre.x, y0 = p0[1] - centre.y, z0 = p0[2] - centre.z;
        const double x1 = p1[0] - centre.x, y1 = p1[1] - centre.y, z1 = p1[2] - centre.z;
        const double x2 = p2[0] - centre.x, y2 = p2[1] - centre.y, z2 = p2[2] - centre.z;
        sums.volume6 +=
            x0 * (y1 * z2 - z1 * y2) + y0 * (z1 * x2 - x1 * z2) + z0 * (x1 * y2 - y1 * x2);
        const double twiceArea = zuFacetGeometry::TwiceArea(p0, p1, p2);
        sums.area += 0.5 * twiceArea;
        // The reader's test for a triangle without area.
        if (!zuFacetGeometry::SpansArea({p0[0], p0[1], p0[2]}, {p1[0], p1[1], p1[2]},
                                        {p2[0], p2[1], p2[2]}, twiceArea)) {
            bits |= std::uint64_t{1} << (f & 63);
            ++sums.degenerate;
        } else {
            const std::int32_t a = corner[0], b = corner[1], c = corner[2];
            for (const std::int32_t low : {std::min(a, b), std::min(b, c), std::min(c, a)}) {
                sums.lowVertex = std::min(sums.lowVertex, low);
                sums.highVertex = std::max(sums.highVertex, low);
                sums.parts |= std::uint64_t{1} << (low >> partShift);
                ++blockHalfEdges[static_cast<std::size_t>(low >> blockShift)];
            }
        }
        if ((f & 63) == 63 || f + 1 == end) {
            degenerateBits[static_cast<std::size_t>(f) >> 6] = bits;
            bits = 0;
        }
    }
    chunks[chunk] = sums;
}

std::vector<VertexRange>
MeshMeasure::ShareOutVertices(const std::vector<std::uint32_t>& blockHalfEdges)
{
    std::int64_t total = 0;
    for (std::uint32_t count : blockHalfEdges)
        total += count;
    const std::int64_t target =
        std::max(kMinRangeHalfEdges, total / (std::int64_t{kRangesPerThread} * workers) + 1);
    std::vector<VertexRange> ranges;
    std::int32_t begin = 0;
    std::int64_t inRange = 0;
    for (std::size_t block = 0; block < blockHalfEdges.size(); ++block) {
        inRange += blockHalfEdges[block];
        if (inRange >= target) {
            const std::int32_t end = static_cast<std::int32_t>(std::min<std::int64_t>(
                vertexCount, static_cast<std::int64_t>(block + 1) << blockShift));
            ranges.push_back({begin, end, inRange});
            begin = end;
            inRange = 0;
        }
    }
    if (begin < vertexCount)
        ranges.push_back({begin, vertexCount, inRange});
    return ranges;
}

// Counts the edges whose lower vertex lies in range and joins the facets along them; keeps
// those worth drawing in kept, when given. groupEnds has room for the range's vertices and one
// more, halfEdges for its half-edges.
void MeshMeasure::CountEdges(const VertexRange& range, std::uint32_t* groupEnds,
                             std::uint64_t* halfEdges, EdgeCounts& counts, zuMeshEdges* kept)
{
    const std::uint32_t width = static_cast<std::uint32_t>(range.end - range.begin);
    std::uint64_t parts = 0;
    for (int part = range.begin >> partShift; part <= (range.end - 1) >> partShift; ++part)
        parts |= std::uint64_t{1} << part;
    // Each pass hands every half-edge whose lower vertex is in range to visit(group, value):
    // the upper vertex in the high 32 bits, then the facet, then 1 when the facet runs from the
    // lower vertex to the upper one.
    auto pass = [&](auto&& visit) {
        for (std::size_t chunk = 0; chunk < chunks.size(); ++chunk) {
            const ChunkSums& sums = chunks[chunk];
            if (sums.highVertex < range.begin || sums.lowVertex >= range.end ||
                (sums.parts & parts) == 0)
                continue;
            if (Stopped())
                return false;
            const std::int32_t end = ChunkEnd(chunk);
            for (std::int32_t f = static_cast<std::int32_t>(chunk * kChunkFacets); f < end; ++f) {
                if (Degenerate(f))
                    continue;
                const std::int32_t* corner = indices + 3 * static_cast<std::size_t>(f);
                for (int side = 0; side < 3; ++side) {
                    const std::int32_t from = corner[side], to = corner[side == 2 ? 0 : side + 1];
                    const std::int32_t low = std::min(from, to);
                    const std::uint32_t group = static_cast<std::uint32_t>(low - range.begin);
                    if (group >= width)
                        continue;
                    const std::uint32_t high = static_cast<std::uint32_t>(std::max(from, to));
                    visit(group, (std::uint64_t{high} << 32) |
                                     (static_cast<std::uint64_t>(f) << 1) |
                                     (from == low ? 1u : 0u));
                }
            }
        }
        return true;
    };

    // Counting sort: groupEnds[g + 1] counts group g, then the prefix sums give each group's
    // start, and after the filling pass groupEnds[g] is the end of group g.
    std::fill(groupEnds, groupEnds + width + 1, 0u);
    if (!pass([groupEnds](std::uint32_t group, std::uint64_t) { ++groupEnds[group + 1]; }))
        return;
    for (std::uint32_t g = 1; g <= width; ++g)
        groupEnds[g] += groupEnds[g - 1];
    if (!pass([groupEnds, halfEdges](std::uint32_t group, std::uint64_t value) {
            halfEdges[groupEnds[group]++] = value;
        }))
        return;
    // Counted here, where nothing else can reach them, so that they stay in registers.
    EdgeCounts found;
    std::uint32_t begin = 0;
    for (std::uint32_t g = 0; g < width; ++g) {
        const std::uint32_t end = groupEnds[g];
        if (end - begin > 0)
            CountGroup(range.begin + static_cast<std::int32_t>(g), halfEdges + begin,
                       halfEdges + end, found, kept);
        begin = end;
        if ((g & 0xFFFF) == 0 && Stopped())
            break;
    }
    counts.edges += found.edges;
    counts.open += found.open;
    counts.nonManifold += found.nonManifold;
    counts.inconsistent += found.inconsistent;
}

// Whether the planes of facets a and b, which share an edge, meet at a crease.
bool MeshMeasure::Crease(std::int32_t a, std::int32_t b, bool sameWay) const
{
    double n[2][3];
    for (int k = 0; k < 2; ++k) {
        const std::int32_t* corner = indices + 3 * static_cast<std::size_t>(k == 0 ? a : b);
        const float* p0 = positions + 3 * static_cast<std::size_t>(corner[0]);
        const float* p1 = positions + 3 * static_cast<std::size_t>(corner[1]);
        const float* p2 = positions + 3 * static_cast<std::size_t>(corner[2]);
        const double ax = double(p1[0]) - p0[0], ay = double(p1[1]) - p0[1],
                     az = double(p1[2]) - p0[2];
        const double bx = double(p2[0]) - p0[0], by = double(p2[1]) - p0[1],
                     bz = double(p2[2]) - p0[2];
        n[k][0] = ay * bz - az * by;
        n[k][1] = az * bx - ax * bz;
        n[k][2] = ax * by - ay * bx;
    }
    const double dot = n[0][0] * n[1][0] + n[0][1] * n[1][1] + n[0][2] * n[1][2];
    const double lengths = std::sqrt((n[0][0] * n[0][0] + n[0][1] * n[0][1] + n[0][2] * n[0][2]) *
                                     (n[1][0] * n[1][0] + n[1][1] * n[1][1] + n[1][2] * n[1][2]));
    // Facets running the same way along their edge face opposite sides of one surface.
    return (sameWay ? -dot : dot) < kCreaseCosine * lengths;
}

// One lower vertex's half-edges: sorted, every run of one upper vertex is an edge.
inline void MeshMeasure::CountGroup(std::int32_t low, std::uint64_t* begin, std::uint64_t* end,
                                    EdgeCounts& counts, zuMeshEdges* kept)
{
    if (static_cast<std::size_t>(end - begin) <= kInsertionSortLimit) {
        for (std::uint64_t* i = begin + 1; i < end; ++i) {
            const std::uint64_t value = *i;
            std::uint64_t* j = i;
            for (; j > begin && *(j - 1) > value; --j)
                *j = *(j - 1);
            *j = value;
        }
    } else {
        std::sort(begin, end);
    }
    const FacetSets sets(parents.data());
    for (std::uint64_t* run = begin; run < end;) {
        const std::uint64_t high = *run >> 32;
        std::uint64_t* next = run + 1;
        while (next < end && (*next >> 32) == high)
            ++next;
        ++counts.edges;
        const auto facet = [](std::uint64_t value) {
            return static_cast<std::int32_t>((value & 0xFFFFFFFFu) >> 1);
        };
        bool flagged = true;
        switch (next - run) {
        case 1:
            ++counts.open;
            break;
        case 2: {
            const bool sameWay = (run[0] & 1) == (run[1] & 1);
            flagged = sameWay;
            counts.inconsistent += sameWay;
            if (kept != nullptr && Crease(facet(run[0]), facet(run[1]), sameWay))
                kept->creases.insert(kept->creases.end(), {low, static_cast<std::int32_t>(high)});
            break;
        }
        default:
            ++counts.nonManifold;
            break;
        }
        if (kept != nullptr && flagged)
            kept->flagged.insert(kept->flagged.end(), {low, static_cast<std::int32_t>(high)});
        for (const std::uint64_t* other = run + 1; other < next; ++other)
            sets.Join(facet(*run), facet(*other));
        run = next;
    }
}

bool MeshMeasure::Run(zuMeshFigures& figures, zuMeshEdges* edges)
{
    figures.facets = facetCount;
    figures.vertices = vertexCount;
    figures.flippedFacets = mesh.FlippedFacets();
    if (!mesh.Bounds(figures.min, figures.max) || facetCount <= 0)
        return !Stopped();
    centre = {0.5 * (figures.min.x + figures.max.x), 0.5 * (figures.min.y + figures.max.y),
              0.5 * (figures.min.z + figures.max.z)};
    while ((vertexCount >> blockShift) >= kMaxBlocks)
        ++blockShift;
    while ((vertexCount >> partShift) >= 64)
        ++partShift;
    const std::size_t blocks = static_cast<std::size_t>(vertexCount >> blockShift) + 1;

    // The facets: area, volume, degenerate ones, and how the half-edges fall on the vertices.
    const std::size_t chunkCount =
        (static_cast<std::size_t>(facetCount) + kChunkFacets - 1) / kChunkFacets;
    chunks.assign(chunkCount, ChunkSums{});
    degenerateBits = LargeArray<std::uint64_t>((static_cast<std::size_t>(facetCount) + 63) / 64);
    parents = LargeArray<std::int32_t>(static_cast<std::size_t>(facetCount));
    std::vector<std::vector<std::uint32_t>> blockHalfEdges(static_cast<std::size_t>(workers),
                                                           std::vector<std::uint32_t>(blocks, 0));
    std::atomic<std::size_t> nextChunk{0};
    auto measureFacets = [&](int worker) {
        std::vector<std::uint32_t>& mine = blockHalfEdges[static_cast<std::size_t>(worker)];
        for (std::size_t chunk; !Stopped() && (chunk = nextChunk++) < chunkCount;)
            MeasureFacets(mine, chunk);
    };
    const int facetWorkers = static_cast<int>(std::min<std::size_t>(workers, chunkCount));
    RunOnThreads(facetWorkers, measureFacets);
    if (Stopped())
        return false;
    for (std::size_t w = 1; w < static_cast<std::size_t>(facetWorkers); ++w)
        for (std::size_t b = 0; b < blocks; ++b)
            blockHalfEdges[0][b] += blockHalfEdges[w][b];

    // The edges, a range of lower vertices at a time.
    const std::vector<VertexRange> ranges = ShareOutVertices(blockHalfEdges[0]);
    blockHalfEdges.clear();
    const int edgeWorkers = std::min<int>(workers, static_cast<int>(ranges.size()));
    std::size_t widest = 0, fullest = 0;
    for (const VertexRange& range : ranges) {
        widest = std::max(widest, static_cast<std::size_t>(range.end - range.begin) + 1);
        fullest = std::max(fullest, static_cast<std::size_t>(range.halfEdges));
    }
    // One block for all workers: a big one comes in huge pages, which this work, touching
    // every byte once, needs far fewer faults for.
    LargeArray<std::uint32_t> groupEnds(widest * static_cast<std::size_t>(edgeWorkers));
    LargeArray<std::uint64_t> halfEdges(fullest * static_cast<std::size_t>(edgeWorkers));
    std::vector<EdgeCounts> counts(static_cast<std::size_t>(workers));
    // Kept range by range, so that their order does not depend on the threads.
    std::vector<zuMeshEdges> kept(edges != nullptr ? ranges.size() : 0);
    std::atomic<std::size_t> nextRange{0};
    auto countEdges = [&](int worker) {
        const std::size_t w = static_cast<std::size_t>(worker);
        for (std::size_t range; !Stopped() && (range = nextRange++) < ranges.size();)
            CountEdges(ranges[range], groupEnds.data() + w * widest, halfEdges.data() + w * fullest,
                       counts[w], edges != nullptr ? &kept[range] : nullptr);
    };
    RunOnThreads(edgeWorkers, countEdges);
    if (Stopped())
        return false;
    if (edges != nullptr) {
        std::size_t flagged = 0, creases = 0;
        for (const zuMeshEdges& part : kept) {
            flagged += part.flagged.size();
            creases += part.creases.size();
        }
        edges->flagged.reserve(flagged);
        edges->creases.reserve(creases);
        for (zuMeshEdges& part : kept) {
            edges->flagged.insert(edges->flagged.end(), part.flagged.begin(), part.flagged.end());
            edges->creases.insert(edges->creases.end(), part.creases.begin(), part.creases.end());
            part = zuMeshEdges();
        }
    }

    // The shells: the roots of the sets, counted a chunk at a time.
    nextChunk = 0;
    auto countShells = [&](int) {
        for (std::size_t chunk; !Stopped() && (chunk = nextChunk++) < chunkCount;) {
            int roots = 0;
            const std::int32_t end = ChunkEnd(chunk);
            for (std::int32_t f = static_cast<std::int32_t>(chunk * kChunkFacets); f < end; ++f)
                roots += parents[static_cast<std::size_t>(f)] == f && !Degenerate(f);
            chunks[chunk].shells = roots;
        }
    };
    RunOnThreads(facetWorkers, countShells);
    if (Stopped())
        return false;

    // Summed in the chunks' order, so that the figures do not depend on the threads.
    double volume6 = 0.0;
    for (const ChunkSums& sums : chunks) {
        figures.area += sums.area;
        volume6 += sums.volume6;
        figures.degenerateFacets += sums.degenerate;
        figures.shells += sums.shells;
    }
    figures.volume = volume6 / 6.0;
    for (const EdgeCounts& c : counts) {
        figures.edges += c.edges;
        figures.openEdges += c.open;
        figures.nonManifoldEdges += c.nonManifold;
        figures.inconsistentEdges += c.inconsistent;
    }
    figures.closed = figures.edges > 0 && figures.openEdges == 0 && figures.nonManifoldEdges == 0 &&
                     figures.inconsistentEdges == 0;
    return true;
}

} // namespace

std::optional<zuMeshFigures> zuMeasureMesh(const zuMesh& mesh, const std::atomic<bool>* cancel,
                                           int threads, zuMeshEdges* edges)
{
    if (threads <= 0)
        threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    if (edges != nullptr)
        *edges = zuMeshEdges();
    zuMeshFigures figures;
    MeshMeasure measure(mesh, cancel, threads);
    if (!measure.Run(figures, edges))
        return std::nullopt;
    return figures;
}
