#pragma once
// A block pointer that frees its block with the block's label on destruction, when it owns
// it. Module-level static tables keep their storage in one.
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"

struct OwnedBlock
{
    void* block = nullptr;
    int32_t size = 0;
    bool owns = false;
    MemLabelId label = kMemDefault;

    OwnedBlock() = default;
    OwnedBlock(void* blockPointer, int32_t blockSize, bool ownsBlock, MemLabelId blockLabel)
        : block(blockPointer), size(blockSize), owns(ownsBlock), label(blockLabel)
    {
    }
    ~OwnedBlock();

    // One owner per block: copying would free it twice.
    OwnedBlock(const OwnedBlock&) = delete;
    OwnedBlock& operator=(const OwnedBlock&) = delete;
};
