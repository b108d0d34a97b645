#pragma once
// TevraEngine.Playables.PlayableOutput and ScriptPlayableOutput: an output of a playable graph as
// script code holds it (one output handle); the script output is the kind whose only consumer is
// script code.
#include "ScriptApi/CoreModule/PlayableHandles.h"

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

struct ScriptPlayableOutput
{
    OSK_STRUCT;
    PlayableOutputHandle m_Handle;

    static ScriptPlayableOutput get_Null();
    PlayableOutputHandle GetHandle();
    static PlayableOutput op_Implicit(ScriptPlayableOutput output);
};
} // namespace TevraEngine
