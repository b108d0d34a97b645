/*
 * Turns the handles that script code passes by address into live director objects and forwards
 * each call to them. Most entry points first go through GraphOrRaise, PlayableOrRaise or
 * OutputOrRaise, which either return a reference or raise, so the code after them needs no null
 * checks. The two IsValid calls skip that step and answer 0 for a dead handle. Play, Stop and
 * Destroy travel as director commands through RunCommand, while the other calls act on the object
 * directly. New objects are handed back by writing their handle to the result address.
 */
#include "Runtime/Export/Animation/PlayableGraphBindings.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableHandleScripting.h"
#include "Runtime/Scripting/Marshalling/ScriptingStringMarshaller.h"
#include "Runtime/Scripting/Scripting.h"

namespace playablegraphbindings
{
// Two different failures raise here: a null address in RaiseIfNull, and a handle whose pointer and
// version no longer pass IsValidScriptHandle. The returned reference is good only while the graph
// lives, so it must not be kept beyond the call.
PlayableGraph& GraphOrRaise(void* handle)
{
    const HPlayableGraph& value = *static_cast<const HPlayableGraph*>(Scripting::RaiseIfNull(handle));
    // The version is checked before Resolve, so a handle left over from a destroyed graph is never
    // resolved.
    PlayableGraph* graph = IsValidScriptHandle(value.m_Handle, value.m_Version) ? value.Resolve() : nullptr;
    if (graph == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentException(
            "The PlayableGraph is invalid. It has either been Destroyed or was never created."));
    return *graph;
}

// Unlike the graph and output helpers, the check picks the exception itself, and it is raised here
// as received. Resolve runs only after the check has passed.
Playable& PlayableOrRaise(void* handle)
{
    const HPlayable& value = *static_cast<const HPlayable*>(Scripting::RaiseIfNull(handle));
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    if (!CheckPlayableHandleNotNull(value, &exception))
        Scripting::RaiseException(exception);
    return *value.Resolve();
}

// Follows the same steps as GraphOrRaise, for outputs: null address first, then pointer and
// version, then Resolve.
PlayableOutput& OutputOrRaise(void* handle)
{
    const HPlayableOutput& value = *static_cast<const HPlayableOutput*>(Scripting::RaiseIfNull(handle));
    PlayableOutput* output = IsValidScriptHandle(value.m_Handle, value.m_Version) ? value.Resolve() : nullptr;
    if (output == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentException(
            "The PlayableOutput is invalid. It has either been Destroyed or was never created."));
    return *output;
}

// Returns the text by value because the marshaller is a local and ends with this function.
core::string StringOf(osk::String* name)
{
    ScriptingStringMarshaller text;
    text.Init(name);
    return text.GetString();
}

// Queues the command under the graph's handle and processes the queue in the same call, so the
// script does not wait for a later director update. After kDirectorDestroy the graph reference may
// be dangling, which is why nothing touches it after ProcessCommands.
void RunCommand(int code, PlayableGraph& graph)
{
    DirectorManager& director = GetDirectorManager();
    director.EnqueueCommand(code, graph.GetHandle());
    director.ProcessCommands();
}
} // namespace playablegraphbindings

void PlayableGraph_Create_Injected(osk::String* name, void* result)
{
    using namespace playablegraphbindings;
    // The temporary string lives until the end of this statement, so the c_str pointer holds for
    // the whole CreateGraph call. CreateGraph must not be given a pointer taken from it in an
    // earlier statement.
    PlayableGraph* graph = GetDirectorManager().CreateGraph(StringOf(name).c_str());
    *static_cast<HPlayableGraph*>(Scripting::RaiseIfNull(result)) = graph->GetHandle();
}

void PlayableGraph_Play_Injected(void* graph)
{
    using namespace playablegraphbindings;
    RunCommand(kDirectorPlay, GraphOrRaise(graph));
}

void PlayableGraph_Stop_Injected(void* graph)
{
    using namespace playablegraphbindings;
    RunCommand(kDirectorStop, GraphOrRaise(graph));
}

// A second Destroy on the same handle raises in GraphOrRaise, because the handle is no longer
// valid by then. Scripts that are unsure ask PlayableGraph_IsValid_Injected first.
void PlayableGraph_Destroy_Injected(void* graph)
{
    using namespace playablegraphbindings;
    RunCommand(kDirectorDestroy, GraphOrRaise(graph));
}

// Answers 0 for a destroyed graph instead of raising, so it does not use GraphOrRaise. Only a null
// address raises.
ScriptingBool PlayableGraph_IsValid_Injected(void* graph)
{
    const HPlayableGraph& value = *static_cast<const HPlayableGraph*>(Scripting::RaiseIfNull(graph));
    return IsValidScriptHandle(value.m_Handle, value.m_Version) ? 1 : 0;
}

ScriptingBool PlayableGraph_IsPlaying_Injected(void* graph)
{
    using namespace playablegraphbindings;
    return GraphOrRaise(graph).IsPlaying() ? 1 : 0;
}

// Evaluates the graph at once, outside the command queue. The clock comes from the frame's time
// sampler according to the graph's own update mode, while the step is the caller's deltaTime,
// passed on unchanged.
void PlayableGraph_Evaluate_Injected(void* graph, float deltaTime)
{
    using namespace playablegraphbindings;
    PlayableGraph& target = GraphOrRaise(graph);
    const DirectorTimeSampler& time = GetDirectorManager().GetFrameTime();
    // TimeFor fills two outputs and only the clock is needed here.
    double ignored;
    uint64_t clock;
    time.TimeFor(target.m_TimeUpdateMode, ignored, clock);
    target.EvaluateNow(clock, static_cast<int>(time.sampleRate), deltaTime);
}

