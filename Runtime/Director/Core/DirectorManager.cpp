// The director manager: time sampling, phase evaluation on workers and the main thread, phase
// callbacks, graph commands, handle pools, script method sets and scratch pools.
#include "Runtime/Director/Core/DirectorManager.h"
#include <cmath>
#include <new>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/IAudio.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Director/Core/DirectorPauseHook.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace directormanager
{
// Built through GetDirectorManager and torn down by DestroyDirectorManager. Callers should use
// those functions rather than this object, because s_Current takes precedence over it during
// construction and destruction.
RuntimeStatic<DirectorManager> s_Director(kMemDirector, 16, "Director", "DirectorManager");
// The manager between the start of its constructor and the end of its destructor: graphs it frees
// while it goes give their handle records back to it, not to a new manager.
DirectorManager* s_Current = nullptr;

// The position in this table is the slot in ScriptMethodSet::methods, since LookupMethodSet stores
// the method found for kMethodNames[i] in methods[i]. Reordering the names means reordering the
// callback indices with them.
const char* const kMethodNames[kPlayableScriptCallbackCount] = {
    "PrepareData",      "PrepareFrame",    "ProcessFrame",     "OnPlayableDestroy", "OnPlayableCreate",
    "OnBehaviourDelay", "OnBehaviourPlay", "OnBehaviourPause", "OnGraphStart",      "OnGraphStop",
};

bool AudioAvailable()
{
    return GetIAudio() != nullptr;
}
// This and the two readers below use the audio interface without testing it, so they may only run
// after AudioAvailable has returned true. UpdateDspClock keeps that order by calling available()
// first.
uint64_t AudioDspClock()
{
    return GetIAudio()->GetDSPClock();
}
int AudioSampleRate()
{
    return GetIAudio()->GetOutputSampleRate();
}
int AudioBufferSize()
{
    return GetIAudio()->GetDSPBufferSize();
}
const DirectorAudioClock kAudioInterfaceClock = {&AudioAvailable, &AudioDspClock, &AudioSampleRate, &AudioBufferSize};

// Integer and fraction parts added to a position and its carried fraction.
void Advance(uint64_t& position, double& fraction, double amount)
{
    // Expects an amount that is not negative, because the whole part is cast to unsigned. For
    // example, adding 735.6 to a position with a carried fraction of 0.7 adds 735, leaves a
    // fraction of 1.3, then carries one more sample and keeps 0.3. Without the carry, the part
    // below one sample would be lost every frame and the position would fall behind.
    const double whole = std::floor(amount);
    position += static_cast<uint64_t>(whole);
    fraction += amount - whole;
    if (fraction > 1.0)
    {
        position += 1;
        fraction -= std::floor(fraction);
    }
}

void OnResetMethodSets(void* manager)
{
    DirectorManager& director = *static_cast<DirectorManager*>(manager);
    // Pending commands run first because starting, stopping or destroying a graph evaluates it,
    // and that must happen while the script method sets still exist. The reset then makes the
    // indices handed out so far stale.
    director.ProcessCommands();
    director.ResetScriptMethodSets();
}

void OnTimeReset(void* manager)
{
    static_cast<DirectorManager*>(manager)->ZeroNextDelta();
}

template <class Array>
void RegisterOnce(Array& array, void (*function)(void*), void* userData)
{
    // Keeps a function and user data pair from being entered twice, which would run the callback
    // twice per event.
    if (!array.Contains(function, userData))
        array.Register(function, userData);
}

// The ten systems.
void SampleTimeSystem()
{
    GetDirectorManager().SampleFrameTime();
}
void FixedSampleTimeSystem()
{
    GetDirectorManager().SampleFixedTime();
}
void FixedUpdateSystem()
{
    GetDirectorManager().UpdatePhase(0);
}
void FixedUpdatePostPhysicsSystem()
{
    GetDirectorManager().UpdatePhase(1);
}
void UpdateSystem()
{
    GetDirectorManager().UpdatePhase(2);
}
void AnimationBeginSystem()
{
    GetDirectorManager().UpdatePhase(3);
}
void AnimationEndSystem()
{
    GetDirectorManager().UpdatePhase(4);
}
void DeferredEvaluateSystem()
{
    DirectorManager& director = GetDirectorManager();
    // Deferred evaluations go first, so notification requests they add are still delivered by the
    // second call in the same frame.
    director.RunDeferredEvaluations();
    director.RunNotificationRequests();
}
void LateUpdateSystem()
{
    DirectorManager& director = GetDirectorManager();
    director.UpdatePhase(5);
    // Commands queued by graphs or callbacks during phase 5 are applied here instead of waiting
    // for the next phase to begin.
    director.ProcessCommands();
}
void RenderImageSystem()
{
    // Every frame of this player renders; the image phase waits for a device.
    if (IsGfxDevice())
        GetDirectorManager().UpdatePhase(6);
}

struct SystemEntry
{
    // Must match a name known to the player loop, as it is the key by which
    // InstallDirectorPlayerLoopSystems sets and clears the function.
    const char* name;
    PlayerLoopNativeFunction function;
};
const SystemEntry kSystems[] = {
    {"EarlyUpdate/DirectorSampleTime", &SampleTimeSystem},
    {"FixedUpdate/DirectorFixedSampleTime", &FixedSampleTimeSystem},
    {"FixedUpdate/DirectorFixedUpdate", &FixedUpdateSystem},
    {"FixedUpdate/DirectorFixedUpdatePostPhysics", &FixedUpdatePostPhysicsSystem},
    {"Update/DirectorUpdate", &UpdateSystem},
    {"PreLateUpdate/DirectorUpdateAnimationBegin", &AnimationBeginSystem},
    {"PreLateUpdate/DirectorUpdateAnimationEnd", &AnimationEndSystem},
    {"PreLateUpdate/DirectorDeferredEvaluate", &DeferredEvaluateSystem},
    {"PostLateUpdate/DirectorLateUpdate", &LateUpdateSystem},
    {"PostLateUpdate/DirectorRenderImage", &RenderImageSystem},
};

void OnPlayerPause(bool paused)
{
    GetDirectorManager().SetPaused(paused);
}

// The player's pause reaches the director from the start.
struct PauseHookInstaller
{
    PauseHookInstaller() { SetDirectorPauseHook(&OnPlayerPause); }
} s_PauseHookInstaller;

AtomicStack* NewStack()
{
    // Memory comes from the labelled allocator and the object is built in place, so a stack must
    // be released with DeleteStack, which runs the destructor by hand and frees to the same label.
    // A plain delete would not match.
    return new (TEVRA_MALLOC_ALIGNED(kMemDirector, sizeof(AtomicStack), alignof(AtomicStack))) AtomicStack();
}

void DeleteStack(AtomicStack* stack)
{
    if (stack == nullptr)
        return;
    stack->~AtomicStack();
    TEVRA_FREE(kMemDirector, stack);
}
} // namespace directormanager

