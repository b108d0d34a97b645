#pragma once
// TransformHierarchyChangeDispatch: tells up to 31 engine systems, synchronously, about
// structural changes of transform trees. The tree operations call it at the moment of the change
// and it calls each interested system's callback with the affected (hierarchy, slot) pairs.
// Interest is a 32-bit mask per slot. Main thread only.
#include <cstdint>
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Transform/TransformAccess.h"

struct TransformHierarchy;
struct TypeRecord;

// Change kinds.
enum TransformHierarchyChangeKind : uint32_t
{
    kHierarchyChangeStorage = 1,   // the (hierarchy, slot) of the transforms changed
    kHierarchyChangeChildren = 2,  // a child was added or removed (the parent and ancestors)
    kHierarchyChangeParent = 4,    // a new parent in the same hierarchy (5 across hierarchies)
    kHierarchyChangeDestroy = 8,   // transforms are being destroyed
    kHierarchyChangeReplaced = 16, // the transform component was replaced
    kHierarchyChangeClear = 32,    // the tree's storage is being cleared
};

class TransformHierarchyChangeDispatch
{
public:
    typedef void Callback(const TransformAccess* transforms, uint32_t count);
    enum
    {
        kMaxSystems = 31
    };

    TransformHierarchyChangeDispatch();
    ~TransformHierarchyChangeDispatch();

    // Slot 0..30, or -1 (logged) when all are used.
    int32_t RegisterSystem(const char* name, uint32_t kinds, Callback* callback);
    int32_t RegisterSystemForType(const char* name, const TypeRecord* type, uint32_t kinds, Callback* callback);
    // Frees the slot and stores -1; -1 is ignored.
    void UnregisterSystem(int32_t& systemIndex);
    uint32_t GetRegisteredSystems() const { return m_RegisteredSystems; }
    uint32_t GetTypeSystems() const { return m_TypeSystems; }
    const core::string& GetSystemName(int32_t systemIndex) const;

    void SetSystemInterested(TransformHierarchy& hierarchy, uint32_t slot, int32_t systemIndex, bool interested) const;
    bool GetSystemInterested(const TransformHierarchy& hierarchy, uint32_t slot, int32_t systemIndex) const;
    void AddInterestsForType(TransformHierarchy& hierarchy, uint32_t slot, const TypeRecord* type) const;
    void RecomputeInterestsForType(TransformHierarchy& hierarchy, uint32_t slot, const TypeRecord* type) const;
    void RecomputeInterests(TransformHierarchy& hierarchy, uint32_t slot) const;

    void DispatchSubtree(TransformHierarchy& hierarchy, int32_t slot, uint32_t kinds) const;
    void DispatchSelfAndParents(TransformHierarchy& hierarchy, int32_t slot, uint32_t kinds) const;
    void DispatchSingle(TransformHierarchy& hierarchy, int32_t slot, uint32_t kinds) const;

private:
    struct System
    {
        uint32_t kinds; // 0 marks a free slot
        Callback* callback;
        core::string name;
    };
    // Calls each system whose kinds share a bit with `kinds` with the slots of the walk (count
    // slots from first, then next(slot)) that it is interested in, in walk order.
    template <class NextSlot>
    void DispatchAlong(TransformHierarchy& hierarchy, int32_t first, uint32_t count, uint32_t kinds,
                       NextSlot next) const;
    uint32_t m_RegisteredSystems;
    System m_Systems[kMaxSystems];
    uint32_t m_TypeSystems;
    core::hash_map<uint32_t, uint32_t> m_TypeMasks;
};

// The global instance (created by a start-up callback of order -2, destroyed at shutdown).
TransformHierarchyChangeDispatch& GetTransformHierarchyChangeDispatch();
bool HasTransformHierarchyChangeDispatch();
