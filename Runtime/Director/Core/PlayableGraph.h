#pragma once
// A graph of playables and its outputs. Evaluating it walks from every output down through the
// inputs of its source (the prepare traversal), each playable once per graph frame; explicit
// evaluations also run the outputs' phase callbacks, deliver notifications and release destroyed
// playables. The director manager decides when graphs evaluate and moves them between its playing
// and stopped lists with commands.
//
//   PlayableGraph* graph = GetDirectorManager().CreateGraph("Mixer");
//   ScriptPlayable* node = graph->CreatePlayable<ScriptPlayable>(0);
//   ScriptPlayableOutput* output = graph->CreateOutput<ScriptPlayableOutput>();
//   output->SetSourcePlayable(node);
//   GetDirectorManager().EnqueueCommand(kDirectorPlay, graph->GetHandle());
//
// Main thread; thread-safe graphs are prepared on job workers, one graph per job entry.
#include <cstdint>
#include <new>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableFrameData.h"
#include "Runtime/GameCode/IntrusiveList.h"

enum PlayableGraphFlags : uint8_t
{
    kGraphWorkerThreads = 1u << 0,
    kGraphExplicitEvaluation = 1u << 1,
    kGraphThreadSafe = 1u << 2,
    kGraphPhaseCallbacksDirty = 1u << 3,
    kGraphTopologyChangedAny = 1u << 4,
    kGraphCheckCycles = 1u << 5,
    kGraphHasCycle = 1u << 6,
    kGraphNotificationsPending = 1u << 7,
};

enum DirectorUpdateMode : int32_t
{
    kDirectorUpdateDSPClock = 0,
    kDirectorUpdateGameTime = 1,
    kDirectorUpdateUnscaledGameTime = 2,
    kDirectorUpdateManual = 3,
};

class PlayableGraph
{
public:
    explicit PlayableGraph(const char* name);
    ~PlayableGraph();
    PlayableGraph(const PlayableGraph&) = delete;
    PlayableGraph& operator=(const PlayableGraph&) = delete;

    HPlayableGraph GetHandle();

    // Creation: the graph owns what it makes (label "Director").
    template <class T>
    T* CreatePlayable(int inputCount)
    {
        T* playable = new (TEVRA_MALLOC_ALIGNED(kMemDirector, sizeof(T), alignof(T))) T();
        AddPlayable(*playable, inputCount);
        return playable;
    }
    template <class T>
    T* CreateOutput()
    {
        T* output = new (TEVRA_MALLOC_ALIGNED(kMemDirector, sizeof(T), alignof(T))) T();
        AddOutput(*output);
        return output;
    }
    // Connects source's output port to destination's input; false (with an error) for a playable
    // of another graph, an input index outside the destination's inputs or an occupied input.
    bool Connect(Playable* source, int sourcePort, Playable* destination, int destinationPort, float weight);

    void Evaluate(int evaluationType, uint64_t dspClock, int sampleRate, int fromJob, double deltaTime);
    void EvaluateNow(uint64_t dspClock, int sampleRate, double deltaTime);
    void DestroyPlayable(HPlayable handle);
    void ReleaseDestroyedPlayables();
    void DestroyContents();
    void RecomputeThreadSafety();
    void CheckCycles();
    bool HasCycle();
    void DeliverNotifications();
    void NotifyOutputsAfterPrepare();
    void RequestMainThread();
    void MarkTopologyChanged() { m_Flags |= kGraphPhaseCallbacksDirty | kGraphTopologyChangedAny | kGraphCheckCycles; }

    // A notification for every receiver of the output (delivered at the next delivery).
    void PushNotification(PlayableOutput& output, HPlayable origin, ScriptingObjectPtr notification,
                          ScriptingObjectPtr context);
    void AddNotificationReceiver(PlayableOutput& output, ScriptingObjectPtr receiver, ScriptingMethodPtr method);

    size_t GetOutputCount() const { return m_OutputCount; }
    PlayableOutput* GetOutput(size_t index);
    List<PlayableOutput>& GetOutputs() { return m_Outputs; }
    List<Playable>& GetPlayables() { return m_Playables; }
    const core::string& GetName() const { return m_Name; }
    bool IsPlaying() const { return m_Playing; }

    ListNode<PlayableGraph> m_ManagerNode;
    DirectorHandleRecord* m_HandleRecord = nullptr;
    int32_t m_TimeUpdateMode = kDirectorUpdateGameTime;
    uint64_t m_FrameID = 0;
    int32_t m_UpdatePhase = 2;
    int32_t m_PlayableCount = 0;
    double m_LastDeltaTime = 0.0;
    dynamic_array<HPlayable> m_PendingDestroy;
    uint8_t m_Flags = kGraphThreadSafe;
    ScriptingGCHandle m_ScriptReference;
    bool m_Evaluating = false;
    bool m_Playing = false; // in the manager's playing list

private:
    void AddPlayable(Playable& playable, int inputCount);
    void AddOutput(PlayableOutput& output);
    void FreePlayable(Playable* playable);
    void FreeOutput(PlayableOutput* output);

    List<Playable> m_Playables;
    List<PlayableOutput> m_Outputs;
    size_t m_OutputCount = 0;
    core::string m_Name;
};
