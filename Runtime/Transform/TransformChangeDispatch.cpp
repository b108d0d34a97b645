/*
 * Tells registered systems which transforms changed since they last asked. A system is one bit in
 * 64-bit masks: registration picks the bit, and a hierarchy carries interest and changed masks per
 * slot plus summary masks for the whole tree. QueueHierarchyIfChanged puts a tree with changed
 * bits into a queue. A collecting call splits that queue into batches, whose jobs walk the trees,
 * clear the requested bits and pass the slots to a callback. It waits for those jobs, then closes
 * up the queue around hierarchies that other systems still have to collect.
 */
#include "Runtime/Transform/TransformChangeDispatch.h"
#include <algorithm>
#include <atomic>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/StaticCallbackNode.h"
#include "Runtime/Utilities/Word.h"

// ---- the global instance -----------------------------------------------------------------

namespace
{
TransformChangeDispatch* s_TransformChangeDispatch = nullptr;

void CreateTransformChangeDispatch(void*)
{
    // The instance may already exist, because GetTransformChangeDispatch creates it on demand; a
    // second one would lose the registrations made so far.
    if (s_TransformChangeDispatch == nullptr)
        s_TransformChangeDispatch = TEVRA_NEW(TransformChangeDispatch, kMemDefault)();
}

void DestroyTransformChangeDispatch(void*)
{
    TEVRA_DELETE(s_TransformChangeDispatch, kMemDefault);
    // With the pointer reset, HasTransformChangeDispatch reports false after shutdown instead of
    // exposing a freed object.
    s_TransformChangeDispatch = nullptr;
}

// Before the class registrations (order 0) that take system bits.
StaticCallbackNode s_TransformChangeDispatchNode(&CreateTransformChangeDispatch, &DestroyTransformChangeDispatch, -2);
} // namespace

TransformChangeDispatch& GetTransformChangeDispatch()
{
    // Code that runs before the start-up walk still gets a working instance; the shutdown
    // callback frees it either way.
    if (s_TransformChangeDispatch == nullptr)
        CreateTransformChangeDispatch(nullptr);
    return *s_TransformChangeDispatch;
}

// Asks without creating, unlike GetTransformChangeDispatch, so teardown code can use it without
// bringing the instance back.
bool HasTransformChangeDispatch()
{
    return s_TransformChangeDispatch != nullptr;
}

// ---- registration ------------------------------------------------------------------------

namespace
{
// Has to pass before SystemBit is given an index from outside: shifting by a negative count, or by
// 64 and more, is undefined.
inline bool IsValidSystemIndex(int32_t systemIndex)
{
    return systemIndex >= 0 && systemIndex < TransformChangeDispatch::kMaxSystems;
}

inline uint64_t SystemBit(int32_t systemIndex)
{
    // The one is widened before the shift; a plain int would overflow for the upper systems. Index
    // 5 gives 0x20.
    return uint64_t(1) << systemIndex;
}

constexpr int kInterestKindCount = int(kTransformChangeInterestKindCount);
// Interest bits beyond the nine kinds are ignored.
constexpr uint32_t kAllInterestKinds = (1u << kInterestKindCount) - 1;
} // namespace

TransformChangeDispatch::TransformChangeDispatch()
    : m_PendingSystems(0),
      m_Queue(kMemDynamicArray),
      m_RegisteredSystems(0),
      m_TypeSystems(0),
      m_TypeMasks(kMemHashMap),
      m_ExcludedSystems(0)
{
    for (uint64_t& mask : m_InterestMasks)
        mask = 0;
    // Gives unused indices a printable name, so GetSystemName(5) answers "(unknown 5)" until a
    // system takes that place.
    for (int i = 0; i < kMaxSystems; ++i)
        m_SystemNames[i] = FormatString("(unknown %d)", i);
}

TransformChangeDispatch::~TransformChangeDispatch()
{
    // Hierarchies still queued keep a queue index into storage that goes away.
    for (TransformHierarchy* hierarchy : m_Queue)
        hierarchy->queueIndex = -1;
}

