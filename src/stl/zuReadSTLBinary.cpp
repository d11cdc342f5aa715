// The binary path of zuReadSTL. A large file's records are read in two shares on two threads;
// each share keeps its distinct corners in a table of its own, and the second share's are
// then matched against the first's: those it has take its ids, the others follow in the
// order they came, which is the order they first come in the whole file. Only the distinct
// corners and three ids per facet are kept; the normals are read back after the weld.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>

#include "stl/zuBinaryNormals.h"
#include "stl/zuBinaryRecords.h"
#include "stl/zuFacetGeometry.h"
#include "stl/zuPointTable.h"
#include "stl/zuReadModel.h"
#include "stl/zuReadSTL.h"
#include "stl/zuScratch.h"
#include "stl/zuTwoThreads.h"

namespace
{

// Records between two progress reports: a few milliseconds of reading.
constexpr int64_t kSlice = 1 << 16;
// Records decoded before their corners are looked up, so that the lookups' memory is asked
// for early: a lookup that misses the cache costs more than decoding a record.
constexpr int kBatch = 16;
// Lookups asked for ahead of the one being made.
constexpr std::size_t kLookAhead = 16;
using Table = zuPointTable<float>;

constexpr uint32_t kInfinity = 0x7F800000u;

// One thread's share of the records: its corners, and its facets' ids written from ids on.
class Share
{
  public:
    Share(int fd, int64_t fileSize, int64_t begin, int64_t end, int32_t* ids, uint64_t* kept,
          const std::atomic<bool>& stop)
        : begin(begin), end(end), fd(fd), fileSize(fileSize), ids(ids), kept(kept), stop(stop)
    {
    }

    // Reads the share; step (when given) is called after each slice and returns false to stop.
    void Run(const std::function<bool()>& step)
    {
        // Made on the share's own thread: putting a large table's fresh pages in place takes
        // a while, and both shares' tables are then made at once. A mesh has about half as
        // many vertices as facets.
        table = std::make_unique<Table>(static_cast<std::size_t>((end - begin) / 2));
        zuBinaryRecords file(fd, fileSize);
        bool stopped = false;
        reached = file.Read(begin, end, kSlice,
                            [&](const unsigned char* bytes, int64_t first, int64_t count) {
                                Decode(bytes, first, count);
                                read.store(first + count - begin, std::memory_order_relaxed);
                                stopped = stop.load(std::memory_order_relaxed) || (step && !step());
                                return !stopped;
                            });
        if (reached < end && !stopped)
            error = file.Error();
    }

    int64_t Done() const { return read.load(std::memory_order_relaxed); }
    bool Whole() const { return reached == end; }

    const int64_t begin, end;
    int64_t reached = 0; // the first record not read
    std::size_t facets = 0;
    std::size_t flipped = 0; // facets turned to follow their normal
    uint64_t digest = 0;
    int error = 0;
    std::unique_ptr<Table> table;

  private:
    struct Pending {
        uint32_t bits[9]; // the corners' floats
        uint64_t hash[3];
        int same[3];   // the corner of the facet before that this one repeats, or -1
        int32_t id[3]; // the corner's id when it came lately, or -1
        bool swapped;
    };

    const float* Corner(const Pending& p, int k) const
    {
        return reinterpret_cast<const float*>(p.bits + 3 * k);
    }

    // Decodes the batch of n records from record first + from on into pending, computing the
    // hashes of the corners to look up and asking for their slots; returns the facets kept.
    int Prepare(const unsigned char* bytes, int64_t first, int64_t from, int n, Pending* pending)
    {
        int found = 0;
        for (int j = 0; j < n; ++j) {
            const unsigned char* record = bytes + (from + j) * zuBinaryRecords::kRecord;
            const zuFacetFrame frame =
                zuTakeFacet(zuBinaryRecords::Field(record, 1), zuBinaryRecords::Field(record, 2),
                            zuBinaryRecords::Field(record, 3), zuBinaryRecords::Field(record, 0));
            if (!frame.kept)
                continue;
            // What the normals' second reading checks, when there is one.
            if (kept != nullptr) {
                const int64_t number = first + from + j;
                digest += zuBinaryRecords::Digest(record, number);
                kept[number / 64] |= uint64_t{1} << (number % 64);
            }
            Pending& p = pending[found++];
            p.swapped = frame.swapped;
            for (int k = 0; k < 9; ++k)
                p.bits[k] = ReadLittleEndianUInt32(record + 12 + 4 * k);
            // Neighbouring facets of a mesh share corners: those need no lookup.
            for (int k = 0; k < 3; ++k) {
                const uint32_t* c = p.bits + 3 * k;
                p.same[k] = -1;
                for (int m = 0; m < 3; ++m)
                    if (c[0] == before[3 * m] && c[1] == before[3 * m + 1] &&
                        c[2] == before[3 * m + 2])
                        p.same[k] = m;
                p.id[k] = -1;
                if (p.same[k] < 0) {
                    p.hash[k] = Table::Hash(Corner(p, k));
                    p.id[k] = table->Recent(Corner(p, k), p.hash[k]);
                    if (p.id[k] < 0)
                        table->Prefetch(p.hash[k]);
                }
            }
            std::memcpy(before, p.bits, sizeof before);
        }
        return found;
    }

