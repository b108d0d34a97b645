#pragma once
// The allocator behind every JSON document's value pool, parse stack and text buffer: no state,
// all memory from the temporary label with 16-byte alignment. It fills rapidjson's allocator
// interface.
#include <cstddef>

class JSONAllocator
{
public:
    // Values free what they own when destroyed.
    static const bool kNeedFree = true;

    // Null for a size of 0.
    void* Malloc(size_t size);
    // A size of 0 frees and gives null; null original allocates.
    void* Realloc(void* original, size_t originalSize, size_t newSize);
    static void Free(void* ptr);
};
