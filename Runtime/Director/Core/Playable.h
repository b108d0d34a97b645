#pragma once
// A node of a playable graph: its inputs (source, weight, source port) and destinations, flags,
// delay, speed, lead time and play state, and the script behaviour attached to it. The graph's
// prepare traversal visits each playable once per graph frame: it consumes the delay, advances
// time by the delta scaled by the effective speed, propagates the play state with the weights and
// speeds of its ancestors and tells the behaviour about play-state changes.
//
//   Playable* mixer = graph.CreatePlayable<Playable>(2);   // two inputs
//   graph.Connect(clip, 0, mixer, 1, 0.5f);
//
// Main thread, except the prepare traversal of thread-safe graphs on job workers.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Director/Core/PlayableHandle.h"
#include "Runtime/GameCode/IntrusiveList.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class PlayableGraph;
class PlayableOutput;
struct PlayableFrameData;
struct PlayableTraverseContext;

// What the audio release walk knows at a playable: the nearest audio ancestor and the output
// port of the child that leads back to its parent (-1 when the child has one output).
struct PlayableVisitRecord
{
    Playable* playable = nullptr;
    Playable* audioAncestor = nullptr;
    int32_t port = -1;
};

struct PlayableInput
{
    Playable* source = nullptr; // null when unconnected
    float weight = 1.0f;
    int32_t sourcePort = -1;
};

enum PlayableFlags : uint32_t
{
    kPlayableWorkerThreadSafe = 1u << 0, // its own processing may run on a worker thread
    kPlayableDestroyed = 1u << 1,        // waiting for release
    kPlayableGraphStartNotified = 1u << 4,
    kPlayableGraphStopNotified = 1u << 5,
    kPlayableGraphNotifyReserved = 1u << 6, // cleared together with the two above
    kPlayableNoFrameFlag2 = 1u << 7,        // when clear, the script frame data carries flag 2
    kPlayableConnectionsChanged = 1u << 8,
    kPlayableFrameFlag4 = 1u << 9,
    kPlayableFrameFlag8 = 1u << 10,
    kPlayablePassthrough = 1u << 11, // the traversal follows only the input of the port it came by
};

enum PlayableType : int32_t
{
    kPlayableTypeGeneric = 0,
    kPlayableTypeAudio = 1,
};

enum PlayablePlayState : int32_t
{
    kPlayStatePaused = 0,
    kPlayStatePlaying = 1,
    kPlayStateDelayed = 2,
};

// The ten script callbacks of a behaviour, in the order of a method set.
enum PlayableScriptCallback
{
    kCallbackPrepareData,
    kCallbackPrepareFrame,
    kCallbackProcessFrame,
    kCallbackOnPlayableDestroy,
    kCallbackOnPlayableCreate,
    kCallbackOnBehaviourDelay,
    kCallbackOnBehaviourPlay,
    kCallbackOnBehaviourPause,
    kCallbackOnGraphStart,
    kCallbackOnGraphStop,
    kPlayableScriptCallbackCount,
};

class Playable
{
public:
    Playable();
    virtual ~Playable();
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    // Called by the update visitor while the playable plays, after its time advanced. The base
    // calls the behaviour's "PrepareFrame".
    virtual void PrepareFrame(const PlayableTraverseContext& context);
    // Called by an output's processing pass (script outputs: once per frame in the late update).
    // The base calls the behaviour's "ProcessFrame".
    virtual void ProcessFrame(const PlayableTraverseContext& context);
    // The script class reported to scripts as the playable's type; null when it has none.
    virtual ScriptingClassPtr GetScriptType() const;
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnPlayStateChanged(int state) { (void)state; }
    // Before release; the base calls the behaviour's "OnPlayableDestroy".
    virtual void OnBeforeDestroy();
    virtual void AdvanceTime(double delta) { m_Time += delta; }
    virtual void DisconnectOutput(int port);
    // Audio playables let go of what they made on the audio kit before their inputs are visited.
    virtual void CleanupAudio(const PlayableVisitRecord& visit) { (void)visit; }

    // A record from the manager's pool on first use, pointed at this playable.
    HPlayable GetHandle();
    // 2 (delayed) while a delay remains, else the play state.
    int32_t GetPlayState() const { return m_Delay > 0.0 ? kPlayStateDelayed : m_PlayState; }
    PlayableGraph* GetGraph() const { return m_Graph; }
    bool IsThreadSafe() const { return (m_Flags & kPlayableWorkerThreadSafe) != 0 && m_ScriptMethodSet == 0; }

