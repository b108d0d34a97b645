/*
 * Plays legacy clips through one AnimationState per attached clip, built when first needed. Play
 * and fade calls change the states' weights, fades and flags or add to the queue; UpdateAnimation
 * then advances the states, deletes those marked for removal, starts queued entries and blends.
 * AddToManager decides from the component's current condition whether the manager updates it, so
 * code that changes that condition calls it again. m_AnimationStates owns the states, while the
 * queue and the active list only point at them and must be emptied of a state when it is deleted.
 */
#include "Modules/Animation/Animation.h"
#include <algorithm>
#include <cstring>
#include <limits>
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationState.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr const char* kNotAttached =
    "The animation state %s could not be played because it is not attached to the animation component!\nYou have to "
    "provide an animation state that is attached to the same animation component.";

// kPlayAllLayers is tested as a bit; without it a state takes part only when it shares the
// target's layer.
bool InLayer(const AnimationState& state, const AnimationState& target, int playMode)
{
    return (playMode & Animation::kPlayAllLayers) != 0 || state.GetLayer() == target.GetLayer();
}

} // namespace

Animation::Animation(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_WrapMode(0), m_PlayAutomatically(true), m_AnimatePhysics(false), m_Visible(false),
      m_CullingType(kCullNever), m_AnimatedRoots(kMemAnimation), m_CulledRenderers(kMemAnimation),
      m_BoundCurves(label), m_AnimationStates(kMemAnimation), m_ActiveStates(), m_ActiveStateCount(0),
      m_DirtyMask(0), m_ValidatedUnregistrations(std::numeric_limits<uint64_t>::max()),
      m_SyncedLayers(kMemAnimation), m_Animations(kMemAnimation), m_QueuedAnimations(kMemAnimation)
{
    // Gives the list node a way back to the component it belongs to.
    m_ManagerNode.owner = this;
}

namespace
{
// The world plays: the player's simulation runs (not while DataBuilder writes objects), or a test
// says so with the playing flag. The player runs its world without ever raising that flag, so the
// simulation's is the one that counts there: without it nothing would play automatically.
bool WorldIsRunning()
{
    return IsSimulationActive() || ::IsPlaying();
}
} // namespace

// Repeats the steps of CleanupBeforeDestroy for an object destroyed without it. After it, the
// lists are empty and the node is unlinked, so nothing is done twice.
Animation::~Animation()
{
    // The renderers hold this object's raw pointer as callback data, so they must let go of it
    // before the memory does.
    ClearCullingCallbacks();
    ClearStates();
    if (m_ManagerNode.IsLinked())
        m_ManagerNode.Unlink();
}

double Animation::CurrentTime() const
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// Deletes all states, queued clones included. Pointers obtained earlier from GetState or
// QueueCrossFade are dangling afterwards.
void Animation::ClearStates()
{
    for (AnimationState* state : m_AnimationStates)
        TEVRA_DELETE(state, kMemAnimation);
    m_AnimationStates.clear();
    // Queue entries and the active list point at the states just deleted, so both are emptied in
    // the same step.
    m_QueuedAnimations.clear();
    m_ActiveStateCount = 0;
    // A rebind is requested only when there were bindings to lose.
    if (!m_BoundCurves.empty())
    {
        m_BoundCurves.clear();
        m_DirtyMask |= kDirtyRebind;
    }
}

void Animation::Reset()
{
    Super::Reset();
    StopAll();
    m_WrapMode = 0;
    m_PlayAutomatically = true;
    m_AnimatePhysics = false;
    m_CullingType = kCullNever;
    m_Animation = PPtr<AnimationClip>();
    m_Animations.clear();
}

void Animation::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ClearCullingCallbacks();
    // With no states yet there is nothing to cull; BuildAnimationStates registers the callbacks
    // once it has made some.
    if (m_CullingType == kCullByRenderers && !m_AnimationStates.empty())
        RebuildCullingCallbacks();
    // PlayDefaultAnimation builds the states itself, so an automatic start needs no earlier call.
    if ((mode & (0x1 | 0x4 | 0x8)) != 0 && m_PlayAutomatically && IsActive() && WorldIsRunning())
        PlayDefaultAnimation(kPlayAllLayers);
}

