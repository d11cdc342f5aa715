// zuWeld: merges points closer than a tolerance by the weld's rule, on points that may each
// stand for several equal corners. Every corner is keyed by round(|v| / t) (the low 32 bits);
// a bucket of at most 12 corners is walked in corner order, a larger one by x rounded down to
// float and then corner order; each representative in that order claims every later corner of
// its bucket closer than t (the last claim wins); representatives keep their order, and a
// point that is not finite merges with nothing. The corners of one point come in a bucket in
// their own order, so they share their representative, with one exception: when a point is
// claimed and a representative within t comes between its first copy and a later one, the
// later copies take the last such representative (zuWeldSplit, followed by zuWeldCornerMap).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "stl/zuPoint3.h"
#include "stl/zuScratch.h"

class zuTwoThreads;

// A claimed point whose later copies may go to other representatives.
struct zuWeldSplit {
    int32_t point;
    // The representatives within the tolerance that come after its first copy in its bucket
    // and may come before later ones, in walk order (ascending point).
    std::vector<int32_t> later;
};

struct zuWeldResult {
    zuScratch<int32_t> fresh; // each point's new index (that of its first copy)
    int32_t kept = 0;
    std::vector<zuWeldSplit> splits;
};

// The share of the weld done; false asks to stop.
using zuWeldProgress = std::function<bool(double)>;

// Welds count points of three coordinates each at xyz, numbered in the order of their first
// corners. corners[i] is how many corners point i stands for (at least 1, counted up to 255;
// null: one each). On success the representatives are moved to the front of xyz in their
// order, and representatives (when given) lists their old numbers. Returns false, xyz
// untouched, when progress asked to stop (it is told on this thread). Throws std::bad_alloc.
template <class T>
bool zuWeld(T* xyz, std::size_t count, const uint8_t* corners, double tolerance,
            const zuWeldProgress& progress, zuTwoThreads& threads, zuWeldResult& result,
            std::vector<int32_t>* representatives = nullptr);

// Gives every corner its new index when the corners are visited in corner order.
class zuWeldCornerMap
{
  public:
    zuWeldCornerMap(const zuWeldResult& result, std::size_t points);

    // The new index of the next corner, a copy of point.
    int32_t Next(int32_t point)
    {
        const auto p = static_cast<std::size_t>(point);
        if (!((marked[p / 64] >> (p % 64)) & 1))
            return fresh[p];
        return Involved(point);
    }
    // Takes a corner, a copy of point, as visited without asking where it goes: a map for the
    // corners after a run of them, which another map gives their new indices. The corners'
    // order within the run does not matter.
    void Pass(int32_t point)
    {
        const auto p = static_cast<std::size_t>(point);
        if ((marked[p / 64] >> (p % 64)) & 1)
            Find(point).seen = true;
    }
    // Takes the corners other has passed (a map of the same weld) as passed here too.
    void PassAlso(const zuWeldCornerMap& other);

  private:
    struct Entry {
        int32_t point;
        int32_t split; // index in splits, or -1 for a representative that splits others
        bool seen;
    };
    int32_t Involved(int32_t point);
    Entry& Find(int32_t point);

    const int32_t* fresh;
    const std::vector<zuWeldSplit>& splits;
    std::vector<uint64_t> marked;
    std::vector<Entry> entries; // by point
};

// The weld of plain points, each standing for itself, as the reader welds corners.
struct zuWeldedPoints {
    std::vector<int32_t> fresh; // each point's new index
    std::vector<int32_t> kept;  // the old index of each new point
};
zuWeldedPoints zuWeldPoints(const zuPoint3* points, std::size_t count, double tolerance);
