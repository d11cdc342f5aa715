/*
 * Gets zuScratch memory from the kernel as private anonymous pages, which come zero-filled. It
 * asks for huge pages on blocks of 2 MiB or more and has all pages populated at once.
 */
#include "stl/zuScratch.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

#ifndef MADV_POPULATE_WRITE
// Value used when the system headers do not define it.
#define MADV_POPULATE_WRITE 23
#endif

namespace
{

constexpr std::size_t kHugePage = std::size_t{2} << 20;

} // namespace

void* zuMapScratch(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    if (bytes > SIZE_MAX / 2)
        throw std::bad_alloc();
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    if (bytes >= kHugePage)
        madvise(block, bytes, MADV_HUGEPAGE);
    // Older kernels fault the pages in one by one instead.
    madvise(block, bytes, MADV_POPULATE_WRITE);
    return block;
}

void zuUnmapScratch(void* block, std::size_t bytes)
{
    if (block != nullptr)
        munmap(block, bytes);
}
