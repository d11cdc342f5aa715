/*
 * Rereads a binary model's facet normals from its file after the weld, skipping records that gave
 * no facet and facets the weld dropped. The constructor keeps the set of records with facets
 * either as a bitmap or as a list of gaps, whichever is smaller, and Kept and KeptBefore answer
 * from either form. Read splits the records into up to two shares, and each share reads its own
 * blocks. It recomputes each normal with zuKeptNormal and sums per-record digests. A short read or
 * a digest that differs from the one given at construction makes Read report the file as changed.
 * Drop must be called before Read for the weld's drops to be skipped.
 */
#include "stl/zuBinaryNormals.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <unistd.h>

#include "stl/zuBinaryRecords.h"
#include "stl/zuFacetGeometry.h"
#include "stl/zuScratch.h"
#include "stl/zuTwoThreads.h"

namespace
{

constexpr std::size_t kBlock = std::size_t{1} << 17;

} // namespace

zuBinaryNormals::zuBinaryNormals(int fd, int64_t fileSize, LargeArray<uint64_t> kept,
                                 int64_t records, uint64_t digest)
    : fd(fd), fileSize(fileSize), kept(std::move(kept)), records(records), digest(digest)
{
    auto bit = [this](int64_t r) {
        return (this->kept[static_cast<std::size_t>(r / 64)] >> (r % 64)) & 1;
    };
    // A run of records without facets starts where a bit is clear and the one before set.
    std::size_t runs = 0;
    // Starting at 1 treats a clear record 0 as the start of a run.
    uint64_t before = 1;
    for (int64_t w = 0; w * 64 < records; ++w) {
        const int64_t valid = std::min<int64_t>(64, records - 64 * w);
        const uint64_t mask = valid == 64 ? ~uint64_t{0} : (uint64_t{1} << valid) - 1;
        const uint64_t word = this->kept[static_cast<std::size_t>(w)];
        // Counts clear bits whose lower neighbour is set. For bits 1,0,0,1 on records 0 to 3 (word
        // 0b1001), ~word & 0b10011 gives 0b0010: one run, starting at record 1.
        runs += static_cast<std::size_t>(std::popcount(~word & ((word << 1) | before) & mask));
        // Carries the top bit into the next word's test.
        before = word >> 63;
    }
    // A run costs two int64s. For 6400 records (100 words, 800 bytes), the bitmap is kept from 50
    // runs on.
    if (2 * runs * sizeof(int64_t) >= this->kept.size() * sizeof(uint64_t))
        return;
    gaps.reserve(2 * runs);
    // Consecutive clear records extend the last half-open run [begin, end).
    for (int64_t r = 0; r < records; ++r) {
        if (bit(r))
            continue;
        if (!gaps.empty() && gaps.back() == r)
            gaps.back() = r + 1;
        else
            gaps.insert(gaps.end(), {r, r + 1});
    }
    // An empty bitmap now selects the gap form. With no runs at all, every record counts as kept.
    this->kept = LargeArray<uint64_t>();
}

bool zuBinaryNormals::Kept(int64_t record, std::size_t& gap) const
{
    if (kept.size() > 0)
        return (kept[static_cast<std::size_t>(record / 64)] >> (record % 64)) & 1;
    // The cursor only moves forward, so each cursor must be asked about records in ascending
    // order.
    while (gap < gaps.size() && gaps[gap + 1] <= record)
        gap += 2;
    return gap >= gaps.size() || record < gaps[gap];
}

std::size_t zuBinaryNormals::KeptBefore(int64_t record) const
{
    std::size_t before = 0;
    if (kept.size() > 0) {
        for (int64_t w = 0; w < record / 64; ++w)
            before += static_cast<std::size_t>(std::popcount(kept[static_cast<std::size_t>(w)]));
        for (int64_t r = record / 64 * 64; r < record; ++r)
            before += (kept[static_cast<std::size_t>(r / 64)] >> (r % 64)) & 1;
        return before;
    }
    int64_t without = 0;
    // Subtracts the clear records before record. For gaps {2,5} and record 4, without is 2 and the
    // result is 2.
    for (std::size_t g = 0; g < gaps.size() && gaps[g] < record; g += 2)
        without += std::min(gaps[g + 1], record) - gaps[g];
    return static_cast<std::size_t>(record - without);
}

zuBinaryNormals::~zuBinaryNormals()
{
    close(fd);
}

void zuBinaryNormals::Drop(std::vector<std::size_t> facets)
{
    dropped = std::move(facets);
}

int zuBinaryNormals::Read(LargeArray<float>& normals, std::size_t facets, zuTwoThreads& threads)
{
    normals = zuFittedArray<float>(3 * facets);
    // The records in two shares; the second share's facets start after those the first
    // share's records gave.
    const int64_t half =
        zuTwoThreads::Pay(static_cast<std::size_t>(records)) ? records / 2 : records;
    // The facet number, as read, at which the second share starts.
    const std::size_t facetsBefore = KeptBefore(half);
    std::atomic<uint64_t> sum{0};
    std::atomic<bool> cut{false};
    std::atomic<int> error{0};
    auto share = [&](int64_t begin, int64_t end, std::size_t facet) {
        // Small blocks: the normals are the model's last array, and its peak is now.
        zuBinaryRecords file(fd, fileSize, kBlock);
        // The output slot is the facet number less the drops before it. Facet 100 with drops {3,
        // 50, 120} starts at slot 98.
        auto skip = std::lower_bound(dropped.begin(), dropped.end(), facet);
        std::size_t out = facet - static_cast<std::size_t>(skip - dropped.begin());
        uint64_t check = 0;
        std::size_t gap = 0;
        const int64_t reached = file.Read(
            begin, end, INT64_MAX, [&](const unsigned char* bytes, int64_t first, int64_t count) {
                for (int64_t r = first; r < first + count; ++r, bytes += zuBinaryRecords::kRecord) {
                    if (!Kept(r, gap))
                        continue;
                    // Dropped facets are still digested, matching the constructor's sum over all
                    // records with facets.
                    check += zuBinaryRecords::Digest(bytes, r);
                    if (skip != dropped.end() && *skip == facet) {
                        ++skip;
                        ++facet;
                        continue;
                    }
                    ++facet;
                    // Writes stop at the caller's facet count, but reading goes on so the digest
                    // stays complete.
                    if (out >= facets)
                        continue;
                    const zuPoint3 n = zuKeptNormal(
                        zuBinaryRecords::Field(bytes, 1), zuBinaryRecords::Field(bytes, 2),
                        zuBinaryRecords::Field(bytes, 3), zuBinaryRecords::Field(bytes, 0));
                    normals[3 * out] = static_cast<float>(n.x);
                    normals[3 * out + 1] = static_cast<float>(n.y);
                    normals[3 * out + 2] = static_cast<float>(n.z);
                    ++out;
                }
                return true;
            });
        // An error of 0 here means the file ended early.
        if (reached < end) {
            cut = true;
            error = file.Error();
        }
        // The digest sums do not depend on order, so the two shares' sums simply add.
        sum += check;
    };
    if (half < records)
        threads.Run([&] { share(0, half, 0); }, [&] { share(half, records, facetsBefore); });
    else
        share(0, records, 0);
    if (cut && error != 0)
        return error;
    // A short file or a changed record both report ESTALE.
    return cut || sum != digest ? ESTALE : 0;
}
