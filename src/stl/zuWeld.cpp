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

// Buckets of up to this many points come out of the key sort in point order.
constexpr std::size_t kSortedRun = 12;
// A point stands for at most this many corners as far as the weld cares.
constexpr uint8_t kManyCorners = 13;

// Items in [begin, end) whose keys agree above bit shift + 8; shift below 32 means that they
// all have one key.
struct Piece {
    std::size_t begin, end;
    int shift;
    std::size_t Size() const { return end - begin; }
};

// Splits the items, in key order, until no piece holds much more than half of them (or the
// largest is a single bucket), so that two threads can sort and walk a share each.
std::vector<Piece> Pieces(uint64_t* items, std::size_t n)
{
    std::vector<Piece> pieces{{0, n, 56}};
    for (;;) {
        auto largest =
            std::max_element(pieces.begin(), pieces.end(),
                             [](const Piece& a, const Piece& b) { return a.Size() < b.Size(); });
        if (largest->Size() <= n / 2 + n / 16 || largest->shift < 32)
            return pieces;
        const Piece whole = *largest;
        std::size_t end[256];
        zuRadixPartition(items + whole.begin, whole.Size(), whole.shift, end);
        std::vector<Piece> parts;
        std::size_t start = 0;
        for (std::size_t b = 0; b < 256; ++b) {
            if (end[b] > start)
                parts.push_back({whole.begin + start, whole.begin + end[b], whole.shift - 8});
            start = end[b];
        }
        const auto at = pieces.erase(largest);
        pieces.insert(at, parts.begin(), parts.end());
    }
}

// Where the second thread's pieces start: the split nearest to half the items.
std::size_t Halfway(const std::vector<Piece>& pieces, std::size_t n)
{
    std::size_t best = 0, bestGap = n;
    for (std::size_t k = 0; k <= pieces.size(); ++k) {
        const std::size_t before = k < pieces.size() ? pieces[k].begin : n;
        const std::size_t gap = before > n / 2 ? before - n / 2 : n / 2 - before;
        if (gap < bestGap) {
            best = k;
            bestGap = gap;
        }
    }
    return best;
}

// Sorts a piece by key (buckets of up to 12 points in point order) and walks its buckets.
template <class T>
void WalkPiece(uint64_t* items, const Piece& piece, zuWeldBuckets<T>& buckets,
               const std::atomic<bool>& stop, std::atomic<std::size_t>& done,
               const std::function<void()>& tell)
{
    uint64_t* first = items + piece.begin;
    const std::size_t size = piece.Size();
    if (piece.shift >= 32)
        zuRadixSort(first, size, kSortedRun, 32, piece.shift);
    else if (size <= kSortedRun)
        std::sort(first, first + size);
    std::size_t start = 0, told = 0;
    while (start < size) {
        const uint32_t key = static_cast<uint32_t>(first[start] >> 32);
        std::size_t end = start + 1;
        while (end < size && static_cast<uint32_t>(first[end] >> 32) == key)
            ++end;
        buckets.Walk(first + start, end - start);
        start = end;
        if (start - told >= 4096) {
            done.fetch_add(start - told, std::memory_order_relaxed);
            told = start;
            if (tell)
                tell();
            if (stop.load(std::memory_order_relaxed))
                return;
        }
    }
    done.fetch_add(start - told, std::memory_order_relaxed);
}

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

} // namespace

