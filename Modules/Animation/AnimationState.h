#pragma once
// One clip's playback state inside a legacy animation component. Not an engine object: it begins
// with the handle record that caches its script wrapper (a script AnimationState whose first
// field points back at this record), and it clears that field when it goes, so that scripts
// holding the wrapper see a state that is gone.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

class AnimationClip;

class AnimationState
{
public:
    AnimationState(const core::string& name, AnimationClip* clip);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    ScriptingGCHandle& GetScriptingHandle() { return m_ScriptingHandle; }
    const core::string& GetName() const { return m_Name; }
    PPtr<AnimationClip> GetClip() const { return m_Clip; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; }

    // Playback speed; a negative speed plays backwards, from the clip's end towards its start,
    // so it stops at time 0 instead of at the clip's length.
    void SetSpeed(float speed);
    float GetSpeed() const { return m_Speed; }
    bool IsReversed() const { return m_Reversed; }
    float GetStopTime() const { return m_StopTime; }

    // Playing at once, waiting for the other states of its layer to finish (zero fade), or
    // stopped.
    bool IsEnabled() const { return m_Enabled; }
    bool IsQueued() const { return m_Queued; }
    void Play();
    void Queue();
    void Stop();

private:
    // First: what the script wrapper's record is.
    ScriptingGCHandle m_ScriptingHandle;
    core::string m_Name;
    PPtr<AnimationClip> m_Clip;
    int m_Layer = 0;
    float m_Speed = 1.0f;
    bool m_Reversed = false;
    float m_StopTime = 0.0f;
    bool m_Enabled = false;
    bool m_Queued = false;
};
