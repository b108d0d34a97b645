/*
 * Keeps each transform tree's local position, rotation and scale in a shared TransformHierarchy,
 * one slot per transform, with staging fields on the transform itself while it has no slot. Father
 * and child links on the transforms are the source of the layout: RebuildHierarchy walks them and
 * fills a new storage block, and accessors trigger that on demand. Growing, clearing or destroying
 * storage goes through DestroyTransformHierarchyDetaching, which saves slot values back to staging
 * for transforms still attached to it. Code that touches slots completes the hierarchy's fence
 * first, and changes are reported through two dispatch objects, one for value changes and one for
 * storage changes.
 */
#include "Runtime/Transform/Transform.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include <algorithm>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformWorldSpace.h"

namespace
{
// Number of the change system registered by InitTransformClass, or -1 while none is registered.
int32_t s_HasChangedDeprecatedSystem = -1;

inline uint64_t HasChangedDeprecatedBit()
{
    // With system 3 the mask is 1 << 3 = 8. With -1 it is 0, so callers can OR it in or clear it
    // without testing for registration.
    return s_HasChangedDeprecatedSystem >= 0 ? uint64_t(1) << s_HasChangedDeprecatedSystem : 0;
}

// Marks a transform while a new hierarchy is being laid out, so that a transform reached
// twice (a child listed twice, links that form a cycle) is taken once. Never dereferenced.
char s_LayoutMarkerStorage;
// The address of a static byte cannot equal that of a real hierarchy, so comparing pointers is
// enough to recognise a visited transform.
TransformHierarchy* const kLayoutMarker = reinterpret_cast<TransformHierarchy*>(&s_LayoutMarkerStorage);

// Removes every entry of the transform from a child list (corrupt data may list it twice).
void EraseAllEntries(Transform::TransformComList& children, const Transform* transform)
{
    children.erase(std::remove(children.begin(), children.end(), transform), children.end());
}

// One planned slot of a hierarchy being rebuilt; its position in the layout array becomes the slot
// number.
struct LayoutEntry
{
    Transform* transform;
    // Slot of the father in the new layout, -1 for the root. A father is placed before its
    // children, so this is smaller than the entry's own slot.
    int32_t parentSlot;
    // Where the transform's values are copied from. Null means there is no usable old slot, and
    // the staging fields are used instead.
    TransformHierarchy* oldHierarchy;
    uint32_t oldIndex;
};

// --- Class registration ---

void OnDidAddComponent(Object* receiver, int, MessageData& data)
{
    Transform* transform = static_cast<Transform*>(receiver);
    TransformHierarchy* hierarchy = transform->GetTransformHierarchy();
    Object* added = data.GetObject();
    // Without a slot there is nowhere to record interests. RebuildHierarchy computes them when it
    // creates a slot from staging.
    if (hierarchy == nullptr || added == nullptr)
        return;
    TransformHierarchy::CompleteFence(hierarchy);
    const uint32_t slot = transform->GetTransformIndex();
    GetTransformChangeDispatch().AddInterestsForType(*hierarchy, slot, added->GetType());
    GetTransformHierarchyChangeDispatch().AddInterestsForType(*hierarchy, slot, added->GetType());
}

void OnDidRemoveComponent(Object* receiver, int, MessageData& data)
{
    Transform* transform = static_cast<Transform*>(receiver);
    TransformHierarchy* hierarchy = transform->GetTransformHierarchy();
    Object* removed = data.GetObject();
    if (hierarchy == nullptr || removed == nullptr)
        return;
    TransformHierarchy::CompleteFence(hierarchy);
    // Read only after the fence has completed, like the slot data that the two dispatches then
    // work on.
    const uint32_t slot = transform->GetTransformIndex();
    GetTransformChangeDispatch().RecomputeInterestsForType(*hierarchy, slot, removed->GetType());
    GetTransformHierarchyChangeDispatch().RecomputeInterestsForType(*hierarchy, slot, removed->GetType());
}

void InitTransformClass()
{
    // Messages are numbered before the class callbacks run; a program without the message
    // registry has nobody to send them.
    if (kOnDidAddComponent.GetMessageID() >= 0 && kOnDidRemoveComponent.GetMessageID() >= 0)
    {
        MessageHandler& handler = GetMessageHandler();
        handler.RegisterMessageCallback(TypeOf<Transform>(), kOnDidAddComponent, &OnDidAddComponent,
                                        TypeOf<Component>());
        handler.RegisterMessageCallback(TypeOf<Transform>(), kOnDidRemoveComponent, &OnDidRemoveComponent,
                                        TypeOf<Component>());
        // Registered after the support bits were filled (a program that builds them before
        // the class callbacks): fill them again so that the handlers are reached.
        if (handler.IsSupportTableBuilt())
            handler.BuildSupportTable();
    }
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    s_HasChangedDeprecatedSystem = dispatch.RegisterSystem(
        "gHasChangedDeprecatedSystem", kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale);
    // This replaces the whole excluded mask, while CleanupTransformClass removes only its own bit
    // and keeps the others.
    dispatch.SetExcludedSystems(HasChangedDeprecatedBit());
}

void CleanupTransformClass()
{
    if (HasTransformChangeDispatch())
    {
        TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
        // The bit is derived from s_HasChangedDeprecatedSystem, so it has to be cleared from the
        // mask before that number is reset to -1 below.
        dispatch.SetExcludedSystems(dispatch.GetExcludedSystems() & ~HasChangedDeprecatedBit());
        dispatch.UnregisterSystem(s_HasChangedDeprecatedSystem);
    }
    s_HasChangedDeprecatedSystem = -1;
}

// The top of the father chain. Links that loop (corrupt data) are cut at the starting
// transform, which becomes a root, so that no walk up the chain runs forever.
Transform* FindTopOfFatherChain(Transform* start)
{
    // Two walkers climb the chain, one a step at a time and one two steps. Without a loop the fast
    // one reaches a transform with no parent; in a loop they must meet. For A to B to C and back
    // to A, starting at A, the pairs (slow, fast) are (B, C), (C, B), (A, A), and the search
    // stops.
    Transform* slow = start;
    Transform* fast = start;
    for (;;)
    {
        if (fast->GetParent() == nullptr)
            return fast;
        fast = fast->GetParent();
        if (fast->GetParent() == nullptr)
            return fast;
        fast = fast->GetParent();
        slow = slow->GetParent();
        if (slow == fast)
            break;
    }
    TEVRA_LOG_ERROR_OBJECT(start->GetInstanceID(), "Transform '%s' is its own ancestor; it is detached from its parent",
                           start->GetName());
    // The parent's child list is found through start's parent link, so the entry is erased before
    // that link is cleared.
    EraseAllEntries(start->GetParent()->GetChildrenInternal(), start);
    start->SetParentInternal(nullptr);
    return start;
}
} // namespace

