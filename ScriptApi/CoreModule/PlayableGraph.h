#pragma once
// TevraEngine.Playables.PlayableGraph: a graph of playables as script code holds it (the graph's
// handle: address and version). Script code creates graphs, fills them with script playables and
// outputs, plays, stops and destroys them; the engine's director evaluates the playing ones every
// frame. Destroying a graph invalidates the handles of everything in it.
//
//   PlayableGraph graph = PlayableGraph::Create(name);
//   Playable node = ScriptPlayable::Create(graph, behaviour, 0);
//   ScriptPlayableOutput output = ScriptPlayableOutput::Create(graph, name);
//   output.SetSourcePlayable(node);
//   graph.Play();
#include <cstdint>
#include "ScriptApi/CoreModule/Playable.h"

namespace osk
{
struct String;
}

namespace TevraEngine
{
struct PlayableGraph
{
    OSK_STRUCT;
    void* m_Handle;
    uint32_t m_Version;

    static PlayableGraph Create(osk::String* name);
    void Play();
    void Stop();
    void Destroy();
    bool IsValid();
    bool IsPlaying();
    // An explicit evaluation of the given delta (also of a stopped graph).
    void Evaluate(float deltaTime);
    int32_t GetPlayableCount();
    int32_t GetOutputCount();
    bool Connect(Playable source, int32_t sourceOutputPort, Playable destination, int32_t destinationInputPort);
    void DestroyPlayable(Playable playable);

    // The bare externs of the engine's calls.
    static void Create_Injected(osk::String* name, PlayableGraph& ret);
    static void Play_Injected(PlayableGraph& self);
    static void Stop_Injected(PlayableGraph& self);
    static void Destroy_Injected(PlayableGraph& self);
    static bool IsValid_Injected(PlayableGraph& self);
    static bool IsPlaying_Injected(PlayableGraph& self);
    static void Evaluate_Injected(PlayableGraph& self, float deltaTime);
    static int32_t GetPlayableCount_Injected(PlayableGraph& self);
    static int32_t GetOutputCount_Injected(PlayableGraph& self);
    static bool Connect_Injected(PlayableGraph& self, PlayableHandle& source, int32_t sourceOutputPort,
                                 PlayableHandle& destination, int32_t destinationInputPort);
    static void DestroyPlayable_Injected(PlayableGraph& self, PlayableHandle& playable);
};

// TevraEngine.Playables.ScriptPlayable: creates the playable that carries a script behaviour
// (any object whose class defines the behaviour notifications by name).
struct ScriptPlayable
{
    OSK_STRUCT;
    PlayableHandle m_Handle;

    static Playable Create(PlayableGraph graph, osk::Object* behaviour, int32_t inputCount);
    static void Create_Injected(PlayableGraph& graph, osk::Object* behaviour, int32_t inputCount,
                                PlayableHandle& ret);
};
} // namespace TevraEngine
