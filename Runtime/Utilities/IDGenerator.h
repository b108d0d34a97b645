#pragma once
// A pool of 24-bit IDs: index 0 is reserved, so IDs start at 1, and a freed ID is handed out
// again before new ones. Each entry keeps a reuse counter in its top byte (the free list's link
// in the low 24 bits). Not thread-safe.
//
//   IDGenerator ids(kMemResource);
//   uint32_t id = ids.Allocate() & 0xFFFFFF;
//   ids.Free(id);
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

class IDGenerator
{
public:
    explicit IDGenerator(MemLabelId label);
    // The index with its reuse counter in the top byte.
    uint32_t Allocate();
    void Free(uint32_t index);

private:
    dynamic_array<uint32_t> m_Entries;
    uint32_t m_FreeHead = 0;
};
