#pragma once
// Hands out 32-bit identifiers made of a 24-bit index (bits 0-23) and an 8-bit generation
// (bits 24-31). Released indices are reused with the next generation, so an identifier kept
// past its release no longer matches. Index 0 is never handed out: identifier 0 means "none".
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"

class GenerationalIdPool
{
public:
    enum : uint32_t
    {
        kIndexMask = 0x00FFFFFF,
        kGenerationShift = 24,
        kNoIdentifier = 0,
    };

    explicit GenerationalIdPool(MemLabelId label);

    // A fresh identifier, or kNoIdentifier (with an error) when every index is in use or the
    // pool was cleared.
    uint32_t Allocate();
    // Releases a live identifier. Identifiers that are not live (released already, stale
    // generation, never issued) are refused with an error, so an index never enters the free
    // list twice.
    void Release(uint32_t identifier);
    bool IsLive(uint32_t identifier) const;

    // Frees the storage at module shutdown; the pool hands out nothing afterwards.
    void Clear();

    static uint32_t GetIndex(uint32_t identifier) { return identifier & kIndexMask; }
    static uint32_t GetGeneration(uint32_t identifier) { return identifier >> kGenerationShift; }

private:
    // Per index: the generation in the top byte; the low 24 bits hold the index itself while
    // the identifier is live, or the next free index while it is free.
    dynamic_array<uint32_t> m_Entries;
    uint32_t m_FreeHead;
};
