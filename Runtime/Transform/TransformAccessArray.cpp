/*
 * Keeps arrays of (hierarchy, slot) pairs in step with transforms whose storage moves or goes
 * away. A registry maps a transform's instance ID to the array elements that refer to it, and
 * three handlers registered with the change dispatch look up the transforms they are given there.
 * A storage change writes the new pair into those elements, while destroy and clear write the null
 * pair. Destroy also drops the registry entry; clear keeps it and records the ID in a separate
 * set. Arrays reached this way get their changed flag set.
 */
#include "Runtime/Transform/TransformAccessArray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

TransformAccessArray::TransformAccessArray(MemLabelId label) : accesses(label), indices(label), changed(false) {}

// ---- the registry --------------------------------------------------------------------------

TransformAccessArrayRegistry::TransformAccessArrayRegistry(MemLabelId label) : m_Entries(label) {}

void TransformAccessArrayRegistry::Add(int32_t instanceID, TransformAccessArray* array, int32_t elementIndex)
{
    FAIL_IF(array == nullptr || elementIndex < 0, "TransformAccessArrayRegistry: bad entry (array %p, element %d)",
            static_cast<void*>(array), elementIndex);
    // The first entry for an ID creates its list. The array pointer is stored without ownership,
    // so RemoveArray must run before the array is destroyed, or the handlers would write through a
    // dangling pointer. Adding the same element twice stores it twice.
    m_Entries[instanceID].push_back(TransformAccessArrayEntry{array, elementIndex});
}

void TransformAccessArrayRegistry::RemoveArray(const TransformAccessArray* array)
{
    // Entries are keyed by transform, not by array, so removing one array has to walk every list
    // in the registry.
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
    {
        dynamic_array<TransformAccessArrayEntry>& entries = it->second;
        size_t kept = 0;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            // Compacts in place, keeping the order: kept never passes i, so no unread entry is
            // overwritten. Removing A from A B A leaves B with kept at 1.
            if (entries[i].array != array)
                entries[kept++] = entries[i];
        }
        entries.resize_uninitialized(kept);
        // Erasing only marks the slot deleted, so the iteration stays valid.
        if (kept == 0)
            m_Entries.erase(it);
    }
}

// The returned pointer leads into the registry's own list, so it must not be used after an Add,
// RemoveArray or Erase. An unknown ID gives null and a count of 0.
const TransformAccessArrayEntry* TransformAccessArrayRegistry::Find(int32_t instanceID, uint32_t& count) const
{
    auto found = m_Entries.find(instanceID);
    if (found == m_Entries.end() || found->second.empty())
    {
        count = 0;
        return nullptr;
    }
    count = static_cast<uint32_t>(found->second.size());
    return found->second.data();
}

void TransformAccessArrayRegistry::Erase(int32_t instanceID)
{
    m_Entries.erase(instanceID);
}

namespace
{
RuntimeStatic<TransformAccessArrayRegistry> s_Registry(kMemTransform, alignof(TransformAccessArrayRegistry),
                                                       "Transform", "TransformAccessArrays");
// Filled by the clear handler with the IDs of transforms that lost their storage but still exist.
// Nothing in these handlers takes an ID out again; callers get the set itself through
// GetClearedTransformInstanceIDs.
RuntimeStatic<core::hash_set<int32_t>> s_ClearedTransforms(kMemTransform, alignof(core::hash_set<int32_t>), "Transform",
                                                           "ClearedTransforms");

// -1 until RegisterAccessArraySystems has run. DetachEntries tests for this before it shifts by
// the number.
int32_t s_ChangeSystem = -1;
int32_t s_DestroySystem = -1;
int32_t s_ClearSystem = -1;

// The entry's place in its array; null when the array no longer has it.
TransformAccess* EntryAccess(const TransformAccessArrayEntry& entry)
{
    TransformAccessArray& array = *entry.array;
    if (size_t(entry.elementIndex) >= array.indices.size())
        return nullptr;
    // The registry stores element numbers, not positions in accesses, so the lookup goes through
    // indices. With indices {2, 0, 1}, element 0 is found at accesses[2].
    const int32_t position = array.indices[entry.elementIndex];
    if (position < 0 || size_t(position) >= array.accesses.size())
        return nullptr;
    return &array.accesses[position];
}

int32_t InstanceIDOfSlot(const TransformAccess& pair)
{
    // 0 stands for "no transform": a null pair, a slot beyond the capacity or an empty slot.
    if (pair.hierarchy == nullptr || pair.index >= pair.hierarchy->capacity)
        return 0;
    const Transform* transform = pair.hierarchy->transforms[pair.index];
    return transform != nullptr ? transform->GetInstanceID() : 0;
}

// Destroy and clear: the transform loses its storage. The access-array systems stop
// listening to its slot and every entry is emptied.
void DetachEntries(const TransformAccessArrayEntry* entries, uint32_t count)
{
    const uint32_t systems = (s_ChangeSystem >= 0 ? 1u << s_ChangeSystem : 0u) |
                             (s_DestroySystem >= 0 ? 1u << s_DestroySystem : 0u) |
                             (s_ClearSystem >= 0 ? 1u << s_ClearSystem : 0u);
    // All entries passed in belong to one transform, so the first one's pair is used to find its
    // slot. It has to be read before the loop below sets it to null. The caller must pass at least
    // one entry.
    if (const TransformAccess* recorded = EntryAccess(entries[0]))
    {
        if (recorded->hierarchy != nullptr && recorded->index < recorded->hierarchy->capacity)
            recorded->hierarchy->hierarchyInterest[recorded->index] &= ~systems;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        if (TransformAccess* access = EntryAccess(entries[i]))
            *access = TransformAccess::Null();
        entries[i].array->changed = true;
    }
}

void RegisterAccessArraySystems(void*)
{
    TransformHierarchyChangeDispatch& dispatch = GetTransformHierarchyChangeDispatch();
    s_ChangeSystem = dispatch.RegisterSystem("kTransformAccessArrayChangeHandle", kHierarchyChangeStorage,
                                             &TransformAccessArrayChangeHandler);
    s_DestroySystem = dispatch.RegisterSystem("kTransformAccessArrayDestroyHandle", kHierarchyChangeDestroy,
                                              &TransformAccessArrayDestroyHandler);
    s_ClearSystem = dispatch.RegisterSystem("kTransformAccessArrayClearHandle", kHierarchyChangeClear,
                                            &TransformAccessArrayClearHandler);
}

void UnregisterAccessArraySystems(void*)
{
    // The dispatch may already be gone when this runs, and then there is nothing to unregister
    // from.
    if (!HasTransformHierarchyChangeDispatch())
        return;
    TransformHierarchyChangeDispatch& dispatch = GetTransformHierarchyChangeDispatch();
    dispatch.UnregisterSystem(s_ClearSystem);
    dispatch.UnregisterSystem(s_DestroySystem);
    dispatch.UnregisterSystem(s_ChangeSystem);
}

StaticCallbackNode s_AccessArraySystemsNode(&RegisterAccessArraySystems, &UnregisterAccessArraySystems,
                                            kStaticCallbackOrderDefault);
} // namespace

