/*
 * Allocates transform trees as single memory blocks and edits the index links that order their
 * slots. CopySubtree fills slots from the free chain and detaches them, InsertChainAfter places
 * the run in the depth-first chain, AddToDeepCounts updates the ancestors and FixIndices repoints
 * the transforms. A run being removed needs UnlinkChain before FreeChain. Each helper updates just
 * its own part of the arrays, so the tree is consistent again only once the caller has run the
 * whole sequence. The scale functions classify a local scale and combine the classes up the parent
 * chain.
 */
#include "Runtime/Transform/TransformHierarchy.h"
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
// A block is at most this many slots, so that every size computed below fits and every slot
// index fits an int32.
constexpr uint32_t kMaxHierarchyCapacity = 1u << 28;

// Needs a power-of-two alignment: offset 13 with alignment 8 gives 20 & ~7 = 16, and 16 stays 16.
inline size_t AlignUp(size_t offset, size_t alignment)
{
    return (offset + alignment - 1) & ~(alignment - 1);
}

// Offsets of the arrays behind the header, each aligned to its element.
struct BlockLayout
{
    size_t localTransforms;
    size_t parentIndices;
    size_t deepCount;
    size_t transforms;
    size_t changed;
    size_t interest;
    size_t hierarchyInterest;
    size_t scaleKinds;
    size_t nextIndices;
    size_t previousIndices;
    size_t total;

    // Create takes both the block size and its pointers from this one object, so the two cannot
    // disagree. With n = 3 the scaleKinds array takes 3 bytes, so one byte of padding brings
    // nextIndices back to a multiple of 4.
    explicit BlockLayout(size_t n)
    {
        size_t offset = sizeof(TransformHierarchy);
        auto place = [&offset](size_t elementSize, size_t alignment, size_t count)
        {
            offset = AlignUp(offset, alignment);
            const size_t at = offset;
            offset += elementSize * count;
            return at;
        };
        localTransforms = place(sizeof(TransformTRS), alignof(TransformTRS), n);
        parentIndices = place(sizeof(int32_t), alignof(int32_t), n);
        deepCount = place(sizeof(int32_t), alignof(int32_t), n);
        transforms = place(sizeof(Transform*), alignof(Transform*), n);
        changed = place(sizeof(uint64_t), alignof(uint64_t), n);
        interest = place(sizeof(uint64_t), alignof(uint64_t), n);
        hierarchyInterest = place(sizeof(uint32_t), alignof(uint32_t), n);
        scaleKinds = place(sizeof(uint8_t), alignof(uint8_t), n);
        nextIndices = place(sizeof(int32_t), alignof(int32_t), n);
        previousIndices = place(sizeof(int32_t), alignof(int32_t), n);
        total = AlignUp(offset, 16);
    }
};

// The offset counts bytes from the header, not elements. The pointers lead into the block itself,
// so a bytewise copy of a block would still refer to the old one.
template <class T>
inline T* ArrayAt(TransformHierarchy* hierarchy, size_t offset)
{
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(hierarchy) + offset);
}

std::atomic<uint64_t> s_NextSerial{1};

inline bool IsSlotInRange(const TransformHierarchy& hierarchy, int32_t slot)
{
    return slot >= 0 && static_cast<uint32_t>(slot) < hierarchy.capacity;
}
} // namespace

