#pragma once
// Reports connections and disconnections to the script side: queued as they happen, delivered at
// the next dynamic update through InputDevices.InvokeConnectionEvent (id, connected), in order.
// Without a scripting manager, the class or the method, the events of that update are dropped.
#include <cstdint>
#include "Modules/XR/Subsystems/Input/IXRInputSubsystemListener.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class XRInputDevices : public IXRInputSubsystemListener
{
public:
    struct ConnectionEvent
    {
        uint32_t change; // 1 connected, 0 disconnected
        uint64_t deviceId;
    };

    XRInputDevices();
    ~XRInputDevices() override = default;

    void OnReset() override {}
    void OnDeviceConnected(const XRInputDeviceRecord* record) override;
    void OnDeviceDisconnected(const XRInputDeviceRecord* record) override;
    void OnUpdate(uint32_t updateType) override;

    const dynamic_array<ConnectionEvent>& GetQueue() const { return m_Queue; }
    // The next flush looks the script class up again (after the scripting domain reloaded).
    void RequestReresolve() { m_Reresolve = true; }

private:
    ScriptingClassPtr m_Class = nullptr;
    ScriptingMethodPtr m_Method = nullptr;
    bool m_Reresolve = false;
    dynamic_array<ConnectionEvent> m_Queue;
};
