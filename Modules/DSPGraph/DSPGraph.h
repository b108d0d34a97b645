#pragma once
// A DSP graph: nodes with typed input and output ports, connections between an output port and
// an input port with an attenuation, and node parameters whose changes are keyed on the DSP
// clock. Nodes and connections are named by versioned handles, so a stale one is refused, on
// either side. This module has no script bindings and drives no mixing of its own; the graph
// keeps the topology and the parameter timelines that a mixing side would run.
//
// Two sides. The main thread records commands (the Queue* calls, Clear) and handles the events
// that come back (HandleEvents); the mixing side applies the commands (ApplyCommands), moves the
// clock on and posts events. Handles of nodes and connections asked for are handed out at once;
// they turn stale if the mixing side refuses what they name. The direct operations (CreateNode,
// Connect, ...) are what the mixing side runs, and are for it alone.
//
//   DSPGraph graph;
//   DSPHandle a = graph.QueueCreateNode(1), b = graph.QueueCreateNode(0);
//   graph.QueueAddPort(a, false, 2, 0);
//   graph.QueueAddPort(b, true, 2, 0);
//   DSPHandle link = graph.QueueConnect(a, 0, b, 0);
//   graph.ApplyCommands();               // on the mixing side
//   graph.HandleEvents();                // back on the main thread
#include <cstdint>
#include "Modules/DSPGraph/DSPGraphCommand.h"
#include "Modules/DSPGraph/DSPHandle.h"
#include "Modules/DSPGraph/DSPMessageQueue.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class AudioSampleProvider;
class ScriptingGCHandle;

struct DSPPort
{
    int32_t channels = 0;
    int32_t format = 0;
};

class DSPGraph
{
public:
    DSPGraph();
    // Applies the commands still queued (the mixing side must no longer run the graph), destroys
    // the nodes left ("Destroyed %d DSPNodes that were not cleaned up. ..."), frees what their
    // jobs left and releases the script callbacks.
    ~DSPGraph();
    DSPGraph(const DSPGraph&) = delete;
    DSPGraph& operator=(const DSPGraph&) = delete;

    // --- Main thread: commands -------------------------------------------------------------
    DSPHandle QueueCreateNode(uint32_t parameterCount, const DSPNodeJobFunctions* functions = nullptr,
                              void* jobData = nullptr);
    // `functions` names the job kind the caller believes the node runs (null: any).
    void QueueSetParameter(const DSPHandle& node, const DSPNodeJobFunctions* functions, uint32_t parameter, float value,
                           uint32_t interpolationLength);
    void QueueAddParameterKey(const DSPHandle& node, const DSPNodeJobFunctions* functions, uint32_t parameter,
                              uint64_t clock, float value, bool interpolated);
    void QueueUpdateJob(const DSPHandle& node, const DSPNodeJobFunctions* functions, const DSPNodeUpdate& update);
    DSPHandle QueueConnect(const DSPHandle& outputNode, uint32_t outputPort, const DSPHandle& inputNode,
                           uint32_t inputPort);
    DSPHandle QueueConnect(const DSPHandle& outputNode, uint32_t outputPort, const DSPHandle& inputNode,
                           uint32_t inputPort, float attenuation);
    void QueueDisconnect(const DSPHandle& connection);
    void QueueDisconnect(const DSPHandle& outputNode, uint32_t outputPort, const DSPHandle& inputNode,
                         uint32_t inputPort);
    void QueueSetAttenuation(const DSPHandle& connection, float attenuation, uint32_t interpolationLength);
    void QueueAddAttenuationKey(const DSPHandle& connection, uint64_t clock, float value, bool interpolated);
    void QueueDestroyNode(const DSPHandle& node);
    void QueueAddPort(const DSPHandle& node, bool input, int32_t channels, int32_t format);
    // A negative index appends.
    void QueueAddSampleProvider(const DSPHandle& node, uint32_t port, int32_t index, uint32_t providerId);
    void QueueSetSampleProvider(const DSPHandle& node, uint32_t port, int32_t index, uint32_t providerId);
    void QueueDestroySampleProvider(const DSPHandle& node, uint32_t port, int32_t index);
    // Any command, as recorded (what the mixing side receives).
    void QueueCommand(const DSPGraphCommand& command);

