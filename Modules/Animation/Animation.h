#pragma once
// The legacy animation component: a list of clips, a default clip, and one playback state per
// clip, made on first need. Stands in for the animation subsystem's component until it is built:
// the state list, playing by name or the default clip, and the lookups that script calls use.
#include <cstddef>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/GameCode/Behaviour.h"

class AnimationClip;
class AnimationState;

class Animation : public Behaviour
{
    DECLARE_OBJECT_CLASS(Animation, Behaviour)

    // Play modes: stop the other states of the same layer, queue behind them, stop all others.
    enum PlayMode
    {
        kStopSameLayer = 0,
        kQueue = 1,
        kStopAll = 4,
    };

    Animation(MemLabelId label, ObjectCreationMode mode);
    ~Animation() override;

    void AddToManager() override {}
    void RemoveFromManager() override {}

    // The clips; changing them drops the states (built again on next need).
    void AddClip(AnimationClip* clip);
    void SetDefaultClip(AnimationClip* clip);
    PPtr<AnimationClip> GetDefaultClip() const { return m_Animation; }

    // The state of that name, queued (mode kQueue) or played at once with the mode; a name
    // without a state is logged. True in every case.
    bool Play(const core::string& name, int mode);
    // Plays the state of the default clip: false without a default clip, and false (logged) when
    // no state plays it.
    bool Play(int mode);
    // The first state of that name, after building the list; null when none has it.
    AnimationState* GetState(const core::string& name);
    // One state per clip that can be found, when the list is empty.
    void BuildAnimationStates();
    size_t GetAnimationStateCount() const { return m_AnimationStates.size(); }
    // index < GetAnimationStateCount().
    AnimationState* GetAnimationStateAtIndex(size_t index) const { return m_AnimationStates[index]; }

    // Culling: step always, or only while a renderer below the component is visible.
    enum CullingType
    {
        kCullNever = 0,
        kCullByRenderers = 1,
    };
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    int GetCullingType() const { return m_CullingType; }

private:
    void PlayState(AnimationState& state, int mode);
    void ClearStates();

    PPtr<AnimationClip> m_Animation;
    dynamic_array<PPtr<AnimationClip>> m_Animations;
    int32_t m_WrapMode;
    bool m_PlayAutomatically;
    bool m_AnimatePhysics;
    int32_t m_CullingType;
    dynamic_array<AnimationState*> m_AnimationStates;
};