void Animation::CleanupBeforeDestroy()
{
    ClearStates();
    if (m_ManagerNode.IsLinked())
        m_ManagerNode.Unlink();
    ClearCullingCallbacks();
    Super::CleanupBeforeDestroy();
}

// Stops playback and drops the curve bindings, but keeps the states; the dirty flag asks for the
// bindings to be made again.
void Animation::Deactivate(DeactivateOperation operation)
{
    StopAll();
    if (!m_BoundCurves.empty())
    {
        m_BoundCurves.clear();
        m_DirtyMask |= kDirtyRebind;
    }
    Super::Deactivate(operation);
}

// Decides afresh whether the manager updates this component. The node is unlinked first, so a call
// may move it to the other list, keep it on the same one or leave it on none.
void Animation::AddToManager()
{
    if (m_ManagerNode.IsLinked())
        m_ManagerNode.Unlink();
    AnimationManager* manager = GetAnimationManager();
    if (manager == nullptr)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    if (WorldIsRunning())
    {
        // Visibility matters only under a culling type other than kCullNever. A component without
        // states is refused too, which is why BuildAnimationStates calls this again after filling
        // the list.
        if (!GetEnabled() || (m_CullingType != kCullNever && !m_Visible) || gameObject == nullptr ||
            !gameObject->IsActive() || m_AnimationStates.empty())
            return;
        if (m_AnimatePhysics)
            manager->AddToFixedUpdateList(m_ManagerNode);
        else
            manager->AddToUpdateList(m_ManagerNode);
        return;
    }
    // While the world is not running, an active game object is enough: enabled flag, visibility
    // and states are not looked at, and the fixed update list is not used.
    if (gameObject != nullptr && gameObject->IsActive())
        manager->AddToUpdateList(m_ManagerNode);
}

void Animation::RemoveFromManager()
{
    if (m_ManagerNode.IsLinked())
        m_ManagerNode.Unlink();
}

void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    // Relinking moves the node to the list that matches the new setting; an unlinked component
    // picks the list when it is next added.
    if (m_ManagerNode.IsLinked())
        AddToManager();
}

void Animation::SetCullingType(int type)
{
    // Anything other than kCullNever is stored as kCullByRenderers, so no other value gets in
    // through this setter.
    m_CullingType = type == kCullNever ? kCullNever : kCullByRenderers;
    ClearCullingCallbacks();
    // RebuildCullingCallbacks ends in SetVisible, which calls AddToManager itself while the world
    // runs.
    if (m_CullingType == kCullByRenderers && !m_AnimationStates.empty())
        RebuildCullingCallbacks();
    else if (IsAddedToManager())
        AddToManager();
}

// Existing states are dropped so that the next BuildAnimationStates, which does nothing while
// states exist, covers the new clip as well. Playback and queued clones end with them.
void Animation::AddClip(AnimationClip* clip)
{
    ClearStates();
    m_Animations.push_back(PPtr<AnimationClip>(clip));
}

void Animation::SetDefaultClip(AnimationClip* clip)
{
    m_Animation = PPtr<AnimationClip>(clip);
}

void Animation::AddSyncedLayer(int layer)
{
    // A layer listed twice would be synchronised twice in each update.
    if (std::find(m_SyncedLayers.begin(), m_SyncedLayers.end(), layer) == m_SyncedLayers.end())
        m_SyncedLayers.push_back(layer);
}