int32_t GetHasChangedDeprecatedSystem()
{
    return s_HasChangedDeprecatedSystem;
}

// Frees a hierarchy without losing the values of transforms that still live in it. Afterwards
// those transforms have no storage, and their next access builds a new one from staging.
void DestroyTransformHierarchyDetaching(TransformHierarchy* hierarchy)
{
    if (hierarchy == nullptr)
        return;
    TransformHierarchy::CompleteFence(hierarchy);
    for (uint32_t slot = 0; slot < hierarchy->capacity; ++slot)
    {
        Transform* transform = hierarchy->transforms[slot];
        // Both the pointer and the index must match. RebuildHierarchy has already pointed the
        // moved transforms at the new storage when it calls this, and overwriting their staging or
        // clearing their link would undo that move.
        if (transform != nullptr && transform->m_Hierarchy == hierarchy && transform->m_HierarchyIndex == slot)
        {
            // Reads through m_Hierarchy, so it has to run before the link is set to null.
            transform->CopySlotToStaging();
            transform->m_Hierarchy = nullptr;
        }
    }
    TransformHierarchy::Destroy(hierarchy);
}

// A new transform has no slot, only identity values in staging. Storage is created on the first
// access or in AwakeFromLoad.
Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode),
      m_Hierarchy(nullptr),
      m_HierarchyIndex(0),
      m_LocalRotation(Quaternionf::identity()),
      m_LocalPosition(0.0f, 0.0f, 0.0f),
      m_LocalScale(1.0f, 1.0f, 1.0f),
      m_Children(label),
      m_Father(nullptr),
      m_SceneRootNode(this),
      m_Scene(nullptr)
{
}

