// Playables, outputs and the prepare traversal: delays, speeds, weights and play states travel
// from each output down through the inputs; the behaviour hears of play-state changes.
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace playabletraversal
{
// What one walk does at each playable, plus what it learns on the way; UpdateVisitor prepares a
// frame and ProcessVisitor processes it, both over the same Traverse.
struct Visitor
{
    // Bit 0 of the result: walk the inputs.
    int (*callback)(PlayableTraverseContext& context);
    // Set to true at the root and never raised again during the walk. One playable that is not
    // thread-safe turns it false, so in a job the playables reached after it are skipped as well,
    // thread-safe or not. PlayableOutput::Evaluate reads it afterwards.
    bool allThreadSafe;
};

// A parent that neither plays nor is paused makes the child delayed, whatever the child's own
// state. Under a playing parent the delay is tested first: a child with m_Delay 0.5 is delayed
// even if m_PlayState is 0, and becomes paused or playing only once the delay is 0.
int32_t DerivePlayState(int32_t parentState, const Playable& child)
{
    if (parentState == kPlayStatePaused)
        return child.m_Delay > 0.0 ? kPlayStateDelayed : kPlayStatePaused;
    if (parentState == kPlayStatePlaying)
    {
        if (child.m_Delay > 0.0)
            return kPlayStateDelayed;
        return child.m_PlayState != 0 ? kPlayStatePlaying : kPlayStatePaused;
    }
    return kPlayStateDelayed;
}

void Traverse(Visitor& visitor, PlayableTraverseContext& context);

// Steps from a playable to one input. The context is copied for each child, but the frame data
// behind it is one shared object that every child overwrites, so the caller must pass its own
// values in as arguments instead of rereading them from the frame.
void VisitChild(Visitor& visitor, PlayableTraverseContext& parentContext, const PlayableInput& input, int32_t state,
                float speed, float weight, double delayBase)
{
    // The copy carries the parent's delta as its visitor left it, and whatever the child does to
    // its own delta stays out of its siblings' sight.
    PlayableTraverseContext child = parentContext;
    child.playable = input.source;
    child.parent = parentContext.playable;
    child.weight = input.weight;
    child.port = input.sourcePort;
    child.changed = false;
    PlayableFrameData& frame = *child.frameData;
    // Weights and speeds multiply down the path: an input weight of 0.5 below an effective weight
    // of 0.5 gives 0.25, and a playable of speed 0.5 below speed 2 runs at 1.
    frame.effectiveWeight = input.weight * weight;
    frame.weight = input.weight;
    frame.effectiveParentDelay = delayBase;
    frame.parentPlayState = state;
    frame.effectiveParentSpeed = speed;
    frame.effectivePlayState = DerivePlayState(state, *input.source);
    frame.effectiveSpeed = static_cast<float>(input.source->m_Speed) * speed;
    Traverse(visitor, child);
    // Only the changed mark travels back up, so the root's context tells whether any visited
    // playable reported a change.
    parentContext.changed = parentContext.changed || child.changed;
}

// Depth first, with the visitor called on a playable before its inputs are walked. The visitor may
// adjust the frame data and the delta, and the inputs inherit the adjusted values.
void Traverse(Visitor& visitor, PlayableTraverseContext& context)
{
    Playable* playable = context.playable;
    if (playable == nullptr)
        return;
    PlayableFrameData& frame = *context.frameData;
    if (context.parent == nullptr)
    {
        visitor.allThreadSafe = true;
        frame.effectiveWeight = context.weight;
        frame.weight = context.weight;
        frame.effectiveParentDelay = 0.0;
        frame.effectiveParentSpeed = 1.0f;
        // At the root the incoming effectivePlayState stands for the state of the missing parent
        // and is replaced by the root's own. parentPlayState is not filled in here, so the visitor
        // sees what the caller put there.
        frame.effectivePlayState = DerivePlayState(frame.effectivePlayState, *playable);
        frame.effectiveSpeed = static_cast<float>(playable->m_Speed);
    }
    if (!playable->IsThreadSafe())
        visitor.allThreadSafe = false;
    if (!visitor.allThreadSafe && frame.fromJob != 0)
        return; // left for the main thread

    const int result = visitor.callback(context);
    // A passthrough playable is walked on even when the visitor has already seen it this frame,
    // because each arrival may pick a different input through its port.
    if ((result & 1) == 0 && (playable->m_Flags & kPlayablePassthrough) == 0)
        return;

    // Taken after the visitor, which may just have turned a delayed playable into a playing one,
    // and before the first child, which overwrites the shared frame.
    const int32_t state = frame.effectivePlayState;
    const float speed = frame.effectiveSpeed;
    const float weight = frame.effectiveWeight;
    // Delays add up along the path, scaled by speed: a parent delay of 1.0 and an m_Delay of 0.5
    // at speed 2 give 2.0.
    const double delayBase = frame.effectiveParentDelay + playable->m_Delay * speed;

    const dynamic_array<PlayableInput>& inputs = playable->m_Inputs;
    if ((playable->m_Flags & kPlayablePassthrough) != 0)
    {
        if (inputs.empty())
            return;
        // The port a passthrough playable was reached through selects its input. With three
        // inputs, port 2 takes input 2, while -1 or 3 falls back to input 0.
        const size_t index =
            context.port >= 0 && static_cast<size_t>(context.port) < inputs.size() ? static_cast<size_t>(context.port) : 0;
        if (inputs[index].source != nullptr)
            VisitChild(visitor, context, inputs[index], state, speed, weight, delayBase);
        return;
    }
    // Weight plays no part here: an input connected at weight 0 is still visited, so its time and
    // play state keep up.
    for (size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].source != nullptr)
            VisitChild(visitor, context, inputs[i], state, speed, weight, delayBase);
}

