/*
 * Calls registered systems back at once for the slots they are interested in, instead of queueing
 * changes for later collection. Registration gives a system a bit and a set of kinds; the interest
 * methods put that bit into the hierarchyInterest of slots, by hand or through the component types
 * of the game object. A dispatch method then walks a subtree, a parent chain or a single slot and
 * hands each matching system the slots that carry its bit. No method here completes the
 * hierarchy's fence, so the caller must have done so.
 */
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include <atomic>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

// ---- the global instance -----------------------------------------------------------------

namespace
{
TransformHierarchyChangeDispatch* s_HierarchyChangeDispatch = nullptr;

// The getter may have come here before the start-up callback; the null test then keeps the
// existing instance and its registrations.
void CreateHierarchyChangeDispatch(void*)
{
    if (s_HierarchyChangeDispatch == nullptr)
        s_HierarchyChangeDispatch = TEVRA_NEW(TransformHierarchyChangeDispatch, kMemDefault)();
}

// Clearing the pointer makes HasTransformHierarchyChangeDispatch report false after shutdown.
// Calling the getter after that would build a new instance.
void DestroyHierarchyChangeDispatch(void*)
{
    TEVRA_DELETE(s_HierarchyChangeDispatch, kMemDefault);
    s_HierarchyChangeDispatch = nullptr;
}

// Before the registrations (order 0 and later) that take system slots.
StaticCallbackNode s_HierarchyChangeDispatchNode(&CreateHierarchyChangeDispatch, &DestroyHierarchyChangeDispatch, -2);
} // namespace

TransformHierarchyChangeDispatch& GetTransformHierarchyChangeDispatch()
{
    // Code that runs before the start-up walk still gets a working instance; the shutdown
    // callback frees it either way.
    if (s_HierarchyChangeDispatch == nullptr)
        CreateHierarchyChangeDispatch(nullptr);
    return *s_HierarchyChangeDispatch;
}

bool HasTransformHierarchyChangeDispatch()
{
    return s_HierarchyChangeDispatch != nullptr;
}

// ---- registration ------------------------------------------------------------------------

namespace
{
inline bool IsValidSystemIndex(int32_t systemIndex)
{
    return systemIndex >= 0 && systemIndex < TransformHierarchyChangeDispatch::kMaxSystems;
}

// Requires an index that IsValidSystemIndex accepts, since shifting by a negative amount or by the
// full width is undefined. Index 5 gives 32.
inline uint32_t SystemBit(int32_t systemIndex)
{
    return uint32_t(1) << systemIndex;
}
} // namespace

TransformHierarchyChangeDispatch::TransformHierarchyChangeDispatch()
    : m_RegisteredSystems(0), m_TypeSystems(0), m_TypeMasks(kMemHashMap)
{
    for (System& system : m_Systems)
    {
        system.kinds = 0;
        system.callback = nullptr;
    }
}

TransformHierarchyChangeDispatch::~TransformHierarchyChangeDispatch() = default;

// Takes the lowest free index: with 0, 1 and 2 in use and 1 released, the next system gets 1.
// Dispatch runs in index order, so the index also decides who is called first.
int32_t TransformHierarchyChangeDispatch::RegisterSystem(const char* name, uint32_t kinds, Callback* callback)
{
    FAIL_IF_V(callback == nullptr && kinds != 0, -1,
              "TransformHierarchyChangeDispatch: system '%s' registered without a callback",
              name != nullptr ? name : "");
    int32_t index = -1;
    for (int32_t i = 0; i < kMaxSystems; ++i)
    {
        if (m_Systems[i].kinds == 0)
        {
            index = i;
            break;
        }
    }
    FAIL_IF_V(index < 0, -1, "TransformHierarchyChangeDispatch only supports up to 31 systems");

    System& system = m_Systems[index];
    system.kinds = kinds;
    system.callback = callback;
    system.name = name != nullptr ? name : "";
    m_RegisteredSystems |= SystemBit(index);
    return index;
}