Transform::~Transform() = default;

void Transform::OnTransformReplaced() {}

void Transform::SaveWorldRectForParentChange() {}

void Transform::RestoreWorldRectAfterParentChange() {}

// --- Storage ---

TransformAccess Transform::GetTransformAccess() const
{
    // Storage is created lazily, even from a const accessor. The rebuild can fail to allocate, so
    // the returned hierarchy may be null and callers in this class test for it.
    if (m_Hierarchy == nullptr)
        const_cast<Transform*>(this)->RebuildHierarchy();
    TransformHierarchy::CompleteFence(m_Hierarchy);
    return TransformAccess{m_Hierarchy, m_HierarchyIndex};
}

TransformAccess Transform::GetTransformAccessNoFence() const
{
    // Same lazy creation as GetTransformAccess, but waiting on the fence is left to the caller.
    if (m_Hierarchy == nullptr)
        const_cast<Transform*>(this)->RebuildHierarchy();
    return TransformAccess{m_Hierarchy, m_HierarchyIndex};
}

void Transform::CopySlotToStaging()
{
    // Needs a valid m_Hierarchy and m_HierarchyIndex. The fourth float of position and scale
    // carries no value and is not read back.
    const TransformTRS& trs = m_Hierarchy->localTransforms[m_HierarchyIndex];
    m_LocalPosition = Vector3f(trs.position[0], trs.position[1], trs.position[2]);
    m_LocalRotation = Quaternionf(trs.rotation[0], trs.rotation[1], trs.rotation[2], trs.rotation[3]);
    m_LocalScale = Vector3f(trs.scale[0], trs.scale[1], trs.scale[2]);
}

// Counterpart of CopySlotToStaging. RebuildHierarchy passes false because it sets the change bits
// itself; AwakeFromLoad passes true so that systems learn of the loaded values.
void Transform::CopyStagingToSlot(bool markChanges)
{
    TransformHierarchy& hierarchy = *m_Hierarchy;
    const int32_t slot = static_cast<int32_t>(m_HierarchyIndex);
    TransformTRS& trs = hierarchy.localTransforms[slot];
    trs.position[0] = m_LocalPosition.x;
    trs.position[1] = m_LocalPosition.y;
    trs.position[2] = m_LocalPosition.z;
    trs.position[3] = 0.0f;
    trs.rotation[0] = m_LocalRotation.x;
    trs.rotation[1] = m_LocalRotation.y;
    trs.rotation[2] = m_LocalRotation.z;
    trs.rotation[3] = m_LocalRotation.w;
    trs.scale[0] = m_LocalScale.x;
    trs.scale[1] = m_LocalScale.y;
    trs.scale[2] = m_LocalScale.z;
    trs.scale[3] = 0.0f;
    // The scale kind is derived from the scale and stored beside it, so it has to be refreshed
    // whenever the scale is written.
    hierarchy.scaleKinds[slot] = CalculateTransformScaleKind(m_LocalScale.x, m_LocalScale.y, m_LocalScale.z);
    if (!markChanges)
        return;
    // The two masks passed on differ only by the local-only systems. With local-only 1, position
    // and rotation both 2 and scale 4, the subtree mask is 6 and the first mask is 7.
    const uint64_t subtreeSystems = hierarchy.positionSystems | hierarchy.rotationSystems | hierarchy.scaleSystems;
    MarkTransformChanged(hierarchy, slot, hierarchy.localOnlySystems | subtreeSystems, subtreeSystems);
    GetTransformChangeDispatch().QueueHierarchyIfChanged(hierarchy);
}

