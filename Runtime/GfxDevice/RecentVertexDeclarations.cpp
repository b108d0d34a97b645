#include "Runtime/GfxDevice/RecentVertexDeclarations.h"
#include <cstring>
#include "Runtime/GfxDevice/GfxDeviceInterface.h"

namespace
{
// Seven 64-bit words per layout: the hot callers compare up to four of them per call.
bool SameLayout(const VertexChannelsInfo& a, const VertexChannelsInfo& b)
{
    uint64_t wa[7];
    uint64_t wb[7];
    static_assert(sizeof(wa) == sizeof(VertexChannelsInfo), "a layout is seven words");
    memcpy(wa, &a, sizeof(wa));
    memcpy(wb, &b, sizeof(wb));
    for (int i = 0; i < 7; ++i)
        if (wa[i] != wb[i])
            return false;
    return true;
}
} // namespace

RecentVertexDeclarations::RecentVertexDeclarations()
{
    memset(static_cast<void*>(m_Entries), 0, sizeof(m_Entries));
    memset(m_Order, kUnused, sizeof(m_Order));
}

VertexDeclaration* RecentVertexDeclarations::Get(const VertexChannelsInfo& layout, GfxDevice& device)
{
    int position = 0;
    for (; position < kEntryCount && m_Order[position] != kUnused; ++position)
    {
        const uint8_t entry = m_Order[position];
        if (SameLayout(m_Entries[entry].layout, layout))
        {
            memmove(m_Order + 1, m_Order, static_cast<size_t>(position));
            m_Order[0] = entry;
            return m_Entries[entry].declaration;
        }
    }
    // The first unused position names no entry yet: its entry is the position itself (entries
    // are taken in order); with all four used the least recently used one goes.
    const uint8_t entry = position < kEntryCount ? static_cast<uint8_t>(position) : m_Order[kEntryCount - 1];
    m_Entries[entry].layout = layout;
    m_Entries[entry].declaration = device.GetVertexDeclaration(layout);
    memmove(m_Order + 1, m_Order, kEntryCount - 1);
    m_Order[0] = entry;
    return m_Entries[entry].declaration;
}