// Makes the states on demand. It returns early while any state exists, so changes to the clip list
// take effect only after ClearStates. If every clip is skipped the list stays empty and the next
// call tries again.
void Animation::BuildAnimationStates()
{
    if (!m_AnimationStates.empty() || m_Animations.empty())
        return;
    m_AnimationStates.reserve(m_Animations.size());
    const double now = CurrentTime();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference;
        if (clip == nullptr)
            continue;
        if (!clip->IsLegacy())
        {
            TEVRA_LOG_WARNING_OBJECT(clip->GetInstanceID(),
                                     "The AnimationClip '%s' used by the Animation component '%s' must be marked as "
                                     "Legacy.",
                                     clip->GetName(), GetName());
            continue;
        }
        AnimationState* state = TEVRA_NEW(AnimationState, kMemAnimation)();
        // The clip's own wrap mode wins when it is not 0; otherwise the component's applies.
        state->Init(core::string(clip->GetName()), clip, clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode,
                    false, now);
        m_AnimationStates.push_back(state);
    }
    if (m_CullingType == kCullByRenderers)
        RebuildCullingCallbacks();
    m_DirtyMask |= kDirtyRebind;
    // Has to follow the filling of the list, because a running world refuses a component that has
    // no states.
    AddToManager();
}

AnimationState* Animation::GetState(const core::string& name)
{
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
    {
        // Sizes are compared first, so a prefix does not match: "Run" does not find "Run - Queued
        // Clone". Among equal names the first in the list wins.
        if (state->GetName().size() == name.size() &&
            std::memcmp(state->GetName().c_str(), name.c_str(), name.size()) == 0)
            return state;
    }
    return nullptr;
}

// Counts enabled states only, so clips that merely wait in the queue do not make this true.
bool Animation::IsPlaying() const
{
    for (const AnimationState* state : m_AnimationStates)
    {
        if (state->IsEnabled())
            return true;
    }
    return false;
}

AnimationState* Animation::GetStateToPlay(const core::string& name)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                               "The animation state %s could not be played because it couldn't be found!\nPlease "
                               "attach an animation clip with the name '%s' or call this function only for existing "
                               "animations.",
                               name.c_str(), name.c_str());
    return state;
}

bool Animation::Play(const core::string& name, int mode)
{
    AnimationState* state = GetStateToPlay(name);
    if (state == nullptr)
        return true;
    // Queued play leaves the running states alone and adds a clone with a fade of 0, which starts
    // once its layer has no time left. The other modes cut over at once.
    if (mode == kPlayQueued)
        QueueCrossFade(*state, 0.0f, kQueueAfterOthers, kPlaySameLayer);
    else
        CrossFade(*state, 0.0f, mode, true);
    return true;
}

void Animation::CrossFade(const core::string& name, float fadeLength, int mode)
{
    if (AnimationState* state = GetStateToPlay(name))
        CrossFade(*state, fadeLength, mode, true);
}

bool Animation::PlayDefaultAnimation(int mode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
    {
        // The default clip is matched by object, not by name, so another clip with the same name
        // is not played in its place.
        if (state->GetClip() == clip)
        {
            if (mode == kPlayQueued)
                QueueCrossFade(*state, 0.0f, kQueueAfterOthers, kPlaySameLayer);
            else
                CrossFade(*state, 0.0f, mode, true);
            return true;
        }
    }
    DebugStringToFile("Default clip could not be found in attached animations list.", __FILE__, __LINE__, kLogModeLog,
                      GetInstanceID());
    return false;
}

