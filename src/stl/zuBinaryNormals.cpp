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

constexpr std::size_t kBlock = std::size_t{1} << 18;

} // namespace

zuBinaryNormals::zuBinaryNormals(int fd, int64_t fileSize, LargeArray<uint64_t> kept,
                                 int64_t records, uint64_t digest)
    : fd(fd), fileSize(fileSize), kept(std::move(kept)), records(records), digest(digest)
{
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
    // The records in two shares, split at a word of the bits; the second share's facets
    // start after those the first share's records gave.
    const int64_t half =
        zuTwoThreads::Pay(static_cast<std::size_t>(records)) ? records / 2 / 64 * 64 : records;
    std::size_t facetsBefore = 0;
    for (int64_t w = 0; w < half / 64; ++w)
        facetsBefore += static_cast<std::size_t>(std::popcount(kept[static_cast<std::size_t>(w)]));
    std::atomic<uint64_t> sum{0};
    std::atomic<bool> cut{false};
    std::atomic<int> error{0};
    auto share = [&](int64_t begin, int64_t end, std::size_t facet) {
        // Small blocks: the normals are the model's last array, and its peak is now.
        zuBinaryRecords file(fd, fileSize, kBlock);
        auto skip = std::lower_bound(dropped.begin(), dropped.end(), facet);
        std::size_t out = facet - static_cast<std::size_t>(skip - dropped.begin());
        uint64_t check = 0;
        const int64_t reached = file.Read(
            begin, end, INT64_MAX, [&](const unsigned char* bytes, int64_t first, int64_t count) {
                for (int64_t r = first; r < first + count; ++r, bytes += zuBinaryRecords::kRecord) {
                    const auto bit = static_cast<std::size_t>(r);
                    if (!((kept[bit / 64] >> (bit % 64)) & 1))
                        continue;
                    check += zuBinaryRecords::Digest(bytes, r);
                    if (skip != dropped.end() && *skip == facet) {
                        ++skip;
                        ++facet;
                        continue;
                    }
                    ++facet;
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
        if (reached < end) {
            cut = true;
            error = file.Error();
        }
        sum += check;
    };
    if (half < records)
        threads.Run([&] { share(0, half, 0); }, [&] { share(half, records, facetsBefore); });
    else
        share(0, records, 0);
    if (cut && error != 0)
        return error;
    return cut || sum != digest ? ESTALE : 0;
}
