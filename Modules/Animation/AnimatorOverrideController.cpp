/*
 * Passes controller queries on to a base controller and replaces clips only where the clip lists
 * and the animation set are produced. The base's effective clips run through the override table
 * into two lazily filled caches, and Rebuild turns the effective list into the animation set. A
 * message about a changed base or motion drops the caches and the set and is passed on to this
 * controller's own users; the next request for the set builds it again. The base may itself be an
 * override controller, in which case replacements stack.
 */
#include "Modules/Animation/AnimatorOverrideController.h"
#include <algorithm>
#include <vector>
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

AnimatorOverrideController::AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode),
      m_Clips(label),
      m_Allocator(label),
      m_BaseControllerLink(this),
      m_OriginalClipsCache(label),
      m_EffectiveClipsCache(label)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // The set was allocated from m_Allocator, so it has to go while that member still exists.
    AnimationSetBinding::Destroy(m_AnimationSetBinding, m_Allocator);
}

void AnimatorOverrideController::CleanupBeforeDestroy()
{
    // Takes the node out of the base's user list, so that the base does not notify a controller
    // that is going.
    m_BaseControllerLink.Detach();
    Super::CleanupBeforeDestroy();
}

RuntimeAnimatorController* AnimatorOverrideController::GetBaseController() const
{
    RuntimeAnimatorController* base = m_Controller;
    // A controller that names itself as its base would recurse without end.
    return base != this ? base : nullptr;
}

void AnimatorOverrideController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Being in the base's user list is what brings the base's change messages to
    // OnDependencyChanged.
    if (RuntimeAnimatorController* base = GetBaseController())
        base->GetControllerUsers().AddNode(m_BaseControllerLink);
    m_ControllerUsers.NotifyUsers(kOnDidModifyAnimatorController);
    if (m_AnimationSetBinding == nullptr)
        Rebuild();
}

// Only clips are replaced, so the base's data is handed out as it is, and null without a base.
const void* AnimatorOverrideController::GetControllerData(bool build)
{
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->GetControllerData(build) : nullptr;
}

const void* AnimatorOverrideController::QueryA()
{
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->QueryA() : nullptr;
}

const void* AnimatorOverrideController::QueryB()
{
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->QueryB() : nullptr;
}

const void* AnimatorOverrideController::QueryC()
{
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->QueryC() : nullptr;
}

std::string AnimatorOverrideController::LookupName(uint32_t id)
{
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->LookupName(id) : std::string();
}

AnimationSetBinding* AnimatorOverrideController::GetAnimationSetBinding()
{
    // Rebuild leaves the set null when there is no usable base, so the result can be null and the
    // next call tries again.
    if (m_AnimationSetBinding == nullptr)
        Rebuild();
    return m_AnimationSetBinding;
}

int32_t AnimationClipOverride::GetEffectiveClipID() const
{
    AnimationClip* replacement = m_OverrideClip;
    return replacement != nullptr ? replacement->GetInstanceID() : m_OriginalClip.GetInstanceID();
}

int32_t AnimatorOverrideController::EffectiveClipOf(int32_t originalID) const
{
    // The first record wins; an override that no longer loads falls back to the original.
    for (const AnimationClipOverride& record : m_Clips)
        if (record.m_OriginalClip.GetInstanceID() == originalID)
            return record.GetEffectiveClipID();
    return originalID;
}

const dynamic_array<int32_t>& AnimatorOverrideController::GetEffectiveClips()
{
    // An empty cache counts as not filled yet. The list keeps the base's order and its duplicates:
    // base clips 7, 3, 7 with a record replacing 3 by 9 give 7, 9, 7. The returned reference holds
    // these values only until the next Invalidate.
    if (m_EffectiveClipsCache.empty())
        if (RuntimeAnimatorController* base = GetBaseController())
            for (int32_t id : base->GetEffectiveClips())
                m_EffectiveClipsCache.push_back(EffectiveClipOf(id));
    return m_EffectiveClipsCache;
}

