// Temporary stand-in for the memory manager: plain aligned system allocation, so the rest of
// the runtime can build and run until the label-dispatching manager replaces this file.
#include "Runtime/Allocator/MemoryMacros.h"
#include <cstdlib>
#include <cstring>
#include <malloc.h>

// Fills the low four bits below the alignment, so 0 and 8 give 16, 24 gives 32, and a power of two
// above 16 is unchanged.
static size_t RoundAlignment(size_t alignment) { return ((alignment == 0 ? 16 : alignment) - 1 | 15) + 1; }

void* AllocateAligned(size_t size, size_t alignment, MemLabelId, int, const char*, int)
{
    void* p = nullptr;
    // A size of zero asks for one byte.
    if (posix_memalign(&p, RoundAlignment(alignment), size == 0 ? 1 : size) != 0)
        return nullptr;
    return p;
}

void* AllocateWithLabel(size_t size, MemLabelId label, size_t alignment, const char* file, int line)
{
    return AllocateAligned(size, alignment, label, 0, file, line);
}

void* ReallocateAligned(void* ptr, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    if (ptr == nullptr)
        return AllocateAligned(size, alignment, label, options, file, line);
    if (size == 0)
    {
        free(ptr);
        return nullptr;
    }
    void* n = AllocateAligned(size, alignment, label, options, file, line);
    // On failure the old block is untouched and still belongs to the caller.
    if (n == nullptr)
        return nullptr;
    // Blocks carry no size of their own here, so the copy length is the C library's usable size,
    // capped at the new size when the block shrinks.
    size_t old = malloc_usable_size(ptr);
    memcpy(n, ptr, old < size ? old : size);
    free(ptr);
    return n;
}

void FreeWithLabel(void* ptr, MemLabelId) { free(ptr); }
void FreeWithLabelNoThrow(void* ptr, MemLabelId) noexcept { free(ptr); }
const char* GetMemLabelName(MemLabelId label) { return label.identifier >= kMemFirstCustomLabelId ? "Custom" : "Label"; }
