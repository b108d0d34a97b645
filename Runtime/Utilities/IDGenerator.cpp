/*
 * Hands out indices from a free list threaded through the entries, growing the array when the list
 * is empty; entry 0 is a placeholder, which lets link 0 mean the end.
 */
#include "Runtime/Utilities/IDGenerator.h"

namespace
{
constexpr uint32_t kIndexMask = 0xFFFFFFu;
} // namespace

IDGenerator::IDGenerator(MemLabelId label) : m_Entries(label)
{
    m_Entries.push_back(0);
}

uint32_t IDGenerator::Allocate()
{
    uint32_t index = m_FreeHead;
    if (index == 0)
    {
        index = static_cast<uint32_t>(m_Entries.size()) & kIndexMask;
        m_Entries.push_back(0);
    }
    else
    {
        m_FreeHead = m_Entries[index] & kIndexMask;
    }
    // The first use of index 1 returns 0x01000001; after 255 the counter wraps to 0.
    const uint32_t counter = ((m_Entries[index] >> 24) + 1u) & 0xFFu;
    m_Entries[index] = counter << 24;
    return index | (counter << 24);
}

void IDGenerator::Free(uint32_t index)
{
    index &= kIndexMask;
    if (index == 0 || index >= m_Entries.size())
        return;
    m_Entries[index] = (m_Entries[index] & ~kIndexMask) | m_FreeHead;
    m_FreeHead = index;
}
