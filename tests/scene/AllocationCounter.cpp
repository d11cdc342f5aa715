/*
 * Replaces the global operator new and delete, plain, array and sized, with malloc and free
 * wrappers that keep an atomic count of live blocks for LiveAllocations to read.
 */
#include "scene/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{

std::atomic<long> live{0};

void* Allocate(std::size_t size)
{
    // malloc(0) may return null, which would throw here; asking for one byte avoids that.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    ++live;
    return p;
}

void Free(void* p) noexcept
{
    if (!p)
        return;
    --live;
    std::free(p);
}

} // namespace

long LiveAllocations()
{
    return live.load();
}

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void operator delete(void* p) noexcept
{
    Free(p);
}
void operator delete[](void* p) noexcept
{
    Free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    Free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Free(p);
}
