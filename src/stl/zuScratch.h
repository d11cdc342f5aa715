// zuScratch: a zero-filled array of plain items for one step of the reader or the weld, mapped
// from the kernel with its pages put in place at once. Such an array is written whole right
// away, and on a virtual machine a fault for every page costs more than the writing; a large
// one is backed by huge pages.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "platform/sys/LargeArray.h"

// Zero-filled pages for at least bytes (null for none); throws std::bad_alloc.
void* zuMapScratch(std::size_t bytes);
void zuUnmapScratch(void* block, std::size_t bytes);

template <class T> class zuScratch
{
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    zuScratch() = default;
    explicit zuScratch(std::size_t count)
        : items(static_cast<T*>(zuMapScratch(count * sizeof(T))), Unmap{count * sizeof(T)})
    {
    }

    T* data() { return items.get(); }
    const T* data() const { return items.get(); }
    std::size_t size() const { return items ? items.get_deleter().bytes / sizeof(T) : 0; }
    T& operator[](std::size_t i) { return items.get()[i]; }
    const T& operator[](std::size_t i) const { return items.get()[i]; }

  private:
    struct Unmap {
        std::size_t bytes = 0;
        void operator()(T* block) const { zuUnmapScratch(block, bytes); }
    };
    std::unique_ptr<T, Unmap> items;
};

// A LargeArray of count items made a little larger and cut to size, so that its mapping ends
// with the items: the last of them are then not backed by a whole huge page, most of it unused.
template <class T> LargeArray<T> zuFittedArray(std::size_t count)
{
    LargeArray<T> array(count + 4096 / sizeof(T));
    array.Resize(count);
    return array;
}
