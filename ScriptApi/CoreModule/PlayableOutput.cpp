#include "ScriptApi/CoreModule/PlayableOutput.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
PlayableOutput PlayableOutput::m_NullPlayableOutput = {};

void PlayableOutput::ClassConstructor()
{
    m_NullPlayableOutput = PlayableOutput{PlayableOutputHandle::get_Null()};
}

PlayableOutput PlayableOutput::get_Null()
{
    RunClassConstructorCheck(GetClass());
    return m_NullPlayableOutput;
}

PlayableOutputHandle PlayableOutput::GetHandle()
{
    return m_Handle;
}

bool PlayableOutput::Equals(PlayableOutput other)
{
    return PlayableOutputHandle::op_Equality(m_Handle, other.m_Handle);
}

ScriptPlayableOutput ScriptPlayableOutput::get_Null()
{
    return ScriptPlayableOutput{PlayableOutputHandle::get_Null()};
}

PlayableOutputHandle ScriptPlayableOutput::GetHandle()
{
    return m_Handle;
}

PlayableOutput ScriptPlayableOutput::op_Implicit(ScriptPlayableOutput output)
{
    return PlayableOutput{output.m_Handle};
}

OSK_DEFINE_CLASS(PlayableOutput, kCoreModuleImageName, "TevraEngine.Playables")
{
    d.ClassConstructor(&PlayableOutput::ClassConstructor);
    OSK_FIELD(m_Handle, osk::kPrivate);
    OSK_METHOD(get_Null);
    OSK_METHOD(GetHandle);
    OSK_METHOD(Equals, "other");
}

OSK_DEFINE_CLASS(ScriptPlayableOutput, kCoreModuleImageName, "TevraEngine.Playables")
{
    OSK_FIELD(m_Handle, osk::kPrivate);
    OSK_METHOD(get_Null);
    OSK_METHOD(GetHandle);
    OSK_METHOD(op_Implicit, "output");
}
} // namespace TevraEngine
