#include "platform/sys/LargeArray.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

constexpr size_t kHugePage = size_t{2} << 20;
// Smaller blocks come from the C library's heap.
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

Header& HeaderOf(void* block)
{
    return *reinterpret_cast<Header*>(static_cast<char*>(block) - kHeader);
}

size_t PageSize()
{
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

void* MapBlock(size_t bytes)
{
    const size_t mapped = RoundUp(bytes + kHeader, kHugePage) + kHugePage;
    void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t start = RoundUp(reinterpret_cast<uintptr_t>(base) + kHeader, kHugePage);
    // The whole mapping, so that it stays one mapping that can be moved as a whole.
    madvise(base, mapped, MADV_HUGEPAGE);
    *reinterpret_cast<Header*>(start - kHeader) = Header{base, mapped};
    return reinterpret_cast<void*>(start);
}

// Gives the pages of a mapped block beyond its first keptBytes back to the system.
void TrimMapped(void* block, size_t keptBytes)
{
    Header& header = HeaderOf(block);
    const uintptr_t base = reinterpret_cast<uintptr_t>(header.base);
    const uintptr_t end = RoundUp(reinterpret_cast<uintptr_t>(block) + keptBytes, PageSize());
    if (end < base + header.mapped &&
        munmap(reinterpret_cast<void*>(end), base + header.mapped - end) == 0)
        header.mapped = end - base;
}

} // namespace

void* AllocateLargeBlock(size_t bytes)
{
    if (bytes > SIZE_MAX - 2 * kHugePage - kHeader)
        throw std::bad_alloc();
    if (bytes >= kLargeBlock)
        return MapBlock(bytes);
    auto* base = static_cast<char*>(std::calloc(1, bytes + kHeader));
    if (!base)
        throw std::bad_alloc();
    *reinterpret_cast<Header*>(base) = Header{base, 0};
    return base + kHeader;
}

void* ResizeLargeBlock(void* block, size_t oldBytes, size_t newBytes)
{
    if (block == nullptr)
        return AllocateLargeBlock(newBytes);
    if (newBytes > SIZE_MAX - 2 * kHugePage - kHeader)
        throw std::bad_alloc();
    Header& header = HeaderOf(block);
    if (newBytes <= oldBytes) {
        if (header.mapped) {
            TrimMapped(block, newBytes);
            // Bytes kept on the last page must read as zero when the array grows again.
            const size_t tail = RoundUp(newBytes, PageSize()) - newBytes;
            std::memset(static_cast<char*>(block) + newBytes, 0,
                        std::min(tail, oldBytes - newBytes));
        } else {
            std::memset(static_cast<char*>(block) + newBytes, 0, oldBytes - newBytes);
        }
        return block;
    }
    if (!header.mapped || newBytes < kLargeBlock) {
        void* grown = AllocateLargeBlock(newBytes);
        std::memcpy(grown, block, oldBytes);
        FreeLargeBlock(block);
        return grown;
    }
    // The mapping moves with its header; fresh pages beyond it are zero.
    const uintptr_t base = reinterpret_cast<uintptr_t>(header.base);
    const size_t offset = reinterpret_cast<uintptr_t>(block) - base;
    const size_t mapped = RoundUp(offset + newBytes, PageSize());
    if (mapped <= header.mapped)
        return block;
    void* moved = mremap(header.base, header.mapped, mapped, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED)
        throw std::bad_alloc();
    auto* start = static_cast<char*>(moved) + offset;
    HeaderOf(start) = Header{moved, mapped};
    return start;
}

void FreeLargeBlock(void* block)
{
    if (!block)
        return;
    const Header header = HeaderOf(block);
    if (header.mapped)
        munmap(header.base, header.mapped);
    else
        std::free(header.base);
}
