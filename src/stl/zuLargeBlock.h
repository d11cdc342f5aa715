// Zero-filled memory blocks for the reader's arrays and the weld's scratch space. Blocks of
// several megabytes come straight from the kernel, aligned to 2 MiB and marked for huge
// pages: filling a million-facet model otherwise costs more in page faults than in reading.
// zuBlockArray owns one block; the reader frees its arrays with zuFreeBlock.
#pragma once

#include <cstddef>
#include <type_traits>

// Returns bytes of zero-filled memory (never null; throws std::bad_alloc).
void* zuAllocateZeroed(size_t bytes);
void zuFreeBlock(void* block);
// Gives the pages of a block beyond its first keptBytes back to the system; the block stays
// valid for those bytes and is freed as before.
void zuShrinkBlock(void* block, size_t keptBytes);

template <class T> class zuBlockArray
{
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    explicit zuBlockArray(size_t count)
        : items(static_cast<T*>(zuAllocateZeroed(count * sizeof(T))))
    {
    }
    ~zuBlockArray() { zuFreeBlock(items); }
    zuBlockArray(const zuBlockArray&) = delete;
    zuBlockArray& operator=(const zuBlockArray&) = delete;

    T* data() const { return items; }
    T& operator[](size_t i) const { return items[i]; }

  private:
    T* items;
};
