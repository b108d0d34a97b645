#pragma once
// TevraEngine.Playables.Playable: a node of a playable graph as script code holds it (one
// handle).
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
    bool IsValid();
    // The weight of an input (raises for an index outside the inputs).
    void SetInputWeight(int32_t inputIndex, float weight);
    // Seconds to wait before playing.
    void SetDelay(double delay);
    // The playable's local time.
    double GetTime();

    static void SetInputWeight_Injected(PlayableHandle& self, int32_t inputIndex, float weight);
    static void SetDelay_Injected(PlayableHandle& self, double delay);
    static double GetTime_Injected(PlayableHandle& self);
};

} // namespace TevraEngine
