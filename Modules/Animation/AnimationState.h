#pragma once
// One clip as played by one legacy animation component: its own time and speed, its wrap mode,
// its blend weight with an optional fade towards a target weight, its layer and blend mode, and a
// cursor into the clip's events. The component steps every enabled state once per step with the
// global time; a state reports when it stopped by fading out, so that its last pose can be
// written once more, and fires the clip's events as its time passes them.
//
// Not an engine object: it begins with the handle record that caches its script wrapper (a
// script AnimationState whose first field points back at this record), and it clears that field
// when it goes, so that scripts holding the wrapper see a state that is gone.
//
//   state.Init("Walk", clip, kWrapLoop, false, now);
//   state.SetupFade(1.0f, 0.3f, false);
//   bool stopped = state.UpdateAnimationState(animation, now + dt);
//
// Main thread only.
#include <cstdint>
#include "Modules/Animation/AnimationClip.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

class Animation;
class Transform;

enum WrapMode : int32_t
{
    kWrapDefault = 0,
    kWrapOnce = 1,
    kWrapLoop = 2,
    kWrapPingPong = 4,
    kWrapClampForever = 8,
};

enum AnimationBlendMode : int32_t
{
    kBlend = 0,
    kAdditive = 1,
};

// The time t mapped into [start, stop] by the wrap mode. A zero-length range keeps every time at
// its start for the repeating modes.
float WrapTime(float start, float stop, int32_t mode, float t);

