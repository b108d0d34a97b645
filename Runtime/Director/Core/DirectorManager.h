#pragma once
// The process-wide owner of playable-graph evaluation. It fills ten player-loop systems, samples
// the time sources graphs run on (game time, unscaled time, the audio DSP clock), keeps the
// playing graphs sorted by the phase that evaluates them, prepares thread-safe graphs in one
// parallel job and the others on the main thread, runs the outputs' per-phase callbacks, applies
// graph commands posted from any thread, pools handle records, and caches which callbacks a
// script behaviour class defines.
//
//   DirectorManager& director = GetDirectorManager();
//   PlayableGraph* graph = director.CreateGraph("Graph");
//   director.EnqueueCommand(kDirectorPlay, graph->GetHandle());   // any thread
//   director.ProcessCommands();                                     // main thread
//
// Everything but EnqueueCommand runs on the main thread.
#include <cstdint>
#include <map>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/HashSet.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableHandle.h"
#include "Runtime/GameCode/IntrusiveList.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/AtomicStack.h"

class PlayableGraph;

enum DirectorCommand : int32_t
{
    kDirectorPlay = 0,
    kDirectorStop = 1,
    kDirectorDestroy = 2,
    kDirectorRecomputeThreadSafety = 3,
    kDirectorForceMainThread = 4,
    kDirectorReleaseDestroyedPlayables = 5,
};

constexpr int kDirectorPhaseRows = 7;

struct DirectorTimeSampler
{
    float gameDelta = 0.0f;
    float realDelta = 0.0f;
    float dspDelta = 0.0f;
    uint64_t dspPosition = 0;
    double dspPositionFraction = 0.0;
    double dspDrift = 0.0;
    uint64_t clockPosition = 0;
    double clockFraction = 0.0;
    uint32_t sampleRate = 0;
    uint32_t dspBufferSize = 0;
    uint64_t lastDspClock = 0;

    // The delta and clock a graph of the update mode sees.
    void TimeFor(int32_t mode, double& delta, uint64_t& clock) const;
};

struct ScriptMethodSet
{
    ScriptingMethodPtr methods[kPlayableScriptCallbackCount] = {};
};

// The audio clock as the DSP time source reads it; the audio module's interface unless replaced
// (tests).
struct DirectorAudioClock
{
    bool (*available)() = nullptr;
    uint64_t (*dspClock)() = nullptr;
    int (*sampleRate)() = nullptr;
    int (*bufferSize)() = nullptr;
};

class DirectorManager
{
public:
    DirectorManager();
    ~DirectorManager();
    DirectorManager(const DirectorManager&) = delete;
    DirectorManager& operator=(const DirectorManager&) = delete;

    // Graphs are created stopped; a play command starts them.
    PlayableGraph* CreateGraph(const char* name);

    // The ten systems' operations.
    void SampleFrameTime();
    void SampleFixedTime();
    void UpdatePhase(int row);
    void EvaluatePhase(int row);
    void RunPhaseCallbacks(int row);
    void RunDeferredEvaluations();
    void RunNotificationRequests();
    void ProcessCommands();

    // Any thread: lock-free.
    void EnqueueCommand(int code, HPlayableGraph graph);
    void RequestDeferredEvaluation(HPlayableGraph graph) { m_DeferredEvaluations.push_back(graph); }
    void RequestNotificationDelivery(HPlayableGraph graph) { m_NotificationRequests.push_back(graph); }

    // The application's pause reaches every playable of every playing graph.
    void SetPaused(bool paused);
    bool IsPaused() const { return m_Paused; }
    // The next frame sampling gives a zero delta (after a time reset).
    void ZeroNextDelta();

    int16_t GetScriptMethodSetIndex(Playable& playable);
    const ScriptMethodSet& GetMethodSet(int16_t index) const;
    void ResetScriptMethodSets();

    DirectorHandleRecord* AcquirePlayableHandleRecord() { return Acquire(*m_PlayableHandlePool); }
    DirectorHandleRecord* AcquireGraphHandleRecord() { return Acquire(*m_GraphHandlePool); }
    DirectorHandleRecord* AcquireOutputHandleRecord() { return Acquire(*m_OutputHandlePool); }
    // Whether the address is a handle record of the pools: handles that come from script code are
    // checked against it before their record is read.
    bool IsKnownHandleRecord(const void* record) const;
    void ReleasePlayableHandleRecord(DirectorHandleRecord* record) { Release(*m_PlayableHandlePool, record); }
    void ReleaseGraphHandleRecord(DirectorHandleRecord* record) { Release(*m_GraphHandlePool, record); }
    void ReleaseOutputHandleRecord(DirectorHandleRecord* record) { Release(*m_OutputHandlePool, record); }