// Makes the target the playing state of its layer, or of all layers, and fades or stops the others
// there. States outside the affected layers keep playing unchanged.
void Animation::CrossFade(AnimationState& target, float fadeLength, int playMode, bool clearQueue)
{
    // Fades of 0.001 or shorter count as a cut.
    const bool fade = fadeLength > 0.001f;
    bool found = false;
    const double now = CurrentTime();
    for (AnimationState* state : m_AnimationStates)
    {
        if (!InLayer(*state, target, playMode))
            continue;
        if (state == &target)
        {
            found = true;
            // A state that was off takes the current time as its last update, so the time it spent
            // disabled is not counted as playback. One already enabled keeps its own clock.
            if (!state->IsEnabled())
                state->SetLastGlobalTime(now);
            state->SetEnabledFlag(true);
            if (fade)
                state->SetupFade(1.0f, fadeLength, false);
            else
                state->ClearFade();
            state->SetFadeOutLength(fadeLength);
        }
        else if (fade)
        {
            state->SetupFade(0.0f, fadeLength, true);
        }
        else
        {
            state->Stop();
            state->SetWeight(0.0f);
        }
    }
    // UpdateQueuedAnimations passes false, so starting one entry does not throw out those waiting
    // behind it, nor change the queue under its loop.
    if (clearQueue)
    {
        for (size_t i = 0; i < m_QueuedAnimations.size();)
        {
            AnimationState* queued = m_QueuedAnimations[i].state;
            if (!InLayer(*queued, target, playMode))
            {
                ++i;
                continue;
            }
            // The clone is only marked here. UpdateAnimation deletes it in its own loop, because
            // this call can come from a handler while that loop is walking the states.
            queued->Stop();
            queued->SetAutoDestroy(true);
            queued->SetRemovePending(true);
            m_QueuedAnimations.erase(m_QueuedAnimations.begin() + static_cast<ptrdiff_t>(i));
        }
    }
    if (!found)
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), kNotAttached, target.GetName().c_str());
}

// Makes a second state for the same clip, so a queued play can run while the original is still
// playing or fading out. Returns null when the state does not belong to this component.
AnimationState* Animation::CloneAnimationState(AnimationState& state)
{
    BuildAnimationStates();
    if (std::find(m_AnimationStates.begin(), m_AnimationStates.end(), &state) == m_AnimationStates.end())
        return nullptr;
    AnimationState* clone = TEVRA_NEW(AnimationState, kMemAnimation)();
    core::string name(state.GetName());
    name.append(" - Queued Clone");
    clone->Init(name, state.GetClip(), state.GetWrapMode(), true, CurrentTime());
    clone->SetParentName(state.GetName());
    clone->SetLayer(state.GetLayer());
    clone->ShareCurves(state);
    // Clears what the setters above may have flagged; UpdateAnimation would otherwise merge it
    // into the component's mask. As the curves are shared with the source, only a new sort is
    // requested.
    clone->SetDirtyMask(0);
    m_AnimationStates.push_back(clone);
    m_DirtyMask |= kDirtyResort;
    return clone;
}

// Plays a clone of the state, either at once or when the playing states run out. The clone joins
// m_AnimationStates immediately, so the component owns it even while it waits.
AnimationState* Animation::QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode)
{
    AnimationState* clone = CloneAnimationState(state);
    if (clone == nullptr)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), kNotAttached, state.GetName().c_str());
        return nullptr;
    }
    clone->SetAutoDestroy(true);
    if (queueMode != kQueueAfterOthers)
        CrossFade(*clone, fadeLength, playMode, true);
    else
        m_QueuedAnimations.push_back(QueuedAnimation{playMode, fadeLength, clone});
    return clone;
}

void Animation::StopAll()
{
    for (AnimationState* state : m_AnimationStates)
        state->Stop();
    m_QueuedAnimations.clear();
}

