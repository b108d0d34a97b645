/*
 * Passes each call straight to the C library's malloc, realloc and free.
 */
#include "Runtime/Allocator/LowLevelAllocator.h"
#include <cstdlib>

void* LowLevelAllocator::Malloc(size_t size)
{
    return malloc(size);
}
void* LowLevelAllocator::Realloc(void* ptr, size_t size)
{
    return realloc(ptr, size);
}
void LowLevelAllocator::Free(void* ptr)
{
    free(ptr);
}