// Tells the behaviour once per run of the graph. Clearing the stop mark along with setting the
// start mark is what lets the next NotifyGraphStop through.
void NotifyGraphStart(Playable& playable, PlayableTraverseContext& context)
{
    if ((playable.m_Flags & kPlayableGraphStartNotified) != 0)
        return;
    playable.InvokeScriptCallback(kCallbackOnGraphStart, nullptr);
    (void)context;
    playable.m_Flags &= ~(kPlayableGraphStartNotified | kPlayableGraphStopNotified | kPlayableGraphNotifyReserved);
    playable.m_Flags |= kPlayableGraphStartNotified;
}

// Answers only an earlier start notification, then clears the start mark so that a restarted graph
// is announced again.
void NotifyGraphStop(Playable& playable)
{
    if ((playable.m_Flags & kPlayableGraphStartNotified) == 0 || (playable.m_Flags & kPlayableGraphStopNotified) != 0)
        return;
    playable.InvokeScriptCallback(kCallbackOnGraphStop, nullptr);
    playable.m_Flags &= ~(kPlayableGraphStartNotified | kPlayableGraphStopNotified);
    playable.m_Flags |= kPlayableGraphStopNotified;
}

// Fixes the order a behaviour hears events in: graph start, then the play-state change, then graph
// stop.
void UpdatePlayState(Playable& playable, PlayableTraverseContext& context)
{
    const PlayableFrameData& frame = *context.frameData;
    const int32_t type = frame.evaluationType;
    if (type == kEvaluateGraphStarted || type == kEvaluateExplicit)
        NotifyGraphStart(playable, context);
    const int32_t s = frame.effectivePlayState;
    // While the graph stops or is destroyed, callbacks are told 0 although s is remembered as it
    // is. Comparing both values means a restart is reported even when s has not changed since the
    // stop.
    const int32_t c = (type == kEvaluateGraphStopped || type == kEvaluateGraphDestroyed) ? 0 : s;
    if (s != playable.m_LastEffectivePlayState || c != playable.m_LastCallbackPlayState)
    {
        // Stored before the callbacks run, so an evaluation started from within one compares
        // against the new state.
        playable.m_LastEffectivePlayState = static_cast<int8_t>(s);
        playable.m_LastCallbackPlayState = static_cast<int8_t>(c);
        playable.OnPlayStateChanged(c);
        const PlayableScriptCallback callback =
            c == kPlayStatePaused ? kCallbackOnBehaviourPause
                                  : (c == kPlayStatePlaying ? kCallbackOnBehaviourPlay : kCallbackOnBehaviourDelay);
        playable.InvokeScriptCallback(callback, &context);
    }
    if (type == kEvaluateGraphStopped)
        NotifyGraphStop(playable);
}

