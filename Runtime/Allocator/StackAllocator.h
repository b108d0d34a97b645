#pragma once
// One thread's scratch memory: a bump allocator over one fixed block that gives memory back
// when the most recent allocation is freed. Requests that do not fit go to the thread's
// overflow label. Used only by the thread that owns it, so it takes no locks.
//
// The 16 bytes before every user pointer hold the previous top (8 bytes) and the size shifted
// left by one with bit 0 set once the allocation is freed (32 bits).
#include <cstdint>
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"

class MemoryManager;

class StackAllocator : public BaseAllocator
{
public:
    // `manager` serves the overflow label.
    StackAllocator(const char* name, size_t blockSize, MemLabelId overflowLabel, MemoryManager* manager);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    void FrameMaintenance(bool cleanup) override;

    // Marks every live allocation freed at once and empties the block.
    void FreeAllAllocations();

    MemLabelId GetOverflowLabel() const { return m_OverflowLabel; }
    size_t GetBlockSize() const { return m_BlockSize; }
    bool InBlock(const void* ptr) const;
    const void* GetTop() const { return m_Top; }

private:
    BaseAllocator* OverflowAllocator() const;
    void* OverflowAllocate(size_t size, size_t alignment);
    uint8_t* FreePosition() const;
    void ReleaseTop();

    uint8_t* m_Block;
    size_t m_BlockSize;
    size_t m_ConfiguredSize;
    MemLabelId m_OverflowLabel;
    uint8_t* m_Top;
    MemoryManager* m_Manager;
};
