/*
 * Ties particle systems to the transform dispatchers. Registration stores two ids that the update
 * manager reads to ask which transforms moved, while hierarchy changes arrive through a callback
 * that pushes play-on-awake down again. Both ids live in one file-level record.
 */
#include "Modules/ParticleSystem/ParticleTransformInterest.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace
{
ParticleTransformInterests s_Interests;

// Structural changes that can put a system under another one: new parents, added children, a
// replaced transform.
constexpr uint32_t kParticleHierarchyKinds = kHierarchyChangeParent | kHierarchyChangeChildren | kHierarchyChangeReplaced;
} // namespace

const ParticleTransformInterests& GetParticleTransformInterests()
{
    return s_Interests;
}

void RegisterParticleTransformInterests()
{
    // An id of 0 or more means registered, so a repeated call adds nothing. If the dispatcher does
    // not exist yet, the id stays -1 and a later call can still register.
    if (s_Interests.trs < 0 && HasTransformChangeDispatch())
        s_Interests.trs = GetTransformChangeDispatch().RegisterSystem(
            "gParticleSystemTRSInterest", kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale);
    if (s_Interests.hierarchy < 0 && HasTransformHierarchyChangeDispatch())
        s_Interests.hierarchy = GetTransformHierarchyChangeDispatch().RegisterSystem(
            "gParticleSystemHierarchyInterest", kParticleHierarchyKinds, &ParticleSystem::OnHierarchyChanged);
}

void UnregisterParticleTransformInterests()
{
    if (HasTransformChangeDispatch())
        GetTransformChangeDispatch().UnregisterSystem(s_Interests.trs);
    if (HasTransformHierarchyChangeDispatch())
        GetTransformHierarchyChangeDispatch().UnregisterSystem(s_Interests.hierarchy);
    // Back to -1, so the begin pass stops asking for changed transforms and a later start-up can
    // register anew.
    s_Interests = ParticleTransformInterests{};
}

void ParticleSystem::OnHierarchyChanged(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformAccess& access = transforms[i];
        if (access.hierarchy == nullptr)
            continue;
        Transform* transform = access.hierarchy->transforms[access.index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        ParticleSystem* system = gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
        // The value is the system's own current setting; it is applied again so that systems newly
        // placed below it receive it too.
        if (system != nullptr)
            SetPlayOnAwakeRecursive(*system, system->GetPlayOnAwake());
    }
}