// Starts each queued entry once the time left in the states it waits for is no longer than its
// fade. With 0.2 s left, an entry with a fade of 0.3 starts now and one with 0.1 waits. If nothing
// is enabled the time left is 0 and the entry starts at once.
void Animation::UpdateQueuedAnimations(bool& needsBlend)
{
    float allStates = -1.0f;
    float layerValue = -1.0f;
    int cachedLayer = 0;
    for (size_t i = 0; i < m_QueuedAnimations.size();)
    {
        const QueuedAnimation entry = m_QueuedAnimations[i];
        const int layer = entry.state->GetLayer();
        // The two maxima are kept between entries of the same layer; a negative value means they
        // must be computed again.
        if (allStates < 0.0f || layerValue < 0.0f || cachedLayer != layer)
        {
            allStates = 0.0f;
            layerValue = 0.0f;
            cachedLayer = layer;
            for (const AnimationState* state : m_AnimationStates)
            {
                if (!state->IsEnabled())
                    continue;
                const int mode = state->GetWrapMode();
                // Only the default and once modes come to an end. A state in another mode has
                // infinite time left, so an entry with a finite fade keeps waiting behind it. The
                // time left is clip time, not divided by the state's speed.
                const float remaining = mode == kWrapDefault || mode == kWrapOnce
                                            ? static_cast<float>(state->GetClipStop() - state->GetTime())
                                            : std::numeric_limits<float>::infinity();
                allStates = std::max(allStates, remaining);
                if (state->GetLayer() == layer)
                    layerValue = std::max(layerValue, remaining);
            }
        }
        const float threshold = entry.playMode == kPlayAllLayers ? allStates : layerValue;
        if (entry.fadeLength >= threshold)
        {
            CrossFade(*entry.state, entry.fadeLength, entry.playMode, false);
            m_QueuedAnimations.erase(m_QueuedAnimations.begin() + static_cast<ptrdiff_t>(i));
            // The crossfade has just enabled a state, so the maxima are out of date. Recomputing
            // them makes the next entry wait for the one started here instead of starting along
            // with it.
            allStates = layerValue = -1.0f;
            needsBlend = true;
            continue;
        }
        ++i;
    }
}

void Animation::SyncLayerTime(int layer)
{
    double weights = 0.0;
    double normalized = 0.0;
    double speed = 0.0;
    for (const AnimationState* state : m_AnimationStates)
    {
        // A clip without length has no normalised time: it takes no part.
        if (!state->IsEnabled() || state->GetLayer() != layer || !(state->GetClipStop() > 0.0f))
            continue;
        // A negative weight counts as none; it could otherwise cancel the sum used as divisor.
        const double w = std::max(state->GetWeight(), 0.0f);
        weights += w;
        normalized += w * state->GetTime() / state->GetClipStop();
        speed += w * state->GetSpeed() / state->GetClipStop();
    }
    // Leaves times and speeds alone when the weights add up to almost nothing. Written as a
    // negation, the test also catches a NaN sum.
    if (!(weights > 0.0001))
        return;
    for (AnimationState* state : m_AnimationStates)
    {
        if (!state->IsEnabled() || state->GetLayer() != layer)
            continue;
        if (!(state->GetClipStop() > 0.0f))
        {
            // Without a length there is no position to scale, so the state rests at its start.
            state->SetTime(state->GetClipStart());
            continue;
        }
        state->SetSyncedSpeed(static_cast<float>(speed / weights * state->GetClipStop()));
        state->SetTime(normalized / weights * state->GetClipStop());
    }
}

