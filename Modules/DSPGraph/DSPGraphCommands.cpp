// The commands of a DSP graph: recorded on the main thread, applied in order on the mixing side.
#include "Modules/DSPGraph/DSPGraph.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Each queuing call fills in a plain record here, and nothing is checked or changed in the graph
// until ApplyCommand reads the record on the mixing side. Fields a command does not set keep their
// defaults, so a case in ApplyCommand may read only the fields its own Queue* method fills.
DSPGraphCommand CommandOf(int32_t type, const DSPHandle& node)
{
    DSPGraphCommand command;
    command.type = type;
    command.node = node;
    return command;
}

// A command naming a connection by its four values.
DSPGraphCommand LinkCommandOf(int32_t type, const DSPHandle& outputNode, uint32_t outputPort,
                              const DSPHandle& inputNode, uint32_t inputPort)
{
    DSPGraphCommand command = CommandOf(type, outputNode);
    command.port = outputPort;
    command.inputNode = inputNode;
    command.inputPort = inputPort;
    return command;
}

// A command on a place in a node's input-port provider list.
DSPGraphCommand ProviderCommandOf(int32_t type, const DSPHandle& node, uint32_t port, int32_t index,
                                  uint32_t providerId)
{
    DSPGraphCommand command = CommandOf(type, node);
    command.port = port;
    command.index = index;
    command.providerId = providerId;
    return command;
}
} // namespace

// The other Queue* methods and Clear all end here, so commands are applied in the order of the
// calls. The record is taken as it stands: for a create or connect command, the caller must
// already have put an allocated handle in `made`.
void DSPGraph::QueueCommand(const DSPGraphCommand& command)
{
    m_Commands.Push(command);
}

// The handle is allocated before the node exists, so commands recorded next can already name it;
// they are applied after the creation. Only the pointers `functions` and `jobData` are recorded,
// so what they point to must outlive this call.
DSPHandle DSPGraph::QueueCreateNode(uint32_t parameterCount, const DSPNodeJobFunctions* functions, void* jobData)
{
    DSPGraphCommand command = CommandOf(kDSPCommandCreateNode, DSPHandle());
    command.made = m_Handles.Allocate(-1);
    command.parameter = parameterCount;
    command.functions = functions;
    command.jobData = jobData;
    QueueCommand(command);
    return command.made;
}

// Returns nothing, because a stale node or a wrong job kind is found only when the command is
// applied.
void DSPGraph::QueueSetParameter(const DSPHandle& node, const DSPNodeJobFunctions* functions, uint32_t parameter,
                                 float value, uint32_t interpolationLength)
{
    DSPGraphCommand command = CommandOf(kDSPCommandSetParameter, node);
    command.functions = functions;
    command.parameter = parameter;
    command.value = value;
    command.length = interpolationLength;
    QueueCommand(command);
}

// `clock` is an absolute DSP clock, unlike the interpolation length of QueueSetParameter, which
// counts samples ahead.
void DSPGraph::QueueAddParameterKey(const DSPHandle& node, const DSPNodeJobFunctions* functions, uint32_t parameter,
                                    uint64_t clock, float value, bool interpolated)
{
    DSPGraphCommand command = CommandOf(kDSPCommandAddParameterKey, node);
    command.functions = functions;
    command.parameter = parameter;
    command.clock = clock;
    command.value = value;
    command.interpolated = interpolated;
    QueueCommand(command);
}

// The update record is copied, but its `userData` is only a pointer and must stay valid until the
// last callback that receives it has run.
void DSPGraph::QueueUpdateJob(const DSPHandle& node, const DSPNodeJobFunctions* functions, const DSPNodeUpdate& update)
{
    DSPGraphCommand command = CommandOf(kDSPCommandUpdateJob, node);
    command.functions = functions;
    command.update = update;
    QueueCommand(command);
}

// Leaves `value` at 0, which is why this has a command type of its own: applied as an attenuation,
// that 0 would replace the default of 1.
DSPHandle DSPGraph::QueueConnect(const DSPHandle& outputNode, uint32_t outputPort, const DSPHandle& inputNode,
                                 uint32_t inputPort)
{
    DSPGraphCommand command = LinkCommandOf(kDSPCommandConnect, outputNode, outputPort, inputNode, inputPort);
    command.made = m_Handles.Allocate(-1);
    QueueCommand(command);
    return command.made;
}

DSPHandle DSPGraph::QueueConnect(const DSPHandle& outputNode, uint32_t outputPort, const DSPHandle& inputNode,
                                 uint32_t inputPort, float attenuation)
{
    DSPGraphCommand command =
        LinkCommandOf(kDSPCommandConnectWithAttenuation, outputNode, outputPort, inputNode, inputPort);
    command.value = attenuation;
    command.made = m_Handles.Allocate(-1);
    QueueCommand(command);
    return command.made;
}

