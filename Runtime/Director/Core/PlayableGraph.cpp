// Graph evaluation, destruction, the cycle check and notification delivery.
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Containers/HashSet.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace playablegraph
{
// One step of the route the cycle check is walking. The port belongs to the identity because a
// passthrough playable leads to a different input for each port: entering it by port 0 and again
// by port 1 is two distinct steps, not a loop.
struct PathEntry
{
    Playable* playable;
    int32_t port;
    bool operator==(const PathEntry& other) const { return playable == other.playable && port == other.port; }
};

// Only the low 32 bits of the address go into the hash. Two playables may therefore share a hash
// value, and operator== on the full pointer and port tells them apart.
struct PathHash
{
    size_t operator()(const PathEntry& entry) const
    {
        const uint32_t low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(entry.playable));
        return static_cast<size_t>((low * 1419247029u) ^ static_cast<uint32_t>(entry.port));
    }
};

typedef core::hash_set<PathEntry, PathHash> PathSet;

bool Visit(PathSet& path, Playable* playable, int32_t port);

// Walks on from a playable to the sources feeding it, each entered by the output port recorded in
// the connection. Returns true as soon as one of those walks closes a loop; a playable without
// inputs ends the route.
bool VisitInputs(PathSet& path, Playable* playable, int32_t port)
{
    const dynamic_array<PlayableInput>& inputs = playable->m_Inputs;
    if (inputs.empty())
        return false;
    if ((playable->m_Flags & kPlayablePassthrough) != 0)
    {
        // A port outside the inputs falls back to input 0. With two inputs, port 1 follows input
        // 1, while port -1 or port 5 follows input 0. The empty check above guarantees that input
        // 0 exists.
        const size_t index =
            port >= 0 && static_cast<size_t>(port) < inputs.size() ? static_cast<size_t>(port) : 0;
        return inputs[index].source != nullptr && Visit(path, inputs[index].source, inputs[index].sourcePort);
    }
    for (const PlayableInput& input : inputs)
        if (input.source != nullptr && Visit(path, input.source, input.sourcePort))
            return true;
    return false;
}

// Depth-first step with the current route kept in the set. Meeting an entry that is already on the
// route means the walk came back to itself.
bool Visit(PathSet& path, Playable* playable, int32_t port)
{
    const PathEntry entry{playable, port};
    if (path.contains(entry))
        return true;
    path.insert(entry);
    if (VisitInputs(path, playable, port))
        return true;
    // Leaving a playable takes it off the route, so the set holds ancestors and not everything
    // visited so far. Without this, a clip feeding two mixers under one root would be reported as
    // a cycle when the second mixer reaches it. When a cycle is found the entries stay, and the
    // caller has to discard the set.
    path.erase(entry);
    return false;
}

// Counterpart of NewHandle. The pointer is taken by reference and set to null, so releasing the
// same slot twice does nothing the second time. The destructor is called by hand because the
// handle was placement-constructed in kMemDirector memory.
void ReleaseHandle(ScriptingGCHandle*& handle)
{
    if (handle == nullptr)
        return;
    handle->Release();
    handle->~ScriptingGCHandle();
    TEVRA_FREE(kMemDirector, handle);
    handle = nullptr;
}

// Returns an allocated handle even for a null object, in which case it is left without a target.
// That is why delivery can call Resolve on a notification's context without checking the pointer
// first. The caller owns the result and gives it back through ReleaseHandle.
ScriptingGCHandle* NewHandle(ScriptingObjectPtr object)
{
    ScriptingGCHandle* handle =
        new (TEVRA_MALLOC_ALIGNED(kMemDirector, sizeof(ScriptingGCHandle), alignof(ScriptingGCHandle)))
            ScriptingGCHandle();
    if (object != SCRIPTING_NULL)
        handle->AcquireStrong(object);
    return handle;
}
} // namespace playablegraph

