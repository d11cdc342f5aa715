// zuReadSTL::WeldVertices: merges vertices closer than a tolerance, bucketed by their
// rounded distance from the origin, and drops the facets that collapse.
//
// Vertices are sorted by bucket key. Among equal keys the order is the old index in small
// buckets, x (rounded down to float) then the old index in larger ones; a vertex within the
// tolerance of several representatives ends up with the last of them in that order. Small
// buckets compare every later pair; larger ones find the close pairs through zuWeldCells.
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "stl/zuLargeBlock.h"
#include "stl/zuReadSTL.h"
#include "stl/zuWeldCells.h"

namespace
{

constexpr double kTwoTo64 = 18446744073709551616.0;
// Buckets up to this size are scanned pair by pair; larger ones are sorted by x first.
constexpr size_t kSmallBucket = 12;
// Vertices asked for ahead of the bucket being compared.
constexpr size_t kPrefetchAhead = 48;
// Groups up to this size are sorted whole: cheaper than more radix passes.
constexpr size_t kPlainSort = 128;
// A bucket sorted by x is scanned along x while that compares at most this many pairs per
// vertex (a pair costs about 1.5 ns, a vertex in zuWeldCells about 200 ns); beyond, the scan
// could grow with the square of the bucket, and zuWeldCells is used.
constexpr size_t kScanPairsPerVertex = 64;

// The low 32 bits of round(distance / t), computed without converting an out-of-range
// double to an integer.
uint32_t BucketKey(double distance, double tolerance)
{
    const double rounded = std::floor(distance / tolerance + 0.5);
    if (!(rounded >= 0.0))
        return 0;
    if (rounded < kTwoTo64)
        return static_cast<uint32_t>(static_cast<uint64_t>(rounded));
    if (!std::isfinite(rounded))
        return 0;
    // An integer of 2^64 or more: its 53-bit significand shifted left by at least 12 places.
    const uint64_t bits = std::bit_cast<uint64_t>(rounded);
    const int shift = static_cast<int>(bits >> 52) - 1075;
    const uint64_t significand = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    return shift >= 32 ? 0 : static_cast<uint32_t>(significand << shift);
}

// Order-preserving bits of x rounded down to float, so bits order never overstates x.
uint32_t OrderedFloorBits(double x)
{
    if (!(x <= FLT_MAX))
        x = x > 0 ? FLT_MAX : x; // NaN stays NaN
    if (x < -FLT_MAX)
        x = -INFINITY;
    float f = static_cast<float>(x);
    if (static_cast<double>(f) > x)
        f = std::nextafter(f, -INFINITY);
    const uint32_t bits = std::bit_cast<uint32_t>(f);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

double FloatFromOrderedBits(uint32_t ordered)
{
    const uint32_t bits = (ordered & 0x80000000u) ? (ordered & 0x7FFFFFFFu) : ~ordered;
    return static_cast<double>(std::bit_cast<float>(bits));
}

// Sorts items whose high 32 bits are all equal by their low 32 bits, distinct values (vertex
// indices) spanning less than 64 times their number: a bit per value, then one ordered walk.
// False, items untouched, when they are too spread for that.
bool SortDistinctLowBits(uint64_t* items, size_t n)
{
    uint32_t low = UINT32_MAX, high = 0;
    for (size_t i = 0; i < n; ++i) {
        low = std::min(low, static_cast<uint32_t>(items[i]));
        high = std::max(high, static_cast<uint32_t>(items[i]));
    }
    const size_t span = size_t{high} - low + 1;
    if (span / 64 > n)
        return false;
    std::vector<uint64_t> present(span / 64 + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        const size_t bit = static_cast<uint32_t>(items[i]) - low;
        present[bit / 64] |= uint64_t{1} << (bit % 64);
    }
    const uint64_t top = items[0] & ~uint64_t{0xFFFFFFFF};
    size_t out = 0;
    for (size_t word = 0; word < present.size(); ++word)
        for (uint64_t bits = present[word]; bits; bits &= bits - 1)
            items[out++] = top | (low + word * 64 + static_cast<size_t>(std::countr_zero(bits)));
    return true;
}

// In-place MSD radix sort (American flag sort) of items by their bits from lowestShift up, a
// byte at a time from bit 56 down. Runs equal in those bits up to tieLimit long are then
// ordered by the whole value; longer ones are left as they come, for a caller that orders
// them further. Needs no scratch array.
void RadixSort(uint64_t* items, size_t n, size_t tieLimit, int lowestShift, int shift = 56)
{
    if (n <= kPlainSort) {
        // Small groups: a plain sort on the whole value is cheaper than more passes.
        std::sort(items, items + n);
        return;
    }
    // A large run equal in its high half (all at one x, as on a ring around the origin)
    // holds distinct vertex indices below.
    if (lowestShift == 0 && shift == 24 && n > 4096 && SortDistinctLowBits(items, n))
        return;
    size_t count[256] = {};
    for (size_t i = 0; i < n; ++i)
        ++count[(items[i] >> shift) & 0xFF];
    size_t next[256], end[256];
    size_t sum = 0;
    bool oneBucket = false;
    for (int b = 0; b < 256; ++b) {
        oneBucket = oneBucket || count[b] == n;
        next[b] = sum;
        sum += count[b];
        end[b] = sum;
    }
    if (!oneBucket) {
        for (int b = 0; b < 256; ++b) {
            while (next[b] < end[b]) {
                uint64_t value = items[next[b]];
                int digit = static_cast<int>((value >> shift) & 0xFF);
                while (digit != b) {
                    std::swap(value, items[next[digit]++]);
                    digit = static_cast<int>((value >> shift) & 0xFF);
                }
                items[next[b]++] = value;
            }
        }
    }
    size_t start = 0;
    for (int b = 0; b < 256; ++b) {
        const size_t size = end[b] - start;
        if (size > 1) {
            if (shift > lowestShift)
                RadixSort(items + start, size, tieLimit, lowestShift, shift - 8);
            else if (size <= tieLimit)
                std::sort(items + start, items + end[b]);
        }
        start = end[b];
    }
}

// An upper bound of the pairs the scan along x would compare in a bucket sorted by x (items
// hold the ordered float bits of x above the index), or limit + 1 once it is passed.
size_t ScanPairs(const uint64_t* items, size_t size, const zuPoint3* vertices, double reach,
                 size_t limit)
{
    size_t pairs = 0, q = 0;
    double x = -INFINITY; // the largest x so far, so that q only moves on
    for (size_t p = 0; p < size && pairs <= limit; ++p) {
        if (p + kPrefetchAhead < size)
            __builtin_prefetch(&vertices[static_cast<uint32_t>(items[p + kPrefetchAhead])]);
        x = std::max(x, vertices[static_cast<uint32_t>(items[p])].x);
        q = std::max(q, p + 1);
        while (q < size &&
               !(FloatFromOrderedBits(static_cast<uint32_t>(items[q] >> 32)) - x > reach))
            ++q;
        pairs += q - p - 1;
    }
    return pairs;
}

// Each representative in bucket order claims the later vertices closer than the tolerance;
// in a bucket sorted by x the scan stops where x is beyond reach.
void ScanBucket(const uint64_t* items, size_t size, bool sortedByX, const zuPoint3* vertices,
                double tolerance, double reach, int32_t* rep)
{
    for (size_t p = 0; p < size; ++p) {
        // The vertices of a bucket lie all over the array: ask for them before the scan's
        // window reaches them.
        if (p + kPrefetchAhead < size)
            __builtin_prefetch(&vertices[static_cast<uint32_t>(items[p + kPrefetchAhead])]);
        const uint32_t a = static_cast<uint32_t>(items[p]);
        const zuPoint3& va = vertices[a];
        // A vertex that is not finite merges with nothing (and would never stop the scan).
        if (rep[a] != static_cast<int32_t>(a) || !std::isfinite(va.x + va.y + va.z))
            continue;
        for (size_t q = p + 1; q < size; ++q) {
            if (sortedByX &&
                FloatFromOrderedBits(static_cast<uint32_t>(items[q] >> 32)) - va.x > reach)
                break;
            const uint32_t b = static_cast<uint32_t>(items[q]);
            if (zuWeldDistance(va, vertices[b]) < tolerance)
                rep[b] = static_cast<int32_t>(a);
        }
    }
}

} // namespace

int zuReadSTL::WeldVertices(double tolerance)
{
    const size_t n = vertexCount > 0 ? static_cast<size_t>(vertexCount) : 0;
    if (n == 0)
        return facetCount;

    zuBlockArray<int32_t> rep(n);
    for (size_t i = 0; i < n; ++i)
        rep[i] = static_cast<int32_t>(i);

    // A tolerance of zero or less (or NaN) merges nothing: no distance is below it.
    if (progress && !Report(Stage::weld, 0.0))
        return facetCount;
    if (tolerance > 0) {
        zuBlockArray<uint64_t> items(n);
        for (size_t i = 0; i < n; ++i) {
            const zuPoint3& v = vertices[i];
            const double distance = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            items[i] = (uint64_t{BucketKey(distance, tolerance)} << 32) | i;
        }
        if (progress && !Report(Stage::weld, 0.1))
            return facetCount;
        RadixSort(items.data(), n, kSmallBucket, 32);

        zuWeldCells cells(tolerance);
        size_t start = 0, prefetched = 0;
        // Nothing is changed before the buckets are done, so a stop there leaves the model whole.
        const size_t reportStep = std::max<size_t>(n / 64, 1);
        size_t nextReport = progress ? 0 : SIZE_MAX;
        while (start < n) {
            if (start >= nextReport) {
                if (!Report(Stage::weld, 0.2 + 0.75 * double(start) / double(n)))
                    return facetCount;
                nextReport = start + reportStep;
            }
            const uint32_t key = static_cast<uint32_t>(items[start] >> 32);
            size_t end = start + 1;
            while (end < n && static_cast<uint32_t>(items[end] >> 32) == key)
                ++end;
            // Buckets take their vertices from all over the array: ask for the next ones
            // while this bucket is compared.
            for (const size_t ahead = std::min(n, end + kPrefetchAhead); prefetched < ahead;
                 ++prefetched)
                __builtin_prefetch(&vertices[static_cast<uint32_t>(items[prefetched])]);
            const size_t size = end - start;
            uint64_t* bucket = items.data() + start;
            const bool large = size > kSmallBucket;
            if (large) {
                for (size_t p = 0; p < size; ++p) {
                    const uint32_t index = static_cast<uint32_t>(bucket[p]);
                    bucket[p] = (uint64_t{OrderedFloorBits(vertices[index].x)} << 32) | index;
                }
                RadixSort(bucket, size, 1, 0);
            }
            // A bucket of up to 2 * kScanPairsPerVertex + 1 vertices has no more pairs.
            const size_t limit = kScanPairsPerVertex * size;
            if (size > 2 * kScanPairsPerVertex + 1 &&
                ScanPairs(bucket, size, vertices, cells.Reach(), limit) > limit)
                cells.Claim(bucket, size, vertices, rep.data());
            else
                ScanBucket(bucket, size, large, vertices, tolerance, cells.Reach(), rep.data());
            start = end;
        }
    }

    // Representatives keep their order; the vertex array is compacted in place. A
    // representative's new index is stored as -(index + 1) until every vertex is mapped.
    int32_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        if (rep[i] == static_cast<int32_t>(i)) {
            vertices[kept] = vertices[i];
            rep[i] = -(kept + 1);
            ++kept;
        }
    }
    for (size_t j = 0; j < n; ++j)
        if (rep[j] >= 0)
            rep[j] = rep[static_cast<size_t>(rep[j])];
    for (size_t j = 0; j < n; ++j)
        rep[j] = -rep[j] - 1;

    // The block's first kept slots are the new array; the rest goes back to the system.
    vertexCount = vertexCapacity = kept;
    zuShrinkBlock(vertices, static_cast<size_t>(kept) * sizeof(zuPoint3));

    // Collapsed facets leave in one pass; the others keep their order.
    int written = 0;
    for (int f = 0; f < facetCount; ++f) {
        zuSTLPolygon& facet = facets[f];
        int mapped[3];
        bool valid = true;
        for (int c = 0; c < 3; ++c) {
            const int old = facet.vertexIndex[c];
            valid = valid && old >= 0 && static_cast<size_t>(old) < n;
            mapped[c] = valid ? rep[static_cast<size_t>(old)] : -1;
        }
        if (!valid || mapped[0] == mapped[1] || mapped[1] == mapped[2] || mapped[0] == mapped[2])
            continue;
        if (written != f)
            facets[written] = facet;
        for (int c = 0; c < 3; ++c)
            facets[written].vertexIndex[c] = mapped[c];
        ++written;
    }
    for (int f = written; f < facetCount; ++f)
        facets[f] = zuSTLPolygon();
    facetCount = written;
    return facetCount;
}
