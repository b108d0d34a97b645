#pragma once
// TransformChangeDispatch: tells up to 64 engine systems which transforms moved since they last
// looked. Each system owns one bit; every hierarchy slot carries an interest mask and a changed
// mask. Setters OR bits into the changed masks, hierarchies with pending changes are queued here,
// and a system collects its changed transforms once per frame through a pass that runs as batched
// jobs over the queued hierarchies and clears the bits it delivers.
//
//     static int32_t s_MoveSystem = -1;
//     s_MoveSystem = GetTransformChangeDispatch().RegisterSystem("MySystem", kTransformChangePosition);
//     ...
//     dynamic_array<TransformAccess> moved(kMemTempAlloc);
//     GetTransformChangeDispatch().GetChangedTransforms(s_MoveSystem, moved);
//
// Tables, registration and queueing belong to the main thread; the pass's callbacks run on job
// workers, several at a time.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Transform/TransformAccess.h"

class Transform;
struct TransformHierarchy;
struct TypeRecord;

// Interest kinds: bit i of an interest value selects kind i.
enum TransformChangeInterest : uint32_t
{
    kTransformChangePosition = 1 << 0,
    kTransformChangeRotation = 1 << 1,
    kTransformChangeScale = 1 << 2,
    kTransformChangeRenderer = 1 << 3,
    kTransformChangeParent = 1 << 4,
    kTransformChangeUnused = 1 << 5,
    kTransformChangeAnimation = 1 << 6,
    kTransformChangeLocalOnly = 1 << 7,
    kTransformChangeLight = 1 << 8,
    kTransformChangeInterestKindCount = 9,
};

class TransformChangeDispatch
{
public:
    // (user data, batch index, pairs of (hierarchy, slot), the requested systems each had, count 1..32)
    typedef void BatchCallback(void* userData, int batchIndex, const TransformAccess* transforms, const uint64_t* masks,
                               uint32_t count);
    enum
    {
        kMaxSystems = 64,
        kBatchSize = 32
    };

    TransformChangeDispatch();
    ~TransformChangeDispatch();

    // Bit index 0..63, or -1 (logged) when all are taken.
    int32_t RegisterSystem(const char* name, uint32_t interests);
    int32_t RegisterSystemForType(const char* name, const TypeRecord* type, uint32_t interests);
    // Releases the bit and stores -1; -1 is ignored.
    void UnregisterSystem(int32_t& systemIndex);
    uint64_t GetSystemMaskForInterests(uint32_t interests) const;
    const core::string& GetSystemName(int32_t systemIndex) const;
    uint64_t GetRegisteredSystems() const { return m_RegisteredSystems; }
    uint64_t GetTypeSystems() const { return m_TypeSystems; }
    uint64_t GetExcludedSystems() const { return m_ExcludedSystems; }
    // Changes for these systems never queue a hierarchy by themselves.
    void SetExcludedSystems(uint64_t mask) { m_ExcludedSystems = mask; }

    // Hierarchy bookkeeping, called by the transform code.
    void RegisterHierarchy(TransformHierarchy& hierarchy) const;
    void QueueHierarchyIfChanged(TransformHierarchy& hierarchy);
    void UnqueueHierarchy(TransformHierarchy& hierarchy);
    void SetSystemInterested(TransformHierarchy& hierarchy, uint32_t slot, int32_t systemIndex, bool interested) const;
    bool GetSystemInterested(const TransformHierarchy& hierarchy, uint32_t slot, int32_t systemIndex) const;
    void AddInterestsForType(TransformHierarchy& hierarchy, uint32_t slot, const TypeRecord* type) const;
    void RecomputeInterestsForType(TransformHierarchy& hierarchy, uint32_t slot, const TypeRecord* type) const;
    void RecomputeInterests(TransformHierarchy& hierarchy, uint32_t slot) const;

    // Collecting changes.
    uint32_t CountChangedUpperBound(uint64_t systemMask);
    void GetAndClearChangedAsBatchedJobs(uint64_t systemMask, BatchCallback* callback, void* callbackUserData,
                                         void* jobUserData = nullptr);
    uint32_t GetChangedTransforms(int32_t systemIndex, dynamic_array<TransformAccess>& out);
    uint32_t GetChangedTransformsAndMasks(uint64_t systemMask, dynamic_array<TransformAccess>& out,
                                          dynamic_array<uint64_t>& masks);
    // Consumes the changes.
    bool HasAnyChanged(uint64_t systemMask);

    // The queue, for tests and diagnostics.
    const dynamic_array<TransformHierarchy*>& GetQueue() const { return m_Queue; }
    uint64_t GetPendingSystems() const { return m_PendingSystems; }

private:
    uint64_t m_PendingSystems;
    dynamic_array<TransformHierarchy*> m_Queue;
    uint64_t m_InterestMasks[kTransformChangeInterestKindCount];
    uint64_t m_RegisteredSystems;
    core::string m_SystemNames[kMaxSystems];
    uint64_t m_TypeSystems;
    core::hash_map<uint32_t, uint64_t> m_TypeMasks;
    uint64_t m_ExcludedSystems;
};

// Interests by component type, shared by both dispatches (Mask is uint64_t or uint32_t).
// The OR of the masks of the transform's own runtime type and of the runtime types of every
// component of its game object that is not a transform; 0 for a null transform.
template <class Mask>
Mask CollectTransformTypeMasks(const Transform* transform, const core::hash_map<uint32_t, Mask>& typeMasks);
// ORs the system's bit into the entry of the type and of every type derived from it.
template <class Mask>
void AddSystemToTypeMasks(core::hash_map<uint32_t, Mask>& typeMasks, const TypeRecord* type, Mask bit);

// The global instance (created by a start-up callback of order -2, destroyed at shutdown).
TransformChangeDispatch& GetTransformChangeDispatch();
bool HasTransformChangeDispatch();