    // Connections. Disconnecting an index outside the inputs logs an error and changes nothing.
    void DisconnectInput(int port);
    void Disconnect(int port);
    void DisconnectAllInputs();
    void DisconnectFromDestinations();
    void SetInputCount(int count);

    // The behaviour (a script object) and its callbacks, looked up through the manager.
    void SetScriptBehaviour(ScriptingObjectPtr behaviour);
    ScriptingObjectPtr GetScriptBehaviour() const { return m_ScriptBehaviour.Resolve(); }
    bool HasScriptBehaviour() const { return m_ScriptBehaviour.HasTarget(); }
    // Calls the callback with the playable's handle (and the script frame data when given) when
    // the behaviour defines it.
    void InvokeScriptCallback(PlayableScriptCallback callback, const PlayableTraverseContext* context);

    PlayableGraph* m_Graph = nullptr;
    DirectorHandleRecord* m_HandleRecord = nullptr;
    dynamic_array<PlayableInput> m_Inputs;
    dynamic_array<Playable*> m_Outputs;
    uint32_t m_Flags = 0;
    uint64_t m_LastFrameID = ~0ull;
    double m_Delay = 0.0;
    double m_Speed = 1.0;
    float m_LeadTime = 0.0f;
    int32_t m_PlayState = kPlayStatePlaying;
    int8_t m_LastEffectivePlayState = -1;
    int8_t m_LastCallbackPlayState = -1;
    ScriptingGCHandle m_ScriptBehaviour;
    uint16_t m_ScriptMethodSet = 0;
    int32_t m_PlayableType = kPlayableTypeGeneric;
    double m_Time = 0.0;
    uint64_t m_LastProcessFrameID = ~0ull;
    ListNode<Playable> m_GraphNode;
};

// A playable with a script behaviour and nothing else: what scripts build graphs from.
class ScriptPlayable : public Playable
{
public:
    ScriptingClassPtr GetScriptType() const override;
};

// An output of a graph: names one playable (and its output port) as its source. Subclasses
// report which player-loop phases process them and how.
class PlayableOutput
{
public:
    PlayableOutput();
    virtual ~PlayableOutput();
    PlayableOutput(const PlayableOutput&) = delete;
    PlayableOutput& operator=(const PlayableOutput&) = delete;

    typedef void (*PhaseCallback)(PlayableOutput* const* outputs, size_t count);
    struct PhaseCallbackEntry
    {
        PhaseCallback callback;
        int32_t row; // 0..6, the director's phase rows
    };
    virtual void CollectPhaseCallbacks(dynamic_array<PhaseCallbackEntry>& list) { (void)list; }
    virtual void SetSourcePlayable(Playable* playable, int port = 0);
    virtual void OnConnectionsChanged() {}
    virtual void OnBeforeDestroy() {}
    virtual void PrepareEvaluate(const PlayableFrameData& frameData) { (void)frameData; }

    HPlayableOutput GetHandle();
    // The source while its handle is valid and it is not flagged destroyed, else null.
    Playable* GetSourcePlayable() const;
    // The prepare traversal of the source (index = the output's position in the graph).
    void Evaluate(PlayableFrameData& frameData, int index);

    PlayableGraph* m_Graph = nullptr;
    DirectorHandleRecord* m_HandleRecord = nullptr;
    HPlayable m_SourcePlayable = HPlayable::Null();
    int32_t m_SourcePort = 0;
    ScriptingGCHandle m_ScriptReference;
    bool m_NeedsNotify = false;
    bool m_Delivering = false;
    struct Notification
    {
        HPlayable origin;
        ScriptingGCHandle* notification;
        ScriptingGCHandle* context;
    };
    dynamic_array<Notification> m_Notifications;
    dynamic_array<ScriptingGCHandle*> m_Receivers;
    dynamic_array<ScriptingMethodPtr> m_ReceiverMethods;
    ListNode<PlayableOutput> m_GraphNode;
    // The frame data of the latest prepare evaluation, for the processing pass.
    uint64_t m_LastFrameID = 0;
};

// The output whose only consumer is script code: in "PostLateUpdate/DirectorLateUpdate" it runs
// "ProcessFrame" over its source's subtree with the frame data of that frame's prepare pass.
class ScriptPlayableOutput : public PlayableOutput
{
public:
    void CollectPhaseCallbacks(dynamic_array<PhaseCallbackEntry>& list) override;
    void PrepareEvaluate(const PlayableFrameData& frameData) override;

    // The processing pass of the outputs (the phase callback).
    static void ProcessOutputs(PlayableOutput* const* outputs, size_t count);

    double m_LastDelta = 0.0;
    int32_t m_LastEvaluationType = 0;
};
