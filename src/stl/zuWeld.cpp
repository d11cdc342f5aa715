/*
 * Welds points closer than a tolerance and reports where each one goes. Every point gets a key
 * from its distance to the origin, and the points are sorted by that key into buckets. The buckets
 * are then walked in two ranges, one per thread; the walkers share one representative array, and
 * each bucket lies in exactly one range. Once every bucket is walked, the representatives are
 * packed to the front of xyz and every point is given its representative's new index.
 * zuWeldCornerMap turns that per-point result into per-corner indices, and zuWeldPoints first
 * merges exactly equal points and then welds them as corners.
 */
#include "stl/zuWeld.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "stl/zuPointTable.h"
#include "stl/zuPointView.h"
#include "stl/zuTwoThreads.h"
#include "stl/zuWeldBuckets.h"
#include "stl/zuWeldSort.h"

namespace
{

// Each item holds the bucket key in its high 32 bits and the point number in its low 32 bits, so
// sorting by the high half leaves equal keys in point order.
template <class T>
void Keys(const T* xyz, uint64_t* items, std::size_t begin, std::size_t end, double tolerance)
{
    const zuPointView<T> points{xyz};
    for (std::size_t i = begin; i < end; ++i) {
        const zuPoint3 v = points[i];
        const double distance = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        items[i] = (uint64_t{zuBucketKey(distance, tolerance)} << 32) | i;
    }
}

uint32_t Key(uint64_t item)
{
    return static_cast<uint32_t>(item >> 32);
}

// Sorts items (points numbered in order, below their keys) by key, keeping equal keys in point
// order.
void SortByKey(zuScratch<uint64_t>& items, zuTwoThreads& threads)
{
    const std::size_t n = items.size();
    zuScratch<uint64_t> other(n);
    // The sort moves data back and forth between the two buffers and returns the one holding the
    // result; the swap makes items own the sorted data either way.
    if (zuSortByHigh(items.data(), other.data(), n, &threads) != items.data())
        std::swap(items, other);
}

// Walks the buckets of sorted items from begin to end, counting the points done.
template <class T>
void Walk(uint64_t* items, std::size_t begin, std::size_t end, zuWeldBuckets<T>& buckets,
          const std::atomic<bool>& stop, std::atomic<std::size_t>& done,
          const std::function<void()>& tell)
{
    // told is where done was last updated. Progress is added only after whole buckets and at least
    // 4096 points, so a stop always falls between buckets.
    std::size_t start = begin, told = begin;
    while (start < end) {
        const uint32_t key = Key(items[start]);
        // stop_ ends the run of equal keys: keys 5, 5, 7 starting at start give a bucket of two.
        std::size_t stop_ = start + 1;
        while (stop_ < end && Key(items[stop_]) == key)
            ++stop_;
        buckets.Walk(items + start, stop_ - start);
        start = stop_;
        if (start - told >= 4096) {
            done.fetch_add(start - told, std::memory_order_relaxed);
            told = start;
            if (tell)
                tell();
            if (stop.load(std::memory_order_relaxed))
                return;
        }
    }
    // Adds the remainder, so that once the walk finishes, done has grown by end - begin.
    done.fetch_add(start - told, std::memory_order_relaxed);
}

} // namespace

