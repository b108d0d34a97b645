// The per-object event list: entries from a fixed-size pool, reference counted so that an entry
// removed while the list is being invoked is not freed under the walk.
#include <atomic>
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

struct ObjectEventEntry
{
    void* userData;
    ObjectEventEntry* next;
    ObjectEventCallback callback;
    std::atomic<int32_t> referenceCount;
};
static_assert(sizeof(ObjectEventEntry) <= 32, "event entries are 32-byte pool blocks");

namespace
{
struct ObjectEventPool
{
    explicit ObjectEventPool(MemLabelId label) : pool(label, true, "EventManager", 32, 4096, 16) {}
    MemoryPool pool;
};
RuntimeStatic<ObjectEventPool> s_EventPool(kMemManager, 16, "BaseObject", "EventManager");

void AddReference(ObjectEventEntry* entry)
{
    entry->referenceCount.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseReference(ObjectEventEntry* entry)
{
    if (entry->referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        entry->~ObjectEventEntry();
        s_EventPool->pool.Deallocate(entry);
    }
}
} // namespace

void Object::AddEvent(ObjectEventCallback callback, void* userData)
{
    FAIL_IF(callback == nullptr, "Cannot add a null event callback to object %d", m_InstanceID);
    void* memory = s_EventPool->pool.Allocate();
    FAIL_IF(memory == nullptr, "Out of event entries for object %d", m_InstanceID);
    ObjectEventEntry* entry = new (memory) ObjectEventEntry{userData, m_EventList, callback, {1}};
    m_EventList = entry;
}

void Object::RemoveEvent(ObjectEventCallback callback, void* userData)
{
    for (ObjectEventEntry** link = &m_EventList; *link != nullptr; link = &(*link)->next)
    {
        ObjectEventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            ReleaseReference(entry);
            return;
        }
    }
}

bool Object::HasEvent(ObjectEventCallback callback, void* userData) const
{
    for (const ObjectEventEntry* entry = m_EventList; entry != nullptr; entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
            return true;
    }
    return false;
}

void Object::InvokeEvent(int eventCode)
{
    if (m_EventList == nullptr)
        return;
    // The walk holds its own reference to every entry, so callbacks may remove any of them.
    dynamic_array<ObjectEventEntry*> entries(kMemTempAlloc);
    for (ObjectEventEntry* entry = m_EventList; entry != nullptr; entry = entry->next)
    {
        AddReference(entry);
        entries.push_back(entry);
    }
    for (ObjectEventEntry* entry : entries)
    {
        // Count 1 means only the walk holds it: it was removed meanwhile.
        if (entry->referenceCount.load(std::memory_order_acquire) > 1)
            entry->callback(entry->userData, this, eventCode);
        ReleaseReference(entry);
    }
}

void Object::ReleaseAllEvents()
{
    ObjectEventEntry* entry = m_EventList;
    m_EventList = nullptr;
    while (entry != nullptr)
    {
        ObjectEventEntry* next = entry->next;
        ReleaseReference(entry);
        entry = next;
    }
}
