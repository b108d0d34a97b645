#pragma once
// A DSP graph: nodes with typed input and output ports, connections between an output port and
// an input port with an attenuation, and node parameters whose changes are keyed on the DSP
// clock. Nodes and connections are named by versioned handles, so a stale one is refused. This
// module has no script bindings and drives no mixing of its own; the graph keeps the topology
// and the parameter timelines that a mixing side would run.
//
//   DSPGraph graph;
//   DSPHandle a = graph.CreateNode(1), b = graph.CreateNode(0);
//   graph.AddPort(a, false, 2, 0);
//   graph.AddPort(b, true, 2, 0);
//   DSPHandle link = graph.Connect(a, 0, b, 0);    // null handle (logged) when refused
#include <cstdint>
#include "Modules/DSPGraph/DSPHandle.h"
#include "Runtime/Containers/DynamicArray.h"

class AudioSampleProvider;

struct DSPPort
{
    int32_t channels = 0;
    int32_t format = 0;
};

class DSPGraph
{
public:
    DSPGraph();
    // Destroys the nodes left ("Destroyed %d DSPNodes that were not cleaned up. ...").
    ~DSPGraph();
    DSPGraph(const DSPGraph&) = delete;
    DSPGraph& operator=(const DSPGraph&) = delete;

    DSPHandle CreateNode(uint32_t parameterCount);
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
    // sets the value part of the way.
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
        dynamic_array<DSPPort> inputs{kMemAudio};
        dynamic_array<DSPPort> outputs{kMemAudio};
        dynamic_array<Parameter> parameters{kMemAudio};
        // Per input port, its providers (null entries for cleared ones), flattened: port p's
        // list is providers[p]. The lists are owned here.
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
        float attenuation = 1.0f;
    };

    Node* NodeOf(const DSPHandle& handle);
    const Node* NodeOf(const DSPHandle& handle) const;
    bool WouldCycle(int32_t from, int32_t to) const;
    void Unlink(int32_t connection);
    int32_t TakeKey();
    void DropKeys(Parameter& parameter);
    dynamic_array<AudioSampleProvider*>* ProvidersOf(Node& node, uint32_t port);
    static void LetGoOfProvider(AudioSampleProvider* provider);
    static void ClearProviders(Node& node);

    DSPHandleAllocator m_Handles;
    dynamic_array<Node*> m_Nodes{kMemAudio};
    dynamic_array<Connection> m_Connections{kMemAudio};
    dynamic_array<Key> m_Keys{kMemAudio};
    int32_t m_FreeKey = -1;
    uint64_t m_DSPClock = 0;
};