template <class T>
bool zuWeld(T* xyz, std::size_t n, const uint8_t* corners, double tolerance,
            const zuWeldProgress& progress, zuTwoThreads& threads, zuWeldResult& result,
            std::vector<int32_t>* representatives)
{
    // When Pay says two threads do not pay off, half is n and the second part is empty.
    const std::size_t half = zuTwoThreads::Pay(n) ? n / 2 : n;
    // Every point starts as its own representative.
    zuScratch<int32_t> rep(n);
    threads.Halves(n, half, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            rep[i] = static_cast<int32_t>(i);
    });
    if (!progress(0.0))
        return false;
    std::vector<zuWeldSplit> splits;
    // A tolerance of zero or less (or NaN) merges nothing: no distance is below it.
    if (tolerance > 0 && n > 0) {
        zuScratch<uint64_t> items(n);
        threads.Halves(n, half, [&](int, std::size_t begin, std::size_t end) {
            Keys(xyz, items.data(), begin, end, tolerance);
        });
        SortByKey(items, threads);
        if (!progress(0.2))
            return false;
        // The second thread starts at a bucket's first item.
        std::size_t middle = half;
        // Moves the split past a bucket that straddles half. For keys 9, 9, 9 at half - 1, half
        // and half + 1, middle advances to half + 2. If it reaches n, a single walk covers
        // everything.
        while (middle > 0 && middle < n && Key(items[middle]) == Key(items[middle - 1]))
            ++middle;
        const zuPointView<T> points{xyz};
        zuWeldBuckets<T> first(points, corners, tolerance, rep.data());
        zuWeldBuckets<T> second(points, corners, tolerance, rep.data());
        std::atomic<bool> stop{false};
        std::atomic<std::size_t> done{0};
        // Nothing is changed before the buckets are done, so a stop leaves the points whole.
        // Only this thread tells the progress.
        const std::function<void()> tell = [&] {
            // Maps the walked share onto 0.2 to 0.95: with half the points done, progress is told
            // 0.575.
            const double share = double(done.load(std::memory_order_relaxed)) / double(n);
            if (!stop.load(std::memory_order_relaxed) && !progress(0.2 + 0.75 * share))
                stop = true;
        };
        if (middle < n)
            threads.Run([&] { Walk(items.data(), 0, middle, first, stop, done, tell); },
                        [&] { Walk(items.data(), middle, n, second, stop, done, nullptr); }, tell);
        else {
            // Only a lone walk lends the threads to a large bucket's sweep, because no other walk
            // is running beside it.
            first.ShareWith(&threads);
            Walk(items.data(), 0, n, first, stop, done, tell);
        }
        // xyz has not been touched yet, so returning here leaves the points as they were.
        if (stop)
            return false;
        splits = std::move(first.splits);
        splits.insert(splits.end(), std::make_move_iterator(second.splits.begin()),
                      std::make_move_iterator(second.splits.end()));
    }

    // Representatives keep their order and move to the front. A representative's new index
    // is stored as -(index + 1) until every point is mapped.
    std::size_t own[2] = {0, 0};
    // own[part] counts the representatives in each half, so the second half knows where its
    // numbering starts.
    threads.Halves(n, half, [&](int part, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            own[part] += rep[i] == static_cast<int32_t>(i);
    });
    threads.Halves(n, half, [&](int part, std::size_t begin, std::size_t end) {
        // With own[0] = 3, the first representative in the second half gets -4, which stands for
        // new index 3.
        int32_t kept = part == 0 ? 0 : static_cast<int32_t>(own[0]);
        for (std::size_t i = begin; i < end; ++i)
            if (rep[i] == static_cast<int32_t>(i))
                rep[i] = -(++kept);
    });
    // The representatives' points move to the front, in runs.
    if (representatives != nullptr)
        representatives->clear();
    // Moves runs of representatives down to slot to. Since to never exceeds i, the ranges may
    // overlap, which is why memmove is used. With rep = [-1, 0, -2], point 0 stays and point 2
    // moves to slot 1.
    std::size_t to = 0;
    for (std::size_t i = 0; i < n;) {
        if (rep[i] >= 0) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < n && rep[end] < 0)
            ++end;
        if (representatives != nullptr)
            for (std::size_t r = i; r < end; ++r)
                representatives->push_back(static_cast<int32_t>(r));
        if (to != i)
            std::memmove(xyz + 3 * to, xyz + 3 * i, 3 * (end - i) * sizeof(T));
        to += end - i;
        i = end;
    }
    // Each claimed point copies its representative's encoded new index in a single lookup.
    threads.Halves(n, half, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j)
            if (rep[j] >= 0)
                rep[j] = rep[static_cast<std::size_t>(rep[j])];
    });
    threads.Halves(n, half, [&](int, std::size_t begin, std::size_t end) {
        // Decodes -(k + 1) back to k, so -4 becomes 3.
        for (std::size_t j = begin; j < end; ++j)
            rep[j] = -rep[j] - 1;
    });
    // Each point has at most one split, so ordering by point makes the list independent of how the
    // buckets were divided between the threads.
    std::sort(splits.begin(), splits.end(),
              [](const zuWeldSplit& a, const zuWeldSplit& b) { return a.point < b.point; });
    result.fresh = std::move(rep);
    result.kept = static_cast<int32_t>(own[0] + own[1]);
    result.splits = std::move(splits);
    return true;
}

