#include "Modules/Animation/AnimationState.h"
#include "Modules/Animation/AnimationClip.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

AnimationState::AnimationState(const core::string& name, AnimationClip* clip) : m_Name(name), m_Clip(clip)
{
    SetSpeed(1.0f);
}

AnimationState::~AnimationState()
{
    // The wrapper outlives the state when scripts hold it: it must not point here any more.
    if (ScriptingObjectPtr wrapper = m_ScriptingHandle.Resolve())
        Scripting::SetCachedPtrOnScriptingWrapper(wrapper, nullptr);
    m_ScriptingHandle.ReleaseAndClear();
}

void AnimationState::SetSpeed(float speed)
{
    m_Speed = speed;
    m_Reversed = speed < 0.0f;
    AnimationClip* clip = m_Clip;
    m_StopTime = m_Reversed || clip == nullptr ? 0.0f : clip->GetRange().second;
}

void AnimationState::Play()
{
    m_Enabled = true;
    m_Queued = false;
}

void AnimationState::Queue()
{
    m_Queued = true;
}

void AnimationState::Stop()
{
    m_Enabled = false;
    m_Queued = false;
}
