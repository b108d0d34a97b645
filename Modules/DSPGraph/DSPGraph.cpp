/*
 * Keeps a graph of audio nodes, the connections between their ports, and the timed values of
 * parameters and attenuations. Nodes and connections are named by handles from one shared list; a
 * handle leads to an index, and the slot there must be in use and hold the same handle.
 * Connections and keys sit in arrays and are linked by index, so the links survive growth.
 * AdvanceClock moves the clock and works off the keys that are due. Destroying a node unlinks its
 * connections, drops its keys and providers, and posts its job as an event to be freed.
 */
#include "Modules/DSPGraph/DSPGraph.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/IAudio.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"

DSPGraph::DSPGraph() = default;

DSPGraph::~DSPGraph()
{
    // The mixing side no longer runs the graph: what was recorded for it still happens, so that
    // nodes asked for are made and their jobs freed with the others.
    ApplyCommands();
    int destroyed = 0;
    for (Node* node : m_Nodes)
        destroyed += node->alive ? 1 : 0;
    DestroyAllNodes();
    if (destroyed > 0)
        TEVRA_LOG_WARNING("Destroyed %d DSPNodes that were not cleaned up. Memory leak may result.", destroyed);
    // Destroying the nodes posts events that free their jobs, so the drain has to come after it.
    // The Node objects themselves go last, dead slots included.
    DrainEvents(true);
    ReleaseScriptCallbacks();
    for (Node* node : m_Nodes)
        TEVRA_DELETE(node, kMemAudio);
}

// Passes the function table and the job data on in an event; nothing is freed here. MakeNode gives
// an empty handle when no node came to be.
void DSPGraph::PostJobFree(const DSPHandle& node, const DSPNodeJobFunctions* functions, void* jobData)
{
    DSPGraphEvent event = DSPGraphEventOf(kDSPEventFreeNodeAllocations, node);
    event.functions = functions;
    event.jobData = jobData;
    m_Events.Push(event);
}

void DSPGraph::DestroyAllNodes()
{
    for (Node* node : m_Nodes)
        if (node->alive)
            DestroyNode(node->handle);
}

// Answers null for a stale handle, whose slot may be dead or hold a later node. Node slot 0 and
// connection record 0 both have index 0, and comparing the stored handle tells them apart.
DSPGraph::Node* DSPGraph::NodeOf(const DSPHandle& handle)
{
    const int32_t index = m_Handles.IndexOf(handle);
    // Nodes and connections share the handle list: a connection's handle names no node.
    return index >= 0 && static_cast<size_t>(index) < m_Nodes.size() && m_Nodes[index]->alive &&
                   m_Nodes[index]->handle.node == handle.node
               ? m_Nodes[index]
               : nullptr;
}

const DSPGraph::Node* DSPGraph::NodeOf(const DSPHandle& handle) const
{
    return const_cast<DSPGraph*>(this)->NodeOf(handle);
}

bool DSPGraph::IsValidNode(const DSPHandle& node) const
{
    return NodeOf(node) != nullptr;
}

// The pointer leads into m_Connections and holds only until MakeConnection grows that array.
DSPGraph::Connection* DSPGraph::ConnectionOf(const DSPHandle& handle)
{
    const int32_t index = m_Handles.IndexOf(handle);
    return index >= 0 && static_cast<size_t>(index) < m_Connections.size() && m_Connections[index].inUse &&
                   m_Connections[index].handle.node == handle.node
               ? &m_Connections[index]
               : nullptr;
}

bool DSPGraph::IsValidConnection(const DSPHandle& connection) const
{
    return const_cast<DSPGraph*>(this)->ConnectionOf(connection) != nullptr;
}

size_t DSPGraph::GetNodeCount() const
{
    size_t count = 0;
    for (const Node* node : m_Nodes)
        count += node->alive ? 1 : 0;
    return count;
}

DSPHandle DSPGraph::CreateNode(uint32_t parameterCount, const DSPNodeJobFunctions* functions, void* jobData)
{
    return MakeNode(parameterCount, functions, jobData, m_Handles.Allocate(-1));
}

