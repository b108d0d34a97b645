// Re-parenting and detaching transforms: the tree links, the move of the storage between and
// within hierarchies, the change marks, the hierarchy-change dispatch, the messages and the scene
// root lists.
#include "Runtime/Transform/TransformAccess.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformWorldSpace.h"

namespace
{
// Gives the log calls in SetParent a string to print even when the transform is null or has no
// GameObject.
const char* GameObjectNameOf(const Transform* transform)
{
    const GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetName() : "";
}

// A null transform counts as not being destroyed, so SetParent can pass a null new parent, which
// means "detach", without a check of its own.
bool IsGameObjectDestroying(const Transform* transform)
{
    return transform != nullptr && transform->GetGameObjectPtr() != nullptr &&
           transform->GetGameObjectPtr()->IsDestroying();
}

// Null gives false here too: a root has no old parent and a detach has no new one, and neither may
// block the move.
bool IsGameObjectActivating(const Transform* transform)
{
    return transform != nullptr && transform->GetGameObjectPtr() != nullptr &&
           transform->GetGameObjectPtr()->IsActivating();
}

// Whether the object is still the one registered under its instance ID (a message receiver
// may have destroyed it). An unregistered object cannot be checked and counts as alive.
bool IsStillAlive(const Object* object, int32_t instanceID)
{
    // The pointer is compared and not dereferenced, so it may already dangle when this is called.
    // That is why callers read the instance ID before they send a message.
    return instanceID == 0 || Object::IDToPointer(instanceID) == object;
}

// Removes the first entry that matches and keeps the order of the others. A child that is not in
// the list leaves it unchanged.
void EraseChild(Transform::TransformComList& children, const Transform* child)
{
    for (size_t i = 0; i < children.size(); ++i)
    {
        if (children[i] == child)
        {
            children.erase(children.begin() + i);
            return;
        }
    }
}

// Every slot of the subtree at slot: changed |= interest & systems.
void MarkSubtreeChanged(TransformHierarchy& hierarchy, int32_t slot, uint64_t systems)
{
    MarkTransformChanged(hierarchy, slot, systems, systems);
}
} // namespace

// Goes depth first: this transform's GameObject receives the message before the children do, and
// each child finishes its own subtree before the next child starts.
void Transform::SendMessageToSubtree(const MessageIdentifier& message, MessageData& data)
{
    // Read before the send, because afterwards this object may be gone and its ID could no longer
    // be asked for.
    const int32_t instanceID = GetInstanceID();
    if (m_GameObject != nullptr)
        m_GameObject->SendMessageAny(message, data);
    // A receiver may destroy this transform, or re-parent its children: they are re-read each
    // step.
    if (!IsStillAlive(this, instanceID))
        return;
    // The size is tested again on each pass, so a list that shrinks while a child handles the
    // message does not lead to a read past its end.
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (m_Children[i] != nullptr)
            m_Children[i]->SendMessageToSubtree(message, data);
    }
}

// Finds where this subtree ends in the hierarchy's depth-first slot order by stepping to the last
// child until there is none. With A holding B and C, and C holding D, the walk from A goes C, D
// and returns D's slot; a leaf returns its own slot.
int32_t Transform::GetLastDescendantIndex() const
{
    GetTransformAccess();
    const Transform* last = this;
    for (;;)
    {
        // Null entries are skipped from the back, so a trailing null does not hide the real last
        // child.
        const Transform* next = nullptr;
        for (size_t i = last->m_Children.size(); i-- > 0;)
        {
            if (last->m_Children[i] != nullptr)
            {
                next = last->m_Children[i];
                break;
            }
        }
        // A child stored in another hierarchy ends the walk, since its slot number would mean
        // nothing in this one.
        if (next == nullptr || next->m_Hierarchy != m_Hierarchy)
            break;
        last = next;
    }
    return static_cast<int32_t>(last->m_HierarchyIndex);
}

int Transform::GetHierarchyCount() const
{
    const TransformAccess access = GetTransformAccess();
    // Slot 0 is the root and a deep count includes the slot itself, so this is the size of the
    // whole tree whichever member is asked. Without a hierarchy it is 0.
    return access.hierarchy != nullptr ? access.hierarchy->deepCount[0] : 0;
}