    // Scratch records handed to playable implementations: two arrays of 4 * 2^k entries.
    struct ScratchRecord
    {
        AtomicNode node;
        dynamic_array<float> wide;  // 16-byte elements: 4 floats each
        dynamic_array<uint64_t> narrow;
        int32_t sizeClass;
    };
    ScratchRecord* AllocateScratchRecord(int sizeClass);
    void RequestScratchRefill() { m_ScratchRefill = 1; }

    const DirectorTimeSampler& GetFrameTime() const { return m_FrameTime; }
    const DirectorTimeSampler& GetFixedTime() const { return m_FixedTime; }
    const List<PlayableGraph>& GetPlayingGraphs() const { return m_PlayingGraphs; }
    const List<PlayableGraph>& GetStoppedGraphs() const { return m_StoppedGraphs; }
    // Tests and the audio module replace the clock; null restores the audio interface's.
    void SetAudioClock(const DirectorAudioClock* clock);

    static void UpdateDspClock(DirectorTimeSampler& sampler, const DirectorAudioClock& clock);

private:
    struct GraphEntry
    {
        DirectorTimeSampler time;
        PlayableGraph* graph;
    };
    struct PhaseCallbackList
    {
        PlayableOutput::PhaseCallback callback;
        dynamic_array<PlayableOutput*> outputs;
    };
    struct CommandRecord
    {
        AtomicNode node;
        HPlayableGraph graph;
        int32_t code;
    };

    DirectorHandleRecord* Acquire(AtomicStack& pool);
    static void Release(AtomicStack& pool, DirectorHandleRecord* record);
    void RebuildGraphLists();
    int16_t LookupMethodSet(ScriptingClassPtr klass);
    void RefillScratchPools();
    void ResetSamplers();
    static void EvaluateWorkerGraph(void* data, unsigned int index);

    DirectorTimeSampler m_FrameTime;
    DirectorTimeSampler m_FixedTime;
    dynamic_array<GraphEntry> m_WorkerGraphs[kDirectorPhaseRows];
    dynamic_array<GraphEntry> m_MainThreadGraphs[kDirectorPhaseRows];
    dynamic_array<PhaseCallbackList> m_PhaseCallbacks[kDirectorPhaseRows];
    std::map<ScriptingClassPtr, int16_t> m_ScriptClassMethodSets;
    dynamic_array<ScriptMethodSet> m_MethodSets;
    List<PlayableGraph> m_PlayingGraphs;
    List<PlayableGraph> m_StoppedGraphs;
    dynamic_array<HPlayableGraph> m_NotificationRequests;
    dynamic_array<HPlayableGraph> m_DeferredEvaluations;
    ScriptMethodSet m_EmptyMethodSet;
    uint8_t m_MethodSetGeneration = 0;
    bool m_Paused = false;
    bool m_ProcessingCommands = false;
    bool m_ZeroNextDelta = false;
    bool m_GraphListsDirty = true;
    bool m_PhaseCallbacksDirty = true;

    static constexpr int kScratchClasses = 5;
    float m_ScratchScale = 1.0f;
    int32_t m_ScratchRefill = 0;
    int32_t m_ScratchAllocated[kScratchClasses] = {};
    int32_t m_ScratchInUse[kScratchClasses] = {};
    AtomicStack* m_ScratchFree[kScratchClasses] = {};

    AtomicStack* m_Commands = nullptr;
    AtomicStack* m_PlayableHandlePool = nullptr;
    AtomicStack* m_GraphHandlePool = nullptr;
    AtomicStack* m_OutputHandlePool = nullptr;
    dynamic_array<DirectorHandleRecord*> m_AllHandleRecords; // freed with the manager
    core::hash_set<const void*> m_KnownHandleRecords;
    DirectorAudioClock m_AudioClock;
};

// The manager, created on first call and destroyed by the shutdown walk (or DestroyDirectorManager).
DirectorManager& GetDirectorManager();
DirectorManager* GetDirectorManagerIfExists();
void DestroyDirectorManager();
// Fills (or empties) the ten player-loop systems.
void InstallDirectorPlayerLoopSystems(bool install);