DSPHandle DSPGraph::MakeNode(uint32_t parameterCount, const DSPNodeJobFunctions* functions, void* jobData,
                             DSPHandle made)
{
    // The handle must be valid and not yet bound; an index of 0 or more means it already names a
    // node or a connection.
    if (!m_Handles.Valid(made) || m_Handles.IndexOf(made) >= 0)
    {
        TEVRA_LOG_ERROR("Invalid DSP node handle when creating a DSPNode");
        // The job was handed over with the command: the main thread still frees it.
        PostJobFree(DSPHandle(), functions, jobData);
        return DSPHandle();
    }
    // A dead slot is reused before a new Node is allocated. Nodes are held by pointer, so they
    // keep their address when m_Nodes grows.
    int32_t index = -1;
    for (size_t i = 0; i < m_Nodes.size() && index < 0; ++i)
        if (!m_Nodes[i]->alive)
            index = static_cast<int32_t>(i);
    if (index < 0)
    {
        m_Nodes.push_back(TEVRA_NEW(Node, kMemAudio)());
        index = static_cast<int32_t>(m_Nodes.size() - 1);
    }
    Node& node = *m_Nodes[index];
    node.alive = true;
    node.functions = functions;
    node.jobData = jobData;
    // A reused slot still has the ports and parameters of the node before it. That node's keys,
    // providers and connections were already let go by DestroyNode.
    node.inputs.clear();
    node.outputs.clear();
    node.parameters.clear();
    node.parameters.resize_initialized(parameterCount, Parameter());
    node.firstInputConnection = node.firstOutputConnection = -1;
    m_Handles.SetIndex(made, index);
    node.handle = made;
    return made;
}

bool DSPGraph::DestroyNode(const DSPHandle& handle)
{
    Node* node = NodeOf(handle);
    FAIL_IF_V(node == nullptr, false, "Invalid DSP node handle when trying to destroy it");
    // Unlink moves the head on to the next connection, so each loop ends with an empty list. It
    // also takes the connection out of the other node's list.
    while (node->firstInputConnection >= 0)
        Unlink(node->firstInputConnection);
    while (node->firstOutputConnection >= 0)
        Unlink(node->firstOutputConnection);
    for (Parameter& parameter : node->parameters)
        DropKeys(parameter);
    ClearProviders(*node);
    node->alive = false;
    // The job's memory is the main thread's to free.
    PostJobFree(node->handle, node->functions, node->jobData);
    node->functions = nullptr;
    node->jobData = nullptr;
    m_Handles.Free(node->handle);
    return true;
}

bool DSPGraph::AddPort(const DSPHandle& handle, bool input, int32_t channels, int32_t format)
{
    Node* node = NodeOf(handle);
    FAIL_IF_V(node == nullptr, false, "Invalid DSP node handle trying to add ports");
    (input ? node->inputs : node->outputs).push_back(DSPPort{channels, format});
    return true;
}

// Searches downstream from `to` with a stack of its own instead of recursion. With edges 0 to 1
// and 1 to 2, asking about 2 to 0 visits 0, then 1, then 2, which is `from`, so the answer is
// true.
bool DSPGraph::WouldCycle(int32_t from, int32_t to) const
{
    // A new edge from -> to closes a cycle when `from` is reachable downstream of `to`.
    if (from == to)
        return true;
    dynamic_array<int32_t> pending(kMemAudio);
    dynamic_array<uint8_t> seen(kMemAudio);
    seen.resize_initialized(m_Nodes.size(), uint8_t(0));
    pending.push_back(to);
    while (!pending.empty())
    {
        const int32_t node = pending.back();
        pending.pop_back();
        if (node == from)
            return true;
        if (seen[node] != 0)
            continue;
        seen[node] = 1;
        for (int32_t c = m_Nodes[node]->firstOutputConnection; c >= 0; c = m_Connections[c].nextOfOutputNode)
            pending.push_back(m_Connections[c].inputNode);
    }
    return false;
}

DSPHandle DSPGraph::Connect(const DSPHandle& outputHandle, uint32_t outputPort, const DSPHandle& inputHandle,
                            uint32_t inputPort)
{
    // MakeConnection binds a handle it is given, so one is allocated up front and given back when
    // the connection is refused.
    const DSPHandle made = m_Handles.Allocate(-1);
    const DSPHandle connection = MakeConnection(outputHandle, outputPort, inputHandle, inputPort, made);
    if (!IsValidConnection(connection))
        m_Handles.Free(made);
    return connection;
}

