// zuReadModel::Weld: merges the model's vertices closer than a tolerance (zuWeld), gives the
// facets their new vertices, drops the facets that collapse, and then reads a binary model's
// normals. Until the first weld a point stands for all its equal corners; how many there are
// decides whether its bucket is walked in point order, and which of its later corners may go
// to another representative (zuWeldCornerMap).
#include <algorithm>
#include <vector>

#include "stl/zuBinaryNormals.h"
#include "stl/zuReadModel.h"
#include "stl/zuTwoThreads.h"
#include "stl/zuWeld.h"

bool zuReadModel::Weld(double tolerance, const std::function<bool(double)>& progress)
{
    if (mesh)
        return true;
    SettleTable();
    const bool done = doubles ? WeldPoints(doublePoints, tolerance, progress)
                              : WeldPoints(floatPoints, tolerance, progress);
    if (!done)
        return false;
    CompleteNormals();
    return true;
}

template <class T>
bool zuReadModel::WeldPoints(LargeArray<T>& points, double tolerance,
                             const std::function<bool(double)>& progress)
{
    if (!progress(0.0))
        return false;
    // A tolerance of zero or less (or NaN) merges nothing, not even equal corners.
    if (!(tolerance > 0)) {
        if (!welded)
            Expand(points);
        return true;
    }
    zuWeldResult result;
    // The last part of the weld cannot be stopped: the points are changed by then.
    const bool whole = zuWeld(
        points.data(), pointCount, welded ? nullptr : corners.data(), tolerance,
        [&](double done) { return progress(0.95 * done); }, threads, result);
    if (!whole)
        return false;
    corners = LargeArray<uint8_t>();
    MapFacets(result);
    pointCount = static_cast<std::size_t>(result.kept);
    points.Resize(3 * pointCount);
    welded = true;
    return true;
}

void zuReadModel::MapFacets(const zuWeldResult& result)
{
    std::vector<std::size_t> dropped;
    // Gives facets [begin, end) their new vertices, noting those that collapse.
    auto map = [&](std::size_t begin, std::size_t end, std::vector<std::size_t>& collapsed,
                   auto newIndex) {
        for (std::size_t f = begin; f < end; ++f) {
            int32_t* slot = &ids[3 * f];
            const int s = slot[0] < 0 ? 1 : 0;
            int32_t m[3];
            // Corners in their order in the file, as the weld's corner order has them.
            for (int k = 0; k < 3; ++k)
                m[kSlot[s][k]] = newIndex(slot[kSlot[s][k]] & ~kSwapped);
            if (m[0] == m[1] || m[1] == m[2] || m[0] == m[2]) {
                collapsed.push_back(f);
                continue;
            }
            slot[0] = m[0];
            slot[1] = m[1];
            slot[2] = m[2];
        }
    };
    const int32_t* fresh = result.fresh.data();
    auto plain = [fresh](int32_t point) { return fresh[point]; };
    if (!result.splits.empty() && zuTwoThreads::Pay(facets)) {
        // Some later corners go elsewhere than their first, by the corners before them: the
        // second half's map first passes over the first half's corners (on both threads, each
        // a quarter), and then each half is mapped on a thread of its own.
        const std::size_t half = facets / 2;
        zuWeldCornerMap firstMap(result, result.fresh.size());
        zuWeldCornerMap secondMap(result, result.fresh.size());
        zuWeldCornerMap quarterMap(result, result.fresh.size());
        const auto pass = [this](zuWeldCornerMap& cornerMap, std::size_t begin, std::size_t end) {
            for (std::size_t i = 3 * begin; i < 3 * end; ++i)
                cornerMap.Pass(ids[i] & ~kSwapped);
        };
        threads.Run([&] { pass(secondMap, 0, half / 2); },
                    [&] { pass(quarterMap, half / 2, half); });
        secondMap.PassAlso(quarterMap);
        std::vector<std::size_t> later;
        threads.Run(
            [&] { map(0, half, dropped, [&](int32_t point) { return firstMap.Next(point); }); },
            [&] {
                map(half, facets, later, [&](int32_t point) { return secondMap.Next(point); });
            });
        dropped.insert(dropped.end(), later.begin(), later.end());
    } else if (!result.splits.empty()) {
        // Some later corners go elsewhere than their first: the facets in order.
        zuWeldCornerMap cornerMap(result, result.fresh.size());
        map(0, facets, dropped, [&](int32_t point) { return cornerMap.Next(point); });
    } else if (zuTwoThreads::Pay(facets)) {
        std::vector<std::size_t> later;
        threads.Run([&] { map(0, facets / 2, dropped, plain); },
                    [&] { map(facets / 2, facets, later, plain); });
        dropped.insert(dropped.end(), later.begin(), later.end());
    } else {
        map(0, facets, dropped, plain);
    }
    RemoveFacets(dropped);
}