void InstallDirectorPlayerLoopSystems(bool install)
{
    using namespace directormanager;
    // Uninstalling writes null under the same names, so the player loop keeps no function that
    // would call GetDirectorManager after the manager is gone.
    for (const SystemEntry& system : kSystems)
        SetPlayerLoopSystemFunction(system.name, install ? system.function : nullptr);
}

void DirectorTimeSampler::TimeFor(int32_t mode, double& delta, uint64_t& clock) const
{
    // Both game time modes share one sample clock and differ only in their delta; the DSP mode
    // takes delta and clock from the drift-corrected position. An unlisted mode gets a delta of
    // zero but still a clock, so both outputs are written on every path and callers may pass
    // uninitialised variables.
    switch (mode)
    {
    case kDirectorUpdateDSPClock:
        delta = dspDelta;
        clock = dspPosition;
        break;
    case kDirectorUpdateGameTime:
        delta = gameDelta;
        clock = clockPosition;
        break;
    case kDirectorUpdateUnscaledGameTime:
        delta = realDelta;
        clock = clockPosition;
        break;
    default:
        delta = 0.0;
        clock = clockPosition;
        break;
    }
}

DirectorManager::DirectorManager()
{
    using namespace directormanager;
    // Set before anything else so that a GetDirectorManager call made during construction returns
    // this object instead of going through s_Director again.
    s_Current = this;
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    RegisterOnce(callbacks.beforeDestroyAllObjects, &OnResetMethodSets, this);
    RegisterOnce(callbacks.afterDestroyAllObjects, &OnResetMethodSets, this);
    RegisterOnce(callbacks.beforeDomainUnload, &OnResetMethodSets, this);
    RegisterOnce(TimeManager::GetTimeResetCallbacks(), &OnTimeReset, this);

    for (int k = 0; k < kScratchClasses; ++k)
        m_ScratchFree[k] = NewStack();
    m_Commands = NewStack();
    m_PlayableHandlePool = NewStack();
    m_GraphHandlePool = NewStack();
    m_OutputHandlePool = NewStack();
    m_AllHandleRecords.set_memory_label(kMemDirector);
    for (int i = 0; i < 128; ++i)
    {
        DirectorHandleRecord* record = Acquire(*m_PlayableHandlePool);
        record->version = 2;
        m_PlayableHandlePool->Push(&record->node);
    }
    for (int row = 0; row < kDirectorPhaseRows; ++row)
    {
        m_WorkerGraphs[row].set_memory_label(kMemDirector);
        m_MainThreadGraphs[row].set_memory_label(kMemDirector);
        m_PhaseCallbacks[row].set_memory_label(kMemDirector);
    }
    m_NotificationRequests.set_memory_label(kMemDirector);
    m_DeferredEvaluations.set_memory_label(kMemDirector);
    m_NotificationRequests.reserve(10);
    m_DeferredEvaluations.reserve(10);
    m_AudioClock = kAudioInterfaceClock;
    // The manager can be created while the player is already paused, so it starts from the current
    // state and not from the next change.
    m_Paused = IsDirectorPaused();
    // Comes last, when the stacks and arrays that the systems use have been set up.
    InstallDirectorPlayerLoopSystems(true);
}