// Prepares a playable at most once per frame ID, which keeps one that feeds several parents from
// advancing its time twice. The path that arrives first supplies the weight, speed and delta it is
// prepared with.
int UpdateVisitor(PlayableTraverseContext& context)
{
    Playable& playable = *context.playable;
    PlayableFrameData& frame = *context.frameData;
    if (frame.frameID == playable.m_LastFrameID)
        return 0;
    playable.m_LastFrameID = frame.frameID;

    const int32_t type = frame.evaluationType;
    // Start, stop and destroy evaluations only pass on state changes; neither delays nor time
    // move, and the inputs are still walked.
    if (type == kEvaluateGraphStarted || type == kEvaluateGraphStopped || type == kEvaluateGraphDestroyed)
    {
        UpdatePlayState(playable, context);
        return 1;
    }
    // A delay runs down only under a playing parent, at the parent's speed. With m_Delay 0.5,
    // delta 0.2 and speed 1, 0.3 remains and the delta becomes 0, so nothing below advances.
    if (frame.parentPlayState == kPlayStatePlaying && playable.m_Delay > 0.0)
    {
        const double d = playable.m_Delay - context.delta * frame.effectiveParentSpeed;
        if (d > 0.0)
        {
            playable.m_Delay = d;
            context.delta = 0.0;
        }
        else
        {
            playable.m_PlayState = kPlayStatePlaying;
            playable.m_Delay = 0.0;
            // The unused part of the frame is turned back into unscaled time. With m_Delay 0.1,
            // delta 0.25 and parent speed 2, d is -0.4 and 0.2 remains for this playable and its
            // inputs. A parent speed of 0 would divide by zero, hence the test.
            context.delta = frame.effectiveParentSpeed != 0.0f ? -d / frame.effectiveParentSpeed : 0.0;
            // The state was derived as delayed before the countdown; correcting it lets the
            // playing branch below run in this same frame.
            frame.effectivePlayState = frame.parentPlayState;
        }
    }
    if (frame.parentPlayState == kPlayStateDelayed || playable.m_Delay > 0.0)
    {
        UpdatePlayState(playable, context);
        // Once the remaining delay is within the lead time, the behaviour can get its data ready,
        // and is called again on each frame it stays delayed. With a lead time of 0.5, a delay of
        // 0.7 is too early and 0.4 is not.
        if (playable.m_Delay <= playable.m_LeadTime)
            playable.InvokeScriptCallback(kCallbackPrepareData, &context);
    }
    else if (frame.effectivePlayState == kPlayStatePlaying)
    {
        // Time moves first and the state change is reported second, so PrepareFrame finds the new
        // time and a behaviour hears that it plays before its first prepared frame.
        playable.AdvanceTime(context.delta * frame.effectiveSpeed);
        UpdatePlayState(playable, context);
        playable.PrepareFrame(context);
    }
    else
    {
        UpdatePlayState(playable, context);
    }
    // The mark waits through start and stop evaluations, which return earlier, and is used up by
    // the first ordinary visit after a connection changed.
    if ((playable.m_Flags & kPlayableConnectionsChanged) != 0)
    {
        context.changed = true;
        playable.m_Flags &= ~kPlayableConnectionsChanged;
    }
    return 1;
}

// The processing pass of script outputs: each playable once per output frame, while it plays.
int ProcessVisitor(PlayableTraverseContext& context)
{
    Playable& playable = *context.playable;
    PlayableFrameData& frame = *context.frameData;
    // Separate from the stamp UpdateVisitor uses, so preparing a playable does not make the
    // processing pass skip it.
    if (frame.frameID == playable.m_LastProcessFrameID)
        return 0;
    playable.m_LastProcessFrameID = frame.frameID;
    if (frame.effectivePlayState == kPlayStatePlaying)
        playable.ProcessFrame(context);
    // Inputs are walked even when this playable is not playing, and are processed after it.
    return 1;
}
} // namespace playabletraversal