void Transform::RebuildHierarchy()
{
    // Every transform on the way up must be listed by its father, else the pre-order walk from
    // the root would not reach this one.
    Transform* root = FindTopOfFatherChain(this);
    // Ends because FindTopOfFatherChain has already cut a looping chain.
    for (Transform* transform = this; transform->m_Father != nullptr; transform = transform->m_Father)
    {
        Transform* father = transform->m_Father;
        if (father->FindChildIndex(transform) < 0)
        {
            TEVRA_LOG_ERROR_OBJECT(transform->GetInstanceID(),
                                   "Transform '%s' was missing from its parent's children; added it",
                                   transform->GetName());
            father->m_Children.push_back(transform);
        }
    }

    // Lay the tree out in pre-order: children in m_Children order, each taken once and only
    // when it names this father.
    dynamic_array<LayoutEntry> layout(kMemTempAlloc);
    // An explicit stack instead of recursion, so the depth of the tree does not consume call
    // stack.
    dynamic_array<LayoutEntry> stack(kMemTempAlloc);
    stack.push_back(LayoutEntry{root, -1, nullptr, 0});
    while (!stack.empty())
    {
        LayoutEntry entry = stack.back();
        stack.pop_back();
        Transform* transform = entry.transform;
        // A child listed twice by the same father is pushed twice, since it is marked only when
        // taken. The second copy is dropped here.
        if (transform->m_Hierarchy == kLayoutMarker)
        {
            TEVRA_LOG_ERROR_OBJECT(transform->GetInstanceID(),
                                   "Transform '%s' is listed more than once in the hierarchy of '%s'",
                                   transform->GetName(), root->GetName());
            continue;
        }
        // The old link is saved before the marker overwrites it; both the value copy and the
        // restore after a failed allocation need it.
        entry.oldHierarchy = transform->m_Hierarchy;
        entry.oldIndex = transform->m_HierarchyIndex;
        transform->m_Hierarchy = kLayoutMarker;
        const int32_t slot = static_cast<int32_t>(layout.size());
        layout.push_back(entry);
        // Pushed last to first so that they are popped first to last, which gives slots in
        // m_Children order.
        for (size_t i = transform->m_Children.size(); i-- > 0;)
        {
            Transform* child = transform->m_Children[i];
            if (child == nullptr || child->m_Father != transform)
                continue;
            // Catches links back to a transform that has already been placed, such as an ancestor.
            if (child->m_Hierarchy == kLayoutMarker)
            {
                TEVRA_LOG_ERROR_OBJECT(child->GetInstanceID(),
                                       "Transform '%s' is listed more than once in the hierarchy of '%s'",
                                       child->GetName(), root->GetName());
                continue;
            }
            stack.push_back(LayoutEntry{child, slot, nullptr, 0});
        }
    }

    const uint32_t count = static_cast<uint32_t>(layout.size());
    TransformHierarchy* hierarchy = TransformHierarchy::Create(count, root->GetMemoryLabel());
    if (hierarchy == nullptr)
    {
        // Puts the saved links back so that no transform is left pointing at the marker. The
        // indices were not changed by the layout pass, so they need no restoring.
        for (const LayoutEntry& entry : layout)
            entry.transform->m_Hierarchy = entry.oldHierarchy;
        return;
    }
    // The layout uses slots 0 to count - 1 without gaps, so count - 1 is the last slot taken.
    TransformHierarchy::TakeFreeChain(*hierarchy, static_cast<int32_t>(count) - 1);

    // The previous hierarchies: their slots are read below and they are destroyed at the end.
    dynamic_array<TransformHierarchy*> oldHierarchies(kMemTempAlloc);
    for (LayoutEntry& entry : layout)
    {
        TransformHierarchy* old = entry.oldHierarchy;
        // A link to a slot that no longer holds this transform counts as none.
        if (old != nullptr && (entry.oldIndex >= old->capacity || old->transforms[entry.oldIndex] != entry.transform))
            entry.oldHierarchy = old = nullptr;
        // Trees joined together may come from several hierarchies, and many entries share one.
        // Each is collected once, so it is fenced once and destroyed once.
        if (old != nullptr && std::find(oldHierarchies.begin(), oldHierarchies.end(), old) == oldHierarchies.end())
        {
            TransformHierarchy::CompleteFence(old);
            oldHierarchies.push_back(old);
        }
    }

    const uint64_t deprecatedBit = HasChangedDeprecatedBit();
    for (uint32_t slot = 0; slot < count; ++slot)
    {
        const LayoutEntry& entry = layout[slot];
        Transform* transform = entry.transform;
        // Set before the values are written, because CopyStagingToSlot finds its target through
        // these two fields.
        transform->m_Hierarchy = hierarchy;
        transform->m_HierarchyIndex = slot;
        hierarchy->parentIndices[slot] = entry.parentSlot;
        hierarchy->transforms[slot] = transform;
        hierarchy->deepCount[slot] = 1;
        if (entry.oldHierarchy != nullptr)
        {
            const TransformHierarchy& old = *entry.oldHierarchy;
            // Moving between hierarchies keeps pending change bits and interests along with the
            // values, so changes not yet handled are not lost.
            hierarchy->localTransforms[slot] = old.localTransforms[entry.oldIndex];
            hierarchy->scaleKinds[slot] = old.scaleKinds[entry.oldIndex];
            hierarchy->changed[slot] = old.changed[entry.oldIndex];
            hierarchy->interest[slot] = old.interest[entry.oldIndex];
            hierarchy->hierarchyInterest[slot] = old.hierarchyInterest[entry.oldIndex];
        }
        else
        {
            transform->CopyStagingToSlot(false);
            hierarchy->changed[slot] = deprecatedBit;
            hierarchy->interest[slot] = deprecatedBit;
            hierarchy->hierarchyInterest[slot] = 0;
        }
    }
    // Adds each subtree size to its father, last slot first, so a slot's count is complete before
    // it is passed up. For A with children B and C, and D under B, the slots are A0 B1 D2 C3: C
    // makes A 2, D makes B 2, then B makes A 4.
    for (uint32_t slot = count; slot-- > 1;)
        hierarchy->deepCount[hierarchy->parentIndices[slot]] += hierarchy->deepCount[slot];

    for (uint32_t slot = 0; slot < count; ++slot)
    {
        // Only slots filled from staging need this; the others brought their interests along. It
        // runs in a second pass, when every slot already has its transform and father.
        if (layout[slot].oldHierarchy == nullptr)
        {
            GetTransformChangeDispatch().RecomputeInterests(*hierarchy, slot);
            GetTransformHierarchyChangeDispatch().RecomputeInterests(*hierarchy, slot);
        }
        // Collected after the recompute, so the hierarchy-wide masks include interests just added.
        hierarchy->changedSystems |= hierarchy->changed[slot];
        hierarchy->interestedSystems |= hierarchy->interest[slot];
    }

    GetTransformChangeDispatch().QueueHierarchyIfChanged(*hierarchy);
    // Transforms that were in a previous hierarchy but are not in this tree any more keep their
    // values in their staging fields.
    for (TransformHierarchy* old : oldHierarchies)
        DestroyTransformHierarchyDetaching(old);
    // Sent last, when the new storage is complete and the old hierarchies are gone.
    GetTransformHierarchyChangeDispatch().DispatchSubtree(*hierarchy, 0, kHierarchyChangeStorage);
}

