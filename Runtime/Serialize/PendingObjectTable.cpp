#include "Runtime/Serialize/PendingObjectTable.h"

PendingObjectTable::PendingObjectTable(MemLabelId label) : m_Entries(label), m_Index(label) {}

PendingObjectTable::Entry* PendingObjectTable::Find(int32_t instanceID)
{
    // Most loads ask about IDs while nothing is pending: no probe then.
    if (m_Index.empty())
        return nullptr;
    // Under the integration lock alone: the index may remember where it looked.
    const uint32_t* place = m_Index.locate(instanceID);
    return place != nullptr ? &m_Entries[*place - 1] : nullptr;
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
    const auto inserted = m_Index.insert(entry.instanceID, static_cast<uint32_t>(m_Entries.size()) + 1);
    if (!inserted.second)
        return nullptr;
    m_Entries.push_back(entry);
    return &m_Entries.back();
}

void PendingObjectTable::Erase(int32_t instanceID)
{
    const uint32_t place = m_Index.get(instanceID);
    if (place == 0)
        return;
    Entry& entry = m_Entries[place - 1];
    entry.instanceID = 0;
    entry.object = nullptr;
    m_Index.erase(instanceID);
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
            m_Index.assign(m_Entries[kept].instanceID, static_cast<uint32_t>(kept) + 1);
        }
        ++kept;
    }
    m_Entries.resize_uninitialized(kept);
}