// The type is checked first so that a refused call uses up no index. Just the tables change here;
// slots pick up the bit when AddInterestsForType or RecomputeInterests runs for them.
int32_t TransformHierarchyChangeDispatch::RegisterSystemForType(const char* name, const TypeRecord* type,
                                                                uint32_t kinds, Callback* callback)
{
    FAIL_IF_V(type == nullptr, -1, "TransformHierarchyChangeDispatch: system '%s' registered for no component type",
              name != nullptr ? name : "");
    const int32_t index = RegisterSystem(name, kinds, callback);
    if (index < 0)
        return index;

    const uint32_t bit = SystemBit(index);
    m_TypeSystems |= bit;
    AddSystemToTypeMasks(m_TypeMasks, type, bit);
    return index;
}

// The caller's variable becomes -1, so a second call with it does nothing. Another index out of
// range is logged and left as it is.
void TransformHierarchyChangeDispatch::UnregisterSystem(int32_t& systemIndex)
{
    if (systemIndex == -1)
        return;
    FAIL_IF(!IsValidSystemIndex(systemIndex), "TransformHierarchyChangeDispatch: cannot unregister system %d",
            systemIndex);

    const uint32_t bit = SystemBit(systemIndex);
    m_RegisteredSystems &= ~bit;
    System& system = m_Systems[systemIndex];
    system.kinds = 0;
    system.callback = nullptr;
    system.name.clear();
    systemIndex = -1;
    // A reused index must not stay marked as type-driven, or RecomputeInterests would erase
    // interests that its next holder set by hand.
    if (m_TypeSystems & bit)
    {
        for (auto& entry : m_TypeMasks)
            entry.second &= ~bit;
        m_TypeSystems &= ~bit;
    }
}

const core::string& TransformHierarchyChangeDispatch::GetSystemName(int32_t systemIndex) const
{
    static const core::string s_NoName;
    FAIL_IF_V(!IsValidSystemIndex(systemIndex), s_NoName, "TransformHierarchyChangeDispatch: no system %d",
              systemIndex);
    return m_Systems[systemIndex].name;
}

// ---- interests -----------------------------------------------------------------------------

void TransformHierarchyChangeDispatch::SetSystemInterested(TransformHierarchy& hierarchy, uint32_t slot,
                                                           int32_t systemIndex, bool interested) const
{
    FAIL_IF(!IsValidSystemIndex(systemIndex), "TransformHierarchyChangeDispatch: no system %d", systemIndex);
    FAIL_IF(slot >= hierarchy.capacity, "TransformHierarchyChangeDispatch: slot %u is outside a hierarchy of %u", slot,
            hierarchy.capacity);
    // A bit set here survives RecomputeInterests unless it belongs to a type system, whose bits
    // are rebuilt from the components.
    if (interested)
        hierarchy.hierarchyInterest[slot] |= SystemBit(systemIndex);
    else
        hierarchy.hierarchyInterest[slot] &= ~SystemBit(systemIndex);
}

bool TransformHierarchyChangeDispatch::GetSystemInterested(const TransformHierarchy& hierarchy, uint32_t slot,
                                                           int32_t systemIndex) const
{
    FAIL_IF_V(!IsValidSystemIndex(systemIndex), false, "TransformHierarchyChangeDispatch: no system %d", systemIndex);
    FAIL_IF_V(slot >= hierarchy.capacity, false,
              "TransformHierarchyChangeDispatch: slot %u is outside a hierarchy of %u", slot, hierarchy.capacity);
    return (hierarchy.hierarchyInterest[slot] & SystemBit(systemIndex)) != 0;
}