// Moves the whole tree to storage of another capacity. If allocation or copying fails, the current
// hierarchy stays in use.
void Transform::ReallocateHierarchy(uint32_t capacity)
{
    TransformHierarchy* old = m_Hierarchy;
    if (old == nullptr || capacity == old->capacity)
        return;
    TransformHierarchy::CompleteFence(old);
    Transform* root = old->transforms[0];
    TransformHierarchy* hierarchy = TransformHierarchy::Create(capacity, root->GetMemoryLabel());
    if (hierarchy == nullptr)
        return;
    int32_t first = -1;
    int32_t last = -1;
    TransformHierarchy::CopySubtree(*old, 0, *hierarchy, TransformCopyOptions(), first, last);
    // The root must land in slot 0, since code here takes slot 0 as the top of the tree.
    // Otherwise, including when nothing was copied and first is still -1, the new storage is
    // discarded.
    if (first != 0)
    {
        TransformHierarchy::Destroy(hierarchy);
        return;
    }
    TransformHierarchy::FixIndices(*hierarchy, 0);
    DestroyTransformHierarchyDetaching(old);
    GetTransformChangeDispatch().QueueHierarchyIfChanged(*hierarchy);
    GetTransformHierarchyChangeDispatch().DispatchSubtree(*hierarchy, 0, kHierarchyChangeStorage);
}

