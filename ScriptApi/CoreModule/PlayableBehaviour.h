#pragma once
// The behaviour side of playables: TevraEngine.Playables.IPlayableBehaviour, the notifications
// the engine sends a playable's script behaviour by name as its graph starts, stops, plays and
// evaluates; TevraEngine.Playables.PlayableBehaviour, their empty defaults, which behaviours
// derive from and override; and TevraEngine.Playables.FrameData, the frame record passed with the
// play-state and frame notifications.
#include <cstdint>
#include "ScriptApi/CoreModule/Playable.h"
#include "ScriptApi/CoreModule/PlayableOutput.h"

namespace TevraEngine
{
struct FrameData
{
    OSK_STRUCT;
    uint64_t m_FrameID;
    double m_DeltaTime;
    float m_Weight;
    float m_EffectiveWeight;
    double m_EffectiveParentDelay;
    float m_EffectiveParentSpeed;
    float m_EffectiveSpeed;
    int32_t m_Flags;
    PlayableOutput m_Output;
};

struct IPlayableBehaviour : osk::Object
{
    OSK_CLASS(osk::Object);
    void OnGraphStart(Playable playable);
    void OnGraphStop(Playable playable);
    void OnPlayableCreate(Playable playable);
    void OnPlayableDestroy(Playable playable);
    void OnBehaviourPlay(Playable playable, FrameData info);
    void OnBehaviourPause(Playable playable, FrameData info);
    void PrepareFrame(Playable playable, FrameData info);
    void ProcessFrame(Playable playable, FrameData info, osk::Object* playerData);
};

struct PlayableBehaviour : osk::Object
{
    OSK_CLASS(osk::Object);
    static void Ctor(PlayableBehaviour* self);
    void OnGraphStart(Playable playable);
    void OnGraphStop(Playable playable);
    void OnPlayableCreate(Playable playable);
    void OnPlayableDestroy(Playable playable);
    void OnBehaviourPlay(Playable playable, FrameData info);
    void OnBehaviourPause(Playable playable, FrameData info);
    void PrepareFrame(Playable playable, FrameData info);
    void ProcessFrame(Playable playable, FrameData info, osk::Object* playerData);
    // A shallow copy: the fields' references are shared with the original.
    osk::Object* Clone();
};
} // namespace TevraEngine
