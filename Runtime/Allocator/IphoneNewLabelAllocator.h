#pragma once
// Plain system-heap allocator: the bootstrap allocator that serves every label until the
// manager starts, and the allocator behind the global operator new and delete.
//
// Each block carries its requested size in a 16-byte header before the user pointer, and
// every live block of every instance is recorded in one shared page table, so that any
// instance recognises (and can free) a block that another one handed out, as a system-heap
// allocator should.
#include "Runtime/Allocator/BaseAllocator.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name);
    ~IphoneNewLabelAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    // Page-table nodes of the shared table emptied since the last frame leave it.
    void FrameMaintenance(bool cleanup) override;

    // The tracked size of a live block from any instance; 0 for any other pointer.
    static size_t TrackedBlockSize(const void* ptr);
};