TransformAccessArrayRegistry& GetTransformAccessArrayRegistry()
{
    return *s_Registry;
}

core::hash_set<int32_t>& GetClearedTransformInstanceIDs()
{
    return *s_ClearedTransforms;
}

int32_t GetTransformAccessArrayChangeSystem()
{
    return s_ChangeSystem;
}

int32_t GetTransformAccessArrayDestroySystem()
{
    return s_DestroySystem;
}

int32_t GetTransformAccessArrayClearSystem()
{
    return s_ClearSystem;
}

// ---- handlers ------------------------------------------------------------------------------

void TransformAccessArrayChangeHandler(const TransformAccess* transforms, uint32_t count)
{
    // Without a registry no array element has been registered, so there is nothing to update.
    TransformAccessArrayRegistry* registry = s_Registry.GetIfCreated();
    if (registry == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t entryCount = 0;
        // The lookup runs from slot to transform to instance ID, so the new slot must already hold
        // its transform when this handler is called. If the transform with ID 42 now sits in slot
        // 5, each element registered under 42 receives that hierarchy and slot 5.
        const TransformAccessArrayEntry* entries = registry->Find(InstanceIDOfSlot(transforms[i]), entryCount);
        for (uint32_t e = 0; e < entryCount; ++e)
        {
            if (TransformAccess* access = EntryAccess(entries[e]))
                *access = transforms[i];
            entries[e].array->changed = true;
        }
    }
}

namespace
{
// Destroy and clear: the transforms lose their storage. Destroyed ones leave the registry;
// cleared ones keep their entries and are recorded.
void DetachTransforms(const TransformAccess* transforms, uint32_t count, bool cleared)
{
    TransformAccessArrayRegistry* registry = s_Registry.GetIfCreated();
    if (registry == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The ID is read through the slot, so the slot must still hold its transform at this
        // point. Slots without one are skipped.
        const int32_t instanceID = InstanceIDOfSlot(transforms[i]);
        if (instanceID == 0)
            continue;
        uint32_t entryCount = 0;
        const TransformAccessArrayEntry* entries = registry->Find(instanceID, entryCount);
        if (entryCount != 0)
            DetachEntries(entries, entryCount);
        // A cleared ID is recorded even when no array refers to the transform. For a destroyed
        // one, Erase has to come after DetachEntries, because entries points into the list that
        // Erase removes.
        if (cleared)
            s_ClearedTransforms->insert(instanceID);
        else if (entryCount != 0)
            registry->Erase(instanceID);
    }
}
} // namespace

void TransformAccessArrayDestroyHandler(const TransformAccess* transforms, uint32_t count)
{
    DetachTransforms(transforms, count, false);
}

void TransformAccessArrayClearHandler(const TransformAccess* transforms, uint32_t count)
{
    // Since the registry entries survive, a later call of the change handler for the same
    // transform finds them and fills the null pairs again.
    DetachTransforms(transforms, count, true);
}
