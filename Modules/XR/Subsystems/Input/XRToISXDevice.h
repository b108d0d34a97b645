#pragma once
// One XR device as a device of the event-based input system: registered with a JSON description
// (interface "XRInputV1") and fed state events ("STAT" with format "XRS0") whenever the device's
// state block changes. Commands from the input system are answered here ("QRIB", "SYNC") or
// handed to the device's XR subsystem.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Input/InputDeviceCallbacks.h"

struct XRInputDeviceRecord;

inline constexpr uint32_t kXRStateEventHeaderSize = 24;

// The device's capabilities and description texts (compact JSON).
core::string WriteXRDeviceCapabilities(const XRInputDeviceRecord& record);
core::string WriteXRDeviceDescription(const XRInputDeviceRecord& record);

class XRToISXDevice : public InputDeviceCallbacks
{
public:
    explicit XRToISXDevice(const XRInputDeviceRecord& record);
    ~XRToISXDevice() override;
    XRToISXDevice(const XRToISXDevice&) = delete;
    XRToISXDevice& operator=(const XRToISXDevice&) = delete;

    int64_t DeviceCommand(uint32_t command, void* buffer, uint32_t bufferSize) override;
    void Poll() override {}
    bool WantsPolling() const override { return false; }

    // Queues a state event when the device's state changed since the last one (always the first
    // time).
    void SendState();

    uint32_t GetInputDeviceId() const { return m_InputDeviceId; }
    uint64_t GetXRDeviceId() const { return m_DeviceId; }
    const core::string& GetSerialNumber() const { return m_SerialNumber; }
    const dynamic_array<uint8_t>& GetEventBuffer() const { return m_Buffer; }

private:
    uint32_t m_InputDeviceId = 0;
    uint64_t m_DeviceId = 0;
    const XRInputDeviceRecord* m_Record = nullptr;
    dynamic_array<uint8_t> m_Buffer;
    core::string m_SerialNumber;
    bool m_StateSent = false;
};