DirectorManager::~DirectorManager()
{
    using namespace directormanager;
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.beforeDestroyAllObjects.Unregister(&OnResetMethodSets, this);
    callbacks.afterDestroyAllObjects.Unregister(&OnResetMethodSets, this);
    callbacks.beforeDomainUnload.Unregister(&OnResetMethodSets, this);
    TimeManager::GetTimeResetCallbacks().Unregister(&OnTimeReset, this);
    InstallDirectorPlayerLoopSystems(false);

    // Graphs still alive go with the manager.
    while (!m_PlayingGraphs.empty() || !m_StoppedGraphs.empty())
    {
        List<PlayableGraph>& list = m_PlayingGraphs.empty() ? m_StoppedGraphs : m_PlayingGraphs;
        PlayableGraph* graph = list.front().GetData();
        // Unlinking is what ends the loop, and it must come before the destructor while the node
        // is still valid. The handle pools are deleted further down because a dying graph still
        // returns its records to them.
        graph->m_ManagerNode.RemoveFromList();
        graph->~PlayableGraph();
        TEVRA_FREE(kMemDirector, graph);
    }
    // Commands that never ran are dropped, not executed. They came from the temp job label in
    // EnqueueCommand and must go back to it.
    while (AtomicNode* node = m_Commands->Pop())
        TEVRA_FREE(kMemTempJobAlloc, node);
    for (int k = 0; k < kScratchClasses; ++k)
    {
        while (AtomicNode* node = m_ScratchFree[k]->Pop())
        {
            // The cast from node to record relies on the node lying at the start of ScratchRecord.
            // The destructor is called explicitly because the record holds arrays of its own.
            ScratchRecord* record = reinterpret_cast<ScratchRecord*>(node);
            record->~ScratchRecord();
            TEVRA_FREE(kMemDirector, record);
        }
        DeleteStack(m_ScratchFree[k]);
    }
    DeleteStack(m_Commands);
    // Frees every record through the master list, whether it lies in a pool or is still held by
    // someone. Release never frees one, so this is the single place where handle memory goes away.
    for (DirectorHandleRecord* record : m_AllHandleRecords)
        TEVRA_FREE(kMemDirector, record);
    DeleteStack(m_PlayableHandlePool);
    DeleteStack(m_GraphHandlePool);
    DeleteStack(m_OutputHandlePool);
    // Cleared only at the very end, because the graphs destroyed above still reach this manager
    // through it.
    s_Current = nullptr;
}

PlayableGraph* DirectorManager::CreateGraph(const char* name)
{
    PlayableGraph* graph =
        new (TEVRA_MALLOC_ALIGNED(kMemDirector, sizeof(PlayableGraph), alignof(PlayableGraph))) PlayableGraph(name);
    // A new graph starts among the stopped ones and is not evaluated by the phases until a play
    // command moves it to m_PlayingGraphs. The manager owns it: it is freed by a destroy command
    // or by the manager's destructor, so the caller must not delete the returned pointer.
    m_StoppedGraphs.push_back(graph->m_ManagerNode);
    graph->GetHandle();
    return graph;
}

DirectorHandleRecord* DirectorManager::Acquire(AtomicStack& pool)
{
    // A reused record keeps the version that Release gave it, which is how a new use of the same
    // memory differs from the previous one. Only an empty pool leads to an allocation, and the new
    // record is then entered in both the master list and the lookup set.
    if (AtomicNode* node = pool.Pop())
    {
        DirectorHandleRecord* record = reinterpret_cast<DirectorHandleRecord*>(node);
        return record;
    }
    DirectorHandleRecord* record = static_cast<DirectorHandleRecord*>(
        TEVRA_MALLOC_ALIGNED(kMemDirector, sizeof(DirectorHandleRecord), alignof(DirectorHandleRecord)));
    record->node._next = nullptr;
    record->version = 0;
    record->target = nullptr;
    m_AllHandleRecords.push_back(record);
    m_KnownHandleRecords.insert(record);
    return record;
}

bool DirectorManager::IsKnownHandleRecord(const void* record) const
{
    // Records stay allocated until the manager is destroyed, so membership means that Acquire once
    // created this address. It does not mean that the record is in use, since released records
    // remain in the set.
    return record != nullptr && m_KnownHandleRecords.contains(record);
}

void DirectorManager::Release(AtomicStack& pool, DirectorHandleRecord* record)
{
    // The version changes before the record enters the pool, so whoever acquires it next already
    // sees the new value. Steps of two keep the parity: a record at version 4 comes back as 6.
    record->version += 2;
    record->target = nullptr;
    pool.Push(&record->node);
}

void DirectorManager::SetAudioClock(const DirectorAudioClock* clock)
{
    // The struct is copied, so the caller's object need not outlive the call, but the functions it
    // points to must. Null restores the audio interface clock.
    m_AudioClock = clock != nullptr ? *clock : directormanager::kAudioInterfaceClock;
}