// One step of playback. Layers are synchronised before the states advance, so those of a synced
// layer move on from a common position; the queue comes after, so it sees the times just reached.
void Animation::UpdateAnimation(double time)
{
    for (int layer : m_SyncedLayers)
        SyncLayerTime(layer);

    bool needsBlend = false;
    dynamic_array<AnimationState*> stopped(kMemTempAlloc);
    // The size is read again on each pass and states are reached by index, so one appended by a
    // handler during the loop is visited too and a reallocated list does no harm.
    for (size_t i = 0; i < m_AnimationStates.size();)
    {
        AnimationState* state = m_AnimationStates[i];
        if (state->IsEnabled())
        {
            const bool didStop = state->UpdateAnimationState(*this, time);
            if (didStop && !state->IsRemovePending())
                stopped.push_back(state);
            if (state->GetClip() != nullptr && state->IsEnabled() && state->GetWeight() > 0.0001f)
                needsBlend = true;
        }
        // Collected from disabled states as well, since a change made while a state is off still
        // affects binding or sorting.
        m_DirtyMask |= static_cast<uint32_t>(state->GetDirtyMask());
        state->SetDirtyMask(0);
        if (state->IsRemovePending())
        {
            // The queue may still name it (a handler's play); it must not outlive the state.
            for (size_t q = 0; q < m_QueuedAnimations.size();)
            {
                if (m_QueuedAnimations[q].state == state)
                    m_QueuedAnimations.erase(m_QueuedAnimations.begin() + static_cast<ptrdiff_t>(q));
                else
                    ++q;
            }
            std::replace(stopped.begin(), stopped.end(), state, static_cast<AnimationState*>(nullptr));
            TEVRA_DELETE(state, kMemAnimation);
            m_AnimationStates.erase(m_AnimationStates.begin() + static_cast<ptrdiff_t>(i));
            m_DirtyMask |= kDirtyResort;
            // The active list may still hold the pointer just deleted, so it counts as empty until
            // it is built again.
            m_ActiveStateCount = 0;
            continue;
        }
        ++i;
    }
    stopped.erase(std::remove(stopped.begin(), stopped.end(), static_cast<AnimationState*>(nullptr)), stopped.end());

    // Entries started here set needsBlend, so they take part in this update's blend and not just
    // the next one.
    UpdateQueuedAnimations(needsBlend);

    if (!stopped.empty())
    {
        for (AnimationState* state : stopped)
        {
            // A state that ended in this step is blended once more at its stop time, so its last
            // pose is applied even when the step jumped past the end. Weight and wrapped time are
            // saved first, because the lines below overwrite them.
            state->SetSavedWeight(state->GetWeight());
            const float wrapped = state->GetWrappedTime();
            // Just above the 0.0001 a state must exceed in the loop above to ask for a blend.
            state->SetWeight(0.0001001f);
            state->SetWrappedTime(state->GetStopWrappedTime());
            state->SetSavedWrappedTime(wrapped);
            state->SetEnabledFlag(true);
        }
        needsBlend = true;
    }
    else if (!needsBlend)
    {
        // With nothing contributing, the blend is skipped and the animated values stay as they
        // are.
        return;
    }

    BlendAndApply();

    // Undoes the temporary values of the final blend, so the state ends up disabled with the
    // weight and time it had on stopping.
    for (AnimationState* state : stopped)
    {
        state->SetWeight(state->GetSavedWeight());
        state->SetWrappedTime(state->GetSavedWrappedTime());
        state->SetEnabledFlag(false);
    }
}

// Applies the states at their present times and weights; no time passes and the queue is not
// touched.
void Animation::SampleAnimation()
{
    BuildAnimationStates();
    BlendAndApply();
}

// --- Culling by renderers ---

void Animation::OnRendererEvent(void* userData, Object* sender, int eventCode)
{
    // The user data is the pointer RebuildCullingCallbacks passed to AddEvent.
    Animation& animation = *static_cast<Animation*>(userData);
    switch (eventCode)
    {
        // One visible renderer is enough, so no scan is needed. When one disappears the others may
        // still be visible, so all are checked.
        case kObjectEventBecameVisible: animation.SetVisible(true); break;
        case kObjectEventBecameInvisible: animation.CheckVisibility(); break;
        case kObjectEventWillDestroy:
        {
            dynamic_array<Renderer*>& list = animation.m_CulledRenderers;
            for (size_t i = 0; i < list.size(); ++i)
            {
                if (static_cast<Object*>(list[i]) == sender)
                {
                    // The order of the list does not matter, so the last element fills the gap.
                    // The renderer must be out before the visibility check, which would still ask
                    // it, and before ClearCullingCallbacks could call it after its destruction.
                    list[i] = list.back();
                    list.pop_back();
                    break;
                }
            }
            animation.CheckVisibility();
            break;
        }
        default: break;
    }
}

