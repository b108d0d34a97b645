#pragma once
// A standard-library allocator over the memory label "File", for the maps and lists of the file
// system's handlers.
#include <cstddef>
#include "Runtime/Allocator/MemoryMacros.h"

// Standard containers of the handler allocate with the label "File".
template <class T>
struct FileLabelAllocator
{
    typedef T value_type;
    FileLabelAllocator() = default;
    template <class U>
    FileLabelAllocator(const FileLabelAllocator<U>&)
    {
    }
    T* allocate(size_t count)
    {
        return static_cast<T*>(TEVRA_MALLOC_ALIGNED(kMemFile, count * sizeof(T), alignof(T) > 16 ? alignof(T) : 16));
    }
    void deallocate(T* pointer, size_t) { TEVRA_FREE(kMemFile, pointer); }
    template <class U>
    bool operator==(const FileLabelAllocator<U>&) const
    {
        return true;
    }
    template <class U>
    bool operator!=(const FileLabelAllocator<U>&) const
    {
        return false;
    }
};
