/*
 * Tells binary STL from text. zuStartsWithSolid looks for the word "solid" at the start of the
 * bytes, and zuScanBinaryLayout walks a zuBinaryChain image by image to test whether the header
 * counts agree with the file's size. Every header is read through Bytes, which keeps one block of
 * the file in a buffer and refills it with pread at the offset asked for. Rewind must come before
 * each walk, and a failed read ends the walk with its errno kept for Error.
 */
#include "stl/zuSTLFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "platform/sys/LittleEndian.h"

namespace
{

bool IsAsciiSpace(unsigned char c)
{
    // The range '\t' through '\r' covers tab, line feed, vertical tab, form feed and carriage
    // return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

unsigned char Lower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

} // namespace

bool zuStartsWithSolid(const unsigned char* head, size_t length)
{
    if (length >= 5 && (std::memcmp(head, "solid", 5) == 0 || std::memcmp(head, "SOLID", 5) == 0))
        return true;
    size_t i = 0;
    // Skip a UTF-8 byte-order mark (EF BB BF) so that it does not hide the word.
    if (length >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
        i = 3;
    while (i < length && IsAsciiSpace(head[i]))
        ++i;
    static const char word[] = "solid";
    // All five letters must be present: a head that ends early, such as "  sol" with length 5,
    // gives false.
    for (size_t k = 0; k < 5; ++k, ++i)
        if (i >= length || Lower(head[i]) != static_cast<unsigned char>(word[k]))
            return false;
    return true;
}

// Headers and records are read a block at a time: one system call per block, not per field.
zuBinaryChain::zuBinaryChain(int fd, int64_t fileSize, size_t blockSize)
    : fd(fd), size(std::max<int64_t>(fileSize, 0)),
      blockSize(static_cast<size_t>(std::min<int64_t>(size, static_cast<int64_t>(blockSize))))
{
}

const unsigned char* zuBinaryChain::Bytes(int64_t offset, size_t length, size_t* available)
{
    // The buffer is used only when all of [offset, offset + length) lies inside the loaded block;
    // otherwise the block is reloaded starting at offset.
    if (offset < blockStart ||
        offset + static_cast<int64_t>(length) > blockStart + static_cast<int64_t>(blockLength)) {
        // A request longer than a block, or one that runs past the end of the file, can never be
        // met, so it is refused before the buffer is mapped.
        if (length > blockSize || offset < 0 || offset > size - static_cast<int64_t>(length))
            return nullptr;
        if (block.size() == 0)
            block = zuScratch<unsigned char>(blockSize);
        // A whole block is read from offset, or less near the end: with size 100, block 64 and
        // offset 60, only 40 bytes.
        const size_t wanted = static_cast<size_t>(std::min<int64_t>(blockSize, size - offset));
        size_t got = 0;
        while (got < wanted) {
            const ssize_t n = pread(fd, block.data() + got, wanted - got,
                                    static_cast<off_t>(offset + static_cast<int64_t>(got)));
            // An interrupted read is retried, while end of file or another error stops the loop
            // with whatever bytes were already got.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n < 0)
                    error = errno;
                break;
            }
            got += static_cast<size_t>(n);
        }
        // The block records what was actually read, so a short read still serves later requests
        // that fall inside it.
        blockStart = offset;
        blockLength = got;
        if (got < length)
            return nullptr;
    }
    *available = static_cast<size_t>(blockStart + static_cast<int64_t>(blockLength) - offset);
    return block.data() + (offset - blockStart);
}

bool zuBinaryChain::Next(Image& image)
{
    // Fewer than 84 bytes left cannot hold another header, and that ends the chain.
    if (size - next < kHeader)
        return false;
    size_t available;
    const unsigned char* count = Bytes(next + 80, 4, &available);
    if (!count)
        return false;
    image.count = ReadLittleEndianInt32(count);
    image.recordsOffset = next + kHeader;
    const int64_t rest = size - image.recordsOffset;
    if (image.count > 0)
        image.records = std::min<int64_t>(image.count, rest / kRecord);
    else if (next == 0 && rest % kRecord == 0)
        image.records = rest / kRecord;
    else
        image.records = 0;
    // An image with no records moves on by its 84-byte header alone, so every call advances and
    // the walk ends.
    next = image.recordsOffset + image.records * kRecord;
    return true;
}

zuBinaryLayout zuScanBinaryLayout(zuBinaryChain& chain)
{
    zuBinaryLayout layout;
    bool fits = true, evidence = false;
    zuBinaryChain::Image image;
    chain.Rewind();
    while (chain.Next(image)) {
        layout.records += image.records;
        // A positive count that the file's remaining bytes cannot fill rules out a binary chain.
        fits = fits && !(image.count > 0 && image.records < image.count);
        // A negative count can be the bytes of UTF-8 text; zero is four NUL bytes.
        evidence = evidence || (image.records > 0 && image.count >= 0);
    }
    layout.matches = fits && evidence && chain.Error() == 0;
    return layout;
}
