#include "stl/zuWeldSort.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include "stl/zuTwoThreads.h"

namespace
{

constexpr double kTwoTo64 = 18446744073709551616.0;
// At most this many bits are sorted in one pass of zuSortByHigh.
constexpr int kDigitBits = 11;
// Groups up to this size are sorted whole: cheaper than more radix passes.
constexpr std::size_t kPlainSort = 128;

// Sorts items whose high 32 bits are all equal by their low 32 bits, distinct values (vertex
// indices) spanning less than 64 times their number: a bit per value, then one ordered walk.
// False, items untouched, when they are too spread for that.
bool SortDistinctLowBits(uint64_t* items, std::size_t n)
{
    uint32_t low = UINT32_MAX, high = 0;
    for (std::size_t i = 0; i < n; ++i) {
        low = std::min(low, static_cast<uint32_t>(items[i]));
        high = std::max(high, static_cast<uint32_t>(items[i]));
    }
    const std::size_t span = std::size_t{high} - low + 1;
    if (span / 64 > n)
        return false;
    std::vector<uint64_t> present(span / 64 + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t bit = static_cast<uint32_t>(items[i]) - low;
        present[bit / 64] |= uint64_t{1} << (bit % 64);
    }
    const uint64_t top = items[0] & ~uint64_t{0xFFFFFFFF};
    std::size_t out = 0;
    for (std::size_t word = 0; word < present.size(); ++word)
        for (uint64_t bits = present[word]; bits; bits &= bits - 1)
            items[out++] =
                top | (low + word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
    return true;
}

// Moves the items into groups by their byte at shift (bits above it all equal), and writes
// where each of the 256 groups ends.
void RadixPartition(uint64_t* items, std::size_t n, int shift, std::size_t end[256])
{
    std::size_t count[256] = {};
    for (std::size_t i = 0; i < n; ++i)
        ++count[(items[i] >> shift) & 0xFF];
    std::size_t next[256];
    std::size_t sum = 0;
    bool oneGroup = false;
    for (int b = 0; b < 256; ++b) {
        oneGroup = oneGroup || count[b] == n;
        next[b] = sum;
        sum += count[b];
        end[b] = sum;
    }
    if (oneGroup)
        return;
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

} // namespace

uint32_t zuBucketKey(double distance, double tolerance)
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

uint32_t zuOrderedFloorBits(double x)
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

double zuFloatFromOrderedBits(uint32_t ordered)
{
    const uint32_t bits = (ordered & 0x80000000u) ? (ordered & 0x7FFFFFFFu) : ~ordered;
    return static_cast<double>(std::bit_cast<float>(bits));
}

void zuRadixSort(uint64_t* items, std::size_t n, std::size_t tieLimit, int lowestShift, int shift)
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
    std::size_t end[256];
    RadixPartition(items, n, shift, end);
    std::size_t start = 0;
    for (int b = 0; b < 256; ++b) {
        const std::size_t size = end[b] - start;
        if (size > 1) {
            if (shift > lowestShift)
                zuRadixSort(items + start, size, tieLimit, lowestShift, shift - 8);
            else if (size <= tieLimit)
                std::sort(items + start, items + end[b]);
        }
        start = end[b];
    }
}

uint64_t* zuSortByHigh(uint64_t* items, uint64_t* scratch, std::size_t n, zuTwoThreads* threads)
{
    const std::size_t half = threads != nullptr && zuTwoThreads::Pay(n) ? n / 2 : n;
    auto halves = [&](const auto& part) {
        if (half < n)
            threads->Halves(n, half, part);
        else
            part(0, std::size_t{0}, n);
    };
    auto high = [](uint64_t item) { return static_cast<uint32_t>(item >> 32); };
    uint32_t lowest[2] = {UINT32_MAX, UINT32_MAX}, highest[2] = {0, 0};
    halves([&](int part, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            lowest[part] = std::min(lowest[part], high(items[i]));
            highest[part] = std::max(highest[part], high(items[i]));
        }
    });
    const uint32_t low = std::min(lowest[0], lowest[1]);
    const uint32_t range = std::max(highest[0], highest[1]) - low;
    if (range == 0)
        return items;
    const int bits = 32 - std::countl_zero(range);
    const int passes = (bits + kDigitBits - 1) / kDigitBits;
    const int width = (bits + passes - 1) / passes;
    const std::size_t buckets = std::size_t{1} << width;
    std::vector<std::size_t> next[2] = {std::vector<std::size_t>(buckets),
                                        std::vector<std::size_t>(buckets)};
    uint64_t* from = items;
    uint64_t* to = scratch;
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = pass * width;
        auto digit = [&](uint64_t item) {
            return static_cast<std::size_t>(((high(item) - low) >> shift) & (buckets - 1));
        };
        for (std::vector<std::size_t>& counts : next)
            std::fill(counts.begin(), counts.end(), 0);
        halves([&](int part, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                ++next[part][digit(from[i])];
        });
        std::size_t sum = 0;
        for (std::size_t b = 0; b < buckets; ++b)
            for (std::vector<std::size_t>& counts : next) {
                const std::size_t count = counts[b];
                counts[b] = sum;
                sum += count;
            }
        halves([&](int part, std::size_t begin, std::size_t end) {
            std::vector<std::size_t>& place = next[part];
            for (std::size_t i = begin; i < end; ++i)
                to[place[digit(from[i])]++] = from[i];
        });
        std::swap(from, to);
    }
    return from;
}
