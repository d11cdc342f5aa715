#include "stl/zuWeldBuckets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "stl/zuTwoThreads.h"
#include "stl/zuWeldSort.h"

namespace
{

// Buckets of up to this many corners are walked in point order.
constexpr std::size_t kSmallBucket = 12;
// Points asked for ahead of the one being compared.
constexpr std::size_t kPrefetchAhead = 48;
// A bucket is swept while that compares at most this many pairs per point (a pair costs about
// 1.5 ns, a point in zuWeldCells about 200 ns); beyond, a sweep could grow with the square of
// the bucket.
constexpr std::size_t kSweepPairsPerPoint = 64;
// A sweep lays its points out in at most this many cells along its axis.
constexpr std::size_t kSweepCells = std::size_t{1} << 17;

bool IsFinite(const zuPoint3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

double Along(const zuPoint3& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

uint32_t Low(uint64_t item)
{
    return static_cast<uint32_t>(item);
}

uint32_t High(uint64_t item)
{
    return static_cast<uint32_t>(item >> 32);
}

// An upper bound of the pairs a sweep compares over items sorted by the floor bits of one
// coordinate (high halves), coordinate(i) giving item i's coordinate; or limit + 1 once it
// is passed.
template <class Coordinate>
std::size_t SweepPairs(const uint64_t* items, std::size_t size, Coordinate coordinate, double reach,
                       std::size_t limit)
{
    std::size_t pairs = 0, q = 0;
    double largest = -INFINITY; // so that q only moves on
    for (std::size_t p = 0; p < size && pairs <= limit; ++p) {
        largest = std::max(largest, coordinate(p));
        q = std::max(q, p + 1);
        while (q < size && !(zuFloatFromOrderedBits(High(items[q])) - largest > reach))
            ++q;
        pairs += q - p - 1;
    }
    return pairs;
}

} // namespace

template <class T>
zuWeldBuckets<T>::zuWeldBuckets(zuPointView<T> points, const uint8_t* corners, double tolerance,
                                int32_t* rep)
    : points(points), corners(corners), tolerance(tolerance), rep(rep), cells(tolerance)
{
}

template <class T>
std::size_t zuWeldBuckets<T>::PairsAlongX(const uint64_t* bucket, std::size_t size,
                                          std::size_t limit) const
{
    return SweepPairs(
        bucket, size,
        [&](std::size_t p) {
            if (p + kPrefetchAhead < size)
                points.Prefetch(Low(bucket[p + kPrefetchAhead]));
            return points.Coordinate(Low(bucket[p]), 0);
        },
        cells.Reach(), limit);
}

template <class T>
bool zuWeldBuckets<T>::SweepFits(const uint64_t* bucket, std::size_t size, int axis,
                                 std::size_t limit)
{
    SweepRoom(size);
    const auto along = [&](std::size_t p) { return points.Coordinate(Low(bucket[p]), axis); };
    // The finite coordinates' range along the axis, halved, so that it stays finite at the
    // ends of the doubles too.
    double lowest[2] = {INFINITY, INFINITY}, highest[2] = {-INFINITY, -INFINITY};
    InHalves(size, [&](std::size_t begin, std::size_t end) {
        const int part = begin == 0 ? 0 : 1;
        for (std::size_t p = begin; p < end; ++p) {
            if (p + kPrefetchAhead < end)
                points.Prefetch(Low(bucket[p + kPrefetchAhead]));
            const double a = along(p);
            if (std::isfinite(a)) {
                lowest[part] = std::min(lowest[part], a);
                highest[part] = std::max(highest[part], a);
            }
        }
    });
    const double low = std::min(lowest[0], lowest[1]) * 0.5;
    const double halfSpan = std::isfinite(low) ? std::max(highest[0], highest[1]) * 0.5 - low : 0.0;
    // Cells of equal width across the range, in one counting pass; the points that are not
    // finite in a cell after them. Any width finds every close pair, as each cell's floor is
    // its lowest coordinate: cells no narrower than the reach, and not many more than points.
    std::size_t count = 1;
    if (halfSpan > 0)
        count = static_cast<std::size_t>(
            std::clamp(halfSpan / cells.Reach() * 2.0, 1.0, double(std::min(size, kSweepCells))));
    const double inverse = double(count) / halfSpan;
    const auto cellOf = [&](double a) -> std::size_t {
        if (!std::isfinite(a))
            return count;
        const double at = count == 1 ? 0.0 : (a * 0.5 - low) * inverse;
        return at <= 0.0 ? 0 : at >= double(count - 1) ? count - 1 : static_cast<std::size_t>(at);
    };
    std::vector<uint32_t> next[2] = {std::vector<uint32_t>(count + 1, 0),
                                     std::vector<uint32_t>(count + 1, 0)};
    InHalves(size, [&](std::size_t begin, std::size_t end) {
        std::vector<uint32_t>& counts = next[begin == 0 ? 0 : 1];
        for (std::size_t p = begin; p < end; ++p) {
            if (p + kPrefetchAhead < end)
                points.Prefetch(Low(bucket[p + kPrefetchAhead]));
            ++counts[cellOf(along(p))];
        }
    });
    std::vector<uint32_t> cellStart(count + 2);
    uint32_t sum = 0;
    for (std::size_t c = 0; c <= count; ++c) {
        cellStart[c] = sum;
        for (std::vector<uint32_t>& counts : next) {
            const uint32_t n = counts[c];
            counts[c] = sum;
            sum += n;
        }
    }
    cellStart[count + 1] = sum;
    // The points in the sweep's order, the first half's before the second's in each cell.
    InHalves(size, [&](std::size_t begin, std::size_t end) {
        std::vector<uint32_t>& place = next[begin == 0 ? 0 : 1];
        for (std::size_t p = begin; p < end; ++p) {
            if (p + kPrefetchAhead < end)
                points.Prefetch(Low(bucket[p + kPrefetchAhead]));
            Swept& s = swept[place[cellOf(along(p))]++];
            s.position = static_cast<uint32_t>(p);
            std::memcpy(s.xyz, points.xyz + 3 * static_cast<std::size_t>(Low(bucket[p])),
                        sizeof s.xyz);
        }
    });
    // Each cell's floor: its lowest coordinate rounded down to float, which never overstates
    // any of them and never falls from one cell to the next; none for those not finite.
    for (std::size_t c = 0; c <= count; ++c) {
        float floor = INFINITY;
        if (c < count) {
            double lowest = INFINITY;
            for (uint32_t i = cellStart[c]; i < cellStart[c + 1]; ++i)
                lowest = std::min(lowest, static_cast<double>(swept[i].xyz[axis]));
            floor = static_cast<float>(zuFloatFromOrderedBits(zuOrderedFloorBits(lowest)));
        }
        for (uint32_t i = cellStart[c]; i < cellStart[c + 1]; ++i)
            swept[i].floor = floor;
    }
    std::size_t pairs = 0, q = 0;
    double largest = -INFINITY; // so that q only moves on
    for (std::size_t p = 0; p < size && pairs <= limit; ++p) {
        largest = std::max(largest, static_cast<double>(swept[p].xyz[axis]));
        q = std::max(q, p + 1);
        while (q < size && !(swept[q].floor - largest > cells.Reach()))
            ++q;
        pairs += q - p - 1;
    }
    return pairs <= limit;
}

template <class T>
template <class Part>
void zuWeldBuckets<T>::InHalves(std::size_t n, const Part& part)
{
    if (helpers != nullptr)
        helpers->InHalves(n, part);
    else
        part(std::size_t{0}, n);
}

template <class T> void zuWeldBuckets<T>::SweepRoom(std::size_t size)
{
    if (size <= swept.size())
        return;
    swept = zuScratch<Swept>(size);
}

template <class T>
void zuWeldBuckets<T>::Scan(const uint64_t* bucket, std::size_t size, bool sortedByX)
{
    const double reach = cells.Reach();
    for (std::size_t p = 0; p < size; ++p) {
        // The points of a bucket lie all over the array: ask for them before the scan's
        // window reaches them.
        if (p + kPrefetchAhead < size)
            points.Prefetch(Low(bucket[p + kPrefetchAhead]));
        const uint32_t a = Low(bucket[p]);
        if (!IsRepresentative(a))
            continue;
        const zuPoint3 va = points[a];
        // A point that is not finite merges with nothing (and would never stop the scan).
        if (!IsFinite(va))
            continue;
        for (std::size_t q = p + 1; q < size; ++q) {
            if (sortedByX && zuFloatFromOrderedBits(High(bucket[q])) - va.x > reach)
                break;
            const uint32_t b = Low(bucket[q]);
            if (zuWeldDistance(va, points[b]) < tolerance)
                rep[b] = static_cast<int32_t>(a);
        }
    }
}

template <class T>
void zuWeldBuckets<T>::ClaimPairs(const uint64_t* bucket, std::size_t size, int axis)
{
    const double reach = cells.Reach();
    pairs.clear();
    laterPairs.clear();
    InHalves(size, [&](std::size_t begin, std::size_t end) {
        std::vector<uint64_t>& found = begin == 0 ? pairs : laterPairs;
        for (std::size_t i = begin; i < end; ++i) {
            const Swept& a = swept[i];
            const zuPoint3 va = a.Point();
            if (!IsFinite(va))
                continue;
            const double along = Along(va, axis);
            for (std::size_t j = i + 1; j < size && !(swept[j].floor - along > reach); ++j) {
                if (zuWeldDistance(va, swept[j].Point()) < tolerance) {
                    const uint32_t p = a.position, q = swept[j].position;
                    found.push_back(p < q ? (uint64_t{p} << 32) | q : (uint64_t{q} << 32) | p);
                }
            }
        }
    });
    pairs.insert(pairs.end(), laterPairs.begin(), laterPairs.end());
    std::sort(pairs.begin(), pairs.end());
    // The claims a walk over the bucket makes: every pair closer than the tolerance, from
    // its earlier point while that is still a representative.
    for (const uint64_t pair : pairs) {
        const uint32_t a = Low(bucket[High(pair)]);
        if (IsRepresentative(a))
            rep[Low(bucket[Low(pair)])] = static_cast<int32_t>(a);
    }
}

template <class T> void zuWeldBuckets<T>::Walk(uint64_t* bucket, std::size_t size)
{
    bool large = size > kSmallBucket;
    if (!large && corners != nullptr) {
        std::size_t total = 0;
        for (std::size_t p = 0; p < size; ++p)
            total += corners[Low(bucket[p])];
        large = total > kSmallBucket;
    }
    if (large) {
        // The bucket comes in point order: where x never falls along it (a circle in the y-z
        // plane, all at one x), that is already the walk's order.
        bool sorted = true;
        for (std::size_t p = 0; p < size; ++p) {
            const uint32_t point = Low(bucket[p]);
            bucket[p] = (uint64_t{zuOrderedFloorBits(points.Coordinate(point, 0))} << 32) | point;
            sorted = sorted && (p == 0 || bucket[p - 1] < bucket[p]);
        }
        if (!sorted)
            zuRadixSort(bucket, size, 1, 0);
    }
    if (size < 2)
        return;
    // A bucket of up to 2 * kSweepPairsPerPoint + 1 points has no more pairs than that.
    const std::size_t limit = kSweepPairsPerPoint * size;
    Search search = Search::scan;
    int axis = 0;
    if (size > 2 * kSweepPairsPerPoint + 1 && PairsAlongX(bucket, size, limit) > limit) {
        search = Search::cells;
        for (axis = 1; axis <= 2 && search == Search::cells; ++axis)
            if (SweepFits(bucket, size, axis, limit))
                search = Search::pairs;
        --axis;
    }
    switch (search) {
    case Search::scan:
        Scan(bucket, size, large);
        break;
    case Search::pairs:
        ClaimPairs(bucket, size, axis);
        break;
    case Search::cells:
        cells.Claim(bucket, size, points, rep);
        break;
    }
    if (corners != nullptr)
        FindSplits(bucket, size, large, search);
}

template <class T>
void zuWeldBuckets<T>::LaterRepresentatives(const uint64_t* bucket, std::size_t size, std::size_t p,
                                            bool large, Search search)
{
    later.clear();
    const uint32_t u = Low(bucket[p]);
    const zuPoint3 vu = points[u];
    // A representative with a larger x (rounded down) comes after every copy of u.
    const uint32_t xBits = zuOrderedFloorBits(vu.x);
    auto sameX = [&](std::size_t q) {
        return !large || zuOrderedFloorBits(points.Coordinate(Low(bucket[q]), 0)) == xBits;
    };
    switch (search) {
    case Search::scan:
        for (std::size_t q = p + 1; q < size && sameX(q); ++q) {
            const uint32_t b = Low(bucket[q]);
            if (IsRepresentative(b) && zuWeldDistance(vu, points[b]) < tolerance)
                later.push_back(static_cast<uint32_t>(q));
        }
        break;
    case Search::pairs: {
        auto pair = std::lower_bound(pairs.begin(), pairs.end(), uint64_t{p} << 32);
        for (; pair != pairs.end() && High(*pair) == p; ++pair)
            if (IsRepresentative(Low(bucket[Low(*pair)])) && sameX(Low(*pair)))
                later.push_back(Low(*pair));
        break;
    }
    case Search::cells:
        cells.LaterRepresentatives(bucket, p, points, later);
        std::erase_if(later, [&](uint32_t q) { return !sameX(q); });
        break;
    }
}

template <class T>
void zuWeldBuckets<T>::FindSplits(const uint64_t* bucket, std::size_t size, bool large,
                                  Search search)
{
    for (std::size_t p = 0; p < size; ++p) {
        const uint32_t u = Low(bucket[p]);
        // Only a claimed point with later copies can see them go elsewhere.
        if (IsRepresentative(u) || corners[u] < 2)
            continue;
        LaterRepresentatives(bucket, size, p, large, search);
        if (later.empty())
            continue;
        zuWeldSplit split{static_cast<int32_t>(u), {}};
        for (const uint32_t q : later)
            split.later.push_back(static_cast<int32_t>(Low(bucket[q])));
        splits.push_back(std::move(split));
    }
}

template class zuWeldBuckets<float>;
template class zuWeldBuckets<double>;
