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
    // The header before each user pointer (see above).
    struct StackHeader
    {
        uint8_t* previous;
        uint32_t sizeAndFreed;
        uint32_t unused;
    };
    static constexpr size_t kHeaderSize = 16;
    static constexpr size_t kMaxStackAllocation = 0x7FFFFFFF;
    static StackHeader* HeaderOf(const void* ptr)
    {
        return reinterpret_cast<StackHeader*>(static_cast<uint8_t*>(const_cast<void*>(ptr)) - kHeaderSize);
    }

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

    // The fast paths, inline for the manager's temporary labels. TryAllocate returns null when
    // the request does not fit in the block (Allocate then sends it to the overflow label);
    // `alignment` is a power of two of at least 16. TryFreeTop frees `ptr` when it is the live
    // top and reports whether it did.
    void* TryAllocate(size_t size, size_t alignment)
    {
        const uintptr_t mask = alignment - 1;
        const uintptr_t freePos = m_Top != nullptr
                                      ? reinterpret_cast<uintptr_t>(m_Top) + (HeaderOf(m_Top)->sizeAndFreed >> 1)
                                      : reinterpret_cast<uintptr_t>(m_Block);
        const uintptr_t end = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
        const uintptr_t aligned = (freePos + mask) & ~mask;
        const size_t headerRoom = (kHeaderSize + mask) & ~mask;
        if (size > kMaxStackAllocation || aligned >= end || end - aligned < ((size + headerRoom + mask) & ~mask))
            return nullptr;
        uint8_t* ptr = reinterpret_cast<uint8_t*>(aligned + headerRoom);
        StackHeader* header = HeaderOf(ptr);
        header->previous = m_Top;
        header->sizeAndFreed = static_cast<uint32_t>(size << 1);
        m_Top = ptr;
        RegisterAllocationStats(size, kHeaderSize, 0);
        return ptr;
    }
    bool TryFreeTop(void* ptr)
    {
        if (ptr != m_Top || ptr == nullptr)
            return false;
        StackHeader* header = HeaderOf(ptr);
        RegisterDeallocationStats(header->sizeAndFreed >> 1, kHeaderSize, 0);
        header->sizeAndFreed |= 1;
        m_Top = header->previous;
        if (m_Top != nullptr && (HeaderOf(m_Top)->sizeAndFreed & 1) != 0)
            ReleaseTop();
        return true;
    }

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
