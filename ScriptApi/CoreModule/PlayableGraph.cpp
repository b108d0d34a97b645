/*
 * Forwards the graph operations of script code to the engine. Each public method passes its handle
 * to a matching _Injected function, which resolves an engine call by its full signature string and
 * invokes it with addresses in place of struct values. Results that are structs come back through
 * an out parameter, which the Create functions start as a null handle. No graph state is kept
 * here: a PlayableGraph is just an address and a version, and copies of it name the same graph.
 * ScriptPlayable uses the same pattern to make a node that carries a behaviour object.
 */
#include "ScriptApi/CoreModule/PlayableGraph.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace playablegraphcalls
{
// The string is the key by which the call is resolved, and the function type has to agree with it:
// a System.String travels as osk::String*, and a parameter marked & as an untyped address. A
// mismatch would not be noticed by the C++ compiler.
InternalCall<void (*)(osk::String*, void*)> s_GraphCreate(
    "TevraEngine.Playables.PlayableGraph::Create_Injected(System.String,TevraEngine.Playables.PlayableGraph&)");
InternalCall<void (*)(void*)> s_GraphPlay(
    "TevraEngine.Playables.PlayableGraph::Play_Injected(TevraEngine.Playables.PlayableGraph&)");
InternalCall<void (*)(void*)> s_GraphStop(
    "TevraEngine.Playables.PlayableGraph::Stop_Injected(TevraEngine.Playables.PlayableGraph&)");
InternalCall<void (*)(void*)> s_GraphDestroy(
    "TevraEngine.Playables.PlayableGraph::Destroy_Injected(TevraEngine.Playables.PlayableGraph&)");
// Calls that answer yes or no return InternalBool and not bool; the wrappers turn it into a bool
// by comparing with 0.
InternalCall<InternalBool (*)(void*)> s_GraphIsValid(
    "TevraEngine.Playables.PlayableGraph::IsValid_Injected(TevraEngine.Playables.PlayableGraph&)");
InternalCall<InternalBool (*)(void*)> s_GraphIsPlaying(
    "TevraEngine.Playables.PlayableGraph::IsPlaying_Injected(TevraEngine.Playables.PlayableGraph&)");
InternalCall<void (*)(void*, float)> s_GraphEvaluate(
    "TevraEngine.Playables.PlayableGraph::Evaluate_Injected(TevraEngine.Playables.PlayableGraph&,System.Single)");
InternalCall<int32_t (*)(void*)> s_GraphGetPlayableCount(
    "TevraEngine.Playables.PlayableGraph::GetPlayableCount_Injected(TevraEngine.Playables.PlayableGraph&)");
InternalCall<int32_t (*)(void*)> s_GraphGetOutputCount(
    "TevraEngine.Playables.PlayableGraph::GetOutputCount_Injected(TevraEngine.Playables.PlayableGraph&)");
// The five parameters are the graph, then the source node with its output port, then the
// destination node with its input port. Both ports are int32_t, so the compiler would not catch a
// swap.
InternalCall<InternalBool (*)(void*, void*, int32_t, void*, int32_t)> s_GraphConnect(
    "TevraEngine.Playables.PlayableGraph::Connect_Injected(TevraEngine.Playables.PlayableGraph&,"
    "TevraEngine.Playables.PlayableHandle&,System.Int32,TevraEngine.Playables.PlayableHandle&,System.Int32)");
InternalCall<void (*)(void*, void*)> s_GraphDestroyPlayable(
    "TevraEngine.Playables.PlayableGraph::DestroyPlayable_Injected(TevraEngine.Playables.PlayableGraph&,"
    "TevraEngine.Playables.PlayableHandle&)");
// Resolved under the ScriptPlayable type, unlike the other calls of this group, because
// Create_Injected is declared on that struct.
InternalCall<void (*)(void*, osk::Object*, int32_t, void*)> s_GraphCreateScriptPlayable(
    "TevraEngine.Playables.ScriptPlayable::Create_Injected(TevraEngine.Playables.PlayableGraph&,System.Object,"
    "System.Int32,TevraEngine.Playables.PlayableHandle&)");
} // namespace playablegraphcalls

using namespace playablegraphcalls;

void PlayableGraph::Create_Injected(osk::String* name, PlayableGraph& ret)
{
    // The new graph's handle is written through ret, so the caller must supply storage that
    // outlives the call.
    s_GraphCreate.Resolve()(name, &ret);
}
void PlayableGraph::Play_Injected(PlayableGraph& self)
{
    s_GraphPlay.Resolve()(&self);
}
void PlayableGraph::Stop_Injected(PlayableGraph& self)
{
    s_GraphStop.Resolve()(&self);
}
void PlayableGraph::Destroy_Injected(PlayableGraph& self)
{
    s_GraphDestroy.Resolve()(&self);
}
bool PlayableGraph::IsValid_Injected(PlayableGraph& self)
{
    return s_GraphIsValid.Resolve()(&self) != 0;
}
bool PlayableGraph::IsPlaying_Injected(PlayableGraph& self)
{
    return s_GraphIsPlaying.Resolve()(&self) != 0;
}
void PlayableGraph::Evaluate_Injected(PlayableGraph& self, float deltaTime)
{
    s_GraphEvaluate.Resolve()(&self, deltaTime);
}
int32_t PlayableGraph::GetPlayableCount_Injected(PlayableGraph& self)
{
    return s_GraphGetPlayableCount.Resolve()(&self);
}
int32_t PlayableGraph::GetOutputCount_Injected(PlayableGraph& self)
{
    return s_GraphGetOutputCount.Resolve()(&self);
}
bool PlayableGraph::Connect_Injected(PlayableGraph& self, PlayableHandle& source, int32_t sourceOutputPort,
                                     PlayableHandle& destination, int32_t destinationInputPort)
{
    // The nodes go by address and the ports by value, in the order the signature string gives.
    return s_GraphConnect.Resolve()(&self, &source, sourceOutputPort, &destination, destinationInputPort) != 0;
}
void PlayableGraph::DestroyPlayable_Injected(PlayableGraph& self, PlayableHandle& playable)
{
    s_GraphDestroyPlayable.Resolve()(&self, &playable);
}

