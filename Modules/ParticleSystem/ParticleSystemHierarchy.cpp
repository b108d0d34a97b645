// Play, stop and clear over a transform hierarchy. A system that one visited earlier uses as a
// sub-emitter is left to that parent: it is not played, stopped or cleared on its own. Also the
// play-on-awake setting shared by a system and the systems below it.
#include <algorithm>
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

namespace
{
ParticleSystem* SystemOf(Transform& transform)
{
    return transform.QueryComponent<ParticleSystem>();
}

// Compares pointers in a linear scan, so an entry appended twice has no effect on the answer.
bool Contains(const dynamic_array<ParticleSystem*>& list, const ParticleSystem* system)
{
    return std::find(list.begin(), list.end(), system) != list.end();
}

// Appends the system's sub-emitters to handled; returns where the new ones start.
size_t CollectSubEmitters(ParticleSystem& system, dynamic_array<ParticleSystem*>& handled)
{
    // An index is kept rather than a pointer, since the appends below may move the list's storage.
    // Callers loop from it to the end to reach just this system's entries; when nothing is
    // appended it equals the size and their loops do nothing.
    const size_t first = handled.size();
    const SubModule& sub = system.GetModules().sub;
    if (!sub.enabled || sub.GetSubEmitterCount() == 0)
        return first;
    dynamic_array<ParticleSystem*> found(kMemTempAlloc);
    found.resize_uninitialized(static_cast<size_t>(sub.GetSubEmitterCount()));
    // The temporary array is uninitialized, so only the entries reported as written may be read.
    const int written = sub.GetSubEmitters(&system, found.data(), sub.GetSubEmitterCount());
    for (int i = 0; i < written; ++i)
        handled.push_back(found[static_cast<size_t>(i)]);
    return first;
}
} // namespace

// Visits a system before its children, with one handled list shared by the whole walk. If A uses
// its child B, visiting A appends B, and B is then found in the list and not played. A system
// visited before the one that uses it is not in the list yet, so it plays on its own.
void PlayHierarchy(Transform& transform, bool withChildren, dynamic_array<ParticleSystem*>& handled)
{
    ParticleSystem* system = SystemOf(transform);
    const GameObject* gameObject = system != nullptr ? system->GetGameObjectPtr() : nullptr;
    // An inactive system is skipped without collecting its sub-emitters, but the walk still goes
    // on to its children.
    if (system != nullptr && gameObject != nullptr && gameObject->IsActive())
    {
        CollectSubEmitters(*system, handled);
        ParticleSystem::SyncJobs(*system, false);
        if (!Contains(handled, system))
            system->PlaySelf(true);
        else
        {
            // Its parent drives it; only its frame is refreshed, and it follows its transform.
            system->UpdateEmitterMatrices();
            system->SetTransformInterest(true);
        }
    }
    if (withChildren)
        for (int i = 0; i < transform.GetChildCount(); ++i)
            if (Transform* child = transform.GetChild(i))
                PlayHierarchy(*child, true, handled);
}

void StopHierarchy(Transform& transform, bool withChildren, ParticleSystem::StopBehavior behavior,
                   dynamic_array<ParticleSystem*>& handled)
{
    if (ParticleSystem* system = SystemOf(transform))
    {
        // Must come before the Contains test below, which looks at the list with this system's own
        // entries added.
        const size_t first = CollectSubEmitters(*system, handled);
        // Sub-emitters are cleared from here because their own visit skips them, and without
        // withChildren there may be no such visit. With any other behavior they are left as they
        // are.
        if (behavior == ParticleSystem::kStopEmittingAndClear)
            for (size_t i = first; i < handled.size(); ++i)
            {
                ParticleSystem::SyncJobs(*handled[i], true);
                handled[i]->StopSelf(ParticleSystem::kStopEmittingAndClear);
            }
        if (!Contains(handled, system))
        {
            ParticleSystem::SyncJobs(*system, behavior == ParticleSystem::kStopEmittingAndClear);
            system->StopSelf(behavior);
        }
    }
    if (withChildren)
        for (int i = 0; i < transform.GetChildCount(); ++i)
            if (Transform* child = transform.GetChild(i))
                StopHierarchy(*child, true, behavior, handled);
}

void ClearHierarchy(Transform& transform, bool withChildren, dynamic_array<ParticleSystem*>& handled)
{
    if (ParticleSystem* system = SystemOf(transform))
    {
        // Unlike playing, clearing does not check whether the object is active.
        const size_t first = CollectSubEmitters(*system, handled);
        for (size_t i = first; i < handled.size(); ++i)
        {
            ParticleSystem::SyncJobs(*handled[i], true);
            handled[i]->ClearSelf();
        }
        if (!Contains(handled, system))
        {
            ParticleSystem::SyncJobs(*system, true);
            system->ClearSelf();
        }
    }
    if (withChildren)
        for (int i = 0; i < transform.GetChildCount(); ++i)
            if (Transform* child = transform.GetChild(i))
                ClearHierarchy(*child, true, handled);
}

void ParticleSystem::SetPlayOnAwakeRecursive(ParticleSystem& system, bool value)
{
    system.SyncJobs(system, false);
    system.m_ReadOnlyState.playOnAwake = value;
    Transform* transform = system.QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    // Descends only through children that have a system: in A > plain object > B, setting A leaves
    // B unchanged.
    for (int i = 0; i < transform->GetChildCount(); ++i)
        if (Transform* child = transform->GetChild(i))
            if (ParticleSystem* below = SystemOf(*child))
                SetPlayOnAwakeRecursive(*below, value);
}

// Climbs while each direct parent has a system and stops at the first without one, the same
// boundary the downward walk uses. Returns this system when there is no such parent.
ParticleSystem& ParticleSystem::FindRootSystem()
{
    ParticleSystem* root = this;
    Transform* transform = QueryComponent<Transform>();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        ParticleSystem* system = SystemOf(*parent);
        if (system == nullptr)
            break;
        root = system;
    }
    return *root;
}

// Starting at the root gives the same result from any system of the group: called on one child, it
// also sets its siblings.
void ParticleSystem::SetPlayOnAwakeFromRoot(bool value)
{
    SetPlayOnAwakeRecursive(FindRootSystem(), value);
}