// Takes the lowest free bit and enters it in the mask of each interest kind asked for. Returns the
// index, or -1 when all places are taken. Hierarchies hold copies of some of these masks, which
// change only when RegisterHierarchy runs on them again.
int32_t TransformChangeDispatch::RegisterSystem(const char* name, uint32_t interests)
{
    int32_t index = -1;
    for (int32_t i = 0; i < kMaxSystems; ++i)
    {
        // With m_RegisteredSystems at 0b1011 the first clear bit is 2, so an index given back by
        // UnregisterSystem is used again before higher ones.
        if ((m_RegisteredSystems & SystemBit(i)) == 0)
        {
            index = i;
            break;
        }
    }
    FAIL_IF_V(index < 0, -1, "Only up to %d systems are supported in TransformChangeDispatch", int(kMaxSystems));

    m_SystemNames[index] = name != nullptr ? name : "";
    const uint64_t bit = SystemBit(index);
    m_RegisteredSystems |= bit;
    interests &= kAllInterestKinds;
    for (int kind = 0; kind < kInterestKindCount; ++kind)
    {
        // Bit k of interests selects m_InterestMasks[k]: interests 0b101 enters the system under
        // kinds 0 and 2.
        if (interests & (1u << kind))
            m_InterestMasks[kind] |= bit;
    }
    return index;
}

int32_t TransformChangeDispatch::RegisterSystemForType(const char* name, const TypeRecord* type, uint32_t interests)
{
    // Checked before RegisterSystem, so that a failed call does not use up one of the limited
    // system places.
    FAIL_IF_V(type == nullptr, -1, "TransformChangeDispatch: system '%s' registered for no component type",
              name != nullptr ? name : "");
    const int32_t index = RegisterSystem(name, interests);
    if (index < 0)
        return index;

    const uint64_t bit = SystemBit(index);
    // Marks the bit as driven by component types. RecomputeInterests rebuilds such bits from the
    // components and leaves the others as SetSystemInterested put them.
    m_TypeSystems |= bit;
    AddSystemToTypeMasks(m_TypeMasks, type, bit);
    return index;
}

// Frees the system's place and sets the caller's index to -1, so calling again with the same
// variable does nothing.
void TransformChangeDispatch::UnregisterSystem(int32_t& systemIndex)
{
    if (systemIndex == -1)
        return;
    FAIL_IF(!IsValidSystemIndex(systemIndex), "TransformChangeDispatch: cannot unregister system %d", systemIndex);

    // Computed first, because systemIndex is the caller's variable and is overwritten below while
    // the bit is still needed.
    const uint64_t bit = SystemBit(systemIndex);
    core::string oldName("(old ");
    oldName += m_SystemNames[systemIndex];
    oldName += ")";
    // Until the place is taken again, GetSystemName answers with the former name in this form, for
    // example "(old Physics)".
    m_SystemNames[systemIndex] = oldName;
    m_RegisteredSystems &= ~bit;
    m_PendingSystems &= ~bit;
    systemIndex = -1;
    if (m_TypeSystems & bit)
    {
        // Types stay in the map even when their mask drops to zero; a zero mask adds nothing in
        // the lookups.
        for (auto& entry : m_TypeMasks)
            entry.second &= ~bit;
        m_TypeSystems &= ~bit;
    }
    for (uint64_t& mask : m_InterestMasks)
        mask &= ~bit;
}

// Returns the union of the systems registered for at least one of the given kinds. If kind 0 has
// mask 0b0011 and kind 2 has 0b0110, interests 0b101 give 0b0111.
uint64_t TransformChangeDispatch::GetSystemMaskForInterests(uint32_t interests) const
{
    uint64_t mask = 0;
    for (int kind = 0; kind < kInterestKindCount; ++kind)
    {
        if (interests & (1u << kind))
            mask |= m_InterestMasks[kind];
    }
    return mask;
}

const core::string& TransformChangeDispatch::GetSystemName(int32_t systemIndex) const
{
    // The function returns a reference, so the fallback name has to outlive the call.
    static const core::string s_NoName;
    FAIL_IF_V(!IsValidSystemIndex(systemIndex), s_NoName, "TransformChangeDispatch: no system %d", systemIndex);
    return m_SystemNames[systemIndex];
}

// ---- interests by component type, for both dispatches ------------------------------------------