PlayableGraph::PlayableGraph(const char* name)
    : m_ManagerNode(this), m_PendingDestroy(kMemDirector), m_Name(name != nullptr ? name : "")
{
}

PlayableGraph::~PlayableGraph()
{
    // The contents go first, while the graph's own handle record and script reference still exist
    // for the destroy callbacks that run here.
    DestroyContents();
    if (m_HandleRecord != nullptr)
    {
        GetDirectorManager().ReleaseGraphHandleRecord(m_HandleRecord);
        m_HandleRecord = nullptr;
    }
    m_ScriptReference.Release();
}

// The record is taken from the manager on first use and kept until the destructor. The handle
// carries the record's version at this moment, cut to 32 bits.
HPlayableGraph PlayableGraph::GetHandle()
{
    if (m_HandleRecord == nullptr)
        m_HandleRecord = GetDirectorManager().AcquireGraphHandleRecord();
    m_HandleRecord->target = this;
    return HPlayableGraph{m_HandleRecord, static_cast<uint32_t>(m_HandleRecord->version)};
}

void PlayableGraph::AddPlayable(Playable& playable, int inputCount)
{
    playable.m_Graph = this;
    playable.SetInputCount(inputCount);
    m_Playables.push_back(playable.m_GraphNode);
    ++m_PlayableCount;
    MarkTopologyChanged();
    // A single playable that is not fit for workers takes the whole graph off them, so the flag is
    // worked out again on every addition. AddOutput skips this because outputs play no part in the
    // calculation.
    RecomputeThreadSafety();
}

void PlayableGraph::AddOutput(PlayableOutput& output)
{
    output.m_Graph = this;
    m_Outputs.push_back(output.m_GraphNode);
    ++m_OutputCount;
    MarkTopologyChanged();
}

// Walks the list counting the index down to zero, so the cost grows with the index. An index at or
// past the end gives null.
PlayableOutput* PlayableGraph::GetOutput(size_t index)
{
    for (List<PlayableOutput>::iterator it = m_Outputs.begin(); it != m_Outputs.end(); ++it, --index)
        if (index == 0)
            return it->GetData();
    return nullptr;
}

// A link is stored on both sides, in the source's output slot and in the destination's input, and
// the two must agree. Every check comes before the first of these writes, so a refused connection
// leaves both ends as they were.
bool PlayableGraph::Connect(Playable* source, int sourcePort, Playable* destination, int destinationPort, float weight)
{
    FAIL_IF_V(source == nullptr || destination == nullptr, false, "Cannot connect a null playable.");
    FAIL_IF_V(source->m_Graph != this || destination->m_Graph != this, false,
              "Cannot connect playables of different graphs.");
    FAIL_IF_V((source->m_Flags | destination->m_Flags) & kPlayableDestroyed, false,
              "Cannot connect a destroyed playable.");
    FAIL_IF_V(destinationPort < 0 || static_cast<size_t>(destinationPort) >= destination->m_Inputs.size(), false,
              "Cannot connect to input %d: the playable has %d inputs.", destinationPort,
              static_cast<int>(destination->m_Inputs.size()));
    FAIL_IF_V(destination->m_Inputs[destinationPort].source != nullptr, false,
              "Cannot connect to input %d: it is already connected.", destinationPort);
    FAIL_IF_V(sourcePort < 0, false, "Cannot connect from output %d.", sourcePort);
    // Output slots are created on demand. Connecting from port 2 of a playable with one output
    // grows the array to three, and slot 1 stays null until something uses it. A freshly grown
    // slot is null, so the occupied check below can only fail when nothing was grown.
    if (static_cast<size_t>(sourcePort) >= source->m_Outputs.size())
        source->m_Outputs.resize_initialized(static_cast<size_t>(sourcePort) + 1, nullptr);
    FAIL_IF_V(source->m_Outputs[sourcePort] != nullptr, false, "Cannot connect from output %d: it is already connected.",
              sourcePort);
    source->m_Outputs[sourcePort] = destination;
    destination->m_Inputs[destinationPort] = PlayableInput{source, weight, sourcePort};
    destination->m_Flags |= kPlayableConnectionsChanged;
    MarkTopologyChanged();
    return true;
}

