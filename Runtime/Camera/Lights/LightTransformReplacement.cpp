/*
 * Connects records that hold a transform to the hierarchy-change dispatch. Registration yields two
 * system numbers, SetTransformOfReplacementRecord keeps the interest flag on whichever transform a
 * record holds, and FindLightOfReplacedTransform serves the callback afterwards. A system number
 * of -1 means not registered, and moving interest then does nothing.
 */
#include "Runtime/Camera/Lights/LightTransformReplacement.h"
#include <cstdio>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

void RegisterTransformReplacementSystems(const char* prefix, TransformHierarchyChangeDispatch::Callback* callback,
                                         int32_t (&systems)[2])
{
    systems[0] = systems[1] = -1;
    if (!HasTransformHierarchyChangeDispatch())
        return;
    for (int32_t system = 0; system < 2; ++system)
    {
        char name[96];
        // The name is cut at 95 characters, so the prefix may have at most 94; beyond that the
        // digit is lost and both names become equal.
        std::snprintf(name, sizeof(name), "%s%d", prefix, system);
        systems[system] =
            GetTransformHierarchyChangeDispatch().RegisterSystem(name, kHierarchyChangeReplaced, callback);
    }
}

void UnregisterTransformReplacementSystems(int32_t (&systems)[2])
{
    // The dispatch may already be gone at shutdown; the numbers are reset either way.
    if (HasTransformHierarchyChangeDispatch())
        for (int32_t& system : systems)
            GetTransformHierarchyChangeDispatch().UnregisterSystem(system);
    systems[0] = systems[1] = -1;
}

namespace
{
// Clears the old transform's interest in the system (unless it was destroyed since) and sets the
// new one's.
void MoveTransformReplacementInterest(int32_t system, Transform* old, int32_t oldID, Transform* transform)
{
    if (system < 0)
        return;
    // old may dangle, so it is only compared here and not dereferenced until the ID lookup returns
    // the same pointer.
    if (old != nullptr && Object::IDToPointer(oldID) == old)
    {
        const TransformAccess access = old->GetTransformAccess();
        if (access.hierarchy != nullptr)
            GetTransformHierarchyChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, system, false);
    }
    if (transform != nullptr)
    {
        const TransformAccess access = transform->GetTransformAccess();
        if (access.hierarchy != nullptr)
            GetTransformHierarchyChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, system, true);
    }
}
} // namespace

void SetTransformOfReplacementRecord(int32_t system, Transform*& held, int32_t& heldID, Transform* transform)
{
    if (held == transform)
        return;
    // Must run before held and heldID are overwritten, as they identify the transform whose
    // interest is cleared.
    MoveTransformReplacementInterest(system, held, heldID, transform);
    held = transform;
    heldID = transform != nullptr ? transform->GetInstanceID() : 0;
}

const Light* FindLightOfReplacedTransform(const TransformAccess& access, Transform*& replacement)
{
    // replacement is set even when the function returns null, so a caller can tell an empty slot
    // from a transform without a light.
    replacement = access.hierarchy != nullptr ? access.hierarchy->transforms[access.index] : nullptr;
    GameObject* gameObject = replacement != nullptr ? replacement->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->QueryComponent<Light>() : nullptr;
}
