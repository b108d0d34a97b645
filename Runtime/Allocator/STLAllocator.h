#pragma once
// A standard-library allocator over the engine's memory labels, so that std containers allocate
// and free under a label like the engine's own containers:
//   std::vector<int, stl_allocator<int, kMemTempAllocId>> scratch;          // the label of the type
//   std::vector<int, stl_allocator<int>> named(stl_allocator<int>(label));  // a label chosen at run time
// Blocks keep the label they were allocated with; two allocators are equal when their labels
// are, so a container only hands its blocks to an allocator of the same label.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryMacros.h"

template <class T, MemLabelIdentifier kLabel = kMemSTLId>
class stl_allocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    // Older containers (sparsehash) still ask for these.
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;

    template <class U>
    struct rebind
    {
        typedef stl_allocator<U, kLabel> other;
    };

    constexpr stl_allocator() = default;
    constexpr explicit stl_allocator(MemLabelId label) : m_Label(label) {}
    template <class U>
    constexpr stl_allocator(const stl_allocator<U, kLabel>& other) : m_Label(other.GetLabel())
    {
    }

    T* allocate(size_t count)
    {
        return static_cast<T*>(
            AllocateAligned(count * sizeof(T), kAlignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    }
    void deallocate(T* pointer, size_t) { FreeWithLabel(pointer, m_Label); }
    constexpr size_t max_size() const { return SIZE_MAX / sizeof(T); }

    constexpr MemLabelId GetLabel() const { return m_Label; }

    template <class U>
    constexpr bool operator==(const stl_allocator<U, kLabel>& other) const
    {
        return m_Label == other.GetLabel();
    }

private:
    static constexpr size_t kAlignment = alignof(T) > 16 ? alignof(T) : 16;
    MemLabelId m_Label{kLabel};
};