// Runs the prepare traversal for the outputs in list order, all sharing one frame record in which
// the output is replaced each time. The frame ID is taken as it stands; advancing it is up to the
// caller.
void PlayableGraph::Evaluate(int evaluationType, uint64_t dspClock, int sampleRate, int fromJob, double deltaTime)
{
    // Callbacks run by the traversal can call back into the graph. The nested call is refused with
    // an error, and the outer evaluation continues.
    if (m_Evaluating)
    {
        TEVRA_LOG_ERROR("A PlayableGraph is being directly or indirectly evaluated recursively.");
        return;
    }
    m_Evaluating = true;
    PlayableFrameData frame;
    frame.frameID = m_FrameID;
    frame.deltaTime = deltaTime;
    frame.dspClock = dspClock;
    frame.sampleRate = sampleRate;
    frame.evaluationType = evaluationType;
    frame.fromJob = fromJob;
    m_LastDeltaTime = deltaTime;
    if (m_Outputs.empty())
        TEVRA_LOG_WARNING("PlayableGraph being evaluated with no outputs. Playables will not be updated");
    int index = 0;
    for (List<PlayableOutput>::iterator it = m_Outputs.begin(); it != m_Outputs.end(); ++it, ++index)
    {
        frame.output = it->GetData();
        it->GetData()->Evaluate(frame, index);
    }
    m_Evaluating = false;
}

// Performs a whole frame at once: prepare, cycle check, processing phases, notification delivery
// and release of destroyed playables. The order matters, since processing relies on the prepared
// frame and playables may only be freed when no pass is still using them.
void PlayableGraph::EvaluateNow(uint64_t dspClock, int sampleRate, double deltaTime)
{
    if (m_Evaluating)
    {
        TEVRA_LOG_ERROR("A PlayableGraph is being directly or indirectly evaluated recursively.");
        return;
    }
    // The ID moves before and after the evaluation, because playables are prepared once per frame
    // ID. Starting from 7, this evaluation runs as 8 and leaves 9, so it shares its ID with
    // neither the frame before nor the one after.
    ++m_FrameID;
    Evaluate(kEvaluateExplicit, dspClock, sampleRate, 0, deltaTime);
    CheckCycles();
    // With a cycle, the connection callbacks and processing phases are skipped, but notifications
    // are still delivered and destroyed playables still released.
    if ((m_Flags & kGraphHasCycle) == 0)
    {
        NotifyOutputsAfterPrepare();
        struct RowEntry
        {
            PlayableOutput::PhaseCallback callback;
            dynamic_array<PlayableOutput*> outputs;
        };
        // Outputs are grouped by phase row and callback, so that a callback gets all its outputs
        // in one call. If two outputs register callback A in row 3 and a third registers B there,
        // row 3 makes two calls: A with two outputs, then B with one.
        dynamic_array<RowEntry> rows[kDirectorPhaseRows];
        dynamic_array<PlayableOutput::PhaseCallbackEntry> pairs(kMemTempAlloc);
        for (List<PlayableOutput>::iterator it = m_Outputs.begin(); it != m_Outputs.end(); ++it)
        {
            pairs.clear();
            it->GetData()->CollectPhaseCallbacks(pairs);
            for (const PlayableOutput::PhaseCallbackEntry& pair : pairs)
            {
                if (pair.row < 0 || pair.row >= kDirectorPhaseRows)
                    continue;
                dynamic_array<RowEntry>& row = rows[pair.row];
                RowEntry* entry = nullptr;
                for (RowEntry& candidate : row)
                    if (candidate.callback == pair.callback)
                        entry = &candidate;
                if (entry == nullptr)
                {
                    row.push_back(RowEntry{pair.callback, dynamic_array<PlayableOutput*>(kMemTempAlloc)});
                    // The pointer is fetched after the push because growing the row can move its
                    // entries.
                    entry = &row.back();
                }
                entry->outputs.push_back(it->GetData());
            }
        }
        // Rows run in ascending order, and within a row callbacks run in the order they were first
        // registered.
        for (int r = 0; r < kDirectorPhaseRows; ++r)
            for (RowEntry& entry : rows[r])
                if (entry.callback != nullptr)
                    entry.callback(entry.outputs.data(), entry.outputs.size());
    }
    DeliverNotifications();
    m_Flags &= ~kGraphExplicitEvaluation;
    ReleaseDestroyedPlayables();
    ++m_FrameID;
}