// Works in a fixed order: refuse illegal moves, send the "before" messages, check again, reserve
// room, change the links, move the storage, then notify systems, receivers and scene lists. Up to
// the link change a false return leaves the links as this function found them. True means the
// transform has the requested parent, including when it already had it, or that the move was made
// and a receiver then destroyed the transform.
bool Transform::SetParent(Transform* newParent, bool worldPositionStays)
{
    // The fences of both hierarchies are completed before anything is read or moved, even if the
    // call then turns out to have nothing to do.
    TransformHierarchy::CompleteFence(m_Hierarchy);
    if (newParent != nullptr)
        TransformHierarchy::CompleteFence(newParent->m_Hierarchy);
    Transform* oldParent = m_Father;
    // This also catches detaching a root, where both are null. The storage code below depends on
    // it: once the old parent is null, the new one cannot be.
    if (newParent == oldParent)
        return true;

    if (IsGameObjectDestroying(this))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                               "Cannot set the parent of the GameObject '%s' while it is being destroyed.",
                               GameObjectNameOf(this));
        return false;
    }
    if (IsGameObjectDestroying(newParent))
    {
        TEVRA_LOG_ERROR_OBJECT(
            GetInstanceID(),
            "Cannot set the parent of the GameObject '%s' while its new parent '%s' is being destroyed",
            GameObjectNameOf(this), GameObjectNameOf(newParent));
        return false;
    }
    if (IsGameObjectActivating(oldParent))
    {
        TEVRA_LOG_ERROR_OBJECT(
            GetInstanceID(),
            "Cannot set the parent of the GameObject '%s' while activating or deactivating the parent GameObject '%s'.",
            GameObjectNameOf(this), GameObjectNameOf(oldParent));
        return false;
    }
    if (IsGameObjectActivating(newParent))
    {
        TEVRA_LOG_ERROR_OBJECT(
            GetInstanceID(),
            "Cannot set the parent of the GameObject '%s' while activating or deactivating the parent GameObject '%s'.",
            GameObjectNameOf(this), GameObjectNameOf(newParent));
        return false;
    }
    // Hanging a transform below its own descendant would close a loop of father links, and walks
    // up to the root would not end. Refused without a log entry.
    if (newParent != nullptr && newParent->IsChildOf(this))
        return false;

    // Both IDs are taken while the objects are known to exist; the checks after each round of
    // messages need them.
    const int32_t instanceID = GetInstanceID();
    const int32_t newParentID = newParent != nullptr ? newParent->GetInstanceID() : 0;
    MessageData noArgument;
    SendMessageToSubtree(kOnBeforeTransformParentChanged, noArgument);
    // The receivers run arbitrary code: start over from what is true now.
    if (!IsStillAlive(this, instanceID) || (newParent != nullptr && !IsStillAlive(newParent, newParentID)))
        return false;
    // A receiver may have moved this transform already. If it now sits under the requested parent,
    // the work is done and the result is true.
    oldParent = m_Father;
    if (newParent == oldParent)
        return true;
    // Repeated because a receiver may have moved the new parent below this transform since the
    // first test.
    if (newParent != nullptr && newParent->IsChildOf(this))
        return false;

    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldRotationAndScale;
    if (worldPositionStays)
    {
        // The world pose has to be captured under the old parent; once the links and storage
        // change, the same local values give a different pose.
        worldPosition = GetPosition();
        worldRotation = GetRotation();
        worldRotationAndScale = GetWorldRotationAndScale();
        SaveWorldRectForParentChange();
    }

    // Both trees have their storage from here on.
    GetTransformAccess();
    if (newParent != nullptr)
        newParent->GetTransformAccess();

    // Taken while the old links still stand, since afterwards GetRoot() climbs the new tree. It is
    // compared with the new root's scene at the end.
    TevraScene* rememberedScene = GetRoot()->m_Scene;
    // Number of slots to move, this transform included: a leaf gives 1, a parent of two leaves
    // gives 3.
    const int32_t count = m_Hierarchy->deepCount[m_HierarchyIndex];
    // Make the room first, so that a failure leaves the links as they were.
    TransformHierarchy* ownHierarchy = nullptr;
    if (newParent == nullptr)
    {
        // A detached subtree gets a hierarchy with exactly this many slots. A move inside one
        // hierarchy reserves nothing, because it reuses the slots it has.
        ownHierarchy = TransformHierarchy::Create(static_cast<uint32_t>(count), GetMemoryLabel());
        if (ownHierarchy == nullptr)
            return false;
    }
    else if (oldParent == nullptr || oldParent->m_Hierarchy != newParent->m_Hierarchy)
    {
        newParent->EnsureCapacity(static_cast<uint32_t>(count));
        const TransformHierarchy& destination = *newParent->m_Hierarchy;
        // Growth is judged by its result. With capacity 16 and 14 slots in use, 2 are free, so
        // moving 3 transforms fails here, before any link has changed.
        FAIL_IF_V(destination.capacity - static_cast<uint32_t>(destination.deepCount[0]) < static_cast<uint32_t>(count),
                  false, "Cannot set the parent of the GameObject '%s': no room for %d more transforms under '%s'",
                  GameObjectNameOf(this), count, GameObjectNameOf(newParent));
    }
    // Must come before the insertion point is looked up. In the order A, B, C, with C under B,
    // moving C to A would otherwise find C itself as A's last descendant, and the chain would be
    // inserted after its own slot.
    if (oldParent != nullptr)
        EraseChild(oldParent->m_Children, this);
    int32_t insertAfter = -1;
    if (newParent != nullptr)
    {
        // Looked up before this transform is appended, so it names the end of the new parent's
        // existing subtree. The moved chain goes right behind it, which matches its place as last
        // child.
        insertAfter = newParent->GetLastDescendantIndex();
        newParent->m_Children.push_back(this);
    }
    m_Father = newParent;

    // Move the storage.
    TransformHierarchyChangeKind moveKind =
        static_cast<TransformHierarchyChangeKind>(kHierarchyChangeParent | kHierarchyChangeStorage);
    // The source hierarchy and the first and last slot are noted before the copy, because
    // unlinking and freeing the old chain still need them after it.
    TransformHierarchy* source = m_Hierarchy;
    const int32_t slot = static_cast<int32_t>(m_HierarchyIndex);
    const int32_t lastSlot = GetLastDescendantIndex();
    if (oldParent == nullptr)
    {
        // A root joins another tree: its whole hierarchy is copied over.
        TransformHierarchy& destination = *newParent->m_Hierarchy;
        int32_t first = -1;
        int32_t last = -1;
        // This transform is the root, so copying starts at slot 0 and takes the whole source. The
        // source is destroyed last, after the copy has read it.
        TransformHierarchy::CopySubtree(*source, 0, destination, TransformCopyOptions(), first, last);
        TransformHierarchy::InsertChainAfter(destination, insertAfter, first, last);
        // Deep counts grow by the size of the moved subtree from the new parent upwards; if 3
        // transforms join a parent whose count is 2, it becomes 5.
        TransformHierarchy::AddToDeepCounts(destination, static_cast<int32_t>(newParent->m_HierarchyIndex), count);
        TransformHierarchy::FixIndices(destination, first);
        DestroyTransformHierarchyDetaching(source);
    }
    else if (newParent != nullptr && oldParent->m_Hierarchy == newParent->m_Hierarchy)
    {
        TransformHierarchy& hierarchy = *source;
        // The chain leaves its old place before it is linked in at the new one; inserting slots
        // that are still linked would break the order for the slots around them.
        TransformHierarchy::UnlinkChain(hierarchy, slot, lastSlot);
        TransformHierarchy::AddToDeepCounts(hierarchy, static_cast<int32_t>(oldParent->m_HierarchyIndex), -count);
        TransformHierarchy::InsertChainAfter(hierarchy, insertAfter, slot, lastSlot);
        TransformHierarchy::AddToDeepCounts(hierarchy, static_cast<int32_t>(newParent->m_HierarchyIndex), count);
        TransformHierarchy::FixIndices(hierarchy, slot);
        // The slots keep their numbers, so the storage bit is dropped: systems get kind 4 here,
        // against 4 | 1 = 5 when the transforms change hierarchy.
        moveKind = kHierarchyChangeParent;
    }
    else if (newParent != nullptr)
    {
        TransformHierarchy& destination = *newParent->m_Hierarchy;
        int32_t first = -1;
        int32_t last = -1;
        // Copy first, then unlink, then free: the copy reads the old slots, and a slot must be out
        // of the chain before it can be handed out again.
        TransformHierarchy::CopySubtree(*source, slot, destination, TransformCopyOptions(), first, last);
        TransformHierarchy::UnlinkChain(*source, slot, lastSlot);
        TransformHierarchy::AddToDeepCounts(*source, static_cast<int32_t>(oldParent->m_HierarchyIndex), -count);
        TransformHierarchy::FreeChain(*source, slot, lastSlot);
        TransformHierarchy::InsertChainAfter(destination, insertAfter, first, last);
        TransformHierarchy::AddToDeepCounts(destination, static_cast<int32_t>(newParent->m_HierarchyIndex), count);
        TransformHierarchy::FixIndices(destination, first);
    }
    else
    {
        // The subtree becomes a tree of its own, sized exactly.
        int32_t first = -1;
        int32_t last = -1;
        TransformHierarchy::CopySubtree(*source, slot, *ownHierarchy, TransformCopyOptions(), first, last);
        TransformHierarchy::UnlinkChain(*source, slot, lastSlot);
        TransformHierarchy::FreeChain(*source, slot, lastSlot);
        TransformHierarchy::AddToDeepCounts(*source, static_cast<int32_t>(oldParent->m_HierarchyIndex), -count);
        // No insertion and no count change above the subtree are needed here, since its first
        // transform becomes slot 0 of the new hierarchy.
        TransformHierarchy::FixIndices(*ownHierarchy, 0);
    }

    // Mark the move for the systems that follow positions, rotations, scales and parents.
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    // Fetched again because the move may have changed both the hierarchy and the slot; values
    // noted before it may refer to freed storage.
    const TransformAccess access = GetTransformAccess();
    TransformHierarchy& hierarchy = *access.hierarchy;
    MarkSubtreeChanged(hierarchy, static_cast<int32_t>(access.index),
                       dispatch.GetSystemMaskForInterests(kTransformChangePosition | kTransformChangeRotation |
                                                          kTransformChangeScale | kTransformChangeParent));
    dispatch.QueueHierarchyIfChanged(hierarchy);

    if (worldPositionStays)
    {
        // Applied after the move, so that the local values are worked out against the new parent.
        // Without worldPositionStays the local values are kept and the world pose follows the new
        // parent.
        TransformAccess::SetWorldPose(hierarchy, static_cast<int32_t>(access.index), worldPosition, worldRotation,
                              worldRotationAndScale);
        RestoreWorldRectAfterParentChange();
    }
    // Asked again after the pose was written, to cover changes marked by that write.
    dispatch.QueueHierarchyIfChanged(*m_Hierarchy);

    TransformHierarchyChangeDispatch& hierarchyDispatch = GetTransformHierarchyChangeDispatch();
    // Systems are told once links and storage agree again and before the messages below run
    // receiver code. The subtree is reported with the move kind, then the old and new parent
    // chains with the children kind; ancestors common to both are walked twice.
    hierarchyDispatch.DispatchSubtree(*m_Hierarchy, static_cast<int32_t>(m_HierarchyIndex), moveKind);
    if (oldParent != nullptr && oldParent->m_Hierarchy != nullptr)
        hierarchyDispatch.DispatchSelfAndParents(
            *oldParent->m_Hierarchy, static_cast<int32_t>(oldParent->m_HierarchyIndex), kHierarchyChangeChildren);
    if (newParent != nullptr && newParent->m_Hierarchy != nullptr)
        hierarchyDispatch.DispatchSelfAndParents(
            *newParent->m_Hierarchy, static_cast<int32_t>(newParent->m_HierarchyIndex), kHierarchyChangeChildren);

    if (m_GameObject != nullptr)
        m_GameObject->UpdateActiveAfterParentChange();
    // Read ahead of the messages for the same reason as the other IDs: a receiver may destroy the
    // old parent.
    const int32_t oldParentID = oldParent != nullptr ? oldParent->GetInstanceID() : 0;
    SendMessageToSubtree(kOnTransformParentChanged, noArgument);
    if (oldParent != nullptr && IsStillAlive(oldParent, oldParentID))
        oldParent->SendMessage(kOnTransformChildrenChanged, noArgument);
    if (newParent != nullptr && IsStillAlive(newParent, newParentID))
        newParent->SendMessage(kOnTransformChildrenChanged, noArgument);
    // The move itself has succeeded, so the result is true, but the scene lists must not be
    // touched through a destroyed transform.
    if (!IsStillAlive(this, instanceID))
        return true;

    // Scene root lists.
    if (oldParent != nullptr && newParent == nullptr && m_Father == nullptr && rememberedScene != nullptr &&
        !IsPersistent())
        AddToSceneRoots(*this, *rememberedScene);
    // It was a root until now and has a parent after the move, so its entry among the scene's
    // roots has to go.
    if (oldParent == nullptr)
        RemoveFromSceneRoots(*this);
    TevraScene* newScene = GetRoot()->m_Scene;
    // Reached for a move below a root of another scene, for example; a move within one scene
    // leaves both pointers equal and reports nothing.
    if (newScene != rememberedScene && m_GameObject != nullptr)
        TevraScene::OnRootMovedBetweenScenes(*m_GameObject, newScene, rememberedScene);
    return true;
}