const dynamic_array<int32_t>& AnimatorOverrideController::GetOriginalClips()
{
    if (m_OriginalClipsCache.empty())
        if (RuntimeAnimatorController* base = GetBaseController())
        {
            // What the base plays counts as original here, so with a stacked base the table is
            // matched against clips the base has already replaced. Clips 7, 3, 7 become 3, 7.
            const dynamic_array<int32_t>& clips = base->GetEffectiveClips();
            std::vector<int32_t> sorted(clips.begin(), clips.end());
            std::sort(sorted.begin(), sorted.end());
            sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
            for (int32_t id : sorted)
                m_OriginalClipsCache.push_back(id);
        }
    return m_OriginalClipsCache;
}

// Gives one entry per original clip, in the sorted order of GetOriginalClips: the override ID of
// the first matching record, or 0 when there is no record or it has no override. Unlike
// GetEffectiveClips it neither checks that the override resolves nor falls back to the original.
// Originals 3, 7 with a record replacing 3 by 9 give 9, 0.
dynamic_array<int32_t> AnimatorOverrideController::GetDependencyClips()
{
    dynamic_array<int32_t> dependencies(kMemDynamicArray);
    for (int32_t original : GetOriginalClips())
    {
        int32_t overrideID = 0;
        for (const AnimationClipOverride& record : m_Clips)
            if (record.m_OriginalClip.GetInstanceID() == original)
            {
                overrideID = record.GetOverrideClipID();
                break;
            }
        dependencies.push_back(overrideID);
    }
    return dependencies;
}

void AnimatorOverrideController::Invalidate(int eventCode)
{
    // The callbacks run first, while the old set and the caches still exist.
    m_ChangeCallbacks.Notify(eventCode);
    m_OriginalClipsCache.clear_dealloc();
    m_EffectiveClipsCache.clear_dealloc();
    AnimationSetBinding::Destroy(m_AnimationSetBinding, m_Allocator);
    // Null is the mark that makes the next GetAnimationSetBinding rebuild.
    m_AnimationSetBinding = nullptr;
}

void AnimatorOverrideController::Rebuild()
{
    Invalidate(1);
    RuntimeAnimatorController* base = GetBaseController();
    if (base == nullptr || base->GetControllerData(true) == nullptr)
    {
        // Without a base or its data there is no set, and the override table itself is emptied
        // too, not just the caches.
        m_Clips.clear_dealloc();
        return;
    }
    RebuildClipDependencies();
    const dynamic_array<int32_t>& effective = GetEffectiveClips();
    std::vector<const AnimationClip*> clips;
    clips.reserve(effective.size());
    // Order and duplicates are kept, so a clip's position in this array is its position in
    // GetEffectiveClips.
    for (int32_t id : effective)
        clips.push_back(PPtr<AnimationClip>::FromInstanceID(id));
    m_AnimationSetBinding = AnimationSetBinding::Create(clips.data(), clips.size(), m_Allocator);
}

template <class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
}

namespace override_controller_impl
{
void OnDependencyChanged(Object* receiver, int, MessageData&)
{
    auto* controller = static_cast<AnimatorOverrideController*>(receiver);
    // This only throws the data away; building waits for the next request. It comes before the
    // notification, so a user that asks for the set at once gets a new one.
    controller->Invalidate(2);
    controller->GetControllerUsers().NotifyUsers(kOnDidModifyAnimatorController);
}
} // namespace override_controller_impl

void AnimatorOverrideController::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    for (const MessageIdentifier* message : {&kOnDidModifyAnimatorController, &kOnDidModifyMotion, &kOnDidDeleteMotion})
    {
        if (message->GetMessageID() < 0)
            return;
        handler.RegisterMessageCallback(TypeOf<AnimatorOverrideController>(), *message,
                                        &override_controller_impl::OnDependencyChanged, nullptr);
    }
    // A support table built before these registrations does not cover them, so it is built again.
    if (handler.IsSupportTableBuilt())
        handler.BuildSupportTable();
}

namespace override_controller_impl
{
void InitializeOverrideControllerClass()
{
    AnimatorOverrideController::InitializeClass();
}
} // namespace override_controller_impl

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(AnimatorOverrideController, kClassIDAnimatorOverrideController, kTypeNoFlags,
                                      &override_controller_impl::InitializeOverrideControllerClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AnimatorOverrideController)