void Transform::EnsureCapacity(uint32_t count)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    // count is the number of transforms to be added, not the total. With 5 in the tree and 3 to
    // add, 8 are needed: capacity 8 is enough, while 7 grows to 16. Doubling keeps repeated
    // additions from reallocating each time.
    const uint64_t needed = uint64_t(access.hierarchy->deepCount[0]) + count;
    if (access.hierarchy->capacity >= needed)
        return;
    const uint64_t grown = needed * 2;
    // Both sums stay in 64 bits until this check, because the cast below would otherwise drop high
    // bits: 2,500,000,000 needed doubles to 5,000,000,000, above the 32-bit limit of
    // 4,294,967,295.
    FAIL_IF(grown > UINT32_MAX, "Transform hierarchy of '%s' cannot grow to %llu transforms", GetName(),
            static_cast<unsigned long long>(grown));
    ReallocateHierarchy(static_cast<uint32_t>(grown));
}

void Transform::ClearHierarchy()
{
    TransformHierarchy* hierarchy = m_Hierarchy;
    if (hierarchy == nullptr)
        return;
    TransformHierarchy::CompleteFence(hierarchy);
    // Capacity is tested first so that slot 0 is not read in a hierarchy without slots. The
    // dispatch comes before the destruction because it walks the slots.
    if (hierarchy->capacity > 0 && hierarchy->deepCount[0] > 0)
        GetTransformHierarchyChangeDispatch().DispatchSubtree(*hierarchy, 0, kHierarchyChangeClear);
    DestroyTransformHierarchyDetaching(hierarchy);
}

// Rebuilds the object links of a copied subtree from its source. sourceTransforms is indexed by
// the new slot, slotMap by the source slot.
void Transform::LinkClonedHierarchy(TransformHierarchy& hierarchy, Transform* const* sourceTransforms,
                                    const int32_t* slotMap, int32_t firstSlot)
{
    int32_t slot = firstSlot;
    // Follows the next links rather than slot numbers, since a copied subtree need not occupy
    // consecutive slots. It stops at the subtree's size or at the end of the chain, whichever
    // comes first.
    for (int32_t remaining = hierarchy.deepCount[firstSlot]; remaining > 0 && slot != -1;
         --remaining, slot = hierarchy.nextIndices[slot])
    {
        Transform* transform = hierarchy.transforms[slot];
        if (transform == nullptr)
            continue;
        transform->m_Hierarchy = &hierarchy;
        transform->m_HierarchyIndex = static_cast<uint32_t>(slot);
        const int32_t parentSlot = hierarchy.parentIndices[slot];
        // Every transform in the hierarchy array is already in place, so the father can be read
        // from its slot whatever its own turn in this loop.
        transform->m_Father = parentSlot == -1 ? nullptr : hierarchy.transforms[parentSlot];
        transform->m_Children.clear();
        const Transform* source = sourceTransforms[slot];
        if (source == nullptr)
            continue;
        transform->m_Children.reserve(source->m_Children.size());
        for (const Transform* sourceChild : source->m_Children)
        {
            // slotMap covers the source hierarchy only: a child listed without being stored there
            // (hand-edited links) has no copy.
            if (sourceChild == nullptr || sourceChild->m_Hierarchy != source->m_Hierarchy)
                continue;
            // If the source child sits in slot 5 and slotMap[5] is 2, the copy's child is the
            // transform in new slot 2. Source order is kept, and a negative or out-of-range result
            // is skipped.
            const int32_t newSlot = slotMap[sourceChild->m_HierarchyIndex];
            if (newSlot >= 0 && static_cast<uint32_t>(newSlot) < hierarchy.capacity &&
                hierarchy.transforms[newSlot] != nullptr)
                transform->m_Children.push_back(hierarchy.transforms[newSlot]);
        }
    }
}

