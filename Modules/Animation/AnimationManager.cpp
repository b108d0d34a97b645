/*
 * Steps legacy animation components held in two circular lists, whose heads belong to one
 * process-wide manager. The static Update picks the list from the time manager and UpdateList
 * walks it. Before CreateAnimationManager and after DestroyAnimationManager, Update finds no
 * manager and does nothing.
 */
#include "Modules/Animation/AnimationManager.h"
#include "Modules/Animation/Animation.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
AnimationManager* s_Manager = nullptr;

size_t CountList(const AnimationManagerNode& head)
{
    size_t count = 0;
    for (const AnimationManagerNode* node = head.next; node != &head; node = node->next)
        ++count;
    return count;
}

void UnlinkAll(AnimationManagerNode& head)
{
    while (head.IsLinked())
        head.next->Unlink();
}
} // namespace

AnimationManager::AnimationManager() {}

AnimationManager::~AnimationManager()
{
    // Nodes can outlive the manager; each is left pointing at itself, so a later Unlink does not
    // write to a freed head.
    UnlinkAll(m_UpdateList);
    UnlinkAll(m_FixedUpdateList);
}

size_t AnimationManager::GetUpdateListSize() const
{
    return CountList(m_UpdateList);
}

size_t AnimationManager::GetFixedUpdateListSize() const
{
    return CountList(m_FixedUpdateList);
}

void AnimationManager::UpdateList(bool fixed, double time)
{
    AnimationManagerNode& list = fixed ? m_FixedUpdateList : m_UpdateList;
    // An empty head points to itself, so the takeover below would put the head, which has no
    // owner, into the walk.
    if (!list.IsLinked())
        return;
    // The walk takes the whole list onto a head of its own and moves each node back before its
    // step: a component that leaves during the walk is simply unlinked from either list.
    AnimationManagerNode pending;
    pending.next = list.next;
    pending.previous = list.previous;
    pending.next->previous = &pending;
    pending.previous->next = &pending;
    list.next = list.previous = &list;
    while (pending.IsLinked())
    {
        AnimationManagerNode* node = pending.next;
        // Nodes return in their old order. If A's step adds C while B is pending, the list ends as
        // A, C, B and C is not stepped.
        node->InsertBefore(list);
        node->owner->UpdateAnimation(time);
    }
}

void AnimationManager::Update()
{
    AnimationManager* manager = GetAnimationManager();
    const TimeManager* timeManager = GetTimeManagerPtr();
    if (manager == nullptr || timeManager == nullptr || !IsWorldPlayingThisFrame())
        return;
    const bool fixed = timeManager->IsInFixedStep();
    manager->UpdateList(fixed, timeManager->GetCurTime());
}

AnimationManager* GetAnimationManager()
{
    return s_Manager;
}

void CreateAnimationManager()
{
    if (s_Manager == nullptr)
        s_Manager = TEVRA_NEW(AnimationManager, kMemAnimation)();
}

void DestroyAnimationManager()
{
    TEVRA_DELETE(s_Manager, kMemAnimation);
    s_Manager = nullptr;
}
