#pragma once
// TevraEngine.Playables.Playable: a node of a playable graph as script code holds it (one
// handle), and TevraEngine.Playables.PlayableGraph, the graph a playable asset is asked to create
// its playable in.
#include "ScriptApi/CoreModule/PlayableHandles.h"

namespace TevraEngine
{
struct Playable
{
    OSK_STRUCT;
    PlayableHandle m_Handle;

    // The playable of the null handle; set by the static constructor. Held by C++ alone: the
    // declaration cannot yet give a value type a static field of its own type.
    static Playable m_NullPlayable;

    static void ClassConstructor();
    static Playable get_Null();
    PlayableHandle GetHandle();
    // Same handle: same address and version.
    bool Equals(Playable other);
};

struct PlayableGraph
{
    OSK_STRUCT;
    void* m_Handle;
    uint32_t m_Version;
};
} // namespace TevraEngine