// Hands old's slot to this transform, with its values, change bits and interests left in place.
// Only storage moves; the father and child links of both are not touched here.
void Transform::TakeOverHierarchySlot(Transform& old)
{
    if (&old == this)
        return;
    // Creates storage for old if it has none, and completes the fence before the slot's owner
    // changes.
    const TransformAccess access = old.GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    if (m_Hierarchy != nullptr)
        ClearHierarchy();
    access.hierarchy->transforms[access.index] = this;
    m_Hierarchy = access.hierarchy;
    m_HierarchyIndex = access.index;
    // Without this, cleanup of old would release storage that now belongs to this transform.
    old.m_Hierarchy = nullptr;
    CopySlotToStaging();
}

// --- Object operations ---

void Transform::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    // Must come before m_Father is cleared below, when a child would look like a root.
    if (m_Father == nullptr)
        RemoveFromSceneRoots(*this);

    if (m_Hierarchy != nullptr)
    {
        TransformHierarchy::CompleteFence(m_Hierarchy);
        // A transform in slot 0, or one without a father, owns the top of its storage and takes
        // the branch that releases the entire hierarchy.
        if (m_Father != nullptr && m_HierarchyIndex != 0)
        {
            // Only this subtree's storage goes; the rest of the tree keeps its hierarchy.
            DetachSubtreeStorage(false);
        }
        else
        {
            TransformHierarchy* hierarchy = m_Hierarchy;
            // Sent while the slots still exist. The remaining transforms of the tree then keep
            // their values in staging.
            GetTransformHierarchyChangeDispatch().DispatchSubtree(*hierarchy, 0, kHierarchyChangeDestroy);
            DestroyTransformHierarchyDetaching(hierarchy);
        }
    }

    if (m_Father != nullptr)
    {
        EraseAllEntries(m_Father->m_Children, this);
        m_Father = nullptr;
    }
    for (Transform* child : m_Children)
    {
        // The children are not destroyed, only left without a father. One that already names
        // another father keeps that link.
        if (child != nullptr && child->m_Father == this)
            child->m_Father = nullptr;
    }
    m_Children.clear();
}

void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_Hierarchy == nullptr)
        RebuildHierarchy();
    // Still null when storage could not be allocated; neither the value copy nor the root
    // registration is then done.
    if (m_Hierarchy == nullptr)
        return;
    TransformHierarchy::CompleteFence(m_Hierarchy);
    // In this mode the staging fields replace what the slot holds, even if the slot existed before
    // the load, and the change is marked. In other modes an existing slot keeps its values.
    if (mode == kAwakeFromLoadDefault)
        CopyStagingToSlot(true);

    // The list test keeps a repeated awake from adding the same root twice. Children, persistent
    // objects and programs without a scene manager are left out.
    if (!m_SceneRootNode.IsInList())
    {
        RuntimeSceneManager* manager = GetSceneManagerPtr();
        TevraScene* scene = manager != nullptr ? manager->GetSceneForNewRoots() : nullptr;
        if (m_Father == nullptr && scene != nullptr && !IsPersistent())
        {
            AddToSceneRoots(*this, *scene);
            if (m_GameObject != nullptr)
                TevraScene::OnRootMovedBetweenScenes(*m_GameObject, scene, nullptr);
        }
    }
}

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Transform, kClassIDTransform, kTypeNoFlags, &InitTransformClass, nullptr,
                                      &CleanupTransformClass)