// A capacity above the limit returns null before anything is allocated. A capacity of 0 is
// accepted and gives a block whose free chain is empty.
TransformHierarchy* TransformHierarchy::Create(uint32_t capacity, MemLabelId label)
{
    FAIL_IF_V(capacity > kMaxHierarchyCapacity, nullptr, "Transform hierarchy of %u transforms refused (at most %u)",
              capacity, kMaxHierarchyCapacity);
    const BlockLayout layout(capacity);
    void* memory = TEVRA_MALLOC_ALIGNED(label, layout.total, 16);
    TransformHierarchy* hierarchy = new (memory) TransformHierarchy();

    hierarchy->fence = JobFence();
    hierarchy->capacity = capacity;
    hierarchy->localTransforms = ArrayAt<TransformTRS>(hierarchy, layout.localTransforms);
    hierarchy->parentIndices = ArrayAt<int32_t>(hierarchy, layout.parentIndices);
    hierarchy->deepCount = ArrayAt<int32_t>(hierarchy, layout.deepCount);
    hierarchy->transforms = ArrayAt<Transform*>(hierarchy, layout.transforms);
    hierarchy->changed = ArrayAt<uint64_t>(hierarchy, layout.changed);
    hierarchy->interest = ArrayAt<uint64_t>(hierarchy, layout.interest);
    hierarchy->hierarchyInterest = ArrayAt<uint32_t>(hierarchy, layout.hierarchyInterest);
    hierarchy->scaleKinds = ArrayAt<uint8_t>(hierarchy, layout.scaleKinds);
    hierarchy->nextIndices = ArrayAt<int32_t>(hierarchy, layout.nextIndices);
    hierarchy->previousIndices = ArrayAt<int32_t>(hierarchy, layout.previousIndices);

    // Free slots hold nothing that a reader could take for a transform.
    memset(hierarchy->localTransforms, 0, sizeof(TransformTRS) * capacity);
    memset(hierarchy->deepCount, 0, sizeof(int32_t) * capacity);
    memset(hierarchy->transforms, 0, sizeof(Transform*) * capacity);
    memset(hierarchy->changed, 0, sizeof(uint64_t) * capacity);
    memset(hierarchy->interest, 0, sizeof(uint64_t) * capacity);
    memset(hierarchy->hierarchyInterest, 0, sizeof(uint32_t) * capacity);
    memset(hierarchy->scaleKinds, 0, capacity);
    // Ascending order makes slot 0 the first one handed out, as the root must be. For capacity 3
    // next ends up as {1, 2, -1} and previous as {-1, 0, 1}.
    for (uint32_t i = 0; i < capacity; ++i)
    {
        const int32_t slot = static_cast<int32_t>(i);
        hierarchy->parentIndices[i] = -1;
        hierarchy->previousIndices[i] = slot - 1;
        hierarchy->nextIndices[i] = slot + 1;
    }
    if (capacity > 0)
        hierarchy->nextIndices[capacity - 1] = -1;
    hierarchy->firstFree = capacity > 0 ? 0 : -1;

    hierarchy->queueIndex = -1;
    hierarchy->changedSystems = 0;
    hierarchy->localOnlySystems = 0;
    hierarchy->positionSystems = 0;
    hierarchy->rotationSystems = 0;
    hierarchy->scaleSystems = 0;
    hierarchy->interestedSystems = 0;
    hierarchy->label = label;
    hierarchy->serial = s_NextSerial.fetch_add(1, std::memory_order_relaxed);
    // Must follow the zeroing of the system masks above, which would otherwise wipe the copies
    // taken from the change dispatch.
    GetTransformChangeDispatch().RegisterHierarchy(*hierarchy);
    return hierarchy;
}

void TransformHierarchy::Destroy(TransformHierarchy* hierarchy)
{
    if (hierarchy == nullptr)
        return;
    CompleteFence(hierarchy);
    if (HasTransformChangeDispatch())
        GetTransformChangeDispatch().UnqueueHierarchy(*hierarchy);
    // The label lives inside the block, so it is copied out before the destructor runs.
    const MemLabelId label = hierarchy->label;
    hierarchy->~TransformHierarchy();
    TEVRA_FREE(label, hierarchy);
}

// Moves the free head past lastSlot, which must therefore be a free slot. On a fresh block of 4,
// lastSlot 1 leaves firstFree at 2 and detaches the run 0, 1; the old head already had previous
// -1.
void TransformHierarchy::TakeFreeChain(TransformHierarchy& hierarchy, int32_t lastSlot)
{
    FAIL_IF(!IsSlotInRange(hierarchy, lastSlot), "TakeFreeChain: slot %d outside the hierarchy (%u slots)", lastSlot,
            hierarchy.capacity);
    const int32_t newHead = hierarchy.nextIndices[lastSlot];
    if (newHead != -1)
        hierarchy.previousIndices[newHead] = -1;
    hierarchy.firstFree = newHead;
    hierarchy.nextIndices[lastSlot] = -1;
}

// The run must already be cut loose, because its outer links are overwritten without regard to old
// neighbours. Parent indices and deep counts are left to the caller.
void TransformHierarchy::InsertChainAfter(TransformHierarchy& hierarchy, int32_t a, int32_t first, int32_t last)
{
    const int32_t after = hierarchy.nextIndices[a];
    hierarchy.nextIndices[last] = after;
    if (after != -1)
        hierarchy.previousIndices[after] = last;
    hierarchy.nextIndices[a] = first;
    hierarchy.previousIndices[first] = a;
}