template <class Mask>
Mask CollectTransformTypeMasks(const Transform* transform, const core::hash_map<uint32_t, Mask>& typeMasks)
{
    // With no system registered by type, the answer is known without going through the components.
    if (transform == nullptr || typeMasks.empty())
        return 0;
    Mask mask = 0;
    auto own = typeMasks.find(transform->GetRuntimeTypeIndex());
    if (own != typeMasks.end())
        mask |= own->second;
    const GameObject* gameObject = transform->GetGameObjectPtr();
    if (gameObject == nullptr)
        return mask;
    // The transform component itself counts through its own type above.
    const TypeRecord* transformType = TypeOf<Transform>();
    for (int i = 0, n = gameObject->GetComponentCount(); i < n; ++i)
    {
        const uint32_t typeIndex = gameObject->GetComponentPairAtIndex(i).typeIndex;
        // One unsigned comparison tests whether typeIndex lies in the block of indices that starts
        // at Transform. With Transform at 40 and a descendantCount of 2, indices 40 and 41 are
        // skipped; 39 wraps round to a huge value and is kept.
        if (typeIndex == ComponentPair::kNoClassIndex ||
            typeIndex - transformType->runtimeTypeIndex < transformType->descendantCount)
            continue;
        auto found = typeMasks.find(typeIndex);
        if (found != typeMasks.end())
            mask |= found->second;
    }
    return mask;
}

template <class Mask>
void AddSystemToTypeMasks(core::hash_map<uint32_t, Mask>& typeMasks, const TypeRecord* type, Mask bit)
{
    // The bit is stored under the index of each type found here, so CollectTransformTypeMasks and
    // AddInterestsForType need a single lookup by exact type and no walk through base classes.
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    TypeManager::Get().FindAllDerivedTypes(type, types, false);
    for (const TypeRecord* derived : types)
        typeMasks[derived->runtimeTypeIndex] |= bit;
}

// The template bodies are in this source file, so other files can link only against the mask
// widths instantiated here. Another width needs its own pair of lines.
template uint64_t CollectTransformTypeMasks<uint64_t>(const Transform*, const core::hash_map<uint32_t, uint64_t>&);
template uint32_t CollectTransformTypeMasks<uint32_t>(const Transform*, const core::hash_map<uint32_t, uint32_t>&);
template void AddSystemToTypeMasks<uint64_t>(core::hash_map<uint32_t, uint64_t>&, const TypeRecord*, uint64_t);
template void AddSystemToTypeMasks<uint32_t>(core::hash_map<uint32_t, uint32_t>&, const TypeRecord*, uint32_t);

// ---- hierarchy bookkeeping -----------------------------------------------------------------------

namespace
{
// Indices into m_InterestMasks, and so also bit positions in the interests given to
// RegisterSystem: local-only is bit 7, or 0x80. They have to move together with the order of the
// interest kinds.
constexpr int kLocalOnlyKind = 7;
constexpr int kPositionKind = 0;
constexpr int kRotationKind = 1;
constexpr int kScaleKind = 2;
} // namespace

// Copies four of the interest masks into the hierarchy. The copies are a snapshot: registering or
// unregistering a system later does not alter them until this runs again.
void TransformChangeDispatch::RegisterHierarchy(TransformHierarchy& hierarchy) const
{
    hierarchy.localOnlySystems = m_InterestMasks[kLocalOnlyKind];
    hierarchy.positionSystems = m_InterestMasks[kPositionKind];
    hierarchy.rotationSystems = m_InterestMasks[kRotationKind];
    hierarchy.scaleSystems = m_InterestMasks[kScaleKind];
}

// Adds the hierarchy to the queue at most once. A queueIndex of -1 means not queued, and 0 or more
// is the position in m_Queue.
void TransformChangeDispatch::QueueHierarchyIfChanged(TransformHierarchy& hierarchy)
{
    // Done even when the hierarchy is already queued, since its new bits may belong to other
    // systems. The collecting calls return early for systems whose pending bit is clear.
    m_PendingSystems |= hierarchy.changedSystems;
    if (hierarchy.queueIndex == -1 && (hierarchy.changedSystems & ~m_ExcludedSystems) != 0)
    {
        hierarchy.queueIndex = static_cast<int32_t>(m_Queue.size());
        m_Queue.push_back(&hierarchy);
    }
}

// Removes in constant time by moving the last entry into the gap, which changes the queue order:
// taking A out of [A, B, C] leaves [C, B], with C at index 0.
void TransformChangeDispatch::UnqueueHierarchy(TransformHierarchy& hierarchy)
{
    const int32_t index = hierarchy.queueIndex;
    if (index < 0)
        return;
    FAIL_IF(size_t(index) >= m_Queue.size() || m_Queue[index] != &hierarchy,
            "TransformChangeDispatch: hierarchy with queue index %d is not in this queue", index);
    TransformHierarchy* last = m_Queue.back();
    m_Queue[index] = last;
    last->queueIndex = index;
    m_Queue.pop_back();
    // Has to come last. If the hierarchy is itself the last entry, the assignment through last has
    // just written its old index back.
    hierarchy.queueIndex = -1;
}

