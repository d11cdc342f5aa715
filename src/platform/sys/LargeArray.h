// LargeArray<T>: an owning, zero-filled array of plain items for the big arrays of a model (the
// reader's scratch space, the compact mesh, the renderer's corner buffers). Arrays of several
// megabytes come straight from the kernel, aligned to 2 MiB and marked for huge pages: filling a
// large model otherwise costs more in page faults than in reading. Growing such an array moves
// its pages instead of copying them, and shrinking gives the pages beyond back at once.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

// Zero-filled memory of at least bytes (never null; throws std::bad_alloc).
void* AllocateLargeBlock(std::size_t bytes);
// The block resized from oldBytes to newBytes: the first min(oldBytes, newBytes) bytes kept, the
// rest zero. Returns the block's new place (block itself when it could stay); throws
// std::bad_alloc, with block unchanged, when there is no memory for it.
void* ResizeLargeBlock(void* block, std::size_t oldBytes, std::size_t newBytes);
void FreeLargeBlock(void* block);

template <class T> class LargeArray
{
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    LargeArray() = default;
    explicit LargeArray(std::size_t count)
        : items(count > 0 ? static_cast<T*>(AllocateLargeBlock(Bytes(count))) : nullptr),
          count(count)
    {
    }
    ~LargeArray() { FreeLargeBlock(items); }
    LargeArray(const LargeArray&) = delete;
    LargeArray& operator=(const LargeArray&) = delete;
    LargeArray(LargeArray&& other) noexcept
        : items(std::exchange(other.items, nullptr)), count(std::exchange(other.count, 0))
    {
    }
    LargeArray& operator=(LargeArray&& other) noexcept
    {
        if (this != &other) {
            FreeLargeBlock(items);
            items = std::exchange(other.items, nullptr);
            count = std::exchange(other.count, 0);
        }
        return *this;
    }

    T* data() { return items; }
    const T* data() const { return items; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    T& operator[](std::size_t i) { return items[i]; }
    const T& operator[](std::size_t i) const { return items[i]; }
    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }

    // New items are zero; the others keep their values. Throws std::bad_alloc, the array
    // unchanged, when there is no memory for it.
    void Resize(std::size_t newCount)
    {
        if (newCount == 0) {
            FreeLargeBlock(std::exchange(items, nullptr));
        } else if (items == nullptr) {
            items = static_cast<T*>(AllocateLargeBlock(Bytes(newCount)));
        } else {
            items = static_cast<T*>(ResizeLargeBlock(items, Bytes(count), Bytes(newCount)));
        }
        count = newCount;
    }

  private:
    static std::size_t Bytes(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        return n * sizeof(T);
    }

    T* items = nullptr;
    std::size_t count = 0;
};