// Only detaches and queues the playable; its memory stays valid until ReleaseDestroyedPlayables,
// so a script may destroy a playable in the middle of a traversal. A stale handle, a playable of
// another graph or one already flagged is ignored, which keeps each playable in the queue at most
// once.
void PlayableGraph::DestroyPlayable(HPlayable handle)
{
    Playable* playable = handle.Resolve();
    if (playable == nullptr || playable->m_Graph != this || (playable->m_Flags & kPlayableDestroyed) != 0)
        return;
    playable->DisconnectAllInputs();
    playable->DisconnectFromDestinations();
    playable->m_Flags |= kPlayableDestroyed;
    m_PendingDestroy.push_back(handle);
    MarkTopologyChanged();
}

// Ends the playable's life at once. The caller must make sure that no output or connection still
// refers to it. The list node is part of the playable, so it has to be unlinked before the memory
// goes.
void PlayableGraph::FreePlayable(Playable* playable)
{
    playable->m_GraphNode.RemoveFromList();
    --m_PlayableCount;
    if (playable->m_HandleRecord != nullptr)
    {
        GetDirectorManager().ReleasePlayableHandleRecord(playable->m_HandleRecord);
        playable->m_HandleRecord = nullptr;
    }
    playable->~Playable();
    TEVRA_FREE(kMemDirector, playable);
}

void PlayableGraph::ReleaseDestroyedPlayables()
{
    for (List<PlayableOutput>::iterator it = m_Outputs.begin(); it != m_Outputs.end(); ++it)
    {
        PlayableOutput* output = it->GetData();
        Playable* source = output->m_SourcePlayable.Resolve();
        // Resolves the handle directly because GetSourcePlayable returns null both for an output
        // without a source and for one whose source is destroyed. Only the second kind needs
        // resetting, and it must happen before the playables are freed below.
        if (!output->m_SourcePlayable.IsNull() && (source == nullptr || (source->m_Flags & kPlayableDestroyed) != 0))
            output->SetSourcePlayable(nullptr);
    }
    dynamic_array<HPlayable> pending(kMemTempAlloc);
    // OnBeforeDestroy can run script code that destroys further playables. Those land in the
    // emptied member queue and wait for the next call, so the array being iterated does not
    // change.
    pending.swap(m_PendingDestroy);
    for (const HPlayable& handle : pending)
    {
        Playable* playable = handle.Resolve();
        if (playable == nullptr)
            continue;
        playable->OnBeforeDestroy();
        FreePlayable(playable);
    }
    // Freeing the last playable that kept the graph on the main thread can make it eligible for
    // workers again.
    RecomputeThreadSafety();
}