// The checks come before the first change, so a refused connection leaves the graph as it was. The
// handle is then still unbound and remains the caller's to free.
DSPHandle DSPGraph::MakeConnection(const DSPHandle& outputHandle, uint32_t outputPort, const DSPHandle& inputHandle,
                                   uint32_t inputPort, DSPHandle made)
{
    Node* out = NodeOf(outputHandle);
    Node* in = NodeOf(inputHandle);
    FAIL_IF_V(out == nullptr || in == nullptr, DSPHandle(), "Invalid DSP node handle when connecting nodes");
    const int32_t outIndex = m_Handles.IndexOf(outputHandle);
    const int32_t inIndex = m_Handles.IndexOf(inputHandle);
    FAIL_IF_V(outputPort >= out->outputs.size(), DSPHandle(), "Invalid output port %u on node %u", outputPort,
              static_cast<unsigned>(outIndex));
    FAIL_IF_V(inputPort >= in->inputs.size(), DSPHandle(), "Invalid input port %u on node %u", inputPort,
              static_cast<unsigned>(inIndex));
    const DSPPort& o = out->outputs[outputPort];
    const DSPPort& i = in->inputs[inputPort];
    FAIL_IF_V(o.channels != i.channels || o.format != i.format, DSPHandle(),
              "Trying to connect incompatible DSP ports together, aborting!\n\nInput: %d channel%s, format=%d.\nOutput: "
              "%d channel%s, format=%d.\n",
              i.channels, i.channels == 1 ? "" : "s", i.format, o.channels, o.channels == 1 ? "" : "s", o.format);
    FAIL_IF_V(FindConnection(outputHandle, outputPort, inputHandle, inputPort) >= 0, DSPHandle(),
              "Trying to make DSPNode connection that already exists, aborting!");
    FAIL_IF_V(WouldCycle(outIndex, inIndex), DSPHandle(),
              "Trying to connect two nodes that would result in a DSP cycle, aborting!");
    int32_t index = -1;
    for (size_t c = 0; c < m_Connections.size() && index < 0; ++c)
        if (!m_Connections[c].inUse)
            index = static_cast<int32_t>(c);
    if (index < 0)
    {
        // The array grows by 128 records at a time.
        index = static_cast<int32_t>(m_Connections.size());
        // The old size is the first new record: with 128 in use the array grows to 256 and record
        // 128 is taken.
        m_Connections.resize_initialized(m_Connections.size() + 128, Connection());
    }
    // Taken only after the array may have grown, since growth can move the records.
    Connection& record = m_Connections[index];
    record.inUse = true;
    record.outputNode = outIndex;
    record.outputPort = static_cast<int32_t>(outputPort);
    record.inputNode = inIndex;
    record.inputPort = static_cast<int32_t>(inputPort);
    record.attenuation = Parameter{1.0f, -1, -1};
    // The connection goes to the front of two lists, the input node's and the output node's, each
    // with its own next field. The old heads must be read before they are replaced.
    record.nextOfInputNode = in->firstInputConnection;
    record.nextOfOutputNode = out->firstOutputConnection;
    in->firstInputConnection = index;
    out->firstOutputConnection = index;
    m_Handles.SetIndex(made, index);
    record.handle = made;
    return made;
}

void DSPGraph::Unlink(int32_t index)
{
    Connection& connection = m_Connections[index];
    // `link` points at the index that leads to the current record, be it the head or a next field,
    // so cutting a record out is the same write in both cases. In the list 5, 3, 1, removing 3
    // makes the next field of 5 become 1.
    const auto remove = [this, index](int32_t& head, bool ofInput) {
        for (int32_t* link = &head; *link >= 0;
             link = ofInput ? &m_Connections[*link].nextOfInputNode : &m_Connections[*link].nextOfOutputNode)
            if (*link == index)
            {
                *link = ofInput ? m_Connections[index].nextOfInputNode : m_Connections[index].nextOfOutputNode;
                return;
            }
    };
    remove(m_Nodes[connection.inputNode]->firstInputConnection, true);
    remove(m_Nodes[connection.outputNode]->firstOutputConnection, false);
    DropKeys(connection.attenuation);
    m_Handles.Free(connection.handle);
    // Cleared last, because the steps above still read its nodes, next fields, keys and handle.
    connection = Connection();
}

bool DSPGraph::Disconnect(const DSPHandle& connection)
{
    FAIL_IF_V(!IsValidConnection(connection), false, "DisconnectNodes failed to do disconnection");
    Unlink(m_Handles.IndexOf(connection));
    return true;
}