ScriptFrameData MakeScriptFrameData(const PlayableTraverseContext& context)
{
    const PlayableFrameData& frame = *context.frameData;
    const Playable* playable = context.playable;
    ScriptFrameData data;
    data.frameID = frame.frameID;
    // The context's delta, not the frame's: it is the one a delay may have shortened.
    data.deltaTime = context.delta;
    data.weight = frame.weight;
    data.effectiveWeight = frame.effectiveWeight;
    data.effectiveParentDelay = frame.effectiveParentDelay;
    data.effectiveParentSpeed = frame.effectiveParentSpeed;
    data.effectiveSpeed = frame.effectiveSpeed;
    int32_t flags = 0;
    if (frame.evaluationType == kEvaluateExplicit)
        flags |= kScriptFrameEvaluate;
    if (playable != nullptr)
    {
        // Inverted compared with the two tests below: the script flag is set unless the playable
        // opts out.
        if ((playable->m_Flags & kPlayableNoFrameFlag2) == 0)
            flags |= kScriptFrameFlag2;
        if ((playable->m_Flags & kPlayableFrameFlag4) != 0)
            flags |= kScriptFrameFlag4;
        if ((playable->m_Flags & kPlayableFrameFlag8) != 0)
            flags |= kScriptFrameFlag8;
    }
    // A paused playable gets neither this flag nor the playing one.
    if (frame.effectivePlayState == kPlayStateDelayed)
        flags |= kScriptFrameDelayed;
    if (frame.effectivePlayState == kPlayStatePlaying)
        flags |= kScriptFramePlaying;
    data.flags = flags;
    data.output = frame.output != nullptr ? frame.output->GetHandle() : HPlayableOutput::Null();
    return data;
}

// --- Playable ---

Playable::Playable() : m_Inputs(kMemDirector), m_Outputs(kMemDirector), m_GraphNode(this)
{
}

Playable::~Playable()
{
    // A playable that never joined a graph (or outlives it) gives its record back, so that no
    // handle of it stays valid.
    if (m_HandleRecord != nullptr)
        GetDirectorManager().ReleasePlayableHandleRecord(m_HandleRecord);
    m_ScriptBehaviour.Release();
}

// The record is acquired on first use and kept. The handle takes the record's version as it is
// now, which ties it to this use of the record rather than to a later one.
HPlayable Playable::GetHandle()
{
    if (m_HandleRecord == nullptr)
        m_HandleRecord = GetDirectorManager().AcquirePlayableHandleRecord();
    m_HandleRecord->target = this;
    return HPlayable{m_HandleRecord, static_cast<uint32_t>(m_HandleRecord->version)};
}

void Playable::PrepareFrame(const PlayableTraverseContext& context)
{
    InvokeScriptCallback(kCallbackPrepareFrame, &context);
}

void Playable::ProcessFrame(const PlayableTraverseContext& context)
{
    InvokeScriptCallback(kCallbackProcessFrame, &context);
}

ScriptingClassPtr Playable::GetScriptType() const
{
    return nullptr;
}

void Playable::OnBeforeDestroy()
{
    InvokeScriptCallback(kCallbackOnPlayableDestroy, nullptr);
}

// Clears this side only; the slot stays so that the other ports keep their numbers.
void Playable::DisconnectOutput(int port)
{
    if (port >= 0 && static_cast<size_t>(port) < m_Outputs.size())
        m_Outputs[port] = nullptr;
}

// Clears the input side only; the source still lists this playable as an output. Use Disconnect to
// undo both ends.
void Playable::DisconnectInput(int port)
{
    if (port < 0 || static_cast<size_t>(port) >= m_Inputs.size())
    {
        TEVRA_LOG_ERROR("Attempt to disconnect invalid input (%d)", port);
        return;
    }
    m_Inputs[port] = PlayableInput{nullptr, 1.0f, -1};
    m_Flags |= kPlayableConnectionsChanged;
    if (m_Graph != nullptr)
        m_Graph->MarkTopologyChanged();
}

void Playable::Disconnect(int port)
{
    if (port < 0 || static_cast<size_t>(port) >= m_Inputs.size())
    {
        DisconnectInput(port); // logs
        return;
    }
    // Read before DisconnectInput wipes the slot. A source port of -1 means there is no output
    // slot to clear.
    Playable* source = m_Inputs[port].source;
    const int32_t sourcePort = m_Inputs[port].sourcePort;
    DisconnectInput(port);
    if (source != nullptr && sourcePort != -1)
        source->DisconnectOutput(sourcePort);
}

