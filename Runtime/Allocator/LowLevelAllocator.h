#pragma once
// The system heap beneath the default allocator. Inline: each call is the system's own, with
// no further call in between on the allocator's common path.
#include <cstddef>
#include <cstdlib>

struct LowLevelAllocator
{
    static void* Malloc(size_t size) { return malloc(size); }
    static void* Realloc(void* ptr, size_t size) { return realloc(ptr, size); }
    static void Free(void* ptr) { free(ptr); }
};
