// zuPointTable: gives every distinct point an id, in the order the points first come, and
// keeps the points by id with how many times each came (up to 255). Points are compared bit
// for bit (0 and -0 differ, as they do in the weld's order), so a point of a mesh repeated in
// each facet that uses it is kept once. The caller hashes the points first (Hash) and may ask
// for their slots early (Prefetch): a lookup that misses the cache costs far more than the
// rest of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/sys/LargeArray.h"
#include "stl/zuScratch.h"

template <class T> class zuPointTable
{
  public:
    // Sized for about expected points at first; it grows as needed.
    explicit zuPointTable(std::size_t expected);
    zuPointTable(const zuPointTable&) = delete;
    zuPointTable& operator=(const zuPointTable&) = delete;

    static uint64_t Hash(const T* point);
    void Prefetch(uint64_t hash) const
    {
        __builtin_prefetch(&slots[static_cast<std::size_t>(hash >> shift)]);
    }
    // The id of point when it came lately, else -1; nothing is counted. Most points of a mesh
    // come again soon after they first came: this looks in a small array that stays in the
    // cache, where the slots are scattered over a large one.
    int32_t Recent(const T* point, uint64_t hash) const
    {
        // A slot holds the hash's high half above the id + 1, so that most misses do not read
        // a point.
        const uint64_t slot = recent[static_cast<std::size_t>(hash) & (kRecent - 1)];
        return (slot & ~uint64_t{0xFFFFFFFF}) == (hash & ~uint64_t{0xFFFFFFFF}) && slot != 0 &&
                       Same(slot, point)
                   ? static_cast<int32_t>((slot & 0xFFFFFFFFu) - 1)
                   : -1;
    }
    // The id of point (three coordinates), added when it is new; counts it. Throws
    // std::bad_alloc.
    int32_t Insert(const T* point, uint64_t hash);
    // Counts point id once more, for a caller that knew its id already.
    void Again(int32_t id)
    {
        uint8_t& n = counts[static_cast<std::size_t>(id)];
        n = static_cast<uint8_t>(n + (n < 255));
    }
    // A new id for point, which later ones are never found equal to (a point that is not
    // finite is kept once for every corner).
    int32_t Append(const T* point);
    // The id of point, or -1 when the table does not hold it.
    int32_t Find(const T* point, uint64_t hash) const;

    std::size_t Count() const { return count; }
    const T* Points() const { return points.data(); }
    const uint8_t* Counts() const { return counts.data(); }
    // The points by id, three coordinates each, and their counts (the arrays may hold spare
    // room beyond).
    LargeArray<T> TakePoints();
    LargeArray<uint8_t> TakeCounts();
    // Gives the slots back; Find no longer works, the points stay.
    void ReleaseSlots();

  private:
    bool Same(uint64_t slot, const T* point) const
    {
        return std::memcmp(&points[3 * ((slot & 0xFFFFFFFFu) - 1)], point, 3 * sizeof(T)) == 0;
    }
    void Grow();

    static constexpr std::size_t kRecent = 8192;

    zuScratch<uint64_t> slots; // (hash >> 32) << 32 | (id + 1); 0 is empty
    int shift = 64;            // a slot's index is hash >> shift
    std::size_t count = 0;
    LargeArray<T> points;
    LargeArray<uint8_t> counts;
    uint64_t recent[kRecent] = {}; // by the low bits of the hash, as the slots; 0 for none
};

template <> uint64_t zuPointTable<float>::Hash(const float* point);
template <> uint64_t zuPointTable<double>::Hash(const double* point);
extern template class zuPointTable<float>;
extern template class zuPointTable<double>;
