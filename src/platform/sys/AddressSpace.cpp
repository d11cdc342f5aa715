/*
 * Probes for free address space with a throwaway inaccessible mapping of the requested size.
 */
#include "platform/sys/AddressSpace.h"

#include <sys/mman.h>

bool AddressSpaceAvailable(std::size_t bytes)
{
    // mmap refuses zero-length mappings, so answer directly.
    if (bytes == 0)
        return true;
    void* trial =
        ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (trial == MAP_FAILED)
        return false;
    ::munmap(trial, bytes);
    return true;
}