bool DSPGraph::SetAttenuation(const DSPHandle& handle, float attenuation)
{
    Connection* connection = ConnectionOf(handle);
    FAIL_IF_V(connection == nullptr, false, "Invalid DSP connection handle when updating attenuation");
    SetValue(connection->attenuation, attenuation, 0);
    return true;
}

float DSPGraph::GetAttenuation(const DSPHandle& handle) const
{
    const Connection* connection = const_cast<DSPGraph*>(this)->ConnectionOf(handle);
    return connection != nullptr ? connection->attenuation.value : 0.0f;
}

int32_t DSPGraph::FindConnection(const DSPHandle& outputHandle, uint32_t outputPort, const DSPHandle& inputHandle,
                                 uint32_t inputPort) const
{
    const Node* out = NodeOf(outputHandle);
    const int32_t inIndex = m_Handles.IndexOf(inputHandle);
    if (out == nullptr || NodeOf(inputHandle) == nullptr)
        return -1;
    // The output node's list is enough to search, as a connection is in the lists of both its
    // nodes.
    for (int32_t c = out->firstOutputConnection; c >= 0; c = m_Connections[c].nextOfOutputNode)
    {
        const Connection& existing = m_Connections[c];
        if (existing.outputPort == static_cast<int32_t>(outputPort) && existing.inputNode == inIndex &&
            existing.inputPort == static_cast<int32_t>(inputPort))
            return c;
    }
    return -1;
}

// Hands out a key by index from a free list threaded through `next`. When that list is empty, one
// key is appended and becomes the list, so the lines below serve both cases. Appending may move
// m_Keys, so references to keys taken earlier must not be used afterwards.
int32_t DSPGraph::TakeKey()
{
    if (m_FreeKey < 0)
    {
        m_Keys.push_back(Key());
        m_Keys.back().next = -1;
        m_FreeKey = static_cast<int32_t>(m_Keys.size() - 1);
    }
    const int32_t index = m_FreeKey;
    m_FreeKey = m_Keys[index].next;
    m_Keys[index] = Key();
    m_Keys[index].inUse = true;
    return index;
}

// Returns the waiting keys to the free list and leaves the current value alone, so a ramp that is
// cut short stops where it is.
void DSPGraph::DropKeys(Parameter& parameter)
{
    for (int32_t k = parameter.firstKey; k >= 0;)
    {
        const int32_t next = m_Keys[k].next;
        m_Keys[k].inUse = false;
        m_Keys[k].next = m_FreeKey;
        m_FreeKey = k;
        k = next;
    }
    parameter.firstKey = parameter.lastKey = -1;
}

// Keys must come in rising clock order, which keeps the list sorted without a search. A key at the
// current clock is accepted; one at the same clock as the last key is not.
bool DSPGraph::AddKey(Parameter& parameter, uint64_t clock, float value, bool interpolated)
{
    FAIL_IF_V(m_DSPClock > clock, false, "Scheduling float key for DSP clock in the past");
    FAIL_IF_V(parameter.lastKey >= 0 && m_Keys[parameter.lastKey].clock >= clock, false,
              "Adding non-consecutive change key to parameter, aborting.");
    const int32_t k = TakeKey();
    Key& key = m_Keys[k];
    key.clock = clock;
    key.value = value;
    key.interpolated = interpolated;
    // Each key stores where its ramp begins: at the key before it, or at the current clock and
    // value when it is the first. At clock 1000 with value 0, keys of 0.5 at 1100 and 1 at 1200
    // start from 1000 and 0, then from 1100 and 0.5.
    key.startClock = parameter.lastKey >= 0 ? m_Keys[parameter.lastKey].clock : m_DSPClock;
    key.startValue = parameter.lastKey >= 0 ? m_Keys[parameter.lastKey].value : parameter.value;
    if (parameter.lastKey >= 0)
        m_Keys[parameter.lastKey].next = k;
    else
        parameter.firstKey = k;
    parameter.lastKey = k;
    return true;
}

void DSPGraph::SetValue(Parameter& parameter, float value, uint32_t interpolationLength)
{
    // Dropped even when the value is already right, as waiting keys would move it away later.
    DropKeys(parameter);
    if (parameter.value == value)
        return;
    // A ramp is a single interpolated key. At clock 1000 a length of 480 puts it at 1480, and
    // going from 0 to 1 the value reads 0.5 at clock 1240.
    if (interpolationLength == 0)
        parameter.value = value;
    else
        AddKey(parameter, m_DSPClock + interpolationLength, value, true);
}

