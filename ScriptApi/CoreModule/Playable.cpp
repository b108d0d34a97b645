#include "ScriptApi/CoreModule/Playable.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
Playable Playable::m_NullPlayable = {};

void Playable::ClassConstructor()
{
    m_NullPlayable = Playable{PlayableHandle::get_Null()};
}

Playable Playable::get_Null()
{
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
}

OSK_DEFINE_CLASS(PlayableGraph, kCoreModuleImageName, "TevraEngine.Playables")
{
    OSK_FIELD(m_Handle, osk::kPrivate);
    OSK_FIELD(m_Version, osk::kPrivate);
}
} // namespace TevraEngine