// Advances two sample positions by the frame's real delta. The plain clock snaps to the audio
// clock when it strays too far, while the DSP position is steered gently toward it so that its
// delta stays smooth. The caller must set s.realDelta first.
void DirectorManager::UpdateDspClock(DirectorTimeSampler& s, const DirectorAudioClock& clock)
{
    using namespace directormanager;
    // Without audio, everything returns to zero. Zero also means "not yet read" for the rate, the
    // buffer size and the positions, so they are all taken afresh once audio is back.
    if (clock.available == nullptr || !clock.available())
    {
        s.dspDelta = 0.0f;
        s.dspPosition = 0;
        s.dspPositionFraction = 0.0;
        s.dspDrift = 0.0;
        s.clockPosition = 0;
        s.clockFraction = 0.0;
        s.sampleRate = 0;
        s.dspBufferSize = 0;
        s.lastDspClock = 0;
        return;
    }
    // The rate and buffer size are read once and kept until ResetSamplers or a loss of audio
    // clears them. A negative answer is clamped to zero and so asked for again on the next call.
    if (s.sampleRate == 0)
        s.sampleRate = static_cast<uint32_t>(std::max(clock.sampleRate(), 0));
    if (s.dspBufferSize == 0)
        s.dspBufferSize = static_cast<uint32_t>(std::max(clock.bufferSize(), 0));
    const uint64_t c = clock.dspClock();
    if (s.lastDspClock == 0)
        s.lastDspClock = c;

    double advance = static_cast<double>(s.sampleRate) * s.realDelta;
    Advance(s.clockPosition, s.clockFraction, advance);
    // Two buffers of slack absorb the steps in which the audio clock moves. With a buffer of 1024
    // samples the clock may differ by up to 2048, about 43 ms at 48000 Hz, before it is set to the
    // audio clock.
    const uint64_t limit = 2ull * s.dspBufferSize;
    // The larger value is tested first because the positions are unsigned and a negative
    // difference would wrap to a huge number.
    const uint64_t difference = s.clockPosition > c ? s.clockPosition - c : c - s.clockPosition;
    if (difference > limit)
    {
        s.clockPosition = c;
        s.clockFraction = 0.0;
    }
    // First sample after a reset: the position starts at the audio clock and the advance is
    // dropped, so the frame reports a DSP delta of zero rather than a jump from zero to the
    // current clock.
    if (s.dspPosition == 0)
    {
        s.dspPositionFraction = 0.0;
        s.dspDrift = 0.0;
        s.dspPosition = c;
        advance = 0.0;
    }
    // Drift is averaged only when the audio clock has moved, because comparing against an
    // unchanged reading would count this clock's own steps as error. The signed cast makes it
    // negative when the position is ahead: 600 samples behind with no earlier drift gives 300, 600
    // ahead gives -300.
    if (c != s.lastDspClock)
        s.dspDrift = 0.5 * s.dspDrift + 0.5 * static_cast<double>(static_cast<int32_t>(c - s.dspPosition));
    // Drift within half a buffer is ignored. Beyond it, half the drift is worked off per second:
    // with a buffer of 512, a drift of 300 and a delta of 0.02 s, the correction is 3 samples, so
    // at 48000 Hz the frame advances 963 instead of 960.
    const double correction =
        std::fabs(s.dspDrift) > static_cast<double>(s.dspBufferSize / 2) ? s.dspDrift * s.realDelta * 0.5 : 0.0;
    // A large negative correction can at most hold the position still. It must not run backwards,
    // and Advance needs an amount that is not negative.
    const double samples = std::max(advance + correction, 0.0);
    Advance(s.dspPosition, s.dspPositionFraction, samples);
    s.dspDelta = s.sampleRate != 0 ? static_cast<float>(samples / s.sampleRate) : 0.0f;
    s.lastDspClock = c;
}

void DirectorManager::SampleFrameTime()
{
    // Scratch records are topped up here, at the start of the frame, ahead of the evaluations that
    // follow.
    RefillScratchPools();
    const TimeManager* time = GetTimeManagerPtr();
    m_FrameTime.gameDelta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    m_FrameTime.realDelta = time != nullptr ? time->GetUnscaledDeltaTime() : 0.0f;
    // Needs the real delta stored just above, and runs before the zeroing below. After
    // ZeroNextDelta the sampler has been reset as well, so this call reports a DSP delta of zero
    // by itself and only the other two deltas need clearing.
    UpdateDspClock(m_FrameTime, m_AudioClock);
    if (m_ZeroNextDelta)
    {
        m_FrameTime.gameDelta = 0.0f;
        m_FrameTime.realDelta = 0.0f;
        m_ZeroNextDelta = false;
    }
    if (m_GraphListsDirty)
        RebuildGraphLists();
    // Rows 2 and up advance once per rendered frame, rows 0 and 1 once per fixed step in
    // SampleFixedTime. The lists are rebuilt first so that a graph that has just started playing
    // gets its new frame number too.
    for (int row = 2; row < kDirectorPhaseRows; ++row)
    {
        for (GraphEntry& entry : m_WorkerGraphs[row])
            ++entry.graph->m_FrameID;
        for (GraphEntry& entry : m_MainThreadGraphs[row])
            ++entry.graph->m_FrameID;
    }
}