// Registers with the renderers of this object and all its descendants, using an explicit stack
// instead of recursion. Renderers added to the hierarchy later are not picked up until this runs
// again.
void Animation::RebuildCullingCallbacks()
{
    ClearCullingCallbacks();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (root != nullptr)
    {
        dynamic_array<Transform*> pending(kMemTempAlloc);
        pending.push_back(root);
        while (!pending.empty())
        {
            Transform* transform = pending.back();
            pending.pop_back();
            if (GameObject* owner = transform->GetGameObjectPtr())
            {
                if (Renderer* renderer = static_cast<Renderer*>(owner->QueryComponentByType(TypeOf<Renderer>())))
                {
                    m_CulledRenderers.push_back(renderer);
                    renderer->AddEvent(&Animation::OnRendererEvent, this);
                }
            }
            // Children in child order: pushed in reverse onto the stack.
            for (int i = transform->GetChildCount() - 1; i >= 0; --i)
                pending.push_back(transform->GetChild(i));
        }
    }
    CheckVisibility();
}

void Animation::ClearCullingCallbacks()
{
    for (Renderer* renderer : m_CulledRenderers)
        renderer->RemoveEvent(&Animation::OnRendererEvent, this);
    m_CulledRenderers.clear();
}

// Visible when at least one registered renderer is. An empty list gives false, so a component
// culled by renderers that has none is not updated in a running world.
void Animation::CheckVisibility()
{
    for (Renderer* renderer : m_CulledRenderers)
    {
        if (renderer->IsVisible())
        {
            SetVisible(true);
            return;
        }
    }
    SetVisible(false);
}

// Stores the flag and, while the world runs, joins or leaves the update list accordingly.
void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    if (!WorldIsRunning())
        return;
    const bool wasListed = m_ManagerNode.IsLinked();
    AddToManager();
    // A component that has just rejoined the list is updated at once, so it does not show the pose
    // it had when it was culled until the manager's next pass.
    if (!wasListed && m_ManagerNode.IsLinked())
        UpdateAnimation(CurrentTime());
}

// --- Stored form ---

template <class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::SetStoredVersion(transfer, 3);
    transfer.Transfer(m_Animation, "m_Animation");
    // The states were built from the clip list about to be replaced, so they go first; the next
    // BuildAnimationStates makes new ones.
    if constexpr (TransferFunction::IsReading())
        ClearStates();
    transfer.Transfer(m_Animations, "m_Animations");
    transfer.Align();
    // A remapping pass is concerned with object references, and both clip fields are already done;
    // the rest are plain values.
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_WrapMode, "m_WrapMode");
        // Version 2 kept a visibility switch where the culling type now is; a stored culling
        // type read below still has the last word.
        if constexpr (requires { transfer.IsOldVersion(int16_t{2}); })
        {
            if (transfer.IsOldVersion(2))
            {
                // Starts from the current culling type, so data lacking the field leaves the
                // choice between culling and none as it was.
                bool onlyIfVisible = m_CullingType != kCullNever;
                transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible");
                m_CullingType = onlyIfVisible ? kCullByRenderers : kCullNever;
            }
        }
        transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically");
        transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
        transfer.Align();
        transfer.Transfer(m_CullingType, "m_CullingType");
        // Older culling by bounds reads as culling by renderers.
        if constexpr (TransferFunction::IsReading())
        {
            if (m_CullingType == 2 || m_CullingType == 3)
                m_CullingType = kCullByRenderers;
        }
    }
}

namespace
{
// Lets older field names be read under their later ones. The second rename leads to
// m_AnimateOnlyIfVisible, which Transfer in turn converts to a culling type for version 2 data.
void InitializeAnimationClass()
{
    RegisterRenamedField("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterRenamedField("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}
} // namespace

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Animation, kClassIDAnimation, kTypeNoFlags, &InitializeAnimationClass, nullptr,
                                      nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Animation)
