/*
 * Keeps one array entry per index and threads the free ones into a linked list through their low
 * 24 bits. The list ends at the index equal to the array size, which tells Allocate to append an
 * entry first. Release pushes at the head, so the index released last is reused first.
 */
#include "Runtime/Containers/GenerationalIdPool.h"
#include "Runtime/Logging/LogAssert.h"

// Lies above the 24-bit range, so no link read from an entry can equal it.
static const uint32_t kClearedFreeHead = 0xFFFFFFFFu;

GenerationalIdPool::GenerationalIdPool(MemLabelId label) : m_Entries(label), m_FreeHead(1)
{
    m_Entries.push_back(kIndexMask);
}

uint32_t GenerationalIdPool::Allocate()
{
    FAIL_IF_V(m_FreeHead == kClearedFreeHead, kNoIdentifier, "GenerationalIdPool used after it was cleared");
    if (m_FreeHead == m_Entries.size())
    {
        // The new entry links to the index after it, which must fit in 24 bits.
        FAIL_IF_V(m_Entries.size() >= kIndexMask, kNoIdentifier, "GenerationalIdPool has no free index left");
        m_Entries.push_back(static_cast<uint32_t>(m_Entries.size() + 1) & kIndexMask);
    }
    const uint32_t index = m_FreeHead;
    uint32_t& entry = m_Entries[index];
    m_FreeHead = entry & kIndexMask;
    // The first Allocate appends 0x00000002 at index 1 and returns 0x01000001; generation 255
    // wraps to 0.
    const uint32_t generation = ((entry >> kGenerationShift) + 1) & 0xFF;
    entry = (generation << kGenerationShift) | index;
    return entry;
}

bool GenerationalIdPool::IsLive(uint32_t identifier) const
{
    const uint32_t index = GetIndex(identifier);
    // A live entry holds exactly its identifier; a free one holds another index.
    return index != 0 && index < m_Entries.size() && m_Entries[index] == identifier;
}

void GenerationalIdPool::Release(uint32_t identifier)
{
    FAIL_IF(m_FreeHead == kClearedFreeHead, "GenerationalIdPool used after it was cleared");
    FAIL_IF(!IsLive(identifier), "GenerationalIdPool::Release called with identifier 0x%08x that is not live",
            identifier);
    const uint32_t index = GetIndex(identifier);
    uint32_t& entry = m_Entries[index];
    // Keeps the generation so that the next Allocate of this index can advance it.
    entry = (entry & ~kIndexMask) | m_FreeHead;
    m_FreeHead = index;
}

void GenerationalIdPool::Clear()
{
    m_Entries.clear_dealloc();
    m_FreeHead = kClearedFreeHead;
}
