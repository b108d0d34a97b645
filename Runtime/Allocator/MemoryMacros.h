/*
 * Macros add the call site's file and line, which the manager prints when memory runs out. A block
 * should be freed under the label it was allocated with: that label's allocator is tried first,
 * and the job labels 3 to 8 are freed without an ownership test.
 */
#pragma once
// Allocation entry points over the one MemoryManager. Every call names a label.
#include <cstddef>
#include <new>
#include <utility>
#include "Runtime/Allocator/MemoryLabels.h"

enum AllocateOptions : int
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1, // the may-fail option
};

void* AllocateAligned(size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line);
void* AllocateWithLabel(size_t size, MemLabelId label, size_t alignment, const char* file, int line);
// A null ptr allocates, and a size of 0 frees the block and returns null, so null does not by
// itself mean failure.
void* ReallocateAligned(void* ptr, size_t size, size_t alignment, MemLabelId label, int options, const char* file,
                        int line);
void FreeWithLabel(void* ptr, MemLabelId label);
void FreeWithLabelNoThrow(void* ptr, MemLabelId label) noexcept;

#define TEVRA_MALLOC(label, size) AllocateWithLabel((size), (label), 16, __FILE__, __LINE__)
#define TEVRA_MALLOC_ALIGNED(label, size, align) \
    AllocateAligned((size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
// Null comes back without an out-of-memory report, so the caller has to test it.
#define TEVRA_MALLOC_NULL(label, size) \
    AllocateAligned((size), 16, (label), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
#define TEVRA_REALLOC(label, ptr, size) \
    ReallocateAligned((ptr), (size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define TEVRA_REALLOC_ALIGNED(label, ptr, size, align) \
    ReallocateAligned((ptr), (size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define TEVRA_FREE(label, ptr) FreeWithLabel((ptr), (label))

// Placement construction in labelled memory: TEVRA_NEW(Foo, kMemDefault)(args...)
#define TEVRA_NEW(type, label) \
    new (AllocateAligned(sizeof(type), alignof(type), (label), kAllocateOptionNone, __FILE__, __LINE__)) type
#define TEVRA_NEW_ALIGNED(type, label, align) \
    new (AllocateAligned(sizeof(type), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)) type

template <typename T>
inline void DeleteWithLabel(T* ptr, MemLabelId label)
{
    if (ptr == nullptr)
        return;
    ptr->~T();
    // The pointer goes to the allocator as it is, so it must be the block's start address, not a
    // base class at an offset. The casts admit pointers to const objects.
    FreeWithLabel(const_cast<void*>(static_cast<const void*>(ptr)), label);
}
#define TEVRA_DELETE(ptr, label) DeleteWithLabel((ptr), (label))