    // --- Main thread: events and script callbacks --------------------------------------------
    // Handles every event the mixing side sent so far, in order.
    void HandleEvents();
    // Drops the node events pending ("DSPGraph ignored %d node events while clearing."; frees of
    // destroyed nodes still run) and asks the mixing side to destroy every node; the script
    // callbacks are released when it has.
    void Clear();
    // A strong handle on the script object, whose "Invoke" (node handle, payload) runs for each
    // callback event of that ID.
    void AddScriptCallback(int64_t id, ScriptingObjectPtr target);
    void ReleaseScriptCallbacks();
    size_t GetScriptCallbackCount() const { return m_Callbacks.size(); }

    // --- Mixing side ---------------------------------------------------------------------------
    // Applies the queued commands in order; each refusal is logged.
    void ApplyCommands();
    // From a node's job: the main thread invokes the script callbacks registered under the ID.
    void PostCallbackEvent(const DSPHandle& node, int64_t callbackId, intptr_t payload);

    DSPHandle CreateNode(uint32_t parameterCount, const DSPNodeJobFunctions* functions = nullptr,
                         void* jobData = nullptr);
    bool DestroyNode(const DSPHandle& node);
    bool AddPort(const DSPHandle& node, bool input, int32_t channels, int32_t format);
    // The connection's handle, or a null handle when refused (each refusal logged).
    DSPHandle Connect(const DSPHandle& outputNode, uint32_t outputPort, const DSPHandle& inputNode, uint32_t inputPort);
    bool Disconnect(const DSPHandle& connection);
    bool SetAttenuation(const DSPHandle& connection, float attenuation);
    float GetAttenuation(const DSPHandle& connection) const;

    // A change key of a parameter at a DSP clock, after the current clock and after its last key.
    bool AddParameterKey(const DSPHandle& node, uint32_t parameter, uint64_t clock, float value, bool interpolated);
    // Drops the pending keys; sets the value now (length 0) or keys it `length` samples ahead.
    bool SetParameter(const DSPHandle& node, uint32_t parameter, float value, uint32_t interpolationLength);
    // Moves the clock on: keys at or before it take effect and go; an interpolated key under way
    // sets the value part of the way. Connection attenuations follow their keys the same way.
    void AdvanceClock(uint64_t clock);
    float GetParameterValue(const DSPHandle& node, uint32_t parameter) const;
    size_t GetPendingKeyCount(const DSPHandle& node, uint32_t parameter) const;

    // The sample providers of a node's input port: setting one takes a reference and tells the
    // audio module it is in use; the one it replaces (and a cleared one) is told it is not. A
    // negative insert index appends.
    bool SetSampleProvider(const DSPHandle& node, uint32_t port, int32_t index, uint32_t providerId);
    bool InsertSampleProvider(const DSPHandle& node, uint32_t port, int32_t index, uint32_t providerId);
    bool ClearSampleProvider(const DSPHandle& node, uint32_t port, int32_t index);
    size_t GetSampleProviderCount(const DSPHandle& node, uint32_t port) const;
    AudioSampleProvider* GetSampleProvider(const DSPHandle& node, uint32_t port, int32_t index) const;