void DirectorManager::SampleFixedTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    m_FixedTime.gameDelta = time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
    m_FixedTime.realDelta = time != nullptr ? time->GetUnscaledDeltaTime() : 0.0f;
    if (m_GraphListsDirty)
        RebuildGraphLists();
    for (int row = 0; row < 2; ++row)
    {
        for (GraphEntry& entry : m_WorkerGraphs[row])
            ++entry.graph->m_FrameID;
        for (GraphEntry& entry : m_MainThreadGraphs[row])
            ++entry.graph->m_FrameID;
    }
}

void DirectorManager::ZeroNextDelta()
{
    // The flag covers the game and real deltas of the next frame, and the reset makes the DSP
    // position start again at the audio clock.
    m_ZeroNextDelta = true;
    ResetSamplers();
}

void DirectorManager::ResetSamplers()
{
    for (DirectorTimeSampler* s : {&m_FrameTime, &m_FixedTime})
    {
        s->dspDelta = 0.0f;
        s->dspPosition = 0;
        s->dspPositionFraction = 0.0;
        s->dspDrift = 0.0;
        s->clockPosition = 0;
        s->clockFraction = 0.0;
        s->sampleRate = 0;
        s->dspBufferSize = 0;
        s->lastDspClock = 0;
    }
}

void DirectorManager::RebuildGraphLists()
{
    for (int row = 0; row < kDirectorPhaseRows; ++row)
    {
        m_WorkerGraphs[row].clear();
        m_MainThreadGraphs[row].clear();
    }
    for (List<PlayableGraph>::iterator it = m_PlayingGraphs.begin(); it != m_PlayingGraphs.end(); ++it)
    {
        PlayableGraph* graph = it->GetData();
        // A phase outside the valid rows falls back to row 2, the normal update, so the graph
        // still runs and the arrays are not indexed out of range.
        const int row = graph->m_UpdatePhase >= 0 && graph->m_UpdatePhase < kDirectorPhaseRows ? graph->m_UpdatePhase : 2;
        // Worker graphs are those that allow it and are thread-safe.
        if ((graph->m_Flags & kGraphThreadSafe) != 0 && (graph->m_Flags & kGraphWorkerThreads) != 0)
            m_WorkerGraphs[row].push_back(GraphEntry{DirectorTimeSampler(), graph});
        else
            m_MainThreadGraphs[row].push_back(GraphEntry{DirectorTimeSampler(), graph});
    }
    m_GraphListsDirty = false;
}

// Job entry point, run once per index of the worker list. It reads time from its own entry, filled
// by EvaluatePhase before scheduling, and passes 1 where the main thread path passes 0.
void DirectorManager::EvaluateWorkerGraph(void* data, unsigned int index)
{
    GraphEntry& entry = static_cast<GraphEntry*>(data)[index];
    double delta;
    uint64_t clock;
    entry.time.TimeFor(entry.graph->m_TimeUpdateMode, delta, clock);
    entry.graph->Evaluate(kEvaluateUpdate, clock, static_cast<int>(entry.time.sampleRate), 1, delta);
}

void DirectorManager::UpdatePhase(int row)
{
    // Commands go first because they can free graphs that the phase lists still point to.
    // ProcessCommands then marks both kinds of list dirty, and the two calls below rebuild them
    // before walking them.
    ProcessCommands();
    EvaluatePhase(row);
    RunPhaseCallbacks(row);
}

void DirectorManager::EvaluatePhase(int row)
{
    if (row < 0 || row >= kDirectorPhaseRows)
        return;
    // Must precede any use of the lists, which hold raw graph pointers that a destroy command may
    // have made stale.
    if (m_GraphListsDirty)
        RebuildGraphLists();
    const DirectorTimeSampler& sampler = row <= 1 ? m_FixedTime : m_FrameTime;

    dynamic_array<GraphEntry>& workers = m_WorkerGraphs[row];
    if (!workers.empty())
    {
        for (GraphEntry& entry : workers)
            entry.time = sampler;
        JobFence fence;
        ScheduleJobForEach(fence, &DirectorManager::EvaluateWorkerGraph, workers.data(),
                           static_cast<unsigned int>(workers.size()), nullptr);
        // The jobs point into the worker array, so it must not change until they are done. Waiting
        // here also means that main thread graphs and the output notifications below start after
        // all worker graphs of the row have finished.
        SyncFence(fence);
    }
    for (GraphEntry& entry : m_MainThreadGraphs[row])
    {
        double delta;
        uint64_t clock;
        sampler.TimeFor(entry.graph->m_TimeUpdateMode, delta, clock);
        entry.graph->Evaluate(kEvaluateUpdate, clock, static_cast<int>(sampler.sampleRate), 0, delta);
    }
    // Done on the calling thread for both lists, because it writes the manager's own dirty flag
    // and notifies outputs. Graphs with a cycle are left out of the notification.
    for (dynamic_array<GraphEntry>* list : {&m_WorkerGraphs[row], &m_MainThreadGraphs[row]})
    {
        for (GraphEntry& entry : *list)
        {
            PlayableGraph& graph = *entry.graph;
            if ((graph.m_Flags & kGraphPhaseCallbacksDirty) != 0)
                m_PhaseCallbacksDirty = true;
            graph.CheckCycles();
            if ((graph.m_Flags & kGraphHasCycle) == 0)
                graph.NotifyOutputsAfterPrepare();
        }
    }
}