template bool zuWeld(float*, std::size_t, const uint8_t*, double, const zuWeldProgress&,
                     zuTwoThreads&, zuWeldResult&, std::vector<int32_t>*);
template bool zuWeld(double*, std::size_t, const uint8_t*, double, const zuWeldProgress&,
                     zuTwoThreads&, zuWeldResult&, std::vector<int32_t>*);

zuWeldCornerMap::zuWeldCornerMap(const zuWeldResult& result, std::size_t points)
    : fresh(result.fresh.data()), splits(result.splits), marked(points / 64 + 1, 0)
{
    // entries holds every split point and every later representative. marked keeps one bit per
    // point, so Next can skip the search for a point outside all of them.
    for (std::size_t s = 0; s < splits.size(); ++s) {
        entries.push_back({splits[s].point, static_cast<int32_t>(s), false});
        for (const int32_t r : splits[s].later)
            entries.push_back({r, -1, false});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.point < b.point; });
    // A representative that splits several points is listed once.
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const Entry& a, const Entry& b) { return a.point == b.point; }),
                  entries.end());
    for (const Entry& e : entries)
        marked[static_cast<std::size_t>(e.point) / 64] |= uint64_t{1} << (e.point % 64);
}

// Both maps come from the same result, so their entries line up index by index.
void zuWeldCornerMap::PassAlso(const zuWeldCornerMap& other)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].seen = entries[i].seen || other.entries[i].seen;
}

zuWeldCornerMap::Entry& zuWeldCornerMap::Find(int32_t point)
{
    // The result is dereferenced without a check, so point must be among the entries, which holds
    // only for marked points.
    return *std::lower_bound(entries.begin(), entries.end(), point,
                             [](const Entry& e, int32_t p) { return e.point < p; });
}

int32_t zuWeldCornerMap::Involved(int32_t point)
{
    Entry& entry = Find(point);
    const bool first = !entry.seen;
    entry.seen = true;
    if (entry.split < 0 || first)
        return fresh[point];
    // A later copy goes to the last representative whose first copy came before it.
    const std::vector<int32_t>& later = splits[static_cast<std::size_t>(entry.split)].later;
    for (auto r = later.rbegin(); r != later.rend(); ++r)
        if (Find(*r).seen)
            return fresh[*r];
    return fresh[point];
}

zuWeldedPoints zuWeldPoints(const zuPoint3* points, std::size_t count, double tolerance)
{
    zuWeldedPoints out;
    out.fresh.resize(count);
    // A tolerance of zero or less, or NaN, leaves every point as itself.
    if (!(tolerance > 0)) {
        for (std::size_t i = 0; i < count; ++i)
            out.fresh[i] = static_cast<int32_t>(i);
        out.kept = out.fresh;
        return out;
    }
    // Equal points once each, as the reader keeps corners; one that is not finite merges with
    // nothing, so each of its copies stands alone.
    zuPointTable<double> table(count);
    std::vector<int32_t> group(count), firstCopy;
    // A new id always equals firstCopy.size(), so firstCopy records the input index of each
    // distinct point's first occurrence.
    for (std::size_t i = 0; i < count; ++i) {
        const double xyz[3] = {points[i].x, points[i].y, points[i].z};
        const bool finite = std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
        const int32_t id =
            finite ? table.Insert(xyz, zuPointTable<double>::Hash(xyz)) : table.Append(xyz);
        group[i] = id;
        if (static_cast<std::size_t>(id) == firstCopy.size())
            firstCopy.push_back(static_cast<int32_t>(i));
    }
    const std::size_t distinct = table.Count();
    LargeArray<double> xyz = table.TakePoints();
    LargeArray<uint8_t> corners = table.TakeCounts();
    zuWeldResult result;
    std::vector<int32_t> representatives;
    zuTwoThreads threads;
    // Progress always answers true, so this weld runs to the end.
    zuWeld(
        xyz.data(), distinct, corners.data(), tolerance, [](double) { return true; }, threads,
        result, &representatives);
    zuWeldCornerMap map(result, distinct);
    // Each input point is treated as one corner, visited in input order.
    for (std::size_t i = 0; i < count; ++i)
        out.fresh[i] = map.Next(group[i]);
    // Maps each representative's distinct id back to the input point that first had it.
    for (const int32_t r : representatives)
        out.kept.push_back(firstCopy[static_cast<std::size_t>(r)]);
    return out;
}