void TransformChangeDispatch::SetSystemInterested(TransformHierarchy& hierarchy, uint32_t slot, int32_t systemIndex,
                                                  bool interested) const
{
    FAIL_IF(!IsValidSystemIndex(systemIndex), "TransformChangeDispatch: no system %d", systemIndex);
    FAIL_IF(slot >= hierarchy.capacity, "TransformChangeDispatch: slot %u is outside a hierarchy of %u", slot,
            hierarchy.capacity);
    // A system registered after the hierarchy was created reaches its copies here.
    RegisterHierarchy(hierarchy);
    const uint64_t bit = SystemBit(systemIndex);
    if (interested)
    {
        hierarchy.interest[slot] |= bit;
        // The summary covers the whole tree. Switching interest off below leaves it alone, because
        // other slots may still carry the bit, so it can name more systems than the slots do.
        hierarchy.interestedSystems |= bit;
    }
    else
    {
        // The batch job delivers by the changed mask alone and does not look at interest. A change
        // left here would still be reported to a system that has just opted out.
        hierarchy.changed[slot] &= ~bit;
        hierarchy.interest[slot] &= ~bit;
    }
}

bool TransformChangeDispatch::GetSystemInterested(const TransformHierarchy& hierarchy, uint32_t slot,
                                                  int32_t systemIndex) const
{
    FAIL_IF_V(!IsValidSystemIndex(systemIndex), false, "TransformChangeDispatch: no system %d", systemIndex);
    FAIL_IF_V(slot >= hierarchy.capacity, false, "TransformChangeDispatch: slot %u is outside a hierarchy of %u", slot,
              hierarchy.capacity);
    return (hierarchy.interest[slot] & SystemBit(systemIndex)) != 0;
}

// Only adds bits, which is enough when a component of this type appears. Taking bits away needs
// RecomputeInterests, since another component may call for the same system.
void TransformChangeDispatch::AddInterestsForType(TransformHierarchy& hierarchy, uint32_t slot,
                                                  const TypeRecord* type) const
{
    if (type == nullptr)
        return;
    FAIL_IF(slot >= hierarchy.capacity, "TransformChangeDispatch: slot %u is outside a hierarchy of %u", slot,
            hierarchy.capacity);
    auto found = m_TypeMasks.find(type->runtimeTypeIndex);
    if (found == m_TypeMasks.end())
        return;
    hierarchy.interest[slot] |= found->second;
    hierarchy.interestedSystems |= found->second;
}

void TransformChangeDispatch::RecomputeInterestsForType(TransformHierarchy& hierarchy, uint32_t slot,
                                                        const TypeRecord* type) const
{
    // When no system has registered for this type, its coming or going cannot alter the mask, so
    // the walk over the components is saved.
    if (type == nullptr || !m_TypeMasks.contains(type->runtimeTypeIndex))
        return;
    RecomputeInterests(hierarchy, slot);
}

void TransformChangeDispatch::RecomputeInterests(TransformHierarchy& hierarchy, uint32_t slot) const
{
    FAIL_IF(slot >= hierarchy.capacity, "TransformChangeDispatch: slot %u is outside a hierarchy of %u", slot,
            hierarchy.capacity);
    // Keeps the bits set by hand and rebuilds those driven by type. With interest 0b1011,
    // m_TypeSystems 0b0011 and 0b0001 collected from the components, the result is 0b1001.
    const uint64_t mask = (hierarchy.interest[slot] & ~m_TypeSystems) |
                          CollectTransformTypeMasks(hierarchy.transforms[slot], m_TypeMasks);
    // Job workers read these masks; the stores are fenced on both sides.
    AtomicMemoryBarrier();
    hierarchy.interest[slot] = mask;
    AtomicMemoryBarrier();
    // Drops waiting changes of systems that just lost interest; in the example above, bit 1 is no
    // longer delivered.
    hierarchy.changed[slot] &= mask;
    AtomicMemoryBarrier();
    hierarchy.interestedSystems |= mask;
    AtomicMemoryBarrier();
}

// ---- collecting changes ----------------------------------------------------------------------

