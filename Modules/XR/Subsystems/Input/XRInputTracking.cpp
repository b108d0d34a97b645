/*
 * Builds nodes from the rows of the tracking node table when a device connects, and drops them
 * when it disconnects. Both steps, and the polling in OnUpdate, only append events to one shared
 * queue; OnUpdate alone empties it, by calling the script method once per event in queue order.
 * Until a scene load enables tracking, OnUpdate returns at once, so the events of early devices
 * wait in the queue.
 */
#include "Modules/XR/Subsystems/Input/XRInputTracking.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceRecord.h"
#include "Modules/XR/Subsystems/Input/XRTrackingNodeTable.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
void OnSceneLoaded(void* self, int32_t, AwakeFromLoadQueue&, int32_t)
{
    static_cast<XRInputTracking*>(self)->EnableTracking();
}

const XRInputUsageName& TrackingStateUsage()
{
    static const XRInputUsageName usage("TrackingState");
    return usage;
}

const XRInputUsageName& IsTrackedUsage()
{
    static const XRInputUsageName usage("IsTracked");
    return usage;
}
} // namespace

XRInputTracking::XRInputTracking() : m_Nodes(kMemVR), m_Queue(kMemVR)
{
    // The destructor unregisters with the same function and pointer; otherwise a later scene load
    // would call into a destroyed object.
    GlobalCallbacks::Get().sceneLoaded.Register(&OnSceneLoaded, this);
    CatchUpConnectedDevices();
}

XRInputTracking::~XRInputTracking()
{
    GlobalCallbacks::Get().sceneLoaded.Unregister(&OnSceneLoaded, this);
}

void XRInputTracking::OnDeviceConnected(const XRInputDeviceRecord* record)
{
    if (record == nullptr)
        return;
    const TevraXRInputDeviceDefinition& definition = record->definition;
    const XRTrackingNodeRow* table = GetXRTrackingNodeTable();
    for (uint32_t row = 0; row < kXRTrackingNodeRowCount; ++row)
    {
        const XRTrackingNodeRow& entry = table[row];
        if (entry.role != definition.role)
            continue;
        // Rotation decides whether a row applies. A role 1 device with CenterEyeRotation and
        // DeviceRotation but no LeftEye, RightEye or Camera rotation gets two nodes, of types 2
        // and 3.
        const uint32_t rotation = FindFeatureByUsage(*record, entry.usages[kXRNodeRotation]);
        if (rotation == kXRInputInvalidFeatureIndex)
            continue;
        XRTrackingNode& node = m_Nodes.emplace_back();
        const char* typeName = GetXRTrackingNodeTypeName(entry.nodeType);
        // Gives "Test Headset - Center Eye" for node type 2; types from 4 up have no name, so the
        // device name stands alone.
        node.displayName = typeName != nullptr ? FormatString("%s - %s", definition.name.c_str(), typeName)
                                               : definition.name;
        node.nodeType = entry.nodeType;
        node.deviceId = definition.deviceId;
        node.record = record;
        for (int usage = 0; usage < kXRNodeUsageCount; ++usage)
            node.features[usage] = FindFeatureByUsage(*record, entry.usages[usage]);
        // Slots 6 and 7 follow the six usages of the row, and use the same names for every row.
        node.features[6] = FindFeatureByUsage(*record, TrackingStateUsage());
        node.features[7] = FindFeatureByUsage(*record, IsTrackedUsage());
        // Starting untracked makes the first enabled update queue an acquired event, after the
        // added one, if the node is tracked by then.
        node.tracked = false;
        m_Queue.push_back(XRTrackingEvent{kXRTrackingNodeAdded, entry.nodeType, definition.deviceId, false});
    }
}

void XRInputTracking::OnDeviceDisconnected(const XRInputDeviceRecord* record)
{
    if (record == nullptr)
        return;
    const uint64_t id = record->definition.deviceId;
    for (size_t i = 0; i < m_Nodes.size();)
    {
        XRTrackingNode& node = m_Nodes[i];
        if (node.deviceId != id)
        {
            ++i;
            continue;
        }
        // A tracked node reports its loss before its removal, and the removal event still carries
        // true as the last known state.
        if (node.tracked)
            m_Queue.push_back(XRTrackingEvent{kXRTrackingLost, node.nodeType, id, true});
        m_Queue.push_back(XRTrackingEvent{kXRTrackingNodeRemoved, node.nodeType, id, node.tracked});
        // The index stays put, because erase moves the next node into this slot.
        m_Nodes.erase(m_Nodes.begin() + i);
    }
}

void XRInputTracking::OnUpdate(uint32_t)
{
    if (!m_TrackingEnabled)
        return;
    for (XRTrackingNode& node : m_Nodes)
    {
        // A device without "IsTracked" counts as tracked all the time; one that has it but whose
        // read fails counts as untracked.
        bool tracked = true;
        if (node.features[7] != kXRInputInvalidFeatureIndex)
        {
            bool value = false;
            tracked = node.record != nullptr && ReadFeatureBool(*node.record, node.features[7], value) && value;
        }
        if (tracked != node.tracked)
        {
            m_Queue.push_back(XRTrackingEvent{tracked ? kXRTrackingAcquired : kXRTrackingLost, node.nodeType,
                                              node.deviceId, tracked});
            node.tracked = tracked;
        }
    }
    dynamic_array<XRTrackingEvent> events(kMemVR);
    // Swapping first means an event queued during the script calls waits for the next update and
    // does not disturb the loop below.
    events.swap(m_Queue);
    if (events.empty())
        return;
    // The lookup is cached until RequestReresolve, but is repeated for each batch while the class
    // is not found.
    if (m_Reresolve || m_Class == nullptr)
    {
        m_Class = Scripting::GetClassFromName("TevraEngine.dll", "TevraEngine.XR", "InputTracking");
        m_Method = m_Class != nullptr ? Scripting::GetMethodByName(m_Class, "InvokeTrackingEvent", 4) : nullptr;
        m_Reresolve = false;
    }
    if (m_Method == nullptr)
        return;
    for (const XRTrackingEvent& event : events)
    {
        ScriptingInvocation invocation(m_Method);
        // The four arguments must be added in the order of the script method's parameters, and
        // their number must match the 4 in the lookup.
        invocation.AddEnum(static_cast<int32_t>(event.eventType));
        invocation.AddEnum(static_cast<int32_t>(event.nodeType));
        invocation.AddUInt64(event.deviceId);
        invocation.AddBoolean(event.tracked);
        ScriptingExceptionPtr exception = SCRIPTING_NULL;
        invocation.Invoke(&exception);
    }
}
