#pragma once
// The records that pass between the two sides of a DSP graph: commands the main thread records
// and the mixing side applies, and events the mixing side sends back for the main thread.
#include <cstdint>
#include "Modules/DSPGraph/DSPHandle.h"

// What a node runs: its kind is the table's address (two nodes run the same kind of job when
// their tables are one). `dispose` runs on the main thread once the node is destroyed, and
// answers how many allocations the job still owned.
struct DSPNodeJobFunctions
{
    uint32_t (*dispose)(void* jobData) = nullptr;
};

// A job update asked of a node: `update` runs on the mixing side with the node's job data, then
// `completed` on the main thread with the node.
struct DSPNodeUpdate
{
    void (*update)(void* jobData, void* userData) = nullptr;
    void (*completed)(void* userData, const DSPHandle& node) = nullptr;
    void* userData = nullptr;
};

enum DSPGraphCommandType : int32_t
{
    kDSPCommandCreateNode = 0,
    kDSPCommandSetParameter = 1,
    kDSPCommandAddParameterKey = 2,
    kDSPCommandUpdateJob = 3,
    kDSPCommandConnect = 4,
    kDSPCommandConnectWithAttenuation = 5,
    kDSPCommandDisconnect = 6,
    kDSPCommandSetAttenuation = 7,
    kDSPCommandAddAttenuationKey = 8,
    kDSPCommandDestroyNode = 9,
    kDSPCommandAddPort = 10,
    kDSPCommandAddSampleProvider = 11,
    kDSPCommandSetSampleProvider = 12,
    kDSPCommandDestroySampleProvider = 13,
    kDSPCommandDisconnectPorts = 14,
    kDSPCommandClear = 15,
};

struct DSPGraphCommand
{
    int32_t type = 0;
    DSPHandle node;        // the node acted on; the output node of a connection
    DSPHandle inputNode;   // the input node of a connection
    DSPHandle connection;  // the connection acted on
    DSPHandle made;        // the handle the main thread gave a node or connection it asked for
    uint32_t port = 0;     // a port index (the output port of a connection)
    uint32_t inputPort = 0;
    uint32_t parameter = 0; // a parameter index; a new node's parameter count
    int32_t index = 0;      // a sample provider's index in its port's list
    uint32_t providerId = 0;
    int32_t channels = 0;
    int32_t format = 0;
    bool input = false;        // a port added as an input
    bool interpolated = false; // a key interpolated from the one before
    uint32_t length = 0;       // an interpolation length in samples
    uint64_t clock = 0;
    float value = 0.0f;
    const DSPNodeJobFunctions* functions = nullptr;
    void* jobData = nullptr;
    DSPNodeUpdate update;
};

enum DSPGraphEventType : int32_t
{
    kDSPEventFreeNodeAllocations = 0,
    kDSPEventClear = 1,
    kDSPEventInvokeCallbacks = 2,
    kDSPEventNodeUpdate = 3,
};

struct DSPGraphEvent
{
    int32_t type = 0;
    DSPHandle node;
    const DSPNodeJobFunctions* functions = nullptr;
    void* jobData = nullptr;
    int64_t callbackId = 0;
    intptr_t payload = 0;
    DSPNodeUpdate update;
    bool signatureMatches = true;
};

inline DSPGraphEvent DSPGraphEventOf(int32_t type, const DSPHandle& node)
{
    DSPGraphEvent event;
    event.type = type;
    event.node = node;
    return event;
}