namespace
{
// Position of a batch's range in the queue; the batch job rewrites count to the number of
// hierarchies that stay queued, which it gathers at the front of its range.
struct BatchRange
{
    uint32_t start;
    uint32_t count;
};

// Shared by the jobs of one collecting pass. A job writes only the count of its own entry in
// batches and the part of the queue that entry covers, so the jobs need no lock among themselves.
struct ChangedPassData
{
    void* jobUserData;
    uint64_t systems;
    TransformHierarchy** queue;
    BatchRange batches[kMaxJobRanges];
    int batchCount;
    TransformChangeDispatch::BatchCallback* callback;
    void* callbackUserData;
    uint64_t excludedSystems;
};

struct BatchJobArgument
{
    ChangedPassData* data;
    int batchIndex;
};

// Walks the hierarchies of one batch, hands out changed slots in groups of up to kBatchSize and
// keeps those hierarchies that still have bits for other systems. One group can hold slots of
// several hierarchies.
void CollectChangedBatchJob(void* userData)
{
    const BatchJobArgument& argument = *static_cast<const BatchJobArgument*>(userData);
    ChangedPassData& data = *argument.data;
    BatchRange& range = data.batches[argument.batchIndex];
    const uint64_t systems = data.systems;

    TransformAccess pairs[TransformChangeDispatch::kBatchSize];
    uint64_t masks[TransformChangeDispatch::kBatchSize];
    uint32_t pairCount = 0;
    uint32_t survivors = 0;

    for (uint32_t i = 0; i < range.count; ++i)
    {
        TransformHierarchy* hierarchy = data.queue[range.start + i];
        uint64_t remaining = hierarchy->changedSystems & ~data.excludedSystems;
        if ((remaining & systems) != 0 && hierarchy->capacity > 0)
        {
            int32_t slot = 0;
            // Starts at slot 0 and follows nextIndices, so slots come in the tree's own order and
            // not in storage order. deepCount[0] limits the number of steps, and a negative index
            // ends the walk early.
            for (int32_t left = hierarchy->deepCount[0]; left > 0 && slot >= 0;
                 --left, slot = hierarchy->nextIndices[slot])
            {
                // With changed 0b0110 and systems 0b0011, 0b0010 is delivered and 0b0100 stays in
                // the slot for its own system.
                const uint64_t delivered = hierarchy->changed[slot] & systems;
                if (delivered == 0)
                    continue;
                hierarchy->changed[slot] &= ~delivered;
                pairs[pairCount] = TransformAccess{hierarchy, static_cast<uint32_t>(slot)};
                masks[pairCount] = delivered;
                if (++pairCount == TransformChangeDispatch::kBatchSize)
                {
                    data.callback(data.callbackUserData, argument.batchIndex, pairs, masks, pairCount);
                    pairCount = 0;
                }
            }
            remaining &= ~systems;
            hierarchy->changedSystems = remaining;
        }
        if (remaining != 0)
        {
            // Still queued for other systems; the main thread gives it its final position.
            hierarchy->queueIndex = -2;
            // Survivors never outnumber the entries already read, so this write cannot overwrite a
            // hierarchy the loop has yet to visit.
            data.queue[range.start + survivors++] = hierarchy;
        }
        else
            hierarchy->queueIndex = -1;
    }
    // Hands over the last, partly filled group; without it up to kBatchSize - 1 changes would be
    // lost, as their bits are already cleared.
    if (pairCount != 0)
        data.callback(data.callbackUserData, argument.batchIndex, pairs, masks, pairCount);
    range.count = survivors;
}

// Every batch left its survivors at the front of its range, in queue order. The runs are moved
// together in batch order, so that the survivors keep their order in the queue: the next system
// to collect walks them in it, and the batches' ranges depend on the number of workers. Returns
// their number.
uint32_t CloseUpQueue(TransformHierarchy** queue, const BatchRange* batches, int batchCount)
{
    // Example: ranges starting at 0, 4 and 8 keep 2, 0 and 3 hierarchies. The first run stays, the
    // second is empty, the third moves from 8 to 2, and the result is 5. Source and target can
    // overlap, hence memmove.
    uint32_t total = 0;
    for (int b = 0; b < batchCount; ++b)
    {
        const BatchRange& range = batches[b];
        // A run never lands past its own start: the runs before it hold at most their ranges.
        if (total != range.start && range.count != 0)
            memmove(queue + total, queue + range.start, sizeof(TransformHierarchy*) * range.count);
        total += range.count;
    }
    return total;
}
} // namespace

