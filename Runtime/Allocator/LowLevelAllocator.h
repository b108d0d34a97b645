#pragma once
// The system heap beneath the default allocator.
#include <cstddef>

struct LowLevelAllocator
{
    static void* Malloc(size_t size);
    static void* Realloc(void* ptr, size_t size);
    static void Free(void* ptr);
};