void Playable::DisconnectAllInputs()
{
    for (size_t i = 0; i < m_Inputs.size(); ++i)
        if (m_Inputs[i].source != nullptr)
            Disconnect(static_cast<int>(i));
}

void Playable::DisconnectFromDestinations()
{
    for (size_t o = 0; o < m_Outputs.size(); ++o)
    {
        Playable* destination = m_Outputs[o];
        if (destination == nullptr)
            continue;
        for (size_t i = 0; i < destination->m_Inputs.size(); ++i)
        {
            if (destination->m_Inputs[i].source == this)
            {
                // Disconnect empties both ends of the link but never resizes m_Outputs, so the
                // outer loop can go on.
                destination->Disconnect(static_cast<int>(i));
                break;
            }
        }
    }
}

// Shrinks from the end: going from 4 to 2 disconnects input 3, then 2, and leaves 0 and 1 alone. A
// negative count is taken as 0, and new slots start empty at weight 1.
void Playable::SetInputCount(int count)
{
    if (count < 0)
        count = 0;
    while (m_Inputs.size() > static_cast<size_t>(count))
    {
        // Must come before the pop, or the source would keep pointing at this playable through its
        // output.
        Disconnect(static_cast<int>(m_Inputs.size() - 1));
        m_Inputs.pop_back();
    }
    while (m_Inputs.size() < static_cast<size_t>(count))
        m_Inputs.push_back(PlayableInput{nullptr, 1.0f, -1});
    if (m_Graph != nullptr)
        m_Graph->MarkTopologyChanged();
}

void Playable::SetScriptBehaviour(ScriptingObjectPtr behaviour)
{
    m_ScriptBehaviour.Release();
    // The index belongs to the previous behaviour's class and must not be used to look up the new
    // one's methods.
    m_ScriptMethodSet = 0;
    if (behaviour != SCRIPTING_NULL)
        m_ScriptBehaviour.AcquireStrong(behaviour);
}

// Does nothing when there is no behaviour, its class does not define the callback, or its object
// no longer resolves. Scripts get the playable's handle, then the frame data if a context was
// given; ProcessFrame takes a third argument.
void Playable::InvokeScriptCallback(PlayableScriptCallback callback, const PlayableTraverseContext* context)
{
    if (!m_ScriptBehaviour.HasTarget())
        return;
    DirectorManager& director = GetDirectorManager();
    const ScriptMethodSet& set = director.GetMethodSet(director.GetScriptMethodSetIndex(*this));
    ScriptingMethodPtr method = set.methods[callback];
    if (method == nullptr)
        return;
    ScriptingObjectPtr behaviour = m_ScriptBehaviour.Resolve();
    if (behaviour == SCRIPTING_NULL)
        return;
    HPlayable handle = GetHandle();
    // Declared outside the block because the invocation is given its address and only runs at the
    // end of the method.
    ScriptFrameData frame;
    ScriptingInvocation invocation(behaviour, method);
    invocation.AddStruct(&handle);
    if (context != nullptr)
    {
        frame = MakeScriptFrameData(*context);
        invocation.AddStruct(&frame);
        if (callback == kCallbackProcessFrame)
            invocation.AddObject(SCRIPTING_NULL); // no player data
    }
    invocation.AdjustToMethod(method);
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    invocation.Invoke(&exception, false);
}

ScriptingClassPtr ScriptPlayable::GetScriptType() const
{
    if (!m_ScriptBehaviour.HasTarget())
        return nullptr;
    ScriptingObjectPtr behaviour = m_ScriptBehaviour.Resolve();
    return behaviour != SCRIPTING_NULL ? Scripting::GetObjectClass(behaviour) : nullptr;
}

// --- PlayableOutput ---

PlayableOutput::PlayableOutput()
    : m_Notifications(kMemDirector), m_Receivers(kMemDirector), m_ReceiverMethods(kMemDirector), m_GraphNode(this)
{
}

