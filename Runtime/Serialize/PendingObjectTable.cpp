#include "Runtime/Serialize/PendingObjectTable.h"

PendingObjectTable::PendingObjectTable(MemLabelId label) : m_Entries(label), m_Index(label) {}

PendingObjectTable::Entry* PendingObjectTable::Find(int32_t instanceID)
{
    // Most loads ask about IDs while nothing is pending: no probe then.
    if (m_Index.empty())
        return nullptr;
    auto found = m_Index.find(instanceID);
    return found != m_Index.end() ? &m_Entries[found->second] : nullptr;
}

PendingObjectTable::Entry* PendingObjectTable::FindAt(uint32_t place, int32_t instanceID)
{
    // A live entry is indexed under its ID and IDs are unique, so an entry of this ID at the
    // place is the one the index would give.
    if (instanceID != 0 && place < m_Entries.size() && m_Entries[place].instanceID == instanceID)
        return &m_Entries[place];
    return Find(instanceID);
}

PendingObjectTable::Entry* PendingObjectTable::Add(const Entry& entry)
{
    if (entry.instanceID == 0)
        return nullptr;
    const auto inserted = m_Index.insert(entry.instanceID, static_cast<uint32_t>(m_Entries.size()));
    if (!inserted.second)
        return nullptr;
    m_Entries.push_back(entry);
    return &m_Entries.back();
}

void PendingObjectTable::Erase(int32_t instanceID)
{
    auto found = m_Index.find(instanceID);
    if (found == m_Index.end())
        return;
    Entry& entry = m_Entries[found->second];
    entry.instanceID = 0;
    entry.object = nullptr;
    m_Index.erase(found);
    if (m_Index.empty())
        m_Entries.clear();
    else if (m_Entries.size() > 64 && m_Index.size() * 2 < m_Entries.size())
        Compact();
}

void PendingObjectTable::Clear()
{
    m_Entries.clear();
    m_Index.clear();
}

void PendingObjectTable::Reserve(size_t count)
{
    m_Entries.reserve(m_Entries.size() + count);
    m_Index.reserve(m_Index.size() + count);
}

void PendingObjectTable::Compact()
{
    size_t kept = 0;
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].instanceID == 0)
            continue;
        if (kept != i)
        {
            m_Entries[kept] = m_Entries[i];
            m_Index[m_Entries[kept].instanceID] = static_cast<uint32_t>(kept);
        }
        ++kept;
    }
    m_Entries.resize_uninitialized(kept);
}
