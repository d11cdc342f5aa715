// zuBinaryRecords: a binary STL file's records, numbered in order along its chain of images,
// read a block at a time from any record on. Each thread that reads a share of a file has its
// own (they share the file descriptor, which is read at offsets).
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/sys/LittleEndian.h"
#include "stl/zuPoint3.h"
#include "stl/zuSTLFormat.h"

class zuBinaryRecords
{
  public:
    static constexpr int kRecord = zuBinaryChain::kRecord;

    zuBinaryRecords(int fd, int64_t fileSize, std::size_t blockSize = zuBinaryChain::kBlockSize)
        : chain(fd, fileSize, blockSize)
    {
    }

    // Calls visit(records, first, count) for runs of whole records from record begin up to
    // end, at most slice at a time, records pointing at record first; visit returns false to
    // stop. Returns the record reached: end, where visit stopped, or the first record the file
    // could not give (Error() then tells the errno, 0 for a file that ends early).
    template <class Visit> int64_t Read(int64_t begin, int64_t end, int64_t slice, Visit visit)
    {
        zuBinaryChain::Image image;
        chain.Rewind();
        int64_t number = 0; // of the image's first record
        while (number < end && chain.Next(image)) {
            const int64_t imageEnd = number + image.records;
            const int64_t stop = std::min(end, imageEnd);
            for (int64_t r = std::max(begin, number); r < stop;) {
                std::size_t available = 0;
                const unsigned char* bytes =
                    chain.Bytes(image.recordsOffset + (r - number) * kRecord, kRecord, &available);
                if (bytes == nullptr)
                    return r;
                const int64_t count =
                    std::min({stop - r, static_cast<int64_t>(available / kRecord), slice});
                if (!visit(bytes, r, count))
                    return r + count;
                r += count;
            }
            number = imageEnd;
        }
        return std::max(begin, std::min(number, end));
    }

    int Error() const { return chain.Error(); }

    // Field k (0: the normal, 1 to 3: the corners) of a record, widened to double.
    static zuPoint3 Field(const unsigned char* record, int k)
    {
        const unsigned char* p = record + 12 * k;
        return {ReadLittleEndianFloat(p), ReadLittleEndianFloat(p + 4),
                ReadLittleEndianFloat(p + 8)};
    }

    // A digest of a record's normal and corners at its place in the file, summed over records
    // in any order, to tell whether the file still holds what it held.
    static uint64_t Digest(const unsigned char* record, int64_t number)
    {
        uint64_t h = static_cast<uint64_t>(number) * 0x9E3779B97F4A7C15ull;
        for (int w = 0; w < 6; ++w)
            h = std::rotl(h, 23) ^ ReadLittleEndianUInt64(record + 8 * w);
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
        h *= 0x94D049BB133111EBull;
        return h ^ (h >> 29);
    }

  private:
    zuBinaryChain chain;
};