PlayableOutput::~PlayableOutput()
{
    if (m_HandleRecord != nullptr)
        GetDirectorManager().ReleaseOutputHandleRecord(m_HandleRecord);
    m_ScriptReference.Release();
}

HPlayableOutput PlayableOutput::GetHandle()
{
    if (m_HandleRecord == nullptr)
        m_HandleRecord = GetDirectorManager().AcquireOutputHandleRecord();
    m_HandleRecord->target = this;
    return HPlayableOutput{m_HandleRecord, static_cast<uint32_t>(m_HandleRecord->version)};
}

void PlayableOutput::SetSourcePlayable(Playable* playable, int port)
{
    // Kept as a handle, not a pointer, so the source may go away without telling this output.
    m_SourcePlayable = playable != nullptr ? playable->GetHandle() : HPlayable::Null();
    m_SourcePort = port;
    if (m_Graph != nullptr)
        m_Graph->MarkTopologyChanged();
}

Playable* PlayableOutput::GetSourcePlayable() const
{
    Playable* source = m_SourcePlayable.Resolve();
    // A playable can be marked destroyed while its handle still resolves; outputs treat it as gone
    // from that moment.
    if (source == nullptr || (source->m_Flags & kPlayableDestroyed) != 0)
        return nullptr;
    return source;
}

// Runs the prepare walk for one output. PrepareEvaluate comes first, so the output sees the
// frame's values even when it has no source.
void PlayableOutput::Evaluate(PlayableFrameData& frameData, int index)
{
    PrepareEvaluate(frameData);
    Playable* source = GetSourcePlayable();
    if (source == nullptr)
        return;
    // The walk overwrites its frame data at every playable; working on a copy leaves the caller's
    // intact.
    PlayableFrameData frame = frameData;
    PlayableTraverseContext context;
    context.frameData = &frame;
    context.playable = source;
    context.port = index;
    context.delta = frameData.deltaTime;
    context.weight = 1.0f;
    playabletraversal::Visitor visitor{&playabletraversal::UpdateVisitor, true};
    playabletraversal::Traverse(visitor, context);
    m_LastFrameID = frameData.frameID;
    // Part of the walk was skipped in the job, so the graph is asked to move to the main thread.
    if (!visitor.allThreadSafe && frameData.fromJob != 0 && m_Graph != nullptr)
        m_Graph->RequestMainThread();
    if (context.changed)
    {
        m_NeedsNotify = true;
        if (m_Graph != nullptr)
            m_Graph->MarkTopologyChanged();
    }
}

// --- ScriptPlayableOutput ---

void ScriptPlayableOutput::CollectPhaseCallbacks(dynamic_array<PhaseCallbackEntry>& list)
{
    // One static function serves all script outputs, which is why it takes an array of them.
    list.push_back(PhaseCallbackEntry{&ScriptPlayableOutput::ProcessOutputs, 5});
}

void ScriptPlayableOutput::PrepareEvaluate(const PlayableFrameData& frameData)
{
    // The processing pass comes later and receives no frame data, so these values are kept for
    // ProcessOutputs.
    m_LastDelta = frameData.deltaTime;
    m_LastEvaluationType = frameData.evaluationType;
}

void ScriptPlayableOutput::ProcessOutputs(PlayableOutput* const* outputs, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // The cast relies on this function being registered by script outputs alone.
        ScriptPlayableOutput& output = *static_cast<ScriptPlayableOutput*>(outputs[i]);
        Playable* source = output.GetSourcePlayable();
        if (source == nullptr || output.m_Graph == nullptr)
            continue;
        PlayableFrameData frame;
        // The ID of the last evaluation that had a source. If none has run since the previous
        // processing pass, it repeats and ProcessVisitor does not process the same playables
        // again.
        frame.frameID = output.m_LastFrameID;
        frame.deltaTime = output.m_LastDelta;
        frame.evaluationType = output.m_LastEvaluationType;
        frame.output = &output;
        PlayableTraverseContext context;
        context.frameData = &frame;
        context.playable = source;
        context.port = 0;
        context.delta = frame.deltaTime;
        context.weight = 1.0f;
        playabletraversal::Visitor visitor{&playabletraversal::ProcessVisitor, true};
        playabletraversal::Traverse(visitor, context);
    }
}