    uint64_t GetDSPClock() const { return m_DSPClock; }
    size_t GetNodeCount() const;
    bool IsValidNode(const DSPHandle& node) const;
    bool IsValidConnection(const DSPHandle& connection) const;

private:
    struct Key
    {
        int32_t next = -1;
        bool inUse = false;
        bool interpolated = false;
        uint64_t clock = 0;
        float value = 0.0f;
        uint64_t startClock = 0;
        float startValue = 0.0f;
    };
    struct Parameter
    {
        float value = 0.0f;
        int32_t firstKey = -1;
        int32_t lastKey = -1;
    };
    struct Node
    {
        DSPHandle handle;
        bool alive = false;
        const DSPNodeJobFunctions* functions = nullptr;
        void* jobData = nullptr;
        dynamic_array<DSPPort> inputs{kMemAudio};
        dynamic_array<DSPPort> outputs{kMemAudio};
        dynamic_array<Parameter> parameters{kMemAudio};
        // Per input port, its providers (null entries for cleared ones): port p's list is
        // providers[p]. The lists are owned here.
        dynamic_array<dynamic_array<AudioSampleProvider*>*> providers{kMemAudio};
        int32_t firstInputConnection = -1;  // connections into this node's inputs
        int32_t firstOutputConnection = -1; // connections out of this node's outputs
    };
    struct Connection
    {
        DSPHandle handle;
        bool inUse = false;
        int32_t outputNode = -1, outputPort = -1, inputNode = -1, inputPort = -1;
        int32_t nextOfInputNode = -1, nextOfOutputNode = -1;
        Parameter attenuation{1.0f, -1, -1};
    };
    struct ScriptCallback;

    Node* NodeOf(const DSPHandle& handle);
    const Node* NodeOf(const DSPHandle& handle) const;
    Connection* ConnectionOf(const DSPHandle& handle);
    DSPHandle MakeNode(uint32_t parameterCount, const DSPNodeJobFunctions* functions, void* jobData, DSPHandle made);
    DSPHandle MakeConnection(const DSPHandle& outputNode, uint32_t outputPort, const DSPHandle& inputNode,
                             uint32_t inputPort, DSPHandle made);
    bool WouldCycle(int32_t from, int32_t to) const;
    void Unlink(int32_t connection);
    int32_t FindConnection(const DSPHandle& outputNode, uint32_t outputPort, const DSPHandle& inputNode,
                           uint32_t inputPort) const;
    int32_t TakeKey();
    void DropKeys(Parameter& parameter);
    bool AddKey(Parameter& parameter, uint64_t clock, float value, bool interpolated);
    void SetValue(Parameter& parameter, float value, uint32_t interpolationLength);
    void AdvanceParameter(Parameter& parameter, uint64_t clock);
    dynamic_array<AudioSampleProvider*>* ProvidersOf(Node& node, uint32_t port);
    static void LetGoOfProvider(AudioSampleProvider* provider);
    static void ClearProviders(Node& node);

    void ApplyCommand(const DSPGraphCommand& command);
    bool JobKindMatches(const Node& node, const DSPNodeJobFunctions* functions) const;
    void ApplyUpdateJob(const DSPGraphCommand& command);
    void DestroyAllNodes();
    // The main thread frees a node's job when it handles the event.
    void PostJobFree(const DSPHandle& node, const DSPNodeJobFunctions* functions, void* jobData);
    // Handles one event; node events are counted and dropped instead when `dropNodeEvents`.
    bool HandleEvent(const DSPGraphEvent& event, bool dropNodeEvents);
    int DrainEvents(bool dropNodeEvents);
    void InvokeCallbacks(const DSPGraphEvent& event);

    DSPHandleAllocator m_Handles;
    DSPQueue<DSPGraphCommand> m_Commands;
    DSPQueue<DSPGraphEvent> m_Events;
    dynamic_array<Node*> m_Nodes{kMemAudio};
    dynamic_array<Connection> m_Connections{kMemAudio};
    dynamic_array<Key> m_Keys{kMemAudio};
    int32_t m_FreeKey = -1;
    uint64_t m_DSPClock = 0;
    dynamic_array<ScriptCallback*> m_Callbacks{kMemAudio};
};