// ORs bits in and removes none, which fits a component being added. A removal needs the recompute
// methods, because another component may still call for the same bit.
void TransformHierarchyChangeDispatch::AddInterestsForType(TransformHierarchy& hierarchy, uint32_t slot,
                                                           const TypeRecord* type) const
{
    if (type == nullptr)
        return;
    FAIL_IF(slot >= hierarchy.capacity, "TransformHierarchyChangeDispatch: slot %u is outside a hierarchy of %u", slot,
            hierarchy.capacity);
    auto found = m_TypeMasks.find(type->runtimeTypeIndex);
    if (found != m_TypeMasks.end())
        hierarchy.hierarchyInterest[slot] |= found->second;
}

// A type without an entry in m_TypeMasks has no system waiting for it, so the walk over the
// components is skipped.
void TransformHierarchyChangeDispatch::RecomputeInterestsForType(TransformHierarchy& hierarchy, uint32_t slot,
                                                                 const TypeRecord* type) const
{
    if (type == nullptr || !m_TypeMasks.contains(type->runtimeTypeIndex))
        return;
    RecomputeInterests(hierarchy, slot);
}

void TransformHierarchyChangeDispatch::RecomputeInterests(TransformHierarchy& hierarchy, uint32_t slot) const
{
    FAIL_IF(slot >= hierarchy.capacity, "TransformHierarchyChangeDispatch: slot %u is outside a hierarchy of %u", slot,
            hierarchy.capacity);
    // Bits set by hand are kept and type-driven ones rebuilt: with interest 1011, type systems
    // 0011 and components asking for 0001 the slot ends with 1001. A slot without a transform
    // keeps just its manual bits.
    const uint32_t mask = (hierarchy.hierarchyInterest[slot] & ~m_TypeSystems) |
                          CollectTransformTypeMasks(hierarchy.transforms[slot], m_TypeMasks);
    // The stores are fenced on both sides, as for the change dispatch's interests.
    AtomicMemoryBarrier();
    hierarchy.hierarchyInterest[slot] = mask;
    AtomicMemoryBarrier();
}

// ---- dispatch ------------------------------------------------------------------------------

namespace
{
// Pair buffers of up to this many entries live on the stack.
constexpr uint32_t kStackPairCount = 124;

// A pair buffer: on the stack for short runs, from the temporary allocator beyond.
class PairBuffer
{
public:
    // 124 pairs still use the stack array; 125 go to the temporary allocator.
    explicit PairBuffer(uint32_t count)
        : m_Pairs(count <= kStackPairCount
                      ? m_Stack
                      : static_cast<TransformAccess*>(TEVRA_MALLOC_ALIGNED(
                            kMemTempAlloc, sizeof(TransformAccess) * count, alignof(TransformAccess))))
    {
    }
    ~PairBuffer()
    {
        if (m_Pairs != m_Stack)
            TEVRA_FREE(kMemTempAlloc, m_Pairs);
    }
    // m_Pairs either points into this object's own m_Stack or owns an allocated block, so a copy
    // would refer to the other object's array or free the block twice.
    PairBuffer(const PairBuffer&) = delete;
    PairBuffer& operator=(const PairBuffer&) = delete;

    TransformAccess* Get() { return m_Pairs; }

private:
    TransformAccess m_Stack[kStackPairCount];
    TransformAccess* m_Pairs;
};
} // namespace

// Systems run in index order, each with its own walk and at most one call: if slots 4, 5 and 7 are
// visited and 4 and 7 carry the bit, the callback gets two pairs. The buffer is refilled for the
// next system, so a callback must copy what it wants to keep. Links and interest bits are read
// live, so later systems see a callback's changes, and the block must survive the callbacks.
template <class NextSlot>
void TransformHierarchyChangeDispatch::DispatchAlong(TransformHierarchy& hierarchy, int32_t first, uint32_t count,
                                                     uint32_t kinds, NextSlot next) const
{
    PairBuffer buffer(count);
    TransformAccess* pairs = buffer.Get();
    for (int32_t system = 0; system < kMaxSystems; ++system)
    {
        // Read afresh each time: an earlier callback may have unregistered a system.
        const System& record = m_Systems[system];
        if ((record.kinds & kinds) == 0 || record.callback == nullptr)
            continue;
        const uint32_t bit = SystemBit(system);
        uint32_t collected = 0;
        int32_t slot = first;
        // The count ends a subtree, whose chain may run on into a sibling; the sign test ends the
        // walk if the links run out first.
        for (uint32_t left = count; left > 0 && slot >= 0; --left, slot = next(slot))
        {
            if (hierarchy.hierarchyInterest[slot] & bit)
                pairs[collected++] = TransformAccess{&hierarchy, static_cast<uint32_t>(slot)};
        }
        if (collected != 0)
            record.callback(pairs, collected);
    }
}