    // Gives the prepared facets their ids, corners in their order in the file: ids go by
    // first appearance.
    void Take(const Pending* pending, int found)
    {
        for (int j = 0; j < found; ++j) {
            const Pending& p = pending[j];
            int32_t id[3];
            for (int k = 0; k < 3; ++k) {
                if (p.same[k] >= 0 || p.id[k] >= 0) {
                    id[k] = p.same[k] >= 0 ? beforeIds[p.same[k]] : p.id[k];
                    table->Again(id[k]);
                } else {
                    id[k] = table->Insert(Corner(p, k), p.hash[k]);
                }
            }
            std::memcpy(beforeIds, id, sizeof id);
            const int s = p.swapped ? 1 : 0;
            int32_t* slot = ids + 3 * facets;
            for (int k = 0; k < 3; ++k)
                slot[zuReadModel::kSlot[s][k]] = id[k];
            slot[0] |= p.swapped ? zuReadModel::kSwapped : 0;
            flipped += p.swapped;
            ++facets;
        }
    }

    // A batch is looked up while the next one is decoded, so that the slots it asked for
    // have come by then.
    void Decode(const unsigned char* bytes, int64_t first, int64_t count)
    {
        Pending batch[2][kBatch];
        int found[2] = {0, 0};
        int next = 0;
        for (int64_t i = 0; i < count; i += kBatch) {
            const int n = static_cast<int>(std::min<int64_t>(kBatch, count - i));
            found[next] = Prepare(bytes, first, i, n, batch[next]);
            if (i > 0)
                Take(batch[next ^ 1], found[next ^ 1]);
            next ^= 1;
        }
        if (count > 0)
            Take(batch[next ^ 1], found[next ^ 1]);
    }

    const int fd;
    const int64_t fileSize;
    int32_t* const ids;
    uint64_t* const kept;
    const std::atomic<bool>& stop;
    std::atomic<int64_t> read{0};
    // The last facet's corners (in the file's order) and their ids; the bits of infinity
    // match nothing read, as a facet with such a corner is dropped.
    uint32_t before[9] = {kInfinity, kInfinity, kInfinity, kInfinity, kInfinity,
                          kInfinity, kInfinity, kInfinity, kInfinity};
    int32_t beforeIds[3] = {-1, -1, -1};
};

// The distinct corners of both shares and how many times each came.
struct Corners {
    LargeArray<float> points;
    LargeArray<uint8_t> counts;
    std::size_t count = 0;
};

// The first share's ids for the second share's corners: those it has keep its ids, the others
// are added after its own in the second share's order.
Corners Merge(Share& first, Share& second, zuScratch<int32_t>& map, zuTwoThreads& threads)
{
    const std::size_t own = second.table->Count();
    const float* theirs = second.table->Points();
    second.table->ReleaseSlots();
    map = zuScratch<int32_t>(own);
    threads.InHalves(own, [&](std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j) {
            if (j + kLookAhead < end)
                first.table->Prefetch(Table::Hash(theirs + 3 * (j + kLookAhead)));
            map[j] = first.table->Find(theirs + 3 * j, Table::Hash(theirs + 3 * j));
        }
    });
    first.table->ReleaseSlots();
    const std::size_t ours = first.table->Count();
    LargeArray<float> points = first.table->TakePoints();
    // The second share's new points follow the first's in their order: each half of them
    // counts its own, and the second half's are numbered after the first half's.
    const std::size_t half = zuTwoThreads::Pay(own) ? own / 2 : own;
    std::size_t added[2] = {0, 0};
    threads.Halves(own, half, [&](int part, std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j)
            added[part] += map[j] < 0;
    });
    const std::size_t total = ours + added[0] + added[1];
    if (3 * total > points.size())
        points.Resize(3 * total);
    LargeArray<uint8_t> counts = first.table->TakeCounts();
    if (total > counts.size())
        counts.Resize(total);
    const uint8_t* theirCounts = second.table->Counts();
    // Points the first share has are counted where it keeps them: no two of the second
    // share's are the same point, so the halves never count the same one.
    threads.Halves(own, half, [&](int part, std::size_t begin, std::size_t end) {
        std::size_t next = ours + (part == 0 ? 0 : added[0]);
        for (std::size_t j = begin; j < end; ++j) {
            if (map[j] >= 0) {
                uint8_t& n = counts[static_cast<std::size_t>(map[j])];
                n = static_cast<uint8_t>(std::min(n + theirCounts[j], 255));
                continue;
            }
            std::memcpy(&points[3 * next], theirs + 3 * j, 3 * sizeof(float));
            counts[next] = theirCounts[j];
            map[j] = static_cast<int32_t>(next++);
        }
    });
    second.table.reset();
    return {std::move(points), std::move(counts), total};
}

} // namespace

