#pragma once
// TevraEngine.Playables.PlayableOutput and ScriptPlayableOutput: an output of a playable graph as
// script code holds it (one output handle); the script output is the kind whose only consumer is
// script code.
#include "ScriptApi/CoreModule/PlayableHandles.h"

namespace osk
{
struct String;
}

namespace TevraEngine
{
struct PlayableOutput
{
    OSK_STRUCT;
    PlayableOutputHandle m_Handle;

    // The output of the null handle; set by the static constructor. Held by C++ alone: the
    // declaration cannot yet give a value type a static field of its own type.
    static PlayableOutput m_NullPlayableOutput;

    static void ClassConstructor();
    static PlayableOutput get_Null();
    PlayableOutputHandle GetHandle();
    bool Equals(PlayableOutput other);
};

struct Playable;
struct PlayableGraph;

struct ScriptPlayableOutput
{
    OSK_STRUCT;
    PlayableOutputHandle m_Handle;

    // A new script output of the graph, without a source.
    static ScriptPlayableOutput Create(PlayableGraph graph, osk::String* name);
    // The playable (and its output port) the output reads; the null playable clears it.
    void SetSourcePlayable(Playable playable, int32_t port);
    bool IsOutputValid();
    static ScriptPlayableOutput get_Null();
    PlayableOutputHandle GetHandle();
    static PlayableOutput op_Implicit(ScriptPlayableOutput output);

    static void Create_Injected(PlayableGraph& graph, osk::String* name, PlayableOutputHandle& ret);
    static void SetSourcePlayable_Injected(PlayableOutputHandle& self, PlayableHandle& playable, int32_t port);
    static bool IsValid_Injected(PlayableOutputHandle& self);
};
} // namespace TevraEngine
