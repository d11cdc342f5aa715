/*
 * Hands out zero-filled blocks with a 64-byte header just below each one, recording where the
 * allocation starts and how many bytes were mapped (0 for calloc). Requests under 4 MiB come from
 * calloc; larger ones come from an anonymous mapping with a spare huge page, so the block can
 * start on a 2 MiB boundary. Shrinking and freeing both read that header back.
 */
#include "stl/zuLargeBlock.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kLargeBlock = size_t{4} << 20;
// Room in front of every block for where it came from; keeps the block 64-byte aligned.
constexpr size_t kHeader = 64;

struct Header {
    void* base;
    size_t mapped; // 0: from calloc
};

size_t RoundUp(size_t n, size_t step)
{
    return (n + step - 1) / step * step;
}

} // namespace

void* zuAllocateZeroed(size_t bytes)
{
    // Keeps the header and the rounding to two huge pages from overflowing size_t.
    if (bytes > SIZE_MAX - 2 * kHugePage - kHeader)
        throw std::bad_alloc();
    if (bytes < kLargeBlock) {
        auto* base = static_cast<char*>(std::calloc(1, bytes + kHeader));
        if (!base)
            throw std::bad_alloc();
        *reinterpret_cast<Header*>(base) = Header{base, 0};
        return base + kHeader;
    }
    // For 5 MiB this is 6 MiB plus 2 MiB, or 8 MiB: room to move the start forward to a 2 MiB
    // boundary past the header.
    const size_t mapped = RoundUp(bytes + kHeader, kHugePage) + kHugePage;
    void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t start = RoundUp(reinterpret_cast<uintptr_t>(base) + kHeader, kHugePage);
    madvise(reinterpret_cast<void*>(start), RoundUp(bytes, kHugePage), MADV_HUGEPAGE);
    *reinterpret_cast<Header*>(start - kHeader) = Header{base, mapped};
    return reinterpret_cast<void*>(start);
}

void zuShrinkBlock(void* block, size_t keptBytes)
{
    if (!block)
        return;
    auto* header = reinterpret_cast<Header*>(static_cast<char*>(block) - kHeader);
    if (!header->mapped)
        return; // a small block from calloc: not worth moving
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t base = reinterpret_cast<uintptr_t>(header->base);
    // Rounded up to a page, so munmap gets an aligned address and the kept bytes stay mapped.
    const uintptr_t end = RoundUp(reinterpret_cast<uintptr_t>(block) + keptBytes, page);
    if (end >= base + header->mapped)
        return;
    // The header changes only when munmap succeeds, so zuFreeBlock unmaps exactly what is left.
    if (munmap(reinterpret_cast<void*>(end), base + header->mapped - end) == 0)
        header->mapped = end - base;
}

void zuFreeBlock(void* block)
{
    if (!block)
        return;
    // Copied out first, because the header lives inside the memory being released.
    const Header header = *reinterpret_cast<Header*>(static_cast<char*>(block) - kHeader);
    if (header.mapped)
        munmap(header.base, header.mapped);
    else
        std::free(header.base);
}
