#include "stl/zuWeldCells.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <limits>

// Why the search misses no pair. If zuWeldDistance(a, b) < t, the rounded square of the x
// difference is below t * t, so |a.x - b.x| < t * (1 + 2^-51) + 2^-537: the relative error of
// a subtraction and a square, plus the absolute error of a square that falls below the
// smallest normal double. reach covers both with room to spare. Every b within reach of a
// lies in [L, U] with L = next double below fl(a.x - reach) and U = next above fl(a.x +
// reach), and since fl(fl(x * (1 / c)) + 0.5) and floor are monotone, its cell lies between
// cell(L) and cell(U). Cell coordinates are integer-valued doubles, stepped by one below 2^53 and
// to the next double above. Where x / c overflows, the value itself is the cell: such values are a
// vast multiple of c apart, so L and U are within two doubles of a.x and their own keys are
// all there is to look at.

namespace
{

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kTwoTo53 = 9007199254740992.0;
// Below about 2^-534 the absolute error of squaring outweighs the tolerance; cells stay
// large enough that reach never spans more than a few of them.
constexpr double kSmallestCell = 0x1p-532;
constexpr double kSquareSlack = 0x1p-535;
// L and U lie at most reach + 1.5 ulp(a.x) from a.x, under 3.4 cells while x / c is below
// 2^53 (there ulp(a.x) < 2c), and integer-valued doubles thin out beyond: at most 8 keys.
constexpr int kMaxAxisKeys = 16;
// The high half of a bucket item during the walk.
constexpr uint32_t kInCell = 0;
constexpr uint32_t kClaimed = 1;
constexpr uint32_t kNoCell = 2;
// While the cells are built: the item's cell, or this for a vertex that is not finite.
constexpr uint32_t kOutside = 0xFFFFFFFFu;
constexpr uint64_t kLowHalf = 0xFFFFFFFFu;
constexpr uint64_t kNone = ~uint64_t{0};
constexpr size_t kLookAhead = 16;
constexpr size_t kHashAhead = 8;

bool IsFinite(const zuPoint3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The next double towards +infinity (std::nextafter without the library call).
double NextUp(double x)
{
    if (!(x < kInf))
        return x;
    if (x == 0)
        return std::numeric_limits<double>::denorm_min();
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    return std::bit_cast<double>(x > 0 ? bits + 1 : bits - 1);
}

double NextDown(double x)
{
    return -NextUp(-x);
}

double NextInteger(double k)
{
    return std::fabs(k) < kTwoTo53 ? k + 1.0 : NextUp(k);
}

uint64_t Hash(const double key[3])
{
    uint64_t h = std::bit_cast<uint64_t>(key[0]) * 0x9E3779B97F4A7C15ull;
    h ^= std::bit_cast<uint64_t>(key[1]) * 0xC2B2AE3D27D4EB4Full;
    h ^= std::bit_cast<uint64_t>(key[2]) * 0x165667B19E3779F9ull;
    h ^= h >> 31;
    return h * 0xD6E8FEB86659FD93ull;
}

bool SamePoint(const zuPoint3& a, const zuPoint3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool SameKey(const double a[3], const double b[3])
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

} // namespace

// Cells four times the tolerance wide: reach then spans one or two of them per axis, so a
// representative looks up 3.4 cells on average instead of 27 or more, and a curve of
// vertices (the edge of a ring) fills fewer cells. Measured on a ring around the origin
// against cells 2t wide: 25 % less time.
zuWeldCells::zuWeldCells(double tolerance)
    : tolerance(tolerance), inverseCellSize(1.0 / std::max(4 * tolerance, kSmallestCell)),
      reach(tolerance * (1.0 + 1e-9) + kSquareSlack)
{
}

double zuWeldCells::CellCoordinate(double value) const
{
    // Cells are centred on the multiples of their size, so that the common values 0, 1, 10
    // lie in the middle of a cell and a vertex there looks at one cell along that axis.
    return value * inverseCellSize + 0.5;
}

double zuWeldCells::AxisKey(double value) const
{
    const double q = CellCoordinate(value);
    // Adding 0.0 makes -0.0 the same key as 0.0.
    return (std::isfinite(q) ? std::floor(q) : value) + 0.0;
}

int zuWeldCells::NeighbourKeys(double value, double* keys) const
{
    const double lo = std::max(NextDown(value - reach), -DBL_MAX);
    const double hi = std::min(NextUp(value + reach), DBL_MAX);
    const double qlo = CellCoordinate(lo), qhi = CellCoordinate(hi);
    int count = 0;
    if (std::isfinite(qlo) && std::isfinite(qhi)) {
        const double last = std::floor(qhi);
        for (double k = std::floor(qlo); k <= last && count < kMaxAxisKeys; k = NextInteger(k))
            keys[count++] = k + 0.0;
        return count;
    }
    for (double v = lo; v <= hi && count < kMaxAxisKeys; v = NextUp(v)) {
        const double key = AxisKey(v);
        if (std::find(keys, keys + count, key) == keys + count)
            keys[count++] = key;
    }
    return count;
}

uint64_t* zuWeldCells::FindSlot(const double key[3], uint64_t hash)
{
    const size_t mask = slots.size() - 1;
    const uint64_t tag = hash << 32;
    for (size_t s = static_cast<size_t>(hash >> slotShift);; s = (s + 1) & mask) {
        uint64_t& slot = slots[s];
        if (slot == 0)
            return &slot;
        if ((slot & ~kLowHalf) == tag && SameKey(cells[(slot & kLowHalf) - 1].key, key))
            return &slot;
    }
}

void zuWeldCells::ResizeSlots(size_t count)
{
    slots.assign(count, 0);
    slotShift = 64 - std::countr_zero(count);
    // Four bits per slot, at least eight per cell: most empty neighbours find their bit clear.
    occupied.assign(count / 16 + 1, 0);
    occupiedShift = slotShift - 2;
    for (size_t c = 0; c < cells.size(); ++c)
        Insert(c);
}

void zuWeldCells::Insert(size_t cell)
{
    const uint64_t hash = cells[cell].hash;
    *FindSlot(cells[cell].key, hash) = (hash << 32) | (cell + 1);
    const uint64_t bit = hash >> occupiedShift;
    occupied[bit / 64] |= uint64_t{1} << (bit % 64);
}

bool zuWeldCells::MayBeOccupied(uint64_t hash) const
{
    const uint64_t bit = hash >> occupiedShift;
    return (occupied[bit / 64] >> (bit % 64)) & 1;
}

template <class T> void zuWeldCells::Build(uint64_t* bucket, size_t size, zuPointView<T> vertices)
{
    // Vertices often share cells (a vertex of a mesh is repeated in every facet that uses
    // it), so the slots grow with the cells found rather than with the bucket.
    cells.clear();
    ResizeSlots(64);
    positions.resize(size);

    // The x order visits the vertex array and the slots at random: vertices are asked for
    // kLookAhead positions early, and the keys and slots of the next kHashAhead ones.
    struct Pending {
        double key[3];
        uint64_t hash;
    };
    Pending pending[kHashAhead];
    auto prepare = [&](size_t q) {
        const zuPoint3 v = vertices[static_cast<uint32_t>(bucket[q])];
        Pending& next = pending[q % kHashAhead];
        next = {{AxisKey(v.x), AxisKey(v.y), AxisKey(v.z)}, 0};
        next.hash = Hash(next.key);
        __builtin_prefetch(&slots[static_cast<size_t>(next.hash >> slotShift)]);
    };
    for (size_t q = 0; q < std::min(size, kHashAhead); ++q)
        prepare(q);
    uint64_t previousCell = kNone;
    for (size_t p = 0; p < size; ++p) {
        if (p + kLookAhead < size)
            vertices.Prefetch(static_cast<uint32_t>(bucket[p + kLookAhead]));
        const Pending current = pending[p % kHashAhead];
        if (p + kHashAhead < size)
            prepare(p + kHashAhead);
        const uint32_t index = static_cast<uint32_t>(bucket[p]);
        const zuPoint3 v = vertices[index];
        if (!IsFinite(v)) {
            previousCell = kNone;
            bucket[p] = (uint64_t{kOutside} << 32) | index;
            continue;
        }
        // Neighbours in the walk (copies of a vertex above all) often share a cell: the
        // one before needs no lookup.
        if (previousCell != kNone && SameKey(cells[previousCell].key, current.key)) {
            ++cells[previousCell].end;
            bucket[p] = (previousCell << 32) | index;
            continue;
        }
        const uint64_t slot = *FindSlot(current.key, current.hash);
        uint64_t cell = (slot & kLowHalf) - 1;
        if (slot == 0) {
            cell = cells.size();
            cells.push_back(
                Cell{{current.key[0], current.key[1], current.key[2]}, current.hash, 0, 0});
            // At most half the slots are used, so probes stay short.
            if (2 * cells.size() > slots.size())
                ResizeSlots(2 * slots.size());
            else
                Insert(cell);
        }
        // Counted in end for now; the item holds its cell until the lists are laid out.
        ++cells[cell].end;
        bucket[p] = (cell << 32) | index;
        previousCell = cell;
    }
    uint32_t start = 0;
    for (Cell& cell : cells) {
        const uint32_t count = cell.end;
        cell.begin = cell.end = start;
        start += count;
    }
    for (size_t p = 0; p < size; ++p) {
        const uint32_t cell = static_cast<uint32_t>(bucket[p] >> 32);
        const uint64_t index = bucket[p] & kLowHalf;
        if (cell == kOutside) {
            bucket[p] = (uint64_t{kNoCell} << 32) | index;
        } else {
            positions[cells[cell].end++] = static_cast<uint32_t>(p);
            bucket[p] = (uint64_t{kInCell} << 32) | index;
        }
    }
}

int zuWeldCells::Prepare(const zuPoint3& v, Neighbour* out)
{
    double keys[3][kMaxAxisKeys];
    const int nx = NeighbourKeys(v.x, keys[0]);
    const int ny = NeighbourKeys(v.y, keys[1]);
    const int nz = NeighbourKeys(v.z, keys[2]);
    int count = 0;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k) {
                Neighbour& neighbour = out[count++];
                neighbour.key[0] = keys[0][i];
                neighbour.key[1] = keys[1][j];
                neighbour.key[2] = keys[2][k];
                neighbour.hash = Hash(neighbour.key);
                __builtin_prefetch(&occupied[(neighbour.hash >> occupiedShift) / 64]);
            }
    return count;
}

template <class T>
void zuWeldCells::Visit(uint64_t* bucket, size_t p, const Neighbour* neighbour, int count,
                        zuPointView<T> vertices, int32_t* rep)
{
    const uint32_t a = static_cast<uint32_t>(bucket[p]);
    const zuPoint3 va = vertices[a];
    for (const Neighbour* end = neighbour + count; neighbour != end; ++neighbour) {
        if (!MayBeOccupied(neighbour->hash))
            continue;
        const uint64_t slot = *FindSlot(neighbour->key, neighbour->hash);
        if (slot == 0)
            continue;
        Cell& cell = cells[(slot & kLowHalf) - 1];
        // Positions up to p are behind the walk for good.
        while (cell.begin < cell.end && positions[cell.begin] <= p)
            ++cell.begin;
        for (uint32_t c = cell.begin; c < cell.end; ++c) {
            const uint32_t q = positions[c];
            const uint32_t b = static_cast<uint32_t>(bucket[q]);
            if (zuWeldDistance(va, vertices[b]) < tolerance) {
                rep[b] = static_cast<int32_t>(a);
                bucket[q] = (uint64_t{kClaimed} << 32) | b;
            }
        }
    }
}

template <class T>
void zuWeldCells::Claim(uint64_t* bucket, size_t size, zuPointView<T> vertices, int32_t* rep)
{
    Build(bucket, size, vertices);
    // Claims come only from this bucket, so a claimed vertex is marked in its item.
    auto nextRepresentative = [&](size_t p) {
        while (p < size && static_cast<uint32_t>(bucket[p] >> 32) != kInCell)
            ++p;
        return p;
    };
    // The neighbour cells of the next representative are fetched while this one is visited:
    // most lookups miss the cache, and they do not depend on each other.
    constexpr size_t kMaxNeighbours = size_t{kMaxAxisKeys} * kMaxAxisKeys * kMaxAxisKeys;
    neighbours.resize(2 * kMaxNeighbours);
    Neighbour* current = neighbours.data();
    Neighbour* following = current + kMaxNeighbours;
    size_t p = nextRepresentative(0);
    int count = p < size ? Prepare(vertices[static_cast<uint32_t>(bucket[p])], current) : 0;
    while (p < size) {
        // Copies of this vertex will be claimed by it: no use preparing them.
        const zuPoint3 va = vertices[static_cast<uint32_t>(bucket[p])];
        size_t next = nextRepresentative(p + 1);
        while (next < size && SamePoint(vertices[static_cast<uint32_t>(bucket[next])], va))
            next = nextRepresentative(next + 1);
        int nextCount = 0;
        if (next < size)
            nextCount = Prepare(vertices[static_cast<uint32_t>(bucket[next])], following);
        Visit(bucket, p, current, count, vertices, rep);
        if (next < size && static_cast<uint32_t>(bucket[next] >> 32) != kInCell) {
            next = nextRepresentative(next + 1);
            if (next < size)
                nextCount = Prepare(vertices[static_cast<uint32_t>(bucket[next])], following);
        }
        p = next;
        count = nextCount;
        std::swap(current, following);
    }
}

template <class T>
void zuWeldCells::LaterRepresentatives(const uint64_t* bucket, size_t p, zuPointView<T> vertices,
                                       std::vector<uint32_t>& out)
{
    out.clear();
    const zuPoint3 va = vertices[static_cast<uint32_t>(bucket[p])];
    if (!IsFinite(va))
        return;
    std::vector<Neighbour>& neighbour = neighbours;
    const int count = Prepare(va, neighbour.data());
    for (int i = 0; i < count; ++i) {
        if (!MayBeOccupied(neighbour[i].hash))
            continue;
        const uint64_t slot = *FindSlot(neighbour[i].key, neighbour[i].hash);
        if (slot == 0)
            continue;
        // The walk has moved begin on; a cell's positions start where the one before ends.
        const size_t cell = (slot & kLowHalf) - 1;
        for (uint32_t c = cell == 0 ? 0 : cells[cell - 1].end; c < cells[cell].end; ++c) {
            const uint32_t q = positions[c];
            if (q <= p || static_cast<uint32_t>(bucket[q] >> 32) != kInCell)
                continue;
            if (zuWeldDistance(va, vertices[static_cast<uint32_t>(bucket[q])]) < tolerance)
                out.push_back(q);
        }
    }
    std::sort(out.begin(), out.end());
}

template void zuWeldCells::Claim(uint64_t*, size_t, zuPointView<float>, int32_t*);
template void zuWeldCells::Claim(uint64_t*, size_t, zuPointView<double>, int32_t*);
template void zuWeldCells::LaterRepresentatives(const uint64_t*, size_t, zuPointView<float>,
                                                std::vector<uint32_t>&);
template void zuWeldCells::LaterRepresentatives(const uint64_t*, size_t, zuPointView<double>,
                                                std::vector<uint32_t>&);
