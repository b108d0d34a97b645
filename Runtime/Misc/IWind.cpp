#include "Runtime/Misc/IWind.h"

void WindZoneList::PushBack(WindZoneListNode& node)
{
    Remove(node);
    node.previous = m_Sentinel.previous;
    node.next = &m_Sentinel;
    m_Sentinel.previous->next = &node;
    m_Sentinel.previous = &node;
}

void WindZoneList::Remove(WindZoneListNode& node)
{
    if (!node.IsInList())
        return;
    node.previous->next = node.next;
    node.next->previous = node.previous;
    node.previous = node.next = nullptr;
}

void WindZoneList::Clear()
{
    while (!IsEmpty())
        Remove(*m_Sentinel.next);
}

size_t WindZoneList::Count() const
{
    size_t count = 0;
    for (const WindZoneListNode* node = First(); node != nullptr; node = Next(node))
        ++count;
    return count;
}
