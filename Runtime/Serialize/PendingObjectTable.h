#pragma once
// The objects a load has made and not yet handed over, by instance ID, kept in the order they
// were made. Walks (reading the produced objects, queuing them to wake, the time-sliced queue)
// follow that order, which a load fixes, instead of a hash table's slot order, which depends on
// the table's capacity. The entries live in one array; an index by instance ID finds them.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/HashMap.h"

class Object;

class PendingObjectTable
{
public:
    struct Entry
    {
        int32_t instanceID = 0; // 0: removed
        Object* object = nullptr;
        bool ready = false;
        bool dataRead = false;
    };

    explicit PendingObjectTable(MemLabelId label);

    // Null when the ID is not pending. The pointer is good until the next Add, Erase or Clear.
    Entry* Find(int32_t instanceID);
    // Where an entry is, for FindAt: good until the entry is erased or the table compacted.
    uint32_t PlaceOf(const Entry& entry) const { return static_cast<uint32_t>(&entry - m_Entries.data()); }
    // Find, trying first the place the entry had (adds may move the array, not the places): no
    // probe while it is still there; the index answers when an erase or compaction moved it.
    Entry* FindAt(uint32_t place, int32_t instanceID);
    // Adds an entry for an ID that is not pending (0 is refused: null).
    Entry* Add(const Entry& entry);
    void Erase(int32_t instanceID);
    void Clear();
    // Room for count more entries without growing.
    void Reserve(size_t count);

    size_t Size() const { return m_Index.size(); }
    bool Empty() const { return m_Index.empty(); }

    // Calls visit(Entry&) for every entry in the order they were added. visit must not add or
    // erase entries.
    template <class Visit>
    void ForEach(Visit&& visit)
    {
        for (Entry& entry : m_Entries)
        {
            if (entry.instanceID != 0)
                visit(entry);
        }
    }

private:
    // Drops the removed entries once they outnumber the live ones, keeping the order.
    void Compact();

    // Instance IDs step by 2; 12-byte index slots hash in units of 4.
    using Index = core::hash_map<int32_t, uint32_t, core::hash_sequential<4, 2>>;

    dynamic_array<Entry> m_Entries;
    Index m_Index;
};