// Counts all transforms of each hierarchy that has a requested change, not just the changed ones:
// trees of 10 and 50 transforms with one change each give 60. A pass reports a slot at most once,
// so this is enough to size the output.
uint32_t TransformChangeDispatch::CountChangedUpperBound(uint64_t systemMask)
{
    if ((systemMask & m_PendingSystems) == 0 || m_Queue.empty())
        return 0;
    uint32_t count = 0;
    for (TransformHierarchy* hierarchy : m_Queue)
    {
        // Tested before the fence, so that trees none of these systems care about do not make the
        // caller wait for their jobs.
        if ((hierarchy->interestedSystems & systemMask) == 0)
            continue;
        // Running jobs may still be changing this hierarchy, so changedSystems is read only after
        // they have finished.
        SyncFence(hierarchy->fence);
        if ((hierarchy->changedSystems & systemMask) != 0 && hierarchy->capacity > 0)
            count += static_cast<uint32_t>(hierarchy->deepCount[0]);
    }
    return count;
}

// Delivers and clears the changes of the given systems. The callback runs on job workers, possibly
// several at once, and has to cope with that; the batch index tells the calls apart. The function
// returns after the last callback, so callbackUserData may live on the caller's stack.
void TransformChangeDispatch::GetAndClearChangedAsBatchedJobs(uint64_t systemMask, BatchCallback* callback,
                                                              void* callbackUserData, void* jobUserData)
{
    if ((systemMask & m_PendingSystems) == 0 || m_Queue.empty())
        return;
    FAIL_IF(callback == nullptr, "TransformChangeDispatch: changed transforms collected without a callback");

    BlockRange ranges[kMaxJobRanges];
    const int batchCount = CalculateJobBlockRanges(ranges, m_Queue.size(), 1);
    FAIL_IF(batchCount <= 0 || batchCount > kMaxJobRanges, "TransformChangeDispatch: %d batches for %zu hierarchies",
            batchCount, m_Queue.size());

    // One allocation holds the shared data followed by one argument per batch. It comes from a job
    // allocator because the jobs read it.
    const size_t dataSize = sizeof(ChangedPassData) + sizeof(BatchJobArgument) * size_t(batchCount);
    char* block = static_cast<char*>(TEVRA_MALLOC_ALIGNED(kMemTempJobAlloc, dataSize, alignof(ChangedPassData)));
    ChangedPassData& data = *new (block) ChangedPassData();
    BatchJobArgument* arguments = reinterpret_cast<BatchJobArgument*>(block + sizeof(ChangedPassData));
    data.jobUserData = jobUserData;
    data.systems = systemMask;
    // The jobs work directly on the queue's storage, so nothing may be added to or removed from
    // m_Queue until they are done.
    data.queue = m_Queue.data();
    for (int b = 0; b < batchCount; ++b)
    {
        data.batches[b].start = static_cast<uint32_t>(ranges[b].startIndex);
        data.batches[b].count = static_cast<uint32_t>(ranges[b].rangeSize);
        arguments[b] = BatchJobArgument{&data, b};
    }
    data.batchCount = batchCount;
    data.callback = callback;
    data.callbackUserData = callbackUserData;
    data.excludedSystems = m_ExcludedSystems;

    // Jobs that still use a hierarchy run before the batch that reads it.
    enum
    {
        kStackFenceCount = 124
    }; // below 2000 bytes
    JobFence stackFences[kStackFenceCount];
    JobFence batchFences[kMaxJobRanges];
    JobBatch jobs;
    for (int b = 0; b < batchCount; ++b)
    {
        const BatchRange& range = data.batches[b];
        JobFence* fences = range.count <= kStackFenceCount
                               ? stackFences
                               : static_cast<JobFence*>(TEVRA_MALLOC_ALIGNED(
                                     kMemTempAlloc, range.count * sizeof(JobFence), alignof(JobFence)));
        uint32_t fenceCount = 0;
        for (uint32_t i = 0; i < range.count; ++i)
        {
            TransformHierarchy* hierarchy = data.queue[range.start + i];
            if (!hierarchy->fence.HasGroup())
                continue;
            // Neighbours in the queue often wait on the same fence; comparing with the last one
            // stored drops such repeats without a search. Equal fences further apart are both
            // kept, which costs only space.
            if (fenceCount == 0 || !(fences[fenceCount - 1] == hierarchy->fence))
                fences[fenceCount++] = hierarchy->fence;
            // The batch now depends on this fence and the function waits for the batch below, so
            // the hierarchy no longer needs it.
            hierarchy->fence.Clear();
        }
        JobFence dependency;
        // Merged into one dependency before the next round, which fills stackFences again from the
        // start.
        CombineJobFences(dependency, nullptr, fences, fenceCount, kMemTempJobAlloc);
        if (fences != stackFences)
            TEVRA_FREE(kMemTempAlloc, fences);
        jobs.ScheduleJob(batchFences[b], &CollectChangedBatchJob, &arguments[b], dependency);
    }
    jobs.Kick(true);
    m_PendingSystems &= ~systemMask;
    // All batches have to finish before their counts are read, the queue is rearranged and the
    // block is freed.
    for (int b = 0; b < batchCount; ++b)
        SyncFence(batchFences[b]);

    const uint32_t survivors = CloseUpQueue(m_Queue.data(), data.batches, batchCount);
    m_Queue.resize_uninitialized(survivors);
    // Survivors come out of the jobs marked -2. UnqueueHierarchy and QueueHierarchyIfChanged
    // depend on the real position being restored here.
    for (uint32_t i = 0; i < survivors; ++i)
        m_Queue[i]->queueIndex = static_cast<int32_t>(i);

    // The object was built in raw memory with placement new, so its destructor has to be called by
    // hand before the block is freed.
    data.~ChangedPassData();
    TEVRA_FREE(kMemTempJobAlloc, block);
}

