/*
 * Brings transform edits to the physics objects and keeps the record of which transforms are
 * watched. Interest is stored per transform and per change system, so the dispatch can later
 * return the changed transforms together with a mask of the systems concerned. SyncTransforms
 * empties the body systems first and the collider systems second. Re-parenting takes another path:
 * it arrives as a batch through a callback and goes straight to the colliders.
 */
#include "Modules/Physics/PhysicsTransformSync.h"
#include "Modules/Physics/Collider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsModuleStartup.h"
#include "Modules/Physics/Rigidbody.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
// A negative system index is skipped here, so the callers can pass each index without testing it.
void SetInterested(TransformHierarchy& hierarchy, uint32_t slot, int32_t system, bool interested)
{
    if (system >= 0)
        GetTransformChangeDispatch().SetSystemInterested(hierarchy, slot, system, interested);
}

// Turns a system index into its bit of the 64-bit change mask: index 3 gives 8. A negative index
// gives 0, which adds nothing to a combined mask and matches no change. The index must stay below
// 64, since a wider shift is undefined.
uint64_t SystemBit(int32_t system)
{
    return system >= 0 ? uint64_t(1) << system : 0;
}

// Calls visit on every collider of the game object, in component order.
template <class Visit>
void ForEachCollider(GameObject& gameObject, Visit visit)
{
    for (int c = 0; c < gameObject.GetComponentCount(); ++c)
    {
        Component* component = gameObject.GetComponentAtIndex(c);
        if (component != nullptr && component->Is<Collider>())
            visit(*static_cast<Collider*>(component));
    }
}

// Null for an access without a hierarchy; the loops below skip such entries.
Transform* TransformAt(const TransformAccess& access)
{
    return access.hierarchy != nullptr ? access.hierarchy->transforms[access.index] : nullptr;
}
} // namespace

// Works out both conditions afresh and writes true as well as false answers, so the same call
// starts a watch or ends it. Calling it again with nothing changed writes the same answers.
void UpdatePhysicsTransformInterest(GameObject& gameObject)
{
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr || !HasTransformChangeDispatch())
        return;
    bool colliders = false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const Component* component = gameObject.GetComponentAtIndex(i);
        // One collider with a shape is enough to watch the transform; a collider without one has
        // nothing in the kit to move.
        if (component != nullptr && component->Is<Collider>() && static_cast<const Collider*>(component)->GetShape())
            colliders = true;
    }
    const Rigidbody* body = gameObject.QueryComponent<Rigidbody>();
    // An actor outside a scene is not watched. Nothing is lost by that: Rigidbody::AwakeFromLoad
    // takes the whole pose from the transform when the body becomes active.
    const bool bodyWatched = body != nullptr && body->GetActor() != nullptr && body->GetActor()->getScene() != nullptr;
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    const PhysicsTransformSystems& systems = GetPhysicsTransformSystems();
    SetInterested(*access.hierarchy, access.index, systems.colliderScale, colliders);
    SetInterested(*access.hierarchy, access.index, systems.colliderPositionRotation, colliders);
    SetInterested(*access.hierarchy, access.index, systems.bodyPosition, bodyWatched);
    SetInterested(*access.hierarchy, access.index, systems.bodyRotation, bodyWatched);
    SetInterested(*access.hierarchy, access.index, systems.bodyAnimation, bodyWatched);
    // Hierarchy changes have a dispatch of their own, which may be absent while the transform
    // dispatch exists, hence the separate test.
    if (systems.colliderHierarchy >= 0 && HasTransformHierarchyChangeDispatch())
        GetTransformHierarchyChangeDispatch().SetSystemInterested(*access.hierarchy, access.index,
                                                                  systems.colliderHierarchy, colliders);
}

void OnColliderHierarchyChanged(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = TransformAt(transforms[i]);
        if (transform == nullptr)
            continue;
        ForEachCollider(transform->GetGameObject(), [](Collider& collider) { collider.HierarchyChanged(); });
    }
}

void SyncTransforms()
{
    if (!HasTransformChangeDispatch())
        return;
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    const PhysicsTransformSystems& systems = GetPhysicsTransformSystems();
    // The two arrays run in parallel: masks[i] tells which of the requested systems saw a change
    // of changed[i].
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dynamic_array<uint64_t> masks(kMemTempAlloc);

    // Bodies first: colliders on them are placed relative to the body's new pose.
    const uint64_t bodyPosition = SystemBit(systems.bodyPosition);
    const uint64_t bodyRotation = SystemBit(systems.bodyRotation);
    const uint64_t bodyAnimation = SystemBit(systems.bodyAnimation);
    dispatch.GetChangedTransformsAndMasks(bodyPosition | bodyRotation | bodyAnimation, changed, masks);
    for (size_t i = 0; i < changed.size(); ++i)
    {
        Transform* transform = TransformAt(changed[i]);
        Rigidbody* body = transform != nullptr ? transform->GetGameObject().QueryComponent<Rigidbody>() : nullptr;
        if (body == nullptr)
            continue;
        const bool moved = (masks[i] & bodyPosition) != 0;
        const bool turned = (masks[i] & bodyRotation) != 0;
        // Animation drives a kinematic body through its target: it sweeps there over the step
        // and pushes what it meets. Every other edit places the body where the transform is.
        const bool teleport = (masks[i] & bodyAnimation) == 0 || !body->GetIsKinematic();
        // Both parts together are read from the transform in one call. A single part goes through
        // its own setter, so that a kinematic body keeps the other part of its pending target. The
        // animation bit alone moves nothing; it merely decides how a move is made: with position
        // and animation set on a kinematic body, teleport is false and the position becomes a
        // target.
        if (moved && turned)
            body->SyncFromTransform(teleport);
        else if (moved)
            body->SetPosition(transform->GetPosition(), teleport, true);
        else if (turned)
            body->SetRotation(transform->GetRotation(), teleport, true);
    }

    const uint64_t scale = SystemBit(systems.colliderScale);
    const uint64_t positionRotation = SystemBit(systems.colliderPositionRotation);
    // Emptied before the second query so that no entry of the body pass can be taken for a
    // collider change.
    changed.clear();
    masks.clear();
    dispatch.GetChangedTransformsAndMasks(scale | positionRotation, changed, masks);
    for (size_t i = 0; i < changed.size(); ++i)
    {
        Transform* transform = TransformAt(changed[i]);
        if (transform == nullptr)
            continue;
        const bool movedOrTurned = (masks[i] & positionRotation) != 0;
        const bool scaled = (masks[i] & scale) != 0;
        // A transform that was both moved and scaled gives its colliders one call with both flags,
        // not two calls.
        ForEachCollider(transform->GetGameObject(), [movedOrTurned, scaled](Collider& collider)
                        { collider.TransformChanged(movedOrTurned, scaled, false); });
    }
}

// Without a physics manager there is no setting to follow and nothing is pushed.
void SyncTransformsIfAutoSync()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && manager->GetAutoSyncTransforms())
        SyncTransforms();
}
