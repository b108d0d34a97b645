#pragma once
// The legacy animation component: plays clips on a game object and its transform hierarchy. It
// keeps one state per clip of its list (built on first need), lets scripts and the engine play,
// cross-fade and queue those states, and is stepped once per frame (or per fixed step) by the
// animation manager: each step advances the enabled states, starts queued states whose turn has
// come, and blends the weighted states into transforms, game-object activity and material
// properties. With culling by renderers it leaves the update lists while no renderer below it is
// visible.
//
//   animation->AddClip(walk);
//   animation->Play("Walk", Animation::kPlaySameLayer);
//   animation->CrossFade(*animation->GetState("Run"), 0.3f, Animation::kPlaySameLayer, true);
//
// Main thread only.
#include <cstddef>
#include "Modules/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/GameCode/Behaviour.h"

class AnimationClip;
class AnimationState;
class Renderer;
class Transform;

class Animation : public Behaviour
{
    DECLARE_OBJECT_CLASS(Animation, Behaviour)

    enum PlayMode
    {
        kPlaySameLayer = 0,
        kPlayQueued = 1,
        kPlayAllLayers = 4,
    };
    enum QueueMode
    {
        kQueueAfterOthers = 0,
        kQueueStartNow = 2,
    };
    enum CullingType
    {
        kCullNever = 0,
        kCullByRenderers = 1,
    };
    enum DirtyBits : uint32_t
    {
        kDirtyRebind = 0x1,
        kDirtyResort = 0x2,
    };
    static constexpr int kMaxActiveStates = 32;

    Animation(MemLabelId label, ObjectCreationMode mode);
    ~Animation() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CleanupBeforeDestroy() override;
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- The clips ---
    // Adds a clip to the list; the states are built again on next need.
    void AddClip(AnimationClip* clip);
    void SetDefaultClip(AnimationClip* clip);
    PPtr<AnimationClip> GetDefaultClip() const { return m_Animation; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics);
    int GetCullingType() const { return m_CullingType; }
    void SetCullingType(int type);

    // --- Playing ---
    // Queues (mode kPlayQueued) or cross-fades at once to the state of that name; a name without
    // a state is logged. True in every case.
    bool Play(const core::string& name, int mode);
    // Plays the first state of the default clip the same way: false without a default clip, and
    // false (logged) when no state plays it.
    bool PlayDefaultAnimation(int mode);
    // Fades the target in (a fade length of at most 0.001 switches at once) and the other states
    // of its layer (of every layer with bit 0x4) out.
    void CrossFade(AnimationState& target, float fadeLength, int playMode, bool clearQueue);
    // The same for the state of that name, emptying the queue; a name without a state is logged.
    void CrossFade(const core::string& name, float fadeLength, int playMode);
    // A clone of the state that plays after the others of its layer (queueMode 0) or at once; null
    // (logged) for a state of another component.
    AnimationState* QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode);
    AnimationState* CloneAnimationState(AnimationState& state);
    // Stops every state and empties the queue.
    void StopAll();
    // Writes the current pose of the enabled states at once, without advancing them.
    void SampleAnimation();

    // --- States ---
    AnimationState* GetState(const core::string& name);
    void BuildAnimationStates();
    size_t GetAnimationStateCount() const { return m_AnimationStates.size(); }
    // index < GetAnimationStateCount().
    AnimationState* GetAnimationStateAtIndex(size_t index) const { return m_AnimationStates[index]; }
    bool IsPlaying() const;
    size_t GetQueuedCount() const { return m_QueuedAnimations.size(); }
    void AddSyncedLayer(int layer);

    // --- Stepping ---
    void UpdateAnimation(double time);
    bool IsVisible() const { return m_Visible; }
    void SetVisible(bool visible);
    void CheckVisibility();
    const dynamic_array<Renderer*>& GetCulledRenderers() const { return m_CulledRenderers; }
    const dynamic_array<BoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
    const dynamic_array<Transform*>& GetAnimatedRoots() const { return m_AnimatedRoots; }
    AnimationManagerNode& GetManagerNode() { return m_ManagerNode; }
    // Transform values written since the counter was last reset (all components).
    static uint64_t GetWrittenTransformCount();
    static void ResetWrittenTransformCount();

private:
    struct QueuedAnimation
    {
        int playMode;
        float fadeLength;
        AnimationState* state;
    };

    void ClearStates();
    // The state of that name; null, logged, when there is none.
    AnimationState* GetStateToPlay(const core::string& name);
    void SortStates();
    void UpdateQueuedAnimations(bool& needsBlend);
    void SyncLayerTime(int layer);
    void RebuildCullingCallbacks();
    void ClearCullingCallbacks();
    static void OnRendererEvent(void* userData, Object* sender, int eventCode);
    double CurrentTime() const;

    // Blending and writing (AnimationSampling.cpp).
    void BlendAndApply();
    bool ValidateBoundCurves();
    void RebuildBindings();
    bool UpdateActiveStates();
    void SampleFast();
    void SampleGeneral();
    void SampleAdditive();
    void NotifyAnimatedRoots();
    uint64_t ExtraChangeMask() const;

    int32_t m_WrapMode;
    bool m_PlayAutomatically;
    bool m_AnimatePhysics;
    bool m_Visible;
    int32_t m_CullingType;
    dynamic_array<Transform*> m_AnimatedRoots;
    dynamic_array<Renderer*> m_CulledRenderers;
    dynamic_array<BoundCurve> m_BoundCurves;
    dynamic_array<AnimationState*> m_AnimationStates;
    AnimationState* m_ActiveStates[kMaxActiveStates];
    int32_t m_ActiveStateCount;
    uint32_t m_DirtyMask;
    // The objects' unregistration count when every bound target was last found alive.
    uint64_t m_ValidatedUnregistrations;
    AnimationManagerNode m_ManagerNode;
    dynamic_array<int32_t> m_SyncedLayers;
    PPtr<AnimationClip> m_Animation;
    dynamic_array<PPtr<AnimationClip>> m_Animations;
    dynamic_array<QueuedAnimation> m_QueuedAnimations;
};
