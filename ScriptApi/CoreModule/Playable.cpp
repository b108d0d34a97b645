/*
 * Implements a value type that wraps one playable handle. Weight, delay and time calls pass from
 * the public method through a static _Injected function to the engine, while validity and equality
 * are left to PlayableHandle. The null playable is a static value that the class constructor fills
 * in.
 */
#include "ScriptApi/CoreModule/Playable.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
// Zeroed until ClassConstructor stores the playable of the null handle.
Playable Playable::m_NullPlayable = {};

namespace playablecalls
{
// The engine takes the handle by address, so it arrives here as an untyped pointer in front of the
// other arguments.
InternalCall<void (*)(void*, int32_t, float)> s_PlayableSetInputWeight(
    "TevraEngine.Playables.PlayableHandle::SetInputWeight_Injected(TevraEngine.Playables.PlayableHandle&,System.Int32,"
    "System.Single)");
InternalCall<void (*)(void*, double)> s_PlayableSetDelay(
    "TevraEngine.Playables.PlayableHandle::SetDelay_Injected(TevraEngine.Playables.PlayableHandle&,System.Double)");
InternalCall<double (*)(void*)> s_PlayableGetTime(
    "TevraEngine.Playables.PlayableHandle::GetTime_Injected(TevraEngine.Playables.PlayableHandle&)");
} // namespace playablecalls

void Playable::SetInputWeight_Injected(PlayableHandle& self, int32_t inputIndex, float weight)
{
    playablecalls::s_PlayableSetInputWeight.Resolve()(&self, inputIndex, weight);
}

void Playable::SetDelay_Injected(PlayableHandle& self, double delay)
{
    playablecalls::s_PlayableSetDelay.Resolve()(&self, delay);
}

double Playable::GetTime_Injected(PlayableHandle& self)
{
    return playablecalls::s_PlayableGetTime.Resolve()(&self);
}

bool Playable::IsValid()
{
    return m_Handle.IsValid();
}

void Playable::SetInputWeight(int32_t inputIndex, float weight)
{
    // The handle goes on by reference, so the engine receives the address of this value's own
    // field, not of a copy.
    SetInputWeight_Injected(m_Handle, inputIndex, weight);
}

void Playable::SetDelay(double delay)
{
    SetDelay_Injected(m_Handle, delay);
}

double Playable::GetTime()
{
    return GetTime_Injected(m_Handle);
}

void Playable::ClassConstructor()
{
    m_NullPlayable = Playable{PlayableHandle::get_Null()};
}

Playable Playable::get_Null()
{
    // The check comes before the read; otherwise the first caller could get the zeroed initial
    // value instead of the one ClassConstructor stores.
    RunClassConstructorCheck(GetClass());
    return m_NullPlayable;
}

PlayableHandle Playable::GetHandle()
{
    return m_Handle;
}

bool Playable::Equals(Playable other)
{
    return PlayableHandle::op_Equality(m_Handle, other.m_Handle);
}

OSK_DEFINE_CLASS(Playable, kCoreModuleImageName, "TevraEngine.Playables")
{
    d.ClassConstructor(&Playable::ClassConstructor);
    OSK_FIELD(m_Handle, osk::kPrivate);
    OSK_METHOD(get_Null);
    OSK_METHOD(GetHandle);
    OSK_METHOD(Equals, "other");
    OSK_METHOD(IsValid);
    OSK_METHOD(SetInputWeight, "inputIndex", "weight");
    OSK_METHOD(SetDelay, "delay");
    OSK_METHOD(GetTime);
    // Static functions list their handle as a named first parameter, whereas the member functions
    // above name only what follows the receiver.
    OSK_METHOD(SetInputWeight_Injected, osk::kPrivate, "_tevra_self", "inputIndex", "weight");
    OSK_METHOD(SetDelay_Injected, osk::kPrivate, "_tevra_self", "delay");
    OSK_METHOD(GetTime_Injected, osk::kPrivate, "_tevra_self");
}

} // namespace TevraEngine
