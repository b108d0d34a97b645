/*
 * Forwards rapidjson's memory requests to the engine's temporary label; zero sizes never reach the
 * allocating macros, and Free passes on only non-null pointers.
 */
#include "Modules/JSONSerialize/Public/JSONAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"

void* JSONAllocator::Malloc(size_t size)
{
    if (size == 0)
        return nullptr;
    return TEVRA_MALLOC_ALIGNED(kMemTempAlloc, size, 16);
}

void* JSONAllocator::Realloc(void* original, size_t originalSize, size_t newSize)
{
    (void)originalSize;
    if (newSize == 0)
    {
        // Free accepts null, so original may be null.
        Free(original);
        return nullptr;
    }
    return TEVRA_REALLOC_ALIGNED(kMemTempAlloc, original, newSize, 16);
}

void JSONAllocator::Free(void* ptr)
{
    if (ptr != nullptr)
        TEVRA_FREE(kMemTempAlloc, ptr);
}
