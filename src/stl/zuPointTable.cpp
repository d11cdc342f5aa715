/*
 * Gives each distinct point a dense id in the order points first arrive. It uses one array of
 * 64-bit slots with linear probing. Each slot packs the hash's high 32 bits above id + 1, so most
 * probes settle on the tag alone and read coordinates only when tags match. Coordinates and their
 * saturating counts are appended by id to arrays that double when full. Grow doubles the slots
 * using only the stored tags, and Insert also updates the small recent array that Recent reads
 * first.
 */
#include "stl/zuPointTable.h"

#include <algorithm>
#include <bit>
#include <new>

namespace
{

// At most this share of the slots is used, so that probes stay short.
constexpr double kMaxLoad = 0.7;
constexpr int kMinBits = 10;
// Slot indices come from the 32 bits kept in the slot, so that growing needs no points.
constexpr int kMaxBits = 32;

// Smallest bit count from kMinBits to kMaxBits whose slot count keeps points within kMaxLoad. For
// example, 1000 points gives 11, because 1024 slots hold at most 716 points and 2048 slots hold
// 1433.
int BitsFor(std::size_t points)
{
    int bits = kMinBits;
    while (bits < kMaxBits && static_cast<double>(std::size_t{1} << bits) * kMaxLoad < points)
        ++bits;
    return bits;
}

// Xor-shifts and multiplies so that the high bits, which choose the slot and form the tag, and the
// low bits, which choose the recent entry, all depend on every input bit.
uint64_t Mix(uint64_t h)
{
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 32);
}

} // namespace

// A shift of 64 - bits makes hash >> shift an index in [0, 2^bits). The points and counts start
// with room for at least 1024 points.
template <class T> zuPointTable<T>::zuPointTable(std::size_t expected)
{
    const int bits = BitsFor(expected);
    slots = zuScratch<uint64_t>(std::size_t{1} << bits);
    shift = 64 - bits;
    // Room the points never reach costs no memory: its pages are never touched.
    points = LargeArray<T>(3 * std::max<std::size_t>(expected, 1024));
    counts = LargeArray<uint8_t>(std::max<std::size_t>(expected, 1024));
}

template <> uint64_t zuPointTable<float>::Hash(const float* point)
{
    // The coordinates are hashed as raw bits, matching the byte comparison in Same.
    uint32_t b[3];
    std::memcpy(b, point, sizeof b);
    return Mix((b[0] | (uint64_t{b[1]} << 32)) * 0x9E3779B97F4A7C15ull ^
               b[2] * 0xC2B2AE3D27D4EB4Full);
}

template <> uint64_t zuPointTable<double>::Hash(const double* point)
{
    uint64_t b[3];
    std::memcpy(b, point, sizeof b);
    return Mix(b[0] * 0x9E3779B97F4A7C15ull ^ std::rotl(b[1] * 0xC2B2AE3D27D4EB4Full, 21) ^
               std::rotl(b[2] * 0x165667B19E3779F9ull, 42));
}

template <class T> int32_t zuPointTable<T>::Insert(const T* point, uint64_t hash)
{
    const std::size_t mask = slots.size() - 1;
    // bits never exceeds 32, so shift is at least 32 and the slot index is made of the tag's own
    // top bits. Grow relies on this.
    const uint64_t tag = hash & ~uint64_t{0xFFFFFFFF};
    for (std::size_t s = static_cast<std::size_t>(hash >> shift);; s = (s + 1) & mask) {
        const uint64_t slot = slots[s];
        if (slot == 0) {
            // The load check comes only on a new point, since a repeat adds nothing. After Grow
            // every slot has moved, so the insert starts again from the new home slot.
            if (static_cast<double>(count + 1) > kMaxLoad * static_cast<double>(slots.size())) {
                Grow();
                return Insert(point, hash);
            }
            const int32_t id = Append(point);
            // Storing id + 1 keeps a nonzero value even for id 0 with a zero tag, because 0 marks
            // an empty slot.
            slots[s] = tag | (static_cast<uint64_t>(id) + 1);
            // The newest point for these low hash bits replaces whatever the recent entry held.
            recent[static_cast<std::size_t>(hash) & (kRecent - 1)] = slots[s];
            return id;
        }
        if ((slot & ~uint64_t{0xFFFFFFFF}) == tag && Same(slot, point)) {
            const auto id = static_cast<int32_t>((slot & 0xFFFFFFFFu) - 1);
            Again(id);
            recent[static_cast<std::size_t>(hash) & (kRecent - 1)] = slot;
            return id;
        }
    }
}

// The points and counts arrays each double when the next point would not fit. A new point starts
// with a count of 1.
template <class T> int32_t zuPointTable<T>::Append(const T* point)
{
    if (3 * (count + 1) > points.size())
        points.Resize(2 * points.size());
    if (count + 1 > counts.size())
        counts.Resize(2 * counts.size());
    std::memcpy(&points[3 * count], point, 3 * sizeof(T));
    counts[count] = 1;
    return static_cast<int32_t>(count++);
}

// Probes exactly as Insert does but changes nothing. kMaxLoad guarantees an empty slot, which ends
// the loop on a miss.
template <class T> int32_t zuPointTable<T>::Find(const T* point, uint64_t hash) const
{
    const std::size_t mask = slots.size() - 1;
    const uint64_t tag = hash & ~uint64_t{0xFFFFFFFF};
    for (std::size_t s = static_cast<std::size_t>(hash >> shift);; s = (s + 1) & mask) {
        const uint64_t slot = slots[s];
        if (slot == 0)
            return -1;
        if ((slot & ~uint64_t{0xFFFFFFFF}) == tag && Same(slot, point))
            return static_cast<int32_t>((slot & 0xFFFFFFFFu) - 1);
    }
}

template <class T> void zuPointTable<T>::Grow()
{
    // At kMaxBits the slot index would need more than the 32 stored hash bits, so the table
    // refuses to grow.
    if (shift <= 64 - kMaxBits)
        throw std::bad_alloc();
    zuScratch<uint64_t> old = std::move(slots);
    slots = zuScratch<uint64_t>(2 * old.size());
    --shift;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = 0; i < old.size(); ++i) {
        const uint64_t slot = old[i];
        if (slot == 0)
            continue;
        // The slot keeps the hash's top 32 bits, so shifting them by shift - 32 yields hash >>
        // shift for the new shift. Going from 10 to 11 bits, shift becomes 53 and the index is
        // (slot >> 32) >> 21. The stored points are all distinct, so the first free slot is taken
        // without comparing.
        std::size_t s = static_cast<std::size_t>((slot >> 32) >> (shift - 32));
        while (slots[s] != 0)
            s = (s + 1) & mask;
        slots[s] = slot;
    }
}

template <class T> LargeArray<T> zuPointTable<T>::TakePoints()
{
    return std::move(points);
}

template <class T> LargeArray<uint8_t> zuPointTable<T>::TakeCounts()
{
    return std::move(counts);
}

template <class T> void zuPointTable<T>::ReleaseSlots()
{
    slots = zuScratch<uint64_t>();
}

template class zuPointTable<float>;
template class zuPointTable<double>;