bool DSPGraph::AddParameterKey(const DSPHandle& handle, uint32_t index, uint64_t clock, float value, bool interpolated)
{
    Node* node = NodeOf(handle);
    FAIL_IF_V(node == nullptr, false, "Invalid DSP node handle when updating DSPNode parameter keys");
    FAIL_IF_V(index >= node->parameters.size(), false, "Invalid DSP node parameter %u", index);
    return AddKey(node->parameters[index], clock, value, interpolated);
}

bool DSPGraph::SetParameter(const DSPHandle& handle, uint32_t index, float value, uint32_t interpolationLength)
{
    Node* node = NodeOf(handle);
    FAIL_IF_V(node == nullptr, false, "Invalid DSP node handle when updating DSPNode parameter keys");
    FAIL_IF_V(index >= node->parameters.size(), false, "Invalid DSP node parameter %u", index);
    SetValue(node->parameters[index], value, interpolationLength);
    return true;
}

void DSPGraph::AdvanceParameter(Parameter& parameter, uint64_t clock)
{
    // Due keys are applied in order and go back to the free list, so after a long step the value
    // is that of the last key passed.
    while (parameter.firstKey >= 0 && m_Keys[parameter.firstKey].clock <= clock)
    {
        const int32_t k = parameter.firstKey;
        parameter.value = m_Keys[k].value;
        parameter.firstKey = m_Keys[k].next;
        m_Keys[k].inUse = false;
        m_Keys[k].next = m_FreeKey;
        m_FreeKey = k;
    }
    if (parameter.firstKey < 0)
    {
        parameter.lastKey = -1;
        return;
    }
    const Key& next = m_Keys[parameter.firstKey];
    // An interpolated key draws a straight line from its stored start; a plain key changes nothing
    // until it is due. With 0.2 at 100 and an interpolated 0.8 at 200, clock 150 gives t = 0.5 and
    // a value of 0.5.
    if (next.interpolated && next.clock > next.startClock && clock > next.startClock)
    {
        const double t = double(clock - next.startClock) / double(next.clock - next.startClock);
        parameter.value = next.startValue + static_cast<float>(t) * (next.value - next.startValue);
    }
}

void DSPGraph::AdvanceClock(uint64_t clock)
{
    // A clock that goes back is ignored. The same clock again is accepted and applies keys added
    // for it in the meantime.
    if (clock < m_DSPClock)
        return;
    m_DSPClock = clock;
    for (Node* node : m_Nodes)
    {
        if (!node->alive)
            continue;
        for (Parameter& parameter : node->parameters)
            AdvanceParameter(parameter, clock);
    }
    for (Connection& connection : m_Connections)
        if (connection.inUse)
            AdvanceParameter(connection.attenuation, clock);
}

float DSPGraph::GetParameterValue(const DSPHandle& handle, uint32_t index) const
{
    const Node* node = NodeOf(handle);
    return node != nullptr && index < node->parameters.size() ? node->parameters[index].value : 0.0f;
}

size_t DSPGraph::GetPendingKeyCount(const DSPHandle& handle, uint32_t index) const
{
    const Node* node = NodeOf(handle);
    if (node == nullptr || index >= node->parameters.size())
        return 0;
    size_t count = 0;
    for (int32_t k = node->parameters[index].firstKey; k >= 0; k = m_Keys[k].next)
        ++count;
    return count;
}

// Gives up one hold on a provider, the counterpart of DSPGraphTakeProvider; null is an empty
// entry. The provider is made inactive first, because the pointer may be dead after the release.
// The release happens even without an audio interface.
void DSPGraph::LetGoOfProvider(AudioSampleProvider* provider)
{
    if (provider == nullptr)
        return;
    if (IAudio* audio = GetIAudio())
        audio->SetSampleProviderActive(provider, false);
    provider->Release();
}

// The lists are allocated in ProvidersOf and owned by the node, so they are deleted along with the
// holds they carry.
void DSPGraph::ClearProviders(Node& node)
{
    for (dynamic_array<AudioSampleProvider*>* list : node.providers)
    {
        for (AudioSampleProvider* provider : *list)
            LetGoOfProvider(provider);
        TEVRA_DELETE(list, kMemAudio);
    }
    node.providers.clear();
}