// The output hears about its end first, while its handle, notifications and list membership are
// intact. The notification and receiver handles are raw pointers owned by the output, so they are
// released here one by one before the arrays are cleared.
void PlayableGraph::FreeOutput(PlayableOutput* output)
{
    output->OnBeforeDestroy();
    if (output->m_HandleRecord != nullptr)
    {
        GetDirectorManager().ReleaseOutputHandleRecord(output->m_HandleRecord);
        output->m_HandleRecord = nullptr;
    }
    output->m_ScriptReference.Release();
    for (PlayableOutput::Notification& notification : output->m_Notifications)
    {
        playablegraph::ReleaseHandle(notification.notification);
        playablegraph::ReleaseHandle(notification.context);
    }
    output->m_Notifications.clear();
    for (ScriptingGCHandle*& receiver : output->m_Receivers)
        playablegraph::ReleaseHandle(receiver);
    output->m_Receivers.clear();
    output->m_ReceiverMethods.clear();
    output->m_GraphNode.RemoveFromList();
    --m_OutputCount;
    output->~PlayableOutput();
    TEVRA_FREE(kMemDirector, output);
}

void PlayableGraph::DestroyContents()
{
    // DestroyPlayable leaves the playable in this list, so the iterator stays valid. Playables
    // already waiting for release are skipped there and freed by the same call below.
    for (List<Playable>::iterator it = m_Playables.begin(); it != m_Playables.end(); ++it)
        DestroyPlayable(it->GetData()->GetHandle());
    ReleaseDestroyedPlayables();
    // Outputs go after the playables because the release step still walks them to reset their
    // sources. FreeOutput unlinks the front element, which is what ends the loop.
    while (!m_Outputs.empty())
        FreeOutput(m_Outputs.front().GetData());
}

void PlayableGraph::RecomputeThreadSafety()
{
    // An empty graph counts as thread-safe. An attached behaviour rules a playable out even when
    // its method set is 0, which is stricter than Playable::IsThreadSafe.
    bool safe = true;
    for (List<Playable>::iterator it = m_Playables.begin(); it != m_Playables.end() && safe; ++it)
    {
        const Playable& playable = *it->GetData();
        safe = (playable.m_Flags & kPlayableWorkerThreadSafe) != 0 && playable.m_ScriptMethodSet == 0 &&
               !playable.HasScriptBehaviour();
    }
    if (safe)
        m_Flags |= kGraphThreadSafe;
    else
        m_Flags &= ~kGraphThreadSafe;
}

// Takes the graph off the workers through a command queued at the manager, and only when it is
// currently eligible for them. Clearing the flag afterwards means repeated calls queue one command
// until RecomputeThreadSafety sets the flag again.
void PlayableGraph::RequestMainThread()
{
    if ((m_Flags & kGraphWorkerThreads) != 0 && (m_Flags & kGraphThreadSafe) != 0)
    {
        // The record exists: a graph on the worker lists was put there through its handle.
        if (m_HandleRecord != nullptr && (m_HandleRecord->version & 1) == 0)
            GetDirectorManager().EnqueueCommand(kDirectorForceMainThread,
                                                HPlayableGraph{m_HandleRecord, static_cast<uint32_t>(m_HandleRecord->version)});
    }
    m_Flags &= ~kGraphThreadSafe;
}

// The walk runs only when a check was requested. Otherwise kGraphHasCycle keeps the last result,
// so a graph with a cycle stays marked between checks and the warning is not repeated every frame.
void PlayableGraph::CheckCycles()
{
    if ((m_Flags & kGraphCheckCycles) == 0)
        return;
    const bool cycle = HasCycle();
    m_Flags &= ~(kGraphCheckCycles | kGraphHasCycle);
    if (cycle)
    {
        m_Flags |= kGraphHasCycle;
        TEVRA_LOG_WARNING("A cycle has been detected in an unnamed PlayableGraph; cycles are not supported.");
    }
}

// Starts from the outputs, so a loop that no output reaches goes unreported. One set serves all
// outputs, because a walk that finds nothing has removed its own entries by the time it returns.
bool PlayableGraph::HasCycle()
{
    playablegraph::PathSet path(kMemTempAlloc);
    path.reserve(static_cast<size_t>(m_PlayableCount));
    for (List<PlayableOutput>::iterator it = m_Outputs.begin(); it != m_Outputs.end(); ++it)
    {
        PlayableOutput* output = it->GetData();
        Playable* source = output->GetSourcePlayable();
        if (source != nullptr && playablegraph::Visit(path, source, output->m_SourcePort))
            return true;
    }
    return false;
}