int32_t PlayableGraph_GetPlayableCount_Injected(void* graph)
{
    using namespace playablegraphbindings;
    return GraphOrRaise(graph).m_PlayableCount;
}

int32_t PlayableGraph_GetOutputCount_Injected(void* graph)
{
    using namespace playablegraphbindings;
    return static_cast<int32_t>(GraphOrRaise(graph).GetOutputCount());
}

// The handles are resolved in the order graph, source, destination, so with several bad ones the
// first decides the exception. The ports go to Connect as given, and its refusal comes back as 0
// rather than as an exception.
ScriptingBool PlayableGraph_Connect_Injected(void* graph, void* source, int32_t sourceOutputPort, void* destination,
                                             int32_t destinationInputPort)
{
    using namespace playablegraphbindings;
    PlayableGraph& target = GraphOrRaise(graph);
    Playable& from = PlayableOrRaise(source);
    Playable& to = PlayableOrRaise(destination);
    return target.Connect(&from, sourceOutputPort, &to, destinationInputPort, 1.0f) ? 1 : 0;
}

// Both handles are resolved before anything is destroyed, so a stale playable raises and leaves
// the graph as it was.
void PlayableGraph_DestroyPlayable_Injected(void* graph, void* playable)
{
    using namespace playablegraphbindings;
    PlayableGraph& target = GraphOrRaise(graph);
    Playable& node = PlayableOrRaise(playable);
    target.DestroyPlayable(node.GetHandle());
}

// The order of steps matters: create the node, attach the behaviour, refresh the graph's thread
// safety, publish the handle, and only then call into script.
void ScriptPlayable_Create_Injected(void* graph, osk::Object* behaviour, int32_t inputCount, void* result)
{
    using namespace playablegraphbindings;
    PlayableGraph& target = GraphOrRaise(graph);
    // Checked before CreatePlayable, so a refused count leaves no node behind in the graph. Zero
    // is accepted.
    if (inputCount < 0)
        Scripting::RaiseException(Scripting::CreateArgumentException("The input count may not be negative."));
    ScriptPlayable* playable = target.CreatePlayable<ScriptPlayable>(inputCount);
    playable->SetScriptBehaviour(ScriptingObjectPtr(behaviour));
    // Runs after SetScriptBehaviour so that the graph is judged with the behaviour already in
    // place.
    target.RecomputeThreadSafety();
    const HPlayable handle = playable->GetHandle();
    *static_cast<HPlayable*>(Scripting::RaiseIfNull(result)) = handle;
    // Comes last because it runs script code: the caller's handle is already written by then, and
    // the playable is not used again afterwards.
    playable->InvokeScriptCallback(kCallbackOnPlayableCreate, nullptr);
}

// The name does not reach the output, so two calls with the same name differ only in the handle
// they write.
void ScriptPlayableOutput_Create_Injected(void* graph, osk::String* name, void* result)
{
    using namespace playablegraphbindings;
    PlayableGraph& target = GraphOrRaise(graph);
    (void)StringOf(name); // outputs are not named in this build's graphs
    ScriptPlayableOutput* output = target.CreateOutput<ScriptPlayableOutput>();
    *static_cast<HPlayableOutput*>(Scripting::RaiseIfNull(result)) = output->GetHandle();
}

void PlayableOutputHandle_SetSourcePlayable_Injected(void* output, void* playable, int32_t port)
{
    using namespace playablegraphbindings;
    PlayableOutput& target = OutputOrRaise(output);
    const HPlayable& value = *static_cast<const HPlayable*>(Scripting::RaiseIfNull(playable));
    // A null handle is a valid request to detach the source. It has to be caught before
    // PlayableOrRaise, which would raise for it, whereas a stale handle that is not null still
    // raises there.
    if (value.IsNull())
    {
        target.SetSourcePlayable(nullptr, port);
        return;
    }
    Playable& source = PlayableOrRaise(playable);
    // An output may only read from a playable of its own graph, so a source from another graph is
    // refused before the output changes.
    if (source.GetGraph() != target.m_Graph)
        Scripting::RaiseException(
            Scripting::CreateArgumentException("The playable and the output belong to different graphs."));
    target.SetSourcePlayable(&source, port);
}

// Like the graph's query, this answers 0 for a dead output and raises only for a null address.
ScriptingBool PlayableOutputHandle_IsValid_Injected(void* output)
{
    const HPlayableOutput& value = *static_cast<const HPlayableOutput*>(Scripting::RaiseIfNull(output));
    return IsValidScriptHandle(value.m_Handle, value.m_Version) ? 1 : 0;
}

void PlayableHandle_SetInputWeight_Injected(void* playable, int32_t input, float weight)
{
    using namespace playablegraphbindings;
    Playable& node = PlayableOrRaise(playable);
    // Valid inputs run from 0 to size - 1. With 2 inputs, 0 and 1 pass, while 2 raises "Input 2 is
    // outside the playable's 2 inputs." The weight itself is stored as given, without clamping.
    if (input < 0 || static_cast<size_t>(input) >= node.m_Inputs.size())
        Scripting::RaiseException(Scripting::CreateArgumentException("Input %d is outside the playable's %d inputs.",
                                                                     input, static_cast<int>(node.m_Inputs.size())));
    node.m_Inputs[input].weight = weight;
}

// Writes the field directly: the delay is neither clamped nor sent through the command queue.
void PlayableHandle_SetDelay_Injected(void* playable, double delay)
{
    using namespace playablegraphbindings;
    PlayableOrRaise(playable).m_Delay = delay;
}

double PlayableHandle_GetTime_Injected(void* playable)
{
    using namespace playablegraphbindings;
    return PlayableOrRaise(playable).m_Time;
}