// Makes lists on first use, up to the port asked for: port 2 on a node without lists makes three.
// A node can therefore have fewer lists than inputs, which is why the getters check
// providers.size(). Null means the node has no such input port.
dynamic_array<AudioSampleProvider*>* DSPGraph::ProvidersOf(Node& node, uint32_t port)
{
    if (port >= node.inputs.size())
        return nullptr;
    while (node.providers.size() <= port)
        node.providers.push_back(TEVRA_NEW(dynamic_array<AudioSampleProvider*>, kMemAudio)(kMemAudio));
    return node.providers[port];
}

namespace
{
AudioSampleProvider* DSPGraphTakeProvider(uint32_t providerId)
{
    IAudio* audio = GetIAudio();
    AudioSampleProvider* provider = audio != nullptr ? audio->AcquireSampleProvider(providerId, true) : nullptr;
    if (provider != nullptr)
        audio->SetSampleProviderActive(provider, true);
    return provider;
}
} // namespace

bool DSPGraph::SetSampleProvider(const DSPHandle& handle, uint32_t port, int32_t index, uint32_t providerId)
{
    Node* node = NodeOf(handle);
    FAIL_IF_V(node == nullptr, false, "Invalid DSP node handle when adding sample provider");
    dynamic_array<AudioSampleProvider*>* list = ProvidersOf(*node, port);
    FAIL_IF_V(list == nullptr, false, "Invalid input port %u on node %u", port, static_cast<unsigned>(m_Handles.IndexOf(handle)));
    FAIL_IF_V(index < 0 || static_cast<size_t>(index) >= list->size(), false,
              "Trying to set provider at index %d in array of size %d", index, static_cast<int>(list->size()));
    // Acquired once the checks have passed, so a refused call holds no provider. A null result is
    // stored as an empty entry.
    AudioSampleProvider* provider = DSPGraphTakeProvider(providerId);
    LetGoOfProvider((*list)[index]);
    (*list)[index] = provider;
    return true;
}

bool DSPGraph::InsertSampleProvider(const DSPHandle& handle, uint32_t port, int32_t index, uint32_t providerId)
{
    Node* node = NodeOf(handle);
    FAIL_IF_V(node == nullptr, false, "Invalid DSP node handle when adding sample provider");
    dynamic_array<AudioSampleProvider*>* list = ProvidersOf(*node, port);
    FAIL_IF_V(list == nullptr, false, "Invalid input port %u on node %u", port, static_cast<unsigned>(m_Handles.IndexOf(handle)));
    FAIL_IF_V(index > static_cast<int32_t>(list->size()), false,
              "Trying to insert provider at index %d in array of size %d", index, static_cast<int>(list->size()));
    AudioSampleProvider* provider = DSPGraphTakeProvider(providerId);
    // A negative index appends, as does one equal to the size; otherwise the entries from that
    // index on move up by one.
    if (index < 0)
        list->push_back(provider);
    else
        list->insert(list->begin() + index, provider);
    return true;
}

bool DSPGraph::ClearSampleProvider(const DSPHandle& handle, uint32_t port, int32_t index)
{
    Node* node = NodeOf(handle);
    FAIL_IF_V(node == nullptr, false, "Invalid DSP sample provider handle when trying to destroy it");
    dynamic_array<AudioSampleProvider*>* list = ProvidersOf(*node, port);
    FAIL_IF_V(list == nullptr || index < 0 || static_cast<size_t>(index) >= list->size(), false,
              "Invalid DSP sample provider handle when trying to destroy it");
    // The entry is set to null, not erased, so the indices of the entries behind it do not shift.
    LetGoOfProvider((*list)[index]);
    (*list)[index] = nullptr;
    return true;
}

size_t DSPGraph::GetSampleProviderCount(const DSPHandle& handle, uint32_t port) const
{
    const Node* node = NodeOf(handle);
    return node != nullptr && port < node->providers.size() ? node->providers[port]->size() : 0;
}

// The pointer is lent, with no hold added for the caller. Null means either that there is no such
// place or that its entry is empty.
AudioSampleProvider* DSPGraph::GetSampleProvider(const DSPHandle& handle, uint32_t port, int32_t index) const
{
    const Node* node = NodeOf(handle);
    if (node == nullptr || port >= node->providers.size() || index < 0 ||
        static_cast<size_t>(index) >= node->providers[port]->size())
        return nullptr;
    return (*node->providers[port])[index];
}