namespace
{
// Where the pairs of one callback went in the output, and the batch that made them. A batch's
// callbacks come one after the other from its one job, so their places in the output ascend.
struct ChangedChunk
{
    uint32_t first;
    uint32_t count;
    uint32_t batch;
};

// The batches run on several workers at once and finish in any order, and each callback puts its
// pairs at the next free place of the output. The chunks are put back in batch order afterwards
// (see CollectChanged), so that the result follows the queue (the batches are consecutive ranges
// of it, each walked in order) whichever batch finished first.
struct ChangedOutput
{
    TransformAccess* transforms;
    uint64_t* masks;
    uint32_t capacity;
    std::atomic<uint32_t> count{0};
    ChangedChunk* chunks;
    uint32_t chunkCapacity;
    std::atomic<uint32_t> chunkCount{0};
};

void CopyChangedCallback(void* userData, int batchIndex, const TransformAccess* transforms, const uint64_t* masks,
                         uint32_t count)
{
    ChangedOutput& output = *static_cast<ChangedOutput*>(userData);
    // Reserves a stretch of the output that no other worker gets. Relaxed order is enough, since
    // only the addition has to be atomic and the results are read after the jobs have been waited
    // for.
    const uint32_t first = output.count.fetch_add(count, std::memory_order_relaxed);
    // The upper bound sizes the output; never write past it.
    if (first >= output.capacity)
        return;
    // With a capacity of 100 and first at 96, a group of 32 keeps 4 pairs. The counter still grows
    // by 32, which lets CollectChanged notice the overflow.
    const uint32_t fitting = count < output.capacity - first ? count : output.capacity - first;
    memcpy(output.transforms + first, transforms, sizeof(TransformAccess) * fitting);
    if (output.masks != nullptr)
        memcpy(output.masks + first, masks, sizeof(uint64_t) * fitting);
    const uint32_t chunk = output.chunkCount.fetch_add(1, std::memory_order_relaxed);
    if (chunk < output.chunkCapacity)
        output.chunks[chunk] = ChangedChunk{first, fitting, static_cast<uint32_t>(batchIndex)};
}

// Puts the chunks of the output in batch order, each batch's in the order it made them. Nothing
// moves when the batches happened to finish in order.
void PutChunksInBatchOrder(ChangedChunk* chunks, uint32_t chunkCount, TransformAccess* transforms, uint64_t* masks,
                           uint32_t count)
{
    std::sort(chunks, chunks + chunkCount,
              [](const ChangedChunk& a, const ChangedChunk& b)
              { return a.batch != b.batch ? a.batch < b.batch : a.first < b.first; });
    // The chunks cover the output without gaps, so it is in order exactly when each sorted chunk
    // starts where the one before it ended. If batch 1 wrote 0 to 31 and batch 0 wrote 32 to 36,
    // batch 0 sorts first but starts at 32, and the copy below is needed.
    uint32_t next = 0;
    bool inPlace = true;
    for (uint32_t c = 0; c < chunkCount && inPlace; ++c)
    {
        inPlace = chunks[c].first == next;
        next += chunks[c].count;
    }
    if (inPlace)
        return;
    // Chunks can trade places and differ in size, so they are gathered in a second buffer and
    // copied back.
    dynamic_array<TransformAccess> orderedTransforms(kMemTempAlloc);
    dynamic_array<uint64_t> orderedMasks(kMemTempAlloc);
    orderedTransforms.resize_uninitialized(count);
    if (masks != nullptr)
        orderedMasks.resize_uninitialized(count);
    next = 0;
    for (uint32_t c = 0; c < chunkCount; ++c)
    {
        const ChangedChunk& chunk = chunks[c];
        memcpy(orderedTransforms.data() + next, transforms + chunk.first, sizeof(TransformAccess) * chunk.count);
        if (masks != nullptr)
            memcpy(orderedMasks.data() + next, masks + chunk.first, sizeof(uint64_t) * chunk.count);
        next += chunk.count;
    }
    memcpy(transforms, orderedTransforms.data(), sizeof(TransformAccess) * next);
    if (masks != nullptr)
        memcpy(masks, orderedMasks.data(), sizeof(uint64_t) * next);
}

void CountCallsCallback(void* userData, int, const TransformAccess*, const uint64_t*, uint32_t)
{
    static_cast<std::atomic<uint32_t>*>(userData)->fetch_add(1, std::memory_order_relaxed);
}

// Runs one pass into out, which must already have room for capacity entries, as must masks unless
// it is null. Returns how many pairs were kept, in queue order.
uint32_t CollectChanged(TransformChangeDispatch& dispatch, uint64_t systems, dynamic_array<TransformAccess>& out,
                        uint64_t* masks, uint32_t capacity)
{
    // A batch calls back once per 32 pairs and once more for the rest.
    const uint32_t chunkCapacity = capacity / TransformChangeDispatch::kBatchSize + kMaxJobRanges + 1;
    dynamic_array<ChangedChunk> chunks(kMemTempAlloc);
    chunks.resize_uninitialized(chunkCapacity);
    ChangedOutput output;
    output.transforms = out.data();
    output.masks = masks;
    output.capacity = capacity;
    output.chunks = chunks.data();
    output.chunkCapacity = chunkCapacity;
    dispatch.GetAndClearChangedAsBatchedJobs(systems, &CopyChangedCallback, &output);
    const uint32_t count = output.count.load(std::memory_order_relaxed);
    WARN_IF(count > capacity, "TransformChangeDispatch: %u changed transforms exceed the bound of %u", count, capacity);
    const uint32_t kept = count < capacity ? count : capacity;
    const uint32_t chunkCount = output.chunkCount.load(std::memory_order_relaxed);
    // If more chunks were made than could be recorded, some positions are unknown, and the pairs
    // stay in the order they arrived.
    if (chunkCount <= chunkCapacity)
        PutChunksInBatchOrder(output.chunks, chunkCount, out.data(), masks, kept);
    return kept;
}
} // namespace