template <class T>
bool zuWeld(T* xyz, std::size_t n, const uint8_t* corners, double tolerance,
            const zuWeldProgress& progress, zuWeldResult& result,
            std::vector<int32_t>* representatives)
{
    LargeArray<int32_t> rep(n);
    for (std::size_t i = 0; i < n; ++i)
        rep[i] = static_cast<int32_t>(i);
    if (!progress(0.0))
        return false;
    std::vector<zuWeldSplit> splits;
    // A tolerance of zero or less (or NaN) merges nothing: no distance is below it.
    if (tolerance > 0 && n > 0) {
        LargeArray<uint64_t> items(n);
        zuInHalves(n, [&](std::size_t begin, std::size_t end) {
            Keys(xyz, items.data(), begin, end, tolerance);
        });
        if (!progress(0.1))
            return false;
        const std::vector<Piece> pieces = Pieces(items.data(), n);
        const std::size_t half = zuTwoThreadsPay(n) ? Halfway(pieces, n) : pieces.size();
        const zuPointView<T> points{xyz};
        zuWeldBuckets<T> first(points, corners, tolerance, rep.data());
        zuWeldBuckets<T> second(points, corners, tolerance, rep.data());
        std::atomic<bool> stop{false};
        std::atomic<std::size_t> done{0};
        // Nothing is changed before the buckets are done, so a stop leaves the points whole.
        const std::function<void()> tell = [&] {
            const double share = double(done.load(std::memory_order_relaxed)) / double(n);
            if (!stop.load(std::memory_order_relaxed) && !progress(0.2 + 0.75 * share))
                stop = true;
        };
        // Only this thread tells the progress.
        const std::function<void()> quiet;
        auto walk = [&](zuWeldBuckets<T>& buckets, std::size_t from, std::size_t to,
                        const std::function<void()>& step) {
            for (std::size_t k = from; k < to && !stop.load(std::memory_order_relaxed); ++k)
                WalkPiece(items.data(), pieces[k], buckets, stop, done, step);
        };
        if (half < pieces.size())
            zuRunTwo([&] { walk(first, 0, half, tell); },
                     [&] { walk(second, half, pieces.size(), quiet); }, tell);
        else
            walk(first, 0, pieces.size(), tell);
        if (stop)
            return false;
        splits = std::move(first.splits);
        splits.insert(splits.end(), std::make_move_iterator(second.splits.begin()),
                      std::make_move_iterator(second.splits.end()));
    }

    // Representatives keep their order and move to the front. A representative's new index
    // is stored as -(index + 1) until every point is mapped.
    int32_t kept = 0;
    if (representatives != nullptr)
        representatives->clear();
    for (std::size_t i = 0; i < n; ++i) {
        if (rep[i] == static_cast<int32_t>(i)) {
            if (static_cast<std::size_t>(kept) != i)
                std::memcpy(xyz + 3 * static_cast<std::size_t>(kept), xyz + 3 * i, 3 * sizeof(T));
            if (representatives != nullptr)
                representatives->push_back(static_cast<int32_t>(i));
            rep[i] = -(kept + 1);
            ++kept;
        }
    }
    for (std::size_t j = 0; j < n; ++j)
        if (rep[j] >= 0)
            rep[j] = rep[static_cast<std::size_t>(rep[j])];
    for (std::size_t j = 0; j < n; ++j)
        rep[j] = -rep[j] - 1;
    std::sort(splits.begin(), splits.end(),
              [](const zuWeldSplit& a, const zuWeldSplit& b) { return a.point < b.point; });
    result.fresh = std::move(rep);
    result.kept = kept;
    result.splits = std::move(splits);
    return true;
}

template bool zuWeld(float*, std::size_t, const uint8_t*, double, const zuWeldProgress&,
                     zuWeldResult&, std::vector<int32_t>*);
template bool zuWeld(double*, std::size_t, const uint8_t*, double, const zuWeldProgress&,
                     zuWeldResult&, std::vector<int32_t>*);

zuWeldCornerMap::zuWeldCornerMap(const zuWeldResult& result, std::size_t points)
    : fresh(result.fresh.data()), splits(result.splits), marked(points / 64 + 1, 0)
{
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

zuWeldCornerMap::Entry& zuWeldCornerMap::Find(int32_t point)
{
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
    std::vector<uint8_t> corners;
    for (std::size_t i = 0; i < count; ++i) {
        const double xyz[3] = {points[i].x, points[i].y, points[i].z};
        const bool finite = std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
        const int32_t id =
            finite ? table.Insert(xyz, zuPointTable<double>::Hash(xyz)) : table.Append(xyz);
        group[i] = id;
        if (static_cast<std::size_t>(id) == corners.size()) {
            corners.push_back(0);
            firstCopy.push_back(static_cast<int32_t>(i));
        }
        corners[static_cast<std::size_t>(id)] =
            std::min<uint8_t>(corners[static_cast<std::size_t>(id)] + 1, kManyCorners);
    }
    const std::size_t distinct = table.Count();
    LargeArray<double> xyz = table.TakePoints();
    zuWeldResult result;
    std::vector<int32_t> representatives;
    zuWeld(
        xyz.data(), distinct, corners.data(), tolerance, [](double) { return true; }, result,
        &representatives);
    zuWeldCornerMap map(result, distinct);
    for (std::size_t i = 0; i < count; ++i)
        out.fresh[i] = map.Next(group[i]);
    for (const int32_t r : representatives)
        out.kept.push_back(firstCopy[static_cast<std::size_t>(r)]);
    return out;
}
