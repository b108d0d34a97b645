#pragma once
// Allocations from a chain of blocks under one label, for data an asset owns as a whole (a clip's
// baked muscle clip): each request is served from the current block or a new one of at least the
// block size (a larger request gets a block of its own size); space left at the end of a block is
// never used again. Nothing is freed alone: Release (and the destructor) frees every block.
//
//   ChainedAllocator allocator(4096, kMemAnimation);
//   allocator.Reserve(muscleClipSize);               // one block for everything that follows
//   void* p = allocator.Allocate(sizeof(Record), 16);
#include <cstdint>
#include "Modules/Animation/skelvor/memory/RuntimeBaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"

namespace skelvor::memory
{
class ChainedAllocator : public RuntimeBaseAllocator
{
public:
    struct Block
    {
        Block* next;
        uint8_t* data;   // start of the data area
        size_t capacity; // bytes of the data area
    };

    ChainedAllocator(size_t blockSize, MemLabelId label) : m_BlockSize(blockSize), m_Label(label) {}
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;
    ~ChainedAllocator() override { Release(); }

    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}
    // Opens a block of exactly size bytes (16-byte aligned data) as the current block, so that
    // the allocations that follow share it. 0 does nothing; out of memory leaves all unchanged.
    void Reserve(size_t size);
    // Frees every block; the allocator is empty afterwards.
    void Release();

    const Block* GetFirstBlock() const { return m_First; }
    const Block* GetCurrentBlock() const { return m_Current; }
    // Whether [p, p + size) lies inside one block's data area.
    bool Owns(const void* p, size_t size) const;

private:
    // A new block whose data area holds capacity bytes starting at the alignment; null when
    // memory runs out.
    Block* NewBlock(size_t capacity, size_t alignment);
    // A block of bytes bytes (16-byte aligned) whose data area of capacity bytes starts at the
    // alignment after its header; null when memory runs out.
    Block* MakeBlock(size_t bytes, size_t capacity, size_t alignment);
    void Append(Block* block);

    Block* m_First = nullptr;
    Block* m_Current = nullptr;
    uint8_t* m_Cursor = nullptr;
    size_t m_BlockSize;
    MemLabelId m_Label;
};
} // namespace skelvor::memory