void DirectorManager::RunPhaseCallbacks(int row)
{
    if (row < 0 || row >= kDirectorPhaseRows)
        return;
    // One flag serves all rows, so a rebuild fills every row even though only one is about to run.
    // It is needed whenever the set of playing graphs changes, since the lists hold raw output
    // pointers.
    if (m_PhaseCallbacksDirty)
    {
        for (int r = 0; r < kDirectorPhaseRows; ++r)
            m_PhaseCallbacks[r].clear();
        dynamic_array<PlayableOutput::PhaseCallbackEntry> pairs(kMemTempAlloc);
        for (List<PlayableGraph>::iterator it = m_PlayingGraphs.begin(); it != m_PlayingGraphs.end(); ++it)
        {
            PlayableGraph& graph = *it->GetData();
            graph.CheckCycles();
            if ((graph.m_Flags & kGraphHasCycle) != 0)
                continue;
            List<PlayableOutput>& outputs = graph.GetOutputs();
            for (List<PlayableOutput>::iterator o = outputs.begin(); o != outputs.end(); ++o)
            {
                pairs.clear();
                o->GetData()->CollectPhaseCallbacks(pairs);
                for (const PlayableOutput::PhaseCallbackEntry& pair : pairs)
                {
                    if (pair.row < 0 || pair.row >= kDirectorPhaseRows)
                        continue;
                    dynamic_array<PhaseCallbackList>& list = m_PhaseCallbacks[pair.row];
                    PhaseCallbackList* entry = nullptr;
                    // Outputs are grouped by function, so each callback runs once per row with all
                    // of its outputs. If two outputs register A and one registers B, A is called
                    // with 2 outputs and B with 1, in the order in which they were first met.
                    for (PhaseCallbackList& candidate : list)
                        if (candidate.callback == pair.callback)
                        {
                            entry = &candidate;
                            break;
                        }
                    if (entry == nullptr)
                    {
                        list.push_back(PhaseCallbackList{pair.callback, dynamic_array<PlayableOutput*>(kMemDirector)});
                        // The pointer is taken after the insertion and used at once. It must not
                        // be kept across another push_back, which can move the entries.
                        entry = &list.back();
                    }
                    entry->outputs.push_back(o->GetData());
                }
            }
        }
        m_PhaseCallbacksDirty = false;
    }
    for (PhaseCallbackList& entry : m_PhaseCallbacks[row])
        if (entry.callback != nullptr)
            entry.callback(entry.outputs.data(), entry.outputs.size());
}

// Only records the request; the work is done in ProcessCommands. The graph is stored as a handle,
// not a pointer, so a command whose graph no longer resolves by then is skipped.
void DirectorManager::EnqueueCommand(int code, HPlayableGraph graph)
{
    CommandRecord* record = static_cast<CommandRecord*>(
        TEVRA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(CommandRecord), alignof(CommandRecord)));
    record->node._next = nullptr;
    record->graph = graph;
    record->code = code;
    m_Commands->Push(&record->node);
}

