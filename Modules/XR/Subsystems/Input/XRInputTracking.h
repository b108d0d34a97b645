#pragma once
// Turns connected devices into tracked nodes (eyes and head of a headset, one node per device of
// roles 2 to 6) and reports node and tracking changes to the script side through
// InputTracking.InvokeTrackingEvent (event type, node type, device id, tracked). Nothing is read
// or sent until the first scene has loaded.
#include <cstdint>
#include "Modules/XR/Subsystems/Input/IXRInputSubsystemListener.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

enum XRTrackingEventType : uint32_t
{
    kXRTrackingNodeAdded = 0,
    kXRTrackingNodeRemoved = 1,
    kXRTrackingAcquired = 2,
    kXRTrackingLost = 3,
};

struct XRTrackingNode
{
    core::string displayName;
    uint32_t nodeType = 0;
    uint64_t deviceId = 0;
    const XRInputDeviceRecord* record = nullptr;
    // Position, rotation, velocity, angular velocity, acceleration, angular acceleration,
    // "TrackingState", "IsTracked"; 0xFFFFFFFF when the device lacks the usage.
    uint32_t features[8] = {};
    bool tracked = false;
};

struct XRTrackingEvent
{
    uint32_t eventType;
    uint32_t nodeType;
    uint64_t deviceId;
    bool tracked;
};

class XRInputTracking : public IXRInputSubsystemListener
{
public:
    XRInputTracking();
    ~XRInputTracking() override;

    void OnReset() override {}
    void OnDeviceConnected(const XRInputDeviceRecord* record) override;
    void OnDeviceDisconnected(const XRInputDeviceRecord* record) override;
    void OnUpdate(uint32_t updateType) override;

    const dynamic_array<XRTrackingNode>& GetNodes() const { return m_Nodes; }
    const dynamic_array<XRTrackingEvent>& GetQueue() const { return m_Queue; }
    bool IsTrackingEnabled() const { return m_TrackingEnabled; }
    // Set for good by the first scene load.
    void EnableTracking() { m_TrackingEnabled = true; }
    void RequestReresolve() { m_Reresolve = true; }

private:
    ScriptingClassPtr m_Class = nullptr;
    ScriptingMethodPtr m_Method = nullptr;
    bool m_Reresolve = false;
    bool m_TrackingEnabled = false;
    dynamic_array<XRTrackingNode> m_Nodes;
    dynamic_array<XRTrackingEvent> m_Queue;
};