int zuReadSTL::ReadBinary(int fd, int64_t fileSize)
{
    const int64_t total = std::min<int64_t>(recordsHeld, kMaxFacets);
    if (total == 0)
        return Counted();
    LargeArray<int32_t> ids = zuFittedArray<int32_t>(3 * static_cast<std::size_t>(total));
    const bool normalsLater = !model->NormalsForgone();
    LargeArray<uint64_t> kept(normalsLater ? static_cast<std::size_t>(total / 64 + 1) : 0);
    // The shares meet at a word of the record bits, so that each writes its own words.
    const int64_t middle =
        zuTwoThreads::Pay(static_cast<std::size_t>(total)) ? total / 2 / 64 * 64 : total;
    std::atomic<bool> stop{false};
    Share first(fd, fileSize, 0, middle, ids.data(), kept.data(), stop);
    Share second(fd, fileSize, middle, total, ids.data() + 3 * middle, kept.data(), stop);
    auto tell = [&] {
        if (!stop.load(std::memory_order_relaxed) &&
            !Report(Stage::read, double(first.Done() + second.Done()) / double(total)))
            stop = true;
        return !stop.load(std::memory_order_relaxed);
    };
    // A listener hears from every slice; only this thread tells it.
    const std::function<bool()> step = progress ? std::function<bool()>(tell) : nullptr;
    if (middle < total)
        threads->Run([&] { first.Run(step); }, [&] { second.Run(nullptr); },
                     progress ? std::function<void()>([&] { tell(); }) : nullptr);
    else
        first.Run(step);

    // The facets read are the file's first ones: the second share counts only when the first
    // one was read whole.
    std::size_t facets = first.facets;
    std::size_t flipped = first.flipped;
    uint64_t digest = first.digest;
    Corners corners;
    readError = first.error;
    if (middle == total || !first.Whole()) {
        for (int64_t w = middle / 64; normalsLater && middle < total && w <= total / 64; ++w)
            kept[static_cast<std::size_t>(w)] = 0;
        corners.count = first.table->Count();
        corners.points = first.table->TakePoints();
        corners.counts = first.table->TakeCounts();
    } else {
        zuScratch<int32_t> map;
        corners = Merge(first, second, map, *threads);
        int32_t* theirs = ids.data() + 3 * middle;
        threads->InHalves(3 * second.facets, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                const int32_t id = theirs[i];
                theirs[i] = map[static_cast<std::size_t>(id & ~zuReadModel::kSwapped)] |
                            (id & zuReadModel::kSwapped);
            }
        });
        if (facets < static_cast<std::size_t>(middle))
            std::memmove(&ids[3 * facets], theirs, 3 * second.facets * sizeof(int32_t));
        facets += second.facets;
        flipped += second.flipped;
        digest += second.digest;
        readError = second.error;
    }
    first.table.reset();
    second.table.reset();
    corners.points.Resize(3 * corners.count);
    corners.counts.Resize(corners.count);
    ids.Resize(3 * facets);
    std::unique_ptr<zuBinaryNormals> normals;
    if (facets > 0 && normalsLater) {
        // The normals are read again after the weld, through a handle of the reader's own.
        const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (own < 0) {
            readError = errno;
            return Counted();
        }
        normals = std::make_unique<zuBinaryNormals>(own, fileSize, std::move(kept), total, digest);
    }
    model->TakeBinary(std::move(corners.points), corners.count, std::move(corners.counts),
                      std::move(ids), facets, flipped, std::move(normals));
    return Counted();
}