// Links inside the run survive, so it can go on to InsertChainAfter or FreeChain. firstFree is not
// updated, so the run must not start at the free head.
void TransformHierarchy::UnlinkChain(TransformHierarchy& hierarchy, int32_t first, int32_t last)
{
    const int32_t before = hierarchy.previousIndices[first];
    const int32_t after = hierarchy.nextIndices[last];
    if (before != -1)
        hierarchy.nextIndices[before] = after;
    if (after != -1)
        hierarchy.previousIndices[after] = before;
    hierarchy.previousIndices[first] = -1;
    hierarchy.nextIndices[last] = -1;
}

// Expects a run already cut out by UnlinkChain, since the link behind last is overwritten. Local
// values and scale kinds are left as they are, because CopySubtree rewrites both on reuse. The
// zero deep count makes CopySubtree refuse a freed slot.
void TransformHierarchy::FreeChain(TransformHierarchy& hierarchy, int32_t first, int32_t last)
{
    // A freed slot keeps no transform and no pending change.
    for (int32_t slot = first;; slot = hierarchy.nextIndices[slot])
    {
        hierarchy.transforms[slot] = nullptr;
        hierarchy.changed[slot] = 0;
        hierarchy.interest[slot] = 0;
        hierarchy.hierarchyInterest[slot] = 0;
        hierarchy.deepCount[slot] = 0;
        hierarchy.parentIndices[slot] = -1;
        if (slot == last || hierarchy.nextIndices[slot] == -1)
            break;
    }
    const int32_t head = hierarchy.firstFree;
    hierarchy.nextIndices[last] = head;
    if (head != -1)
        hierarchy.previousIndices[head] = last;
    hierarchy.previousIndices[first] = -1;
    hierarchy.firstFree = first;
}

// Climbs parentIndices, so it must run while those links still describe the tree being adjusted.
// Hooking a subtree of 3 under slot 5 means delta 3 starting at 5. Slot -1 does nothing.
void TransformHierarchy::AddToDeepCounts(TransformHierarchy& hierarchy, int32_t slot, int32_t delta)
{
    for (int32_t s = slot; s != -1; s = hierarchy.parentIndices[s])
        hierarchy.deepCount[s] += delta;
}

// Takes deepCount[slot] steps along the chain, so links and counts must be right beforehand. A
// father outside the run is found by its m_HierarchyIndex, which must already refer to this
// hierarchy.
void TransformHierarchy::FixIndices(TransformHierarchy& hierarchy, int32_t slot)
{
    int32_t s = slot;
    for (int32_t remaining = hierarchy.deepCount[slot]; remaining > 0 && s != -1;
         --remaining, s = hierarchy.nextIndices[s])
    {
        Transform* transform = hierarchy.transforms[s];
        if (transform == nullptr)
            continue;
        transform->m_Hierarchy = &hierarchy;
        transform->m_HierarchyIndex = static_cast<uint32_t>(s);
        const Transform* father = transform->m_Father;
        // Pre-order: a father inside the run was fixed before its children.
        hierarchy.parentIndices[s] =
            (s == 0 || father == nullptr) ? -1 : static_cast<int32_t>(father->m_HierarchyIndex);
    }
}

