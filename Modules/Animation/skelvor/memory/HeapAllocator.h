#pragma once
// Allocations from the memory manager under one label; Deallocate frees them one by one.
#include "Modules/Animation/skelvor/memory/RuntimeBaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"

namespace skelvor::memory
{
class HeapAllocator : public RuntimeBaseAllocator
{
public:
    explicit HeapAllocator(MemLabelId label) : m_Label(label) {}
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;

private:
    MemLabelId m_Label;
};
} // namespace skelvor::memory
