// Format detection for STL files: whether a file starts like an ASCII solid, and the chain of
// binary images (80-byte header, 32-bit count, 50-byte records) a file holds, read through one
// buffered block by offset so that the caller's file position does not matter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "stl/zuScratch.h"

// True when the first bytes read "solid": exactly "solid"/"SOLID", or after an optional
// UTF-8 byte-order mark and ASCII white space the word in any letter case.
bool zuStartsWithSolid(const unsigned char* head, size_t length);

class zuBinaryChain
{
  public:
    static constexpr int kHeader = 84;
    static constexpr int kRecord = 50;

    struct Image {
        int64_t recordsOffset = 0; // where the image's records start
        int64_t records = 0;       // whole records the image has in the file
        int32_t count = 0;         // the count its header gives
    };

    static constexpr size_t kBlockSize = size_t{1} << 20;

    // Reads fileSize bytes of the regular file open on fd (not owned), blockSize at a time.
    zuBinaryChain(int fd, int64_t fileSize, size_t blockSize = kBlockSize);

    // The next image along the chain, starting again from the first after Rewind. An image
    // with a positive count has that many records, or as many whole ones as the file still
    // holds. A count of 0 or less means none, except in the file's first header when the rest
    // of the file is a whole number of records: a writer that could not go back to fill in
    // the count left them there. (Further down a chain of empty headers the rest comes out
    // whole at one step in fifty by chance.) False at the end of the chain or on a read error.
    bool Next(Image& image);
    void Rewind() { next = 0; }

    // The file's bytes from offset, at least length of them (at most the block size); how
    // many follow in the buffer is put in *available. Null when the file cannot give them.
    const unsigned char* Bytes(int64_t offset, size_t length, size_t* available);

    // errno of a failed read, 0 when none failed.
    int Error() const { return error; }

  private:
    int fd;
    int64_t size;
    int64_t next = 0;
    // Mapped for itself, so that its pages go back to the system with it.
    zuScratch<unsigned char> block;
    size_t blockSize;
    int64_t blockStart = 0;
    size_t blockLength = 0;
    int error = 0;
};

struct zuBinaryLayout {
    // Every image fits, and one holds records under a count that text cannot give (one of
    // 1 or more, or four zero bytes): such a file is binary even when it begins with "solid".
    bool matches = false;
    int64_t records = 0; // records along the whole chain, for sizing the arrays once
};

// Walks the whole chain from the start.
zuBinaryLayout zuScanBinaryLayout(zuBinaryChain& chain);