PlayableGraph PlayableGraph::Create(osk::String* name)
{
    // Starting from address null and version 0 gives the engine a defined value to overwrite, and
    // the graph stays the null handle if nothing is written.
    PlayableGraph graph{nullptr, 0};
    Create_Injected(name, graph);
    return graph;
}
void PlayableGraph::Play()
{
    // Passing *this hands the engine the address of the caller's own struct, not of a copy. The
    // other instance methods do the same.
    Play_Injected(*this);
}
void PlayableGraph::Stop()
{
    Stop_Injected(*this);
}
void PlayableGraph::Destroy()
{
    Destroy_Injected(*this);
}
bool PlayableGraph::IsValid()
{
    return IsValid_Injected(*this);
}
bool PlayableGraph::IsPlaying()
{
    return IsPlaying_Injected(*this);
}
void PlayableGraph::Evaluate(float deltaTime)
{
    Evaluate_Injected(*this, deltaTime);
}
int32_t PlayableGraph::GetPlayableCount()
{
    return GetPlayableCount_Injected(*this);
}
int32_t PlayableGraph::GetOutputCount()
{
    return GetOutputCount_Injected(*this);
}
bool PlayableGraph::Connect(Playable source, int32_t sourceOutputPort, Playable destination,
                            int32_t destinationInputPort)
{
    // Data flows from source to destination: Connect(a, 0, b, 1) joins output port 0 of a to input
    // port 1 of b. Both playables are by-value parameters, so the engine sees the addresses of
    // local copies that last just for this call.
    return Connect_Injected(*this, source.m_Handle, sourceOutputPort, destination.m_Handle, destinationInputPort);
}
void PlayableGraph::DestroyPlayable(Playable playable)
{
    // The handle passed is that of the local copy, so the caller's Playable keeps its old address
    // and version after the node is destroyed.
    DestroyPlayable_Injected(*this, playable.m_Handle);
}

void ScriptPlayable::Create_Injected(PlayableGraph& graph, osk::Object* behaviour, int32_t inputCount,
                                     PlayableHandle& ret)
{
    // The behaviour is passed as an object reference, while the graph and the resulting handle go
    // by address.
    s_GraphCreateScriptPlayable.Resolve()(&graph, behaviour, inputCount, &ret);
}

Playable ScriptPlayable::Create(PlayableGraph graph, osk::Object* behaviour, int32_t inputCount)
{
    // The handle begins as null for the same reason as in PlayableGraph::Create, then is wrapped
    // in a Playable, the general form that Connect and SetSourcePlayable accept.
    PlayableHandle handle{nullptr, 0};
    Create_Injected(graph, behaviour, inputCount, handle);
    return Playable{handle};
}

OSK_DEFINE_CLASS(PlayableGraph, kCoreModuleImageName, "TevraEngine.Playables")
{
    OSK_FIELD(m_Handle, osk::kPrivate);
    OSK_FIELD(m_Version, osk::kPrivate);
    OSK_METHOD(Create, "name");
    OSK_METHOD(Play);
    OSK_METHOD(Stop);
    OSK_METHOD(Destroy);
    OSK_METHOD(IsValid);
    OSK_METHOD(IsPlaying);
    OSK_METHOD(Evaluate, "deltaTime");
    OSK_METHOD(GetPlayableCount);
    OSK_METHOD(GetOutputCount);
    OSK_METHOD(Connect, "source", "sourceOutputPort", "destination", "destinationInputPort");
    OSK_METHOD(DestroyPlayable, "playable");
    // The _Injected functions are declared to the runtime as private methods, so script code is
    // meant to go through the public ones above. Their parameter names differ from those for the
    // instance: _tevra_self is the explicit receiver.
    OSK_METHOD(Create_Injected, osk::kPrivate, "name", "ret");
    OSK_METHOD(Play_Injected, osk::kPrivate, "_tevra_self");
    OSK_METHOD(Stop_Injected, osk::kPrivate, "_tevra_self");
    OSK_METHOD(Destroy_Injected, osk::kPrivate, "_tevra_self");
    OSK_METHOD(IsValid_Injected, osk::kPrivate, "_tevra_self");
    OSK_METHOD(IsPlaying_Injected, osk::kPrivate, "_tevra_self");
    OSK_METHOD(Evaluate_Injected, osk::kPrivate, "_tevra_self", "deltaTime");
    OSK_METHOD(GetPlayableCount_Injected, osk::kPrivate, "_tevra_self");
    OSK_METHOD(GetOutputCount_Injected, osk::kPrivate, "_tevra_self");
    OSK_METHOD(Connect_Injected, osk::kPrivate, "_tevra_self", "source", "sourceOutputPort", "destination",
               "destinationInputPort");
    OSK_METHOD(DestroyPlayable_Injected, osk::kPrivate, "_tevra_self", "playable");
}

OSK_DEFINE_CLASS(ScriptPlayable, kCoreModuleImageName, "TevraEngine.Playables")
{
    OSK_FIELD(m_Handle, osk::kPrivate);
    // Create returns a Playable and not a ScriptPlayable, so the m_Handle field above is not
    // filled by it.
    OSK_METHOD(Create, "graph", "behaviour", "inputCount");
    OSK_METHOD(Create_Injected, osk::kPrivate, "graph", "behaviour", "inputCount", "ret");
}
} // namespace TevraEngine