void DirectorManager::ProcessCommands()
{
    // Evaluating a graph below can lead back here. The inner call returns at once, and what it
    // would have handled is picked up by the popAll at the end of the current pass.
    if (m_ProcessingCommands)
        return;
    m_ProcessingCommands = true;
    bool listsChanged = false;

    dynamic_array<CommandRecord> commands(kMemTempAlloc);
    auto popAll = [&]() {
        // The stack yields the newest first; the array is walked from its end.
        for (AtomicNode* node = m_Commands->PopAll(); node != nullptr;)
        {
            // The link is part of the record, so it must be read before the record is freed.
            AtomicNode* next = node->Next();
            commands.push_back(*reinterpret_cast<CommandRecord*>(node));
            TEVRA_FREE(kMemTempJobAlloc, node);
            node = next;
        }
    };
    popAll();
    for (int pass = 0; pass < 10 && !commands.empty(); ++pass)
    {
        dynamic_array<CommandRecord> batch(kMemTempAlloc);
        // Swapping empties the outer array, so that popAll can refill it with commands issued
        // during this pass without disturbing the batch being walked. The limit of ten passes
        // keeps graphs that keep issuing commands from holding the loop forever.
        batch.swap(commands);
        for (size_t i = batch.size(); i-- > 0;)
        {
            const CommandRecord& command = batch[i];
            PlayableGraph* graph = command.graph.Resolve();
            if (graph == nullptr)
                continue;
            // Each command counts as a new frame for the graph, so its evaluation is not taken for
            // one already done under the same number.
            ++graph->m_FrameID;
            switch (command.code)
            {
            case kDirectorPlay:
                graph->m_ManagerNode.RemoveFromList();
                graph->Evaluate(kEvaluateGraphStarted, 0, 0, 0, 0.0);
                // Raised again so that the first update after the start has a different number
                // from the start evaluation.
                ++graph->m_FrameID;
                m_PlayingGraphs.push_back(graph->m_ManagerNode);
                graph->m_Playing = true;
                listsChanged = true;
                break;
            case kDirectorStop:
                graph->m_ManagerNode.RemoveFromList();
                graph->Evaluate(kEvaluateGraphStopped, 0, 0, 0, 0.0);
                graph->DeliverNotifications();
                m_StoppedGraphs.push_back(graph->m_ManagerNode);
                graph->m_Playing = false;
                listsChanged = true;
                break;
            case kDirectorDestroy:
                graph->m_ManagerNode.RemoveFromList();
                graph->Evaluate(kEvaluateGraphDestroyed, 0, 0, 0, 0.0);
                // Notifications raised by the final evaluation are delivered while the graph's
                // contents still exist, then the contents go, then the graph itself.
                graph->DeliverNotifications();
                graph->DestroyContents();
                graph->~PlayableGraph();
                TEVRA_FREE(kMemDirector, graph);
                listsChanged = true;
                break;
            case kDirectorRecomputeThreadSafety:
            {
                const uint8_t before = graph->m_Flags & kGraphThreadSafe;
                graph->RecomputeThreadSafety();
                // The bit decides between the worker list and the main thread list, so a rebuild
                // is requested only if it really changed.
                if ((graph->m_Flags & kGraphThreadSafe) != before)
                    listsChanged = true;
                break;
            }
            case kDirectorForceMainThread:
                graph->m_Flags &= ~kGraphThreadSafe;
                listsChanged = true;
                break;
            case kDirectorReleaseDestroyedPlayables:
                graph->ReleaseDestroyedPlayables();
                break;
            default:
                break;
            }
        }
        popAll();
    }
    // Commands past the tenth pass wait for the next call.
    for (const CommandRecord& command : commands)
        EnqueueCommand(command.code, command.graph);
    if (listsChanged)
    {
        m_GraphListsDirty = true;
        m_PhaseCallbacksDirty = true;
    }
    m_ProcessingCommands = false;
}

void DirectorManager::RunDeferredEvaluations()
{
    dynamic_array<HPlayableGraph> requests(kMemTempAlloc);
    // Taking the whole array at once lets evaluations add new requests safely. Those land in the
    // member array and wait for the next run, while this loop walks a fixed set.
    requests.swap(m_DeferredEvaluations);
    for (const HPlayableGraph& handle : requests)
    {
        PlayableGraph* graph = handle.Resolve();
        if (graph == nullptr || (graph->m_Flags & kGraphExplicitEvaluation) == 0)
            continue;
        double delta;
        uint64_t clock;
        m_FrameTime.TimeFor(graph->m_TimeUpdateMode, delta, clock);
        graph->EvaluateNow(clock, static_cast<int>(m_FrameTime.sampleRate), 0.0);
    }
    // Applies what the evaluations queued right away, instead of at the start of the next phase.
    ProcessCommands();
}

void DirectorManager::RunNotificationRequests()
{
    dynamic_array<HPlayableGraph> requests(kMemTempAlloc);
    requests.swap(m_NotificationRequests);
    for (const HPlayableGraph& handle : requests)
        if (PlayableGraph* graph = handle.Resolve())
            graph->DeliverNotifications();
    ProcessCommands();
}

void DirectorManager::SetPaused(bool paused)
{
    m_Paused = paused;
    for (List<PlayableGraph>::iterator it = m_PlayingGraphs.begin(); it != m_PlayingGraphs.end(); ++it)
    {
        List<Playable>& playables = it->GetData()->GetPlayables();
        for (List<Playable>::iterator p = playables.begin(); p != playables.end(); ++p)
            p->GetData()->OnApplicationPause(paused);
    }
    // The audio clock may have moved on during the pause. Clearing the samplers makes the next one
    // start at the current clock, so the gap is not treated as drift to be caught up.
    if (!paused)
        ResetSamplers();
}

int16_t DirectorManager::GetScriptMethodSetIndex(Playable& playable)
{
    // Zero means not looked up yet. A class without callbacks is cached as -1, stored as 65535 and
    // turned back into -1 by the cast, so it is not searched again.
    if (playable.m_ScriptMethodSet != 0)
        return static_cast<int16_t>(playable.m_ScriptMethodSet);
    ScriptingObjectPtr behaviour = playable.GetScriptBehaviour();
    // Nothing is cached for a missing behaviour, so a later call tries again once there is one.
    if (behaviour == SCRIPTING_NULL)
        return 0;
    const int16_t index = LookupMethodSet(Scripting::GetObjectClass(behaviour));
    playable.m_ScriptMethodSet = static_cast<uint16_t>(index);
    return index;
}

