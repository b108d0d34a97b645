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
        void* memory;
        if constexpr (alignof(T) > alignof(std::max_align_t))
            memory = std::aligned_alloc(alignof(T), (count * sizeof(T) + alignof(T) - 1) / alignof(T) * alignof(T));
        else
            memory = std::malloc(count * sizeof(T));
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