class AnimationState
{
public:
    enum Flags : uint16_t
    {
        kFading = 0x1,
        kEnabled = 0x2,
        kStopWhenFaded = 0x4,
        kAutoDestroy = 0x8,
        kOwnsCurves = 0x10,
        kAutoFadeOutStarted = 0x20,
        kRemovePending = 0x40,
        kHasEvents = 0x80,
        kClone = 0x100,
        kCursorMask = 0x600,
    };
    // The event cursor's condition.
    enum Cursor : uint16_t
    {
        kCursorNone = 0,
        kCursorReseek = 0x200,
        kCursorFoundNothing = 0x400,
        kCursorPaused = 0x600,
    };
    enum DirtyBits : int32_t
    {
        kDirtyRebind = 0x1,
        kDirtyResort = 0x2,
    };

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const core::string& name, AnimationClip* clip, int32_t wrapMode, bool isClone, double currentTime);

    ScriptingGCHandle& GetScriptingHandle() { return m_ScriptingHandle; }
    const core::string& GetName() const { return m_Name; }
    const core::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const core::string& name) { m_ParentName = name; }
    AnimationClip* GetClip() const { return m_Clip; }
    int32_t GetLayer() const { return m_Layer; }
    void SetLayer(int32_t layer) { m_Layer = layer; }
    int32_t GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int32_t mode) { m_BlendMode = mode; }

    // --- Time, speed, wrap mode ---
    double GetTime() const { return m_Time; }
    void SetTime(double t);
    float GetWrappedTime() const { return m_WrappedTime; }
    void SetWrappedTime(float t) { m_WrappedTime = t; }
    float GetLength() const { return m_ClipStop - m_ClipStart; }
    float GetClipStart() const { return m_ClipStart; }
    float GetClipStop() const { return m_ClipStop; }
    // m_Time over the clip's length; 0 for a zero-length clip.
    float GetNormalizedTime() const;
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode);
    // The script setter: resumes a cursor paused on an event, re-seeks the events when the
    // direction changes, and moves the stop time to the end the state now runs to.
    void SetSpeed(float speed);
    float GetSpeed() const { return m_Speed; }
    float GetSyncedSpeed() const { return m_SyncedSpeed; }
    void SetSyncedSpeed(float speed) { m_SyncedSpeed = speed; }
    bool IsReversed() const { return m_Speed < 0.0f; }
    float GetStopTime() const { return m_StopTime; }
    double GetLastGlobalTime() const { return m_LastGlobalTime; }
    void SetLastGlobalTime(double time) { m_LastGlobalTime = time; }

    // --- Weight and fades ---
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    float GetFadeOutLength() const { return m_FadeOutLength; }
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }
    float GetFadeTarget() const { return m_FadeTarget; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    float GetStopWrappedTime() const { return m_StopWrappedTime; }
    float GetSavedWeight() const { return m_SavedWeight; }
    void SetSavedWeight(float weight) { m_SavedWeight = weight; }
    float GetSavedWrappedTime() const { return m_SavedWrappedTime; }
    void SetSavedWrappedTime(float time) { m_SavedWrappedTime = time; }
    void SetupFade(float target, float length, bool stopWhenFaded);
    // Weight 1 at once, no fade of any kind running.
    void ClearFade();

    // --- Flags ---
    bool IsEnabled() const { return Has(kEnabled); }
    // Switching on a state that was off takes the time manager's current time as its last update.
    void SetEnabled(bool on);
    // Without touching the last update time (the component's one-more-write of a stopped state).
    void SetEnabledFlag(bool on) { Set(kEnabled, on); }
    bool IsFading() const { return Has(kFading); }
    bool IsClone() const { return Has(kClone); }
    bool IsAutoDestroy() const { return Has(kAutoDestroy); }
    void SetAutoDestroy(bool on) { Set(kAutoDestroy, on); }
    bool IsRemovePending() const { return Has(kRemovePending); }
    void SetRemovePending(bool on) { Set(kRemovePending, on); }
    bool HasEvents() const { return Has(kHasEvents); }
    Cursor GetCursor() const { return static_cast<Cursor>(m_Flags & kCursorMask); }
    int32_t GetEventIndex() const { return m_EventIndex; }
    uint16_t GetFlags() const { return m_Flags; }

    // Disables the state (a playing auto-destroy clone becomes remove-pending), rewinds it and
    // ends its fade; the weight stays.
    void Stop();

    // One step to the global time; true when the state stopped by fading out in this step.
    bool UpdateAnimationState(Animation& component, double globalTime);

    // --- What the component keeps per state ---
    int32_t GetDirtyMask() const { return m_DirtyMask; }
    void SetDirtyMask(int32_t mask) { m_DirtyMask = mask; }
    void OrDirtyMask(int32_t bits) { m_DirtyMask |= bits; }
    // One curve per bound record (null where the clip has none): owned, or shared with the state
    // a clone was made from.
    void** GetCurves() const { return m_Curves; }
    size_t GetCurveCount() const { return m_CurveCount; }
    void SetOwnedCurves(void** curves, size_t count);
    void ShareCurves(const AnimationState& from);
    void FreeCurves();
    // Transform curves limited to these transforms (and, for recursive entries, their descendants)
    // when not empty; nothing in the engine adds entries.
    struct MixingTransform
    {
        Transform* transform;
        bool recursive;
    };
    const dynamic_array<MixingTransform>& GetMixingTransforms() const { return m_MixingTransforms; }
    void AddMixingTransform(Transform* transform, bool recursive);
    bool ShouldMixTransform(const Transform& transform) const;

    // The clip-changed callback the module installs: a clip woke (clip) or goes (null).
    static void OnClipChanged(AnimationClip* clip, AnimationClip::StateListNode& states);

private:
    bool Has(uint16_t bit) const { return (m_Flags & bit) != 0; }
    void Set(uint16_t bit, bool on) { m_Flags = on ? (m_Flags | bit) : (m_Flags & ~bit); }
    void SetCursor(Cursor cursor) { m_Flags = (m_Flags & ~kCursorMask) | cursor; }
    void UpdateStopTime();
    bool UpdateFading(float dt);
    bool StepFade(bool force, float dt);
    // Fires the events from the cursor up to (forward) or down to the limit; false when a handler
    // interrupted the pass.
    bool FireEvents(bool forward, Animation& component, float limit, float passBase, double passTime);
    int32_t PingPongPass(double time) const;

    // First: what the script wrapper's record is.
    ScriptingGCHandle m_ScriptingHandle;
    void** m_Curves = nullptr;
    size_t m_CurveCount = 0;
    float m_Weight = 0.0f;
    float m_WrappedTime = 0.0f;
    double m_Time = 0.0;
    double m_LastGlobalTime = 0.0;
    int32_t m_Layer = 0;
    float m_Speed = 1.0f;
    float m_SyncedSpeed = 1.0f;
    float m_StopTime = 0.0f;
    float m_FadeOutLength = 0.0f;
    float m_FadeTarget = 0.0f;
    uint16_t m_Flags = kCursorReseek;
    int32_t m_EventIndex = -1;
    int32_t m_DirtyMask = kDirtyRebind | kDirtyResort;
    int32_t m_WrapMode = kWrapDefault;
    int32_t m_BlendMode = kBlend;
    float m_FadeSpeed = 0.0f;
    float m_StopWrappedTime = 0.0f;
    float m_SavedWeight = 0.0f;
    float m_SavedWrappedTime = 0.0f;
    float m_ClipStart = 0.0f;
    float m_ClipStop = 0.0f;
    AnimationClip* m_Clip = nullptr;
    AnimationClip::StateListNode m_ClipLink;
    core::string m_Name;
    core::string m_ParentName;
    dynamic_array<MixingTransform> m_MixingTransforms;
    // Set while an update fires events when a handler moved the wrapped time.
    bool m_EventChangedTime = false;
};
