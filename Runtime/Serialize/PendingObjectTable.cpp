#include "Runtime/Serialize/PendingObjectTable.h"

#include <algorithm>
#include <climits>

PendingObjectTable::PendingObjectTable(MemLabelId label) : m_Entries(label), m_Index(label), m_RangeSlots(label) {}

uint32_t PendingObjectTable::PlaceInIndex(int32_t instanceID)
{
    // Under the integration lock alone: the index may remember where it looked.
    const uint32_t* place = m_Index.locate(instanceID);
    return place != nullptr ? *place : 0;
}

void PendingObjectTable::SetPlace(int32_t instanceID, uint32_t placePlusOne)
{
    if (uint32_t* slot = RangeSlot(instanceID))
        *slot = placePlusOne;
    else
        m_Index.assign(instanceID, placePlusOne);
}

PendingObjectTable::Entry* PendingObjectTable::AddToIndex(Object* object, const TypeRecord* type, int32_t instanceID,
                                                          bool dataRead)
{
    if (instanceID == 0 || !m_Index.insert(instanceID, static_cast<uint32_t>(m_Entries.size()) + 1).second)
        return nullptr;
    return &Append(object, type, instanceID, dataRead);
}

void PendingObjectTable::Erase(int32_t instanceID)
{
    uint32_t* slot = RangeSlot(instanceID);
    const uint32_t place = slot != nullptr ? *slot : m_Index.get(instanceID);
    if (place == 0)
        return;
    Entry& entry = m_Entries[place - 1];
    entry.instanceID = 0;
    entry.object = nullptr;
    if (slot != nullptr)
    {
        *slot = 0;
        --m_RangeLive;
    }
    else
        m_Index.erase(instanceID);
    if (Empty())
        Clear();
    else if (m_Entries.size() > 64 && Size() * 2 < m_Entries.size())
        Compact();
}

void PendingObjectTable::Clear()
{
    m_Entries.clear();
    m_Index.clear();
    // The range is the load's that reserved it: the next load reserves its own.
    m_RangeSlots.clear_dealloc();
    m_RangeLive = 0;
}

void PendingObjectTable::Reserve(size_t count)
{
    m_Entries.reserve(m_Entries.size() + count);
}

void PendingObjectTable::Reserve(const int32_t* instanceIDs, size_t count)
{
    Reserve(count);
    // Another load's reserved entries are still pending under the range they reserved.
    if (m_RangeLive != 0 || instanceIDs == nullptr)
        return;
    int32_t lowest = INT32_MAX;
    int32_t highest = INT32_MIN;
    for (size_t i = 0; i < count; ++i)
    {
        if (instanceIDs[i] == 0)
            continue;
        lowest = std::min(lowest, instanceIDs[i]);
        highest = std::max(highest, instanceIDs[i]);
    }
    if (lowest > highest)
        return;
    // Slots for every second ID from the lowest to the highest: worth it while most of them are
    // the load's (its IDs are even and mostly neighbours).
    const uint64_t slots = (static_cast<uint64_t>(int64_t(highest) - int64_t(lowest)) >> 1) + 1;
    if (slots > 2 * static_cast<uint64_t>(count) + 64)
        return;
    m_RangeSlots.clear_dealloc();
    m_RangeSlots.resize_initialized(static_cast<size_t>(slots), 0u, true);
    m_RangeFirst = lowest;
    // Entries already pending under IDs of the range move from the index to their slots.
    if (m_Index.empty())
        return;
    for (size_t place = 0; place < m_Entries.size(); ++place)
    {
        const int32_t id = m_Entries[place].instanceID;
        uint32_t* slot = id != 0 ? RangeSlot(id) : nullptr;
        if (slot != nullptr && m_Index.erase(id))
        {
            *slot = static_cast<uint32_t>(place) + 1;
            ++m_RangeLive;
        }
    }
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
            SetPlace(m_Entries[kept].instanceID, static_cast<uint32_t>(kept) + 1);
        }
        ++kept;
    }
    m_Entries.resize_uninitialized(kept);
}
