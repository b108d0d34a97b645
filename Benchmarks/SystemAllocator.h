#pragma once
// A standard allocator on the C library's malloc and free, for the standard and third-party
// containers that benchmarks compare the engine's own with: the engine replaces the global
// operator new, and a peer that allocated through it would measure the engine's allocator.
#include <cstddef>
#include <cstdlib>
#include <new>

template <class T>
struct SystemAllocator
{
    using value_type = T;

    SystemAllocator() = default;
    template <class U>
    SystemAllocator(const SystemAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        const std::size_t alignment = alignof(T) > alignof(std::max_align_t) ? alignof(T) : 0;
        void* memory = alignment != 0 ? std::aligned_alloc(alignment, (count * sizeof(T) + alignment - 1) / alignment *
                                                                          alignment)
                                      : std::malloc(count * sizeof(T));
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, std::size_t) noexcept { std::free(memory); }

    template <class U>
    bool operator==(const SystemAllocator<U>&) const noexcept
    {
        return true;
    }
};
