/*
 * Wraps output handles for script code, in a general form, PlayableOutput, and a form for script
 * outputs that can be created and given a source node. ScriptPlayableOutput forwards its work to
 * engine calls resolved by signature, and converts to PlayableOutput by copying the handle.
 * Neither struct holds more than that handle, so copies refer to the same output. The null values
 * of both come from PlayableOutputHandle::get_Null, which keeps one definition of null.
 */
#include "ScriptApi/CoreModule/PlayableOutput.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/PlayableGraph.h"

namespace TevraEngine
{
PlayableOutput PlayableOutput::m_NullPlayableOutput = {};

namespace playableoutputcalls
{
InternalCall<void (*)(void*, osk::String*, void*)> s_OutputCreate(
    "TevraEngine.Playables.ScriptPlayableOutput::Create_Injected(TevraEngine.Playables.PlayableGraph&,System.String,"
    "TevraEngine.Playables.PlayableOutputHandle&)");
// This call and the next are resolved on PlayableOutputHandle, not on ScriptPlayableOutput,
// although the wrappers sit on the latter. The strings must keep that type name.
InternalCall<void (*)(void*, void*, int32_t)> s_OutputSetSource(
    "TevraEngine.Playables.PlayableOutputHandle::SetSourcePlayable_Injected(TevraEngine.Playables.PlayableOutputHandle&,"
    "TevraEngine.Playables.PlayableHandle&,System.Int32)");
InternalCall<InternalBool (*)(void*)> s_OutputIsValid(
    "TevraEngine.Playables.PlayableOutputHandle::IsValid_Injected(TevraEngine.Playables.PlayableOutputHandle&)");
} // namespace playableoutputcalls

void ScriptPlayableOutput::Create_Injected(PlayableGraph& graph, osk::String* name, PlayableOutputHandle& ret)
{
    playableoutputcalls::s_OutputCreate.Resolve()(&graph, name, &ret);
}

void ScriptPlayableOutput::SetSourcePlayable_Injected(PlayableOutputHandle& self, PlayableHandle& playable,
                                                      int32_t port)
{
    // Output first, then the node that feeds it, then the port. Both handles are untyped addresses
    // here, so swapping them would still compile.
    playableoutputcalls::s_OutputSetSource.Resolve()(&self, &playable, port);
}

bool ScriptPlayableOutput::IsValid_Injected(PlayableOutputHandle& self)
{
    return playableoutputcalls::s_OutputIsValid.Resolve()(&self) != 0;
}

ScriptPlayableOutput ScriptPlayableOutput::Create(PlayableGraph graph, osk::String* name)
{
    // A null handle is in place before the call, and the engine writes straight into the field of
    // the struct being returned.
    ScriptPlayableOutput output{PlayableOutputHandle{nullptr, 0}};
    Create_Injected(graph, name, output.m_Handle);
    return output;
}

void ScriptPlayableOutput::SetSourcePlayable(Playable playable, int32_t port)
{
    // The output's handle is passed from this struct itself, the playable's from a by-value copy.
    SetSourcePlayable_Injected(m_Handle, playable.m_Handle, port);
}

bool ScriptPlayableOutput::IsOutputValid()
{
    return IsValid_Injected(m_Handle);
}

void PlayableOutput::ClassConstructor()
{
    // Going through get_Null, and not reading m_Null directly, makes the handle class run its own
    // static constructor first.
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
    // Two outputs are equal when their handles agree in both address and version, so separate
    // copies of one output compare equal.
    return PlayableOutputHandle::op_Equality(m_Handle, other.m_Handle);
}

ScriptPlayableOutput ScriptPlayableOutput::get_Null()
{
    // Built on each call from the handle's null value, so this struct needs no static field or
    // static constructor of its own.
    return ScriptPlayableOutput{PlayableOutputHandle::get_Null()};
}

PlayableOutputHandle ScriptPlayableOutput::GetHandle()
{
    return m_Handle;
}

PlayableOutput ScriptPlayableOutput::op_Implicit(ScriptPlayableOutput output)
{
    // Creates no new output in the graph: the result names the same one, and a null output
    // converts to a null PlayableOutput.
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
    OSK_METHOD(Create, "graph", "name");
    OSK_METHOD(SetSourcePlayable, "playable", "port");
    // Script code sees this method as IsValid, while the C++ name is IsOutputValid.
    OSK_METHOD_NAMED("IsValid", IsOutputValid);
    OSK_METHOD(Create_Injected, osk::kPrivate, "graph", "name", "ret");
    OSK_METHOD(SetSourcePlayable_Injected, osk::kPrivate, "_tevra_self", "playable", "port");
    OSK_METHOD(IsValid_Injected, osk::kPrivate, "_tevra_self");
    OSK_METHOD(get_Null);
    OSK_METHOD(GetHandle);
    OSK_METHOD(op_Implicit, "output");
}
} // namespace TevraEngine