void DSPGraph::QueueDisconnect(const DSPHandle& connection)
{
    DSPGraphCommand command = CommandOf(kDSPCommandDisconnect, DSPHandle());
    command.connection = connection;
    QueueCommand(command);
}

// The connection is looked up when the command is applied, so this also finds one whose connect
// command is still queued ahead of it.
void DSPGraph::QueueDisconnect(const DSPHandle& outputNode, uint32_t outputPort, const DSPHandle& inputNode,
                               uint32_t inputPort)
{
    QueueCommand(LinkCommandOf(kDSPCommandDisconnectPorts, outputNode, outputPort, inputNode, inputPort));
}

void DSPGraph::QueueSetAttenuation(const DSPHandle& connection, float attenuation, uint32_t interpolationLength)
{
    DSPGraphCommand command = CommandOf(kDSPCommandSetAttenuation, DSPHandle());
    command.connection = connection;
    command.value = attenuation;
    command.length = interpolationLength;
    QueueCommand(command);
}

void DSPGraph::QueueAddAttenuationKey(const DSPHandle& connection, uint64_t clock, float value, bool interpolated)
{
    DSPGraphCommand command = CommandOf(kDSPCommandAddAttenuationKey, DSPHandle());
    command.connection = connection;
    command.clock = clock;
    command.value = value;
    command.interpolated = interpolated;
    QueueCommand(command);
}

void DSPGraph::QueueDestroyNode(const DSPHandle& node)
{
    QueueCommand(CommandOf(kDSPCommandDestroyNode, node));
}

void DSPGraph::QueueAddPort(const DSPHandle& node, bool input, int32_t channels, int32_t format)
{
    DSPGraphCommand command = CommandOf(kDSPCommandAddPort, node);
    command.input = input;
    command.channels = channels;
    command.format = format;
    QueueCommand(command);
}

void DSPGraph::QueueAddSampleProvider(const DSPHandle& node, uint32_t port, int32_t index, uint32_t providerId)
{
    QueueCommand(ProviderCommandOf(kDSPCommandAddSampleProvider, node, port, index, providerId));
}

void DSPGraph::QueueSetSampleProvider(const DSPHandle& node, uint32_t port, int32_t index, uint32_t providerId)
{
    QueueCommand(ProviderCommandOf(kDSPCommandSetSampleProvider, node, port, index, providerId));
}

void DSPGraph::QueueDestroySampleProvider(const DSPHandle& node, uint32_t port, int32_t index)
{
    QueueCommand(ProviderCommandOf(kDSPCommandDestroySampleProvider, node, port, index, 0));
}

// Commands queued earlier are still applied before the clear, so a node they create is made and
// then destroyed. One queued after this call is created once the clear is done and stays.
void DSPGraph::Clear()
{
    const int ignored = DrainEvents(true);
    if (ignored > 0)
        TEVRA_LOG_WARNING("DSPGraph ignored %d node events while clearing.", ignored);
    QueueCommand(CommandOf(kDSPCommandClear, DSPHandle()));
}

// A refused command ends only its own ApplyCommand call, so the ones behind it still run.
void DSPGraph::ApplyCommands()
{
    DSPGraphCommand command;
    while (m_Commands.Pop(command))
        ApplyCommand(command);
}

// Compares table addresses, not contents: two tables with the same `dispose` are different kinds.
// A node created without a table matches only a caller that passes null.
bool DSPGraph::JobKindMatches(const Node& node, const DSPNodeJobFunctions* functions) const
{
    return functions == nullptr || node.functions == functions;
}

namespace
{
// Packs two pointers into the single argument a job receives. It owns neither, so both must stay
// valid until the job has finished.
struct DSPUpdateJobCall
{
    const DSPNodeUpdate* update;
    void* jobData;
};

void RunDSPUpdateJob(void* userData)
{
    const DSPUpdateJobCall* call = static_cast<const DSPUpdateJobCall*>(userData);
    call->update->update(call->jobData, call->update->userData);
}
} // namespace

