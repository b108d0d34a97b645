/*
 * Supplies the do-nothing defaults of the behaviour notifications and declares FrameData, the
 * interface and the base class to the script runtime. The interface lists the notifications as
 * abstract, and PlayableBehaviour implements them as virtual methods with the same names and
 * parameters. A derived behaviour therefore overrides just the ones it needs. Clone stands apart
 * from the notifications and hands its work to the runtime's own member copy.
 */
#include "ScriptApi/CoreModule/PlayableBehaviour.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
void PlayableBehaviour::Ctor(PlayableBehaviour*) {}
void PlayableBehaviour::OnGraphStart(Playable) {}
void PlayableBehaviour::OnGraphStop(Playable) {}
void PlayableBehaviour::OnPlayableCreate(Playable) {}
void PlayableBehaviour::OnPlayableDestroy(Playable) {}
void PlayableBehaviour::OnBehaviourPlay(Playable, FrameData) {}
void PlayableBehaviour::OnBehaviourPause(Playable, FrameData) {}
void PlayableBehaviour::PrepareFrame(Playable, FrameData) {}
void PlayableBehaviour::ProcessFrame(Playable, FrameData, osk::Object*) {}

osk::Object* PlayableBehaviour::Clone()
{
    // System.Object.MemberwiseClone: instance, public and non-public.
    constexpr int32_t kInstanceMembers = 4 | 16 | 32;
    // The lookup runs on the first Clone and the result is kept for later ones. The flags add up
    // to 52 (4 + 16 + 32); the non-public bit is needed because MemberwiseClone is protected in
    // System.Object.
    static const osk::Method* s_MemberwiseClone =
        osk::FindMethod(osk::Corlib().object, "MemberwiseClone", kInstanceMembers, nullptr);
    // The receiver goes in as this, and the argument list is null because MemberwiseClone takes no
    // parameters.
    return osk::Invoke(s_MemberwiseClone, this, nullptr, nullptr);
}

OSK_DEFINE_CLASS(FrameData, kCoreModuleImageName, "TevraEngine.Playables")
{
    OSK_FIELD(m_FrameID, osk::kPrivate);
    OSK_FIELD(m_DeltaTime, osk::kPrivate);
    OSK_FIELD(m_Weight, osk::kPrivate);
    OSK_FIELD(m_EffectiveWeight, osk::kPrivate);
    OSK_FIELD(m_EffectiveParentDelay, osk::kPrivate);
    OSK_FIELD(m_EffectiveParentSpeed, osk::kPrivate);
    OSK_FIELD(m_EffectiveSpeed, osk::kPrivate);
    OSK_FIELD(m_Flags, osk::kPrivate);
    OSK_FIELD(m_Output, osk::kPrivate);
}

OSK_DEFINE_CLASS(IPlayableBehaviour, kCoreModuleImageName, "TevraEngine.Playables")
{
    d.Interface().Abstract();
    // Names and parameters here have to stay in step with the virtual methods PlayableBehaviour
    // declares below, which fulfil this interface.
    OSK_ABSTRACT(OnGraphStart, "playable");
    OSK_ABSTRACT(OnGraphStop, "playable");
    OSK_ABSTRACT(OnPlayableCreate, "playable");
    OSK_ABSTRACT(OnPlayableDestroy, "playable");
    OSK_ABSTRACT(OnBehaviourPlay, "playable", "info");
    OSK_ABSTRACT(OnBehaviourPause, "playable", "info");
    OSK_ABSTRACT(PrepareFrame, "playable", "info");
    OSK_ABSTRACT(ProcessFrame, "playable", "info", "playerData");
}

OSK_DEFINE_CLASS(PlayableBehaviour, kCoreModuleImageName, "TevraEngine.Playables")
{
    d.Abstract();
    d.Implements<IPlayableBehaviour>();
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD(OnGraphStart, "playable", osk::kVirtual);
    OSK_METHOD(OnGraphStop, "playable", osk::kVirtual);
    OSK_METHOD(OnPlayableCreate, "playable", osk::kVirtual);
    OSK_METHOD(OnPlayableDestroy, "playable", osk::kVirtual);
    OSK_METHOD(OnBehaviourPlay, "playable", "info", osk::kVirtual);
    OSK_METHOD(OnBehaviourPause, "playable", "info", osk::kVirtual);
    OSK_METHOD(PrepareFrame, "playable", "info", osk::kVirtual);
    OSK_METHOD(ProcessFrame, "playable", "info", "playerData", osk::kVirtual);
    // Not part of IPlayableBehaviour, so it is reached through the class and not through the
    // interface.
    OSK_METHOD(Clone, osk::kVirtual);
}
} // namespace TevraEngine