// Cuts the subtree from its father and gives up its slots, so its transforms end up without a
// hierarchy and hold their values in staging fields. A root returns at once. The flag controls the
// message to the father; systems are told of the change whenever the storage was shared.
void Transform::DetachSubtreeStorage(bool sendChildrenChanged)
{
    Transform* father = m_Father;
    if (father == nullptr)
        return;
    EraseChild(father->m_Children, this);
    m_Father = nullptr;

    TransformHierarchy* hierarchy = m_Hierarchy;
    if (hierarchy != nullptr && father->m_Hierarchy == hierarchy)
    {
        const int32_t slot = static_cast<int32_t>(m_HierarchyIndex);
        // Read while the chain is intact; it sets how many slots the loop visits and how much is
        // taken off the father's counts.
        const int32_t count = hierarchy->deepCount[slot];
        // The subtree's transforms keep their live values in their staging fields.
        int32_t last = slot;
        int32_t s = slot;
        // Slots are in depth-first order, so the subtree is the run of count slots starting here.
        // With a count of 3 the loop visits the slot and the two after it, and last ends on the
        // third. The test for -1 stops it if the chain ends sooner.
        for (int32_t remaining = count; remaining > 0 && s != -1; --remaining, s = hierarchy->nextIndices[s])
        {
            last = s;
            Transform* transform = hierarchy->transforms[s];
            if (transform != nullptr && transform->m_Hierarchy == hierarchy)
            {
                // The values are saved before the hierarchy pointer is cleared, because that
                // pointer is the transform's way to its slot.
                transform->CopySlotToStaging();
                transform->m_Hierarchy = nullptr;
            }
            // Cleared even if the transform was not copied, so that the freed slot no longer
            // refers to it.
            hierarchy->transforms[s] = nullptr;
        }
        TransformHierarchy::UnlinkChain(*hierarchy, slot, last);
        TransformHierarchy::FreeChain(*hierarchy, slot, last);
        // The father's own slot is not part of the freed chain, so its index is still valid here
        // and in the dispatch below.
        TransformHierarchy::AddToDeepCounts(*hierarchy, static_cast<int32_t>(father->m_HierarchyIndex), -count);
        GetTransformHierarchyChangeDispatch().DispatchSelfAndParents(
            *hierarchy, static_cast<int32_t>(father->m_HierarchyIndex), kHierarchyChangeChildren);
    }
    else if (hierarchy != nullptr)
    {
        // Storage that is not shared with the father (links edited by hand): it is this
        // subtree's own.
        ClearHierarchy();
    }
    if (sendChildrenChanged)
    {
        MessageData noArgument;
        father->SendMessage(kOnTransformChildrenChanged, noArgument);
    }
}

// Takes the transform and its subtree out of their storage. A child gives up its part of the
// shared hierarchy and its father is told; a root takes the whole hierarchy down with it.
void Transform::RemoveFromHierarchy()
{
    TransformHierarchy* hierarchy = m_Hierarchy;
    if (hierarchy != nullptr)
    {
        TransformHierarchy::CompleteFence(hierarchy);
        // Sent first, while the slots still lead to their transforms and interests; after the
        // detach there would be nothing left to walk.
        GetTransformHierarchyChangeDispatch().DispatchSubtree(*hierarchy, static_cast<int32_t>(m_HierarchyIndex),
                                                              kHierarchyChangeDestroy);
    }
    if (m_Father != nullptr)
    {
        DetachSubtreeStorage(true);
        return;
    }
    if (m_Hierarchy != nullptr)
        DestroyTransformHierarchyDetaching(m_Hierarchy);
}