// Only an invalid node ends this without an event. With a job kind that does not match, or a null
// `update`, the job is skipped but the event is still posted, and `signatureMatches` tells the
// main thread which case it was.
void DSPGraph::ApplyUpdateJob(const DSPGraphCommand& command)
{
    const Node* node = NodeOf(command.node);
    FAIL_IF(node == nullptr, "Invalid DSP node handle when updating DSPNode job");
    DSPGraphEvent event = DSPGraphEventOf(kDSPEventNodeUpdate, command.node);
    event.update = command.update;
    event.signatureMatches = JobKindMatches(*node, command.functions);
    if (event.signatureMatches && command.update.update != nullptr)
    {
        // The update runs as a job; the mixing side waits for it (helping run jobs meanwhile).
        DSPUpdateJobCall call{&command.update, node->jobData};
        JobFence fence;
        ScheduleJob(fence, &RunDSPUpdateJob, &call);
        // The wait must come before the return, since the job reads `call` from this stack frame.
        // It also means the job data is updated before the event is posted and before the next
        // command runs.
        SyncFence(fence);
    }
    m_Events.Push(event);
}

void DSPGraph::ApplyCommand(const DSPGraphCommand& command)
{
    switch (command.type)
    {
    case kDSPCommandCreateNode:
        // Passing `made` gives the node the handle the main thread already holds.
        MakeNode(command.parameter, command.functions, command.jobData, command.made);
        break;
    case kDSPCommandSetParameter:
    case kDSPCommandAddParameterKey:
    {
        const Node* node = NodeOf(command.node);
        FAIL_IF(node == nullptr, "Invalid DSP node handle when updating DSPNode parameter keys");
        // Must follow the null check, since it dereferences the node. Both key commands share
        // these checks, then pass the handle on rather than the pointer.
        FAIL_IF(!JobKindMatches(*node, command.functions), "Using incorrect DSPNode for given IAudioJob implementation.");
        if (command.type == kDSPCommandSetParameter)
            SetParameter(command.node, command.parameter, command.value, command.length);
        else
            AddParameterKey(command.node, command.parameter, command.clock, command.value, command.interpolated);
        break;
    }
    case kDSPCommandUpdateJob: ApplyUpdateJob(command); break;
    case kDSPCommandConnect:
    case kDSPCommandConnectWithAttenuation:
    {
        const DSPHandle made =
            MakeConnection(command.node, command.port, command.inputNode, command.inputPort, command.made);
        // Frees `command.made`, the handle reserved when the command was queued, not the returned
        // one, which does not name a connection here.
        if (!IsValidConnection(made))
            m_Handles.Free(command.made); // refused: the handle the main thread holds goes stale
        else if (command.type == kDSPCommandConnectWithAttenuation)
            SetAttenuation(made, command.value);
        break;
    }
    case kDSPCommandDisconnect: Disconnect(command.connection); break;
    case kDSPCommandSetAttenuation:
    {
        Connection* connection = ConnectionOf(command.connection);
        FAIL_IF(connection == nullptr, "Invalid DSP connection handle when updating attenuation");
        // An attenuation is held as a Parameter, so it shares the value and key code of node
        // parameters. A length of 0 sets it at once.
        SetValue(connection->attenuation, command.value, command.length);
        break;
    }
    case kDSPCommandAddAttenuationKey:
    {
        Connection* connection = ConnectionOf(command.connection);
        FAIL_IF(connection == nullptr, "Invalid DSP connection handle when updating attenuation keys");
        AddKey(connection->attenuation, command.clock, command.value, command.interpolated);
        break;
    }
    case kDSPCommandDestroyNode: DestroyNode(command.node); break;
    case kDSPCommandAddPort: AddPort(command.node, command.input, command.channels, command.format); break;
    case kDSPCommandAddSampleProvider:
        InsertSampleProvider(command.node, command.port, command.index, command.providerId);
        break;
    case kDSPCommandSetSampleProvider:
        SetSampleProvider(command.node, command.port, command.index, command.providerId);
        break;
    case kDSPCommandDestroySampleProvider: ClearSampleProvider(command.node, command.port, command.index); break;
    case kDSPCommandDisconnectPorts:
    {
        const int32_t connection = FindConnection(command.node, command.port, command.inputNode, command.inputPort);
        // FindConnection gives an index, and 0 is a real connection, so only a negative result
        // means none was found.
        FAIL_IF(connection < 0, "DisconnectNodes failed to do disconnection");
        Unlink(connection);
        break;
    }
    case kDSPCommandClear:
    {
        DestroyAllNodes();
        // Pushed after the nodes are gone, so events posted by their destruction are queued ahead
        // of it.
        m_Events.Push(DSPGraphEventOf(kDSPEventClear, DSPHandle()));
        break;
    }
    // Reachable because `type` is a plain integer and QueueCommand accepts any record; the command
    // is logged and dropped.
    default: TEVRA_LOG_ERROR("Unknown DSP graph command %d", command.type); break;
    }
}