// Fills out with the transforms changed for one system and clears those changes, so an immediate
// second call finds nothing new. The array is first sized to the upper bound, then cut to the real
// count.
uint32_t TransformChangeDispatch::GetChangedTransforms(int32_t systemIndex, dynamic_array<TransformAccess>& out)
{
    if (!IsValidSystemIndex(systemIndex))
    {
        out.clear();
        TEVRA_LOG_ERROR("TransformChangeDispatch: no system %d", systemIndex);
        return 0;
    }
    const uint64_t systems = SystemBit(systemIndex);
    const uint32_t bound = CountChangedUpperBound(systems);
    out.resize_uninitialized(bound);
    if (bound == 0)
        return 0;
    const uint32_t count = CollectChanged(*this, systems, out, nullptr, bound);
    out.resize_uninitialized(count);
    return count;
}

// Serves several systems in one pass. A transform appears once even when several of them are
// waiting for it, and the mask at the same position tells which.
uint32_t TransformChangeDispatch::GetChangedTransformsAndMasks(uint64_t systemMask, dynamic_array<TransformAccess>& out,
                                                               dynamic_array<uint64_t>& masks)
{
    const uint32_t bound = CountChangedUpperBound(systemMask);
    out.resize_uninitialized(bound);
    masks.resize_uninitialized(bound);
    if (bound == 0)
        return 0;
    const uint32_t count = CollectChanged(*this, systemMask, out, masks.data(), bound);
    out.resize_uninitialized(count);
    return count;
}

// Runs a full collecting pass and only counts the callbacks, so asking also clears the changes:
// they will not be delivered to these systems afterwards.
bool TransformChangeDispatch::HasAnyChanged(uint64_t systemMask)
{
    std::atomic<uint32_t> calls{0};
    GetAndClearChangedAsBatchedJobs(systemMask, &CountCallsCallback, &calls);
    return calls.load(std::memory_order_relaxed) != 0;
}