// On failure first and last are -1 and the destination is untouched. The source keeps its slots,
// and the transforms are not repointed here. Copied parent indices are still source slot numbers,
// so FixIndices has to run on the destination afterwards.
void TransformHierarchy::CopySubtree(const TransformHierarchy& source, int32_t sourceSlot,
                                     TransformHierarchy& destination, const TransformCopyOptions& options,
                                     int32_t& first, int32_t& last)
{
    first = -1;
    last = -1;
    FAIL_IF(!IsSlotInRange(source, sourceSlot), "CopySubtree: source slot %d outside the hierarchy (%u slots)",
            sourceSlot, source.capacity);
    const int32_t count = source.deepCount[sourceSlot];
    FAIL_IF(count <= 0, "CopySubtree: source slot %d holds no transform", sourceSlot);

    // The destination must have room; find the last free slot the copy takes before writing.
    int32_t lastTaken = destination.firstFree;
    // Follows count - 1 links: for 3 transforms and free slots 0 to 4 it stops on slot 2. Running
    // out of slots yields -1.
    for (int32_t i = 1; i < count && lastTaken != -1; ++i)
        lastTaken = destination.nextIndices[lastTaken];
    FAIL_IF(lastTaken == -1, "CopySubtree: %d transforms do not fit into the destination hierarchy (%u slots)", count,
            destination.capacity);

    uint64_t changedSystems = 0;
    uint64_t interestedSystems = 0;
    int32_t s = sourceSlot;
    int32_t d = destination.firstFree;
    for (int32_t i = 0; i < count; ++i)
    {
        destination.localTransforms[d] = source.localTransforms[s];
        destination.scaleKinds[d] = source.scaleKinds[s];
        destination.deepCount[d] = source.deepCount[s];
        destination.transforms[d] = source.transforms[s];
        destination.parentIndices[d] = source.parentIndices[s];

        uint64_t interest = source.interest[s];
        uint32_t hierarchyInterest = source.hierarchyInterest[s];
        if (options.filter)
        {
            interest &= options.keptInterest;
            hierarchyInterest &= options.keptHierarchyInterest;
        }
        // extraChanged applies whether or not the filter is set, but a bit survives only where the
        // slot is interested: interest 0110, extraChanged 0100 and source changed 0001 give 0100.
        const uint64_t changed = interest & (options.extraChanged | source.changed[s]);
        destination.interest[d] = interest;
        destination.changed[d] = changed;
        destination.hierarchyInterest[d] = hierarchyInterest;
        changedSystems |= changed;
        interestedSystems |= interest;

        s = source.nextIndices[s];
        if (i + 1 < count)
            d = destination.nextIndices[d];
    }
    // ORed rather than assigned, as the destination may already hold other transforms. Queueing
    // the hierarchy with the change dispatch is left to the caller.
    destination.changedSystems |= changedSystems;
    destination.interestedSystems |= interestedSystems;

    first = destination.firstFree;
    last = lastTaken;
    TakeFreeChain(destination, lastTaken);
}

// One or three negative signs make a scale odd-negative, whatever its sizes: (-1, -1, -1) gives 6,
// while (-1, -1, 1) has an even count and gives 2. signbit also counts -0 as negative.
uint8_t CalculateTransformScaleKind(float x, float y, float z)
{
    constexpr float kEpsilon = 0.0001f;
    const bool negative = (std::signbit(x) != std::signbit(y)) != std::signbit(z);
    if (negative)
        return static_cast<uint8_t>(kNonUniformScaleTransform) | static_cast<uint8_t>(kOddNegativeScaleTransform);
    // Closeness within a tolerance does not carry over, so all three pairs are compared: 1,
    // 1.00008 and 1.00016 differ by 0.00008 between neighbours but by 0.00016 end to end.
    const bool nonUniform = std::fabs(x - y) > kEpsilon || std::fabs(y - z) > kEpsilon || std::fabs(z - x) > kEpsilon;
    if (nonUniform)
        return kNonUniformScaleTransform;
    if (std::fabs(x - 1.0f) <= kEpsilon && std::fabs(y - 1.0f) <= kEpsilon && std::fabs(z - 1.0f) <= kEpsilon)
        return kNoScaleTransform;
    return kUniformScaleTransform;
}

// Mirroring cancels in pairs, hence the xor: kind 6 under a parent of kind 6 gives 2. Classes are
// combined, not values, so a scale of 2 under a scale of 0.5 still reports uniform, 1.
uint8_t CalculateWorldScaleKind(const TransformHierarchy& hierarchy, int32_t slot)
{
    uint32_t kind = hierarchy.scaleKinds[slot];
    for (int32_t a = hierarchy.parentIndices[slot]; a != -1; a = hierarchy.parentIndices[a])
    {
        const uint32_t b = hierarchy.scaleKinds[a];
        kind = ((kind ^ b) & kOddNegativeScaleTransform) | ((kind | b) & ~uint32_t(kOddNegativeScaleTransform));
    }
    if ((kind & kNonUniformScaleTransform) != 0)
        kind &= ~uint32_t(kUniformScaleTransform);
    return static_cast<uint8_t>(kind);
}
