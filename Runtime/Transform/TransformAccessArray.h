#pragma once
// Transform access arrays: lists of TransformAccess values that jobs read, kept current by three
// hierarchy-change systems. A registry maps a transform's instance ID to the (array, element)
// entries that hold it:
//
//     TransformAccessArray array;                       // filled by the job-facing interface
//     GetTransformAccessArrayRegistry().Add(transform->GetInstanceID(), &array, element);
//     GetTransformHierarchyChangeDispatch().SetSystemInterested(h, slot, GetTransformAccessArrayChangeSystem(), true);
//     ...                                               // the tree changes; array.changed is set
//     GetTransformAccessArrayRegistry().RemoveArray(&array);
//
// When a transform's storage moves, its entries receive the new (hierarchy, slot); when it is
// destroyed they receive (null, 0) and leave the registry; when its tree's storage is cleared
// they receive (null, 0), stay, and its instance ID joins the cleared set. Main thread only.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Containers/HashSet.h"
#include "Runtime/Transform/TransformAccess.h"

struct TransformAccessArray
{
    explicit TransformAccessArray(MemLabelId label = kMemTransform);

    dynamic_array<TransformAccess> accesses; // the values jobs read
    dynamic_array<int32_t> indices;          // element index -> position in accesses
    bool changed;                            // set whenever a handler rewrote an entry
};

struct TransformAccessArrayEntry
{
    TransformAccessArray* array;
    int32_t elementIndex;
};

class TransformAccessArrayRegistry
{
public:
    explicit TransformAccessArrayRegistry(MemLabelId label);

    void Add(int32_t instanceID, TransformAccessArray* array, int32_t elementIndex);
    // Drops every entry of the array, when the array goes away.
    void RemoveArray(const TransformAccessArray* array);
    // The entries of a transform (null and 0 when it has none).
    const TransformAccessArrayEntry* Find(int32_t instanceID, uint32_t& count) const;
    void Erase(int32_t instanceID);
    size_t GetTransformCount() const { return m_Entries.size(); }

private:
    core::hash_map<int32_t, dynamic_array<TransformAccessArrayEntry>> m_Entries;
};

// The lazily created globals: the registry, and the instance IDs of transforms whose hierarchy
// was cleared (label "Transform").
TransformAccessArrayRegistry& GetTransformAccessArrayRegistry();
core::hash_set<int32_t>& GetClearedTransformInstanceIDs();

// The three systems' slots with the hierarchy-change dispatch (registered at start-up; -1 when
// not registered).
int32_t GetTransformAccessArrayChangeSystem();
int32_t GetTransformAccessArrayDestroySystem();
int32_t GetTransformAccessArrayClearSystem();

// The handlers of those systems.
void TransformAccessArrayChangeHandler(const TransformAccess* transforms, uint32_t count);
void TransformAccessArrayDestroyHandler(const TransformAccess* transforms, uint32_t count);
void TransformAccessArrayClearHandler(const TransformAccess* transforms, uint32_t count);
