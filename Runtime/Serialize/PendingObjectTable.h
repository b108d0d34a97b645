#pragma once
// The objects a load has made and not yet handed over, by instance ID, kept in the order they
// were made. Walks (reading the produced objects, queuing them to wake, the time-sliced queue)
// follow that order, which a load fixes, instead of a hash table's slot order, which depends on
// the table's capacity. The entries live in one array; an index by instance ID finds them.
//
// A load that knows the IDs it will make (a whole file's objects have neighbouring even IDs)
// reserves them: entries under those IDs are found through a flat array of places over the IDs'
// range, one indexed step each, and only the others (objects of other files the load's
// references make) go through the index.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/DenseIDMap.h"

class Object;
struct TypeRecord;

class PendingObjectTable
{
public:
    // 24 bytes: a load has one for each of its objects.
    struct Entry
    {
        Object* object = nullptr;
        // The class the object was made as (null when not known).
        const TypeRecord* type = nullptr;
        int32_t instanceID = 0; // 0: removed
        bool ready = false;
        bool dataRead = false;
    };
    static_assert(sizeof(void*) != 8 || sizeof(Entry) == 24, "an entry is three words");

    explicit PendingObjectTable(MemLabelId label);

    // Null when the ID is not pending. The pointer is good until the next Add, Erase or Clear.
    Entry* Find(int32_t instanceID)
    {
        const uint32_t place = PlaceOfID(instanceID);
        return place != 0 ? &m_Entries[place - 1] : nullptr;
    }
    // Where an entry is, for FindAt: good until the entry is erased or the table compacted.
    uint32_t PlaceOf(const Entry& entry) const { return static_cast<uint32_t>(&entry - m_Entries.data()); }
    // Find, trying first the place the entry had (adds may move the array, not the places): no
    // probe while it is still there; the index answers when an erase or compaction moved it.
    Entry* FindAt(uint32_t place, int32_t instanceID)
    {
        // A live entry is indexed under its ID and IDs are unique, so an entry of this ID at the
        // place is the one the index would give.
        if (instanceID != 0 && place < m_Entries.size() && m_Entries[place].instanceID == instanceID)
            return &m_Entries[place];
        return Find(instanceID);
    }
    // Adds an entry, not ready, for an ID that is not pending (0 is refused: null). An ID of the
    // reserved range (a whole-file load adds one for each of its objects) is added here, inline.
    // The fields come one by one, not as an Entry: a caller's entry just made field by field
    // would be read back through memory as a whole, which waits for its stores to drain.
    Entry* Add(Object* object, const TypeRecord* type, int32_t instanceID, bool dataRead)
    {
        uint32_t* slot = instanceID != 0 ? RangeSlot(instanceID) : nullptr;
        if (slot == nullptr)
            return AddToIndex(object, type, instanceID, dataRead);
        if (*slot != 0)
            return nullptr;
        *slot = static_cast<uint32_t>(m_Entries.size()) + 1;
        ++m_RangeLive;
        return &Append(object, type, instanceID, dataRead);
    }
    void Erase(int32_t instanceID);
    void Clear();
    // Room for count more entries without growing.
    void Reserve(size_t count);
    // The same for entries under the given IDs (0s skipped), which the table then finds through a
    // flat array over their range when the range is dense enough and no other load's reserved
    // entries are pending (otherwise through the index, as any other).
    void Reserve(const int32_t* instanceIDs, size_t count);

    size_t Size() const { return m_Index.size() + m_RangeLive; }
    bool Empty() const { return Size() == 0; }

    // Calls visit(Entry&) for every entry in the order they were added. visit must not add or
    // erase entries.
    template <class Visit>
    void ForEach(Visit&& visit)
    {
        ForEachIn(*this, visit);
    }
    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        ForEachIn(*this, visit);
    }

    // Calls visit(const Entry* first, size_t count) for each run of entries, in the order they
    // were added: neighbours with objects, of one known class. An entry of unknown class is a run
    // of its own; removed entries and entries without an object belong to none. visit must not
    // add or erase entries.
    template <class Visit>
    void ForEachRun(Visit&& visit) const
    {
        const Entry* entries = m_Entries.data();
        const size_t size = m_Entries.size();
        for (size_t i = 0; i < size;)
        {
            const Entry& first = entries[i];
            if (first.instanceID == 0 || first.object == nullptr)
            {
                ++i;
                continue;
            }
            size_t end = i + 1;
            if (first.type != nullptr)
            {
                while (end < size && entries[end].type == first.type && entries[end].instanceID != 0 &&
                       entries[end].object != nullptr)
                    ++end;
            }
            visit(entries + i, end - i);
            i = end;
        }
    }

private:
    template <class Table, class Visit>
    static void ForEachIn(Table& table, Visit& visit)
    {
        for (auto& entry : table.m_Entries)
        {
            if (entry.instanceID != 0)
                visit(entry);
        }
    }
    // Drops the removed entries once they outnumber the live ones, keeping the order.
    void Compact();
    // The slot of an ID in the reserved range, null when the ID is outside it.
    uint32_t* RangeSlot(int32_t instanceID)
    {
        const uint64_t offset = static_cast<uint64_t>(int64_t(instanceID) - int64_t(m_RangeFirst));
        if ((offset & 1) != 0 || (offset >> 1) >= m_RangeSlots.size())
            return nullptr;
        return &m_RangeSlots[offset >> 1];
    }
    // The place plus one stored for an ID (0: not pending), and storing it.
    uint32_t PlaceOfID(int32_t instanceID)
    {
        if (const uint32_t* slot = RangeSlot(instanceID))
            return *slot;
        // Most loads ask about IDs while nothing is pending: no probe then.
        return m_Index.empty() ? 0 : PlaceInIndex(instanceID);
    }
    uint32_t PlaceInIndex(int32_t instanceID);
    // Add for an ID outside the reserved range.
    Entry* AddToIndex(Object* object, const TypeRecord* type, int32_t instanceID, bool dataRead);
    Entry& Append(Object* object, const TypeRecord* type, int32_t instanceID, bool dataRead)
    {
        Entry& added = m_Entries.emplace_back();
        added.object = object;
        added.type = type;
        added.instanceID = instanceID;
        added.dataRead = dataRead;
        return added;
    }
    void SetPlace(int32_t instanceID, uint32_t placePlusOne);

    // The entry's place in m_Entries plus one, by instance ID (0: not pending).
    using Index = core::dense_id_map<uint32_t>;

    dynamic_array<Entry> m_Entries;
    Index m_Index;
    // The reserved IDs' places plus one: slot i is the ID m_RangeFirst + 2 * i. m_RangeLive of
    // them hold an entry.
    dynamic_array<uint32_t> m_RangeSlots;
    int32_t m_RangeFirst = 0;
    size_t m_RangeLive = 0;
};