// Gives each output flagged since the last pass one OnConnectionsChanged call, however many
// changes were made in between.
void PlayableGraph::NotifyOutputsAfterPrepare()
{
    for (List<PlayableOutput>::iterator it = m_Outputs.begin(); it != m_Outputs.end(); ++it)
    {
        PlayableOutput* output = it->GetData();
        if (output->m_NeedsNotify)
        {
            output->OnConnectionsChanged();
            output->m_NeedsNotify = false;
        }
    }
    m_Flags &= ~kGraphPhaseCallbacksDirty;
}

// Queues the notification on the output instead of calling receivers right away. The strong
// handles keep both script objects alive until DeliverNotifications has run; a null context
// becomes a handle without a target.
void PlayableGraph::PushNotification(PlayableOutput& output, HPlayable origin, ScriptingObjectPtr notification,
                                     ScriptingObjectPtr context)
{
    output.m_Notifications.push_back(PlayableOutput::Notification{origin, playablegraph::NewHandle(notification),
                                                                  playablegraph::NewHandle(context)});
    m_Flags |= kGraphNotificationsPending;
}

void PlayableGraph::AddNotificationReceiver(PlayableOutput& output, ScriptingObjectPtr receiver,
                                            ScriptingMethodPtr method)
{
    FAIL_IF(receiver == SCRIPTING_NULL || method == nullptr, "A notification receiver needs an object and a method.");
    // The two arrays run in parallel: the method at an index belongs to the receiver at the same
    // index, so both must grow and shrink together. A receiver added twice is called twice.
    output.m_Receivers.push_back(playablegraph::NewHandle(receiver));
    output.m_ReceiverMethods.push_back(method);
}

// Each receiver gets the whole queue in order before the next receiver starts, so two receivers
// and three notifications make six calls. The queue is emptied afterwards even if the output has
// no receivers.
void PlayableGraph::DeliverNotifications()
{
    if ((m_Flags & kGraphNotificationsPending) == 0)
        return;
    for (List<PlayableOutput>::iterator it = m_Outputs.begin(); it != m_Outputs.end(); ++it)
    {
        PlayableOutput& output = *it->GetData();
        for (size_t r = 0; r < output.m_Receivers.size();)
        {
            ScriptingObjectPtr receiver = output.m_Receivers[r]->Resolve();
            // A receiver whose object is gone is removed from both arrays. The index stays put
            // because the next receiver has moved into this slot.
            if (receiver == SCRIPTING_NULL)
            {
                playablegraph::ReleaseHandle(output.m_Receivers[r]);
                output.m_Receivers.erase(output.m_Receivers.begin() + r);
                output.m_ReceiverMethods.erase(output.m_ReceiverMethods.begin() + r);
                continue;
            }
            if (!output.m_Delivering)
            {
                output.m_Delivering = true;
                for (const PlayableOutput::Notification& notification : output.m_Notifications)
                {
                    HPlayable origin = notification.origin;
                    ScriptingInvocation invocation(receiver, output.m_ReceiverMethods[r]);
                    invocation.AddStruct(&origin);
                    invocation.AddObject(notification.notification->Resolve());
                    invocation.AddObject(notification.context->Resolve());
                    invocation.AdjustToMethod(output.m_ReceiverMethods[r]);
                    ScriptingExceptionPtr exception = SCRIPTING_NULL;
                    invocation.Invoke(&exception, false);
                }
                output.m_Delivering = false;
            }
            ++r;
        }
        for (PlayableOutput::Notification& notification : output.m_Notifications)
        {
            playablegraph::ReleaseHandle(notification.notification);
            playablegraph::ReleaseHandle(notification.context);
        }
        output.m_Notifications.clear();
    }
    m_Flags &= ~kGraphNotificationsPending;
}
