// zuWeldBuckets: the weld inside its buckets, for one thread. A bucket's points are put in
// walk order (point order while the bucket holds at most 12 corners, else x rounded down to
// float, then point order) and each representative claims the later points closer than the
// tolerance. Close pairs are found by a sweep along x when that compares few pairs, else by a
// sweep along y or z, else by zuWeldCells; the claims are the same whichever finds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "stl/zuPointView.h"
#include "stl/zuScratch.h"
#include "stl/zuWeld.h"
#include "stl/zuWeldCells.h"

template <class T> class zuWeldBuckets
{
  public:
    // corners: how many corners each point stands for (null: one each); rep: each point's
    // representative so far, written for the points of the buckets walked.
    zuWeldBuckets(zuPointView<T> points, const uint8_t* corners, double tolerance, int32_t* rep);

    // Threads a large bucket's sweep may share, given while no other walk runs beside this one
    // (a bucket holding most of the points, as on a circle around the origin, is walked alone).
    void ShareWith(zuTwoThreads* threads) { helpers = threads; }

    // Walks the bucket of size items (point numbers in the low halves of items sorted by
    // bucket key, at most 12 of them in point order).
    void Walk(uint64_t* bucket, std::size_t size);

    // The claimed points whose later copies may go elsewhere, found so far.
    std::vector<zuWeldSplit> splits;

  private:
    enum class Search { scan, pairs, cells };

    std::size_t PairsAlongX(const uint64_t* bucket, std::size_t size, std::size_t limit) const;
    // Lays the bucket's positions out along y or z for a sweep and tells whether that sweep
    // compares at most limit pairs.
    bool SweepFits(const uint64_t* bucket, std::size_t size, int axis, std::size_t limit);
    void Scan(const uint64_t* bucket, std::size_t size, bool sortedByX);
    // Claims from the pairs of the sweep SweepFits laid out.
    void ClaimPairs(const uint64_t* bucket, std::size_t size, int axis);
    // The representatives after position p closer than the tolerance that can come before a
    // later copy of the point at p, by position.
    void LaterRepresentatives(const uint64_t* bucket, std::size_t size, std::size_t p, bool large,
                              Search search);
    void FindSplits(const uint64_t* bucket, std::size_t size, bool large, Search search);
    // Runs part(begin, end) over [0, n), in two halves when there are helpers and it pays.
    template <class Part> void InHalves(std::size_t n, const Part& part);
    bool IsRepresentative(uint32_t point) const
    {
        return rep[point] == static_cast<int32_t>(point);
    }

    zuPointView<T> points;
    const uint8_t* corners;
    double tolerance;
    int32_t* rep;
    zuWeldCells cells;
    zuTwoThreads* helpers = nullptr;
    struct Swept {
        T xyz[3];
        float floor; // along the sweep's axis, rounded down to float
        uint32_t position;
        zuPoint3 Point() const
        {
            return {static_cast<double>(xyz[0]), static_cast<double>(xyz[1]),
                    static_cast<double>(xyz[2])};
        }
    };
    // Room for the sweep of the largest bucket so far, kept between buckets.
    void SweepRoom(std::size_t size);
    zuScratch<Swept> swept;           // the bucket in the sweep's order
    std::vector<uint64_t> pairs;      // close pairs of positions, the earlier above
    std::vector<uint64_t> laterPairs; // those found by the helper thread
    std::vector<uint32_t> later;      // positions
};

extern template class zuWeldBuckets<float>;
extern template class zuWeldBuckets<double>;
