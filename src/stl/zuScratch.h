// zuScratch: a zero-filled array of plain items for one step of the reader or the weld, mapped
// from the kernel with its pages put in place at once. Such an array is written whole right
// away, and on a virtual machine a fault for every page costs more than the writing; a large
// one is backed by huge pages.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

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
        : items(static_cast<T*>(zuMapScratch(count * sizeof(T)))), count(count)
    {
    }
    ~zuScratch() { zuUnmapScratch(items, count * sizeof(T)); }
    zuScratch(const zuScratch&) = delete;
    zuScratch& operator=(const zuScratch&) = delete;
    zuScratch(zuScratch&& other) noexcept
        : items(std::exchange(other.items, nullptr)), count(std::exchange(other.count, 0))
    {
    }
    zuScratch& operator=(zuScratch&& other) noexcept
    {
        if (this != &other) {
            zuUnmapScratch(items, count * sizeof(T));
            items = std::exchange(other.items, nullptr);
            count = std::exchange(other.count, 0);
        }
        return *this;
    }

    T* data() { return items; }
    const T* data() const { return items; }
    std::size_t size() const { return count; }
    T& operator[](std::size_t i) { return items[i]; }
    const T& operator[](std::size_t i) const { return items[i]; }

  private:
    T* items = nullptr;
    std::size_t count = 0;
};

// A LargeArray of count items made a little larger and cut to size, so that its mapping ends
// with the items: the last of them are then not backed by a whole huge page, most of it unused.
template <class T> LargeArray<T> zuFittedArray(std::size_t count)
{
    LargeArray<T> array(count + 4096 / sizeof(T));
    array.Resize(count);
    return array;
}