int16_t DirectorManager::LookupMethodSet(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return -1;
    std::map<ScriptingClassPtr, int16_t>::const_iterator found = m_ScriptClassMethodSets.find(klass);
    if (found != m_ScriptClassMethodSets.end())
        return found->second;

    // The engine's behaviour base class stops the search; methods it declares do not count.
    ScriptingClassPtr base = GetCoreScriptingClasses().playableBehaviour;
    ScriptingClassPtr stop = nullptr;
    // Ends at the behaviour base class, or at the root if the class does not derive from it. For C
    // derived from B derived from the base, stop is the base, and the search below covers C and B.
    for (ScriptingClassPtr c = klass; c != nullptr; c = Scripting::GetParentClass(c))
    {
        stop = c;
        if (c == base)
            break;
    }
    ScriptMethodSet set;
    bool any = false;
    for (int i = 0; i < kPlayableScriptCallbackCount; ++i)
    {
        set.methods[i] = klass == stop ? nullptr : Scripting::FindMethodBelow(directormanager::kMethodNames[i], klass, stop);
        any = any || set.methods[i] != nullptr;
    }
    int16_t index = -1;
    if (any)
    {
        m_MethodSets.push_back(set);
        // The low two bits hold the generation, the rest the one-based position. The third set in
        // generation 1 gets 1 | (3 << 2) = 13. Counting from one keeps the index from being zero
        // in generation 0, where zero would read as not looked up.
        index = static_cast<int16_t>(m_MethodSetGeneration | (static_cast<int>(m_MethodSets.size()) << 2));
    }
    // A result of -1 is stored as well, so classes without callbacks are searched only once per
    // generation.
    m_ScriptClassMethodSets[klass] = index;
    return index;
}

const ScriptMethodSet& DirectorManager::GetMethodSet(int16_t index) const
{
    // Index 13 splits into generation 1 and position 3, which is m_MethodSets[2]. Zero, -1 and an
    // index from another generation give the empty set, so callers need no check of their own. The
    // reference points into the array and must not be held across ResetScriptMethodSets.
    if (index <= 0 || (index & 3) != m_MethodSetGeneration)
        return m_EmptyMethodSet;
    const size_t position = static_cast<size_t>(index >> 2);
    if (position < 1 || position > m_MethodSets.size())
        return m_EmptyMethodSet;
    return m_MethodSets[position - 1];
}

void DirectorManager::ResetScriptMethodSets()
{
    m_ScriptClassMethodSets.clear();
    m_MethodSets.clear();
    // Moving to the next generation, from 3 back to 0, lets GetMethodSet tell indices still cached
    // in playables from those given out after the reset.
    m_MethodSetGeneration = static_cast<uint8_t>((m_MethodSetGeneration + 1) & 3);
}

DirectorManager::ScratchRecord* DirectorManager::AllocateScratchRecord(int sizeClass)
{
    if (sizeClass < 0 || sizeClass >= kScratchClasses)
        return nullptr;
    ScratchRecord* record = new (TEVRA_MALLOC_ALIGNED(kMemDirector, sizeof(ScratchRecord), alignof(ScratchRecord)))
        ScratchRecord();
    record->node._next = nullptr;
    record->sizeClass = sizeClass;
    // Capacity doubles with each class: class 0 has 4 entries, class 2 has 16, with room for 64
    // wide and 16 narrow elements. Reserving now spares the user from growing the arrays later.
    const size_t entries = 4u << sizeClass;
    record->wide.reserve(entries * 4);
    record->narrow.reserve(entries);
    AtomicIncrement(&m_ScratchAllocated[sizeClass]);
    // The record counts as in use because it normally goes straight to the caller.
    // RefillScratchPools takes that count back when it puts the record on the free stack instead.
    AtomicIncrement(&m_ScratchInUse[sizeClass]);
    return record;
}

void DirectorManager::RefillScratchPools()
{
    if (m_ScratchRefill == 0)
        return;
    for (int k = 0; k < kScratchClasses; ++k)
    {
        // Only classes that have been used and have run out of free records are topped up.
        if (m_ScratchAllocated[k] < 1 || !m_ScratchFree[k]->IsEmpty())
            continue;
        // Growth follows the number already allocated and is rounded down: with a scale of 0.5, 5
        // records add 2 and a single record adds none.
        const int count = static_cast<int>(m_ScratchScale * static_cast<float>(m_ScratchAllocated[k]));
        for (int i = 0; i < count; ++i)
        {
            ScratchRecord* record = AllocateScratchRecord(k);
            AtomicDecrement(&m_ScratchInUse[k]);
            m_ScratchFree[k]->Push(&record->node);
        }
    }
    m_ScratchRefill = 0;
}

DirectorManager& GetDirectorManager()
{
    using namespace directormanager;
    // While a manager is being built or destroyed, s_Current answers, so code called from its
    // constructor or destructor gets that same object and does not start a second one.
    return s_Current != nullptr ? *s_Current : *s_Director;
}

DirectorManager* GetDirectorManagerIfExists()
{
    // For callers that must not bring a manager into being just by asking; returns null when there
    // is none.
    return directormanager::s_Current;
}

void DestroyDirectorManager()
{
    directormanager::s_Director.Destroy();
}