// Follows the depth-first chain, so the slot itself comes first and parents come before children.
// Links and deep counts must be consistent at the time of the call; a freed slot has count 0 and
// is refused. A negative slot is ignored silently.
void TransformHierarchyChangeDispatch::DispatchSubtree(TransformHierarchy& hierarchy, int32_t slot,
                                                       uint32_t kinds) const
{
    if (slot < 0)
        return;
    FAIL_IF(uint32_t(slot) >= hierarchy.capacity,
            "TransformHierarchyChangeDispatch: slot %d is outside a hierarchy of %u", slot, hierarchy.capacity);
    const int32_t count = hierarchy.deepCount[slot];
    FAIL_IF(count <= 0 || uint32_t(count) > hierarchy.capacity,
            "TransformHierarchyChangeDispatch: slot %d has a subtree of %d", slot, count);
    const int32_t* nextIndices = hierarchy.nextIndices;
    DispatchAlong(hierarchy, slot, static_cast<uint32_t>(count), kinds,
                  [nextIndices](int32_t s) { return nextIndices[s]; });
}

// The chain is measured first because DispatchAlong needs the length for its buffer. For slot 6
// with parent 2 and root 0 the length is 3, and the pairs arrive in the order 6, 2, 0.
void TransformHierarchyChangeDispatch::DispatchSelfAndParents(TransformHierarchy& hierarchy, int32_t slot,
                                                              uint32_t kinds) const
{
    if (slot < 0)
        return;
    FAIL_IF(uint32_t(slot) >= hierarchy.capacity,
            "TransformHierarchyChangeDispatch: slot %d is outside a hierarchy of %u", slot, hierarchy.capacity);
    uint32_t chainLength = 0;
    for (int32_t current = slot; current >= 0; current = hierarchy.parentIndices[current])
    {
        // A chain longer than the hierarchy loops.
        FAIL_IF(uint32_t(current) >= hierarchy.capacity || ++chainLength > hierarchy.capacity,
                "TransformHierarchyChangeDispatch: the parent chain of slot %d is broken", slot);
    }
    const int32_t* parentIndices = hierarchy.parentIndices;
    DispatchAlong(hierarchy, slot, chainLength, kinds, [parentIndices](int32_t s) { return parentIndices[s]; });
}

// Needs no pair buffer, as each callback gets one pair. Kinds and interest are read again for each
// system, so an earlier callback can still unregister a later system or clear its bit.
void TransformHierarchyChangeDispatch::DispatchSingle(TransformHierarchy& hierarchy, int32_t slot, uint32_t kinds) const
{
    if (slot < 0)
        return;
    FAIL_IF(uint32_t(slot) >= hierarchy.capacity,
            "TransformHierarchyChangeDispatch: slot %d is outside a hierarchy of %u", slot, hierarchy.capacity);
    for (int32_t system = 0; system < kMaxSystems; ++system)
    {
        const System& record = m_Systems[system];
        if ((hierarchy.hierarchyInterest[slot] & SystemBit(system)) == 0 || (record.kinds & kinds) == 0 ||
            record.callback == nullptr)
            continue;
        const TransformAccess pair{&hierarchy, static_cast<uint32_t>(slot)};
        record.callback(&pair, 1);
    }
}
