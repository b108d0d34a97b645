#pragma once
// Publishes XR devices to the event-based input system: with the player setting
// enableNativePlatformBackendsForNewInputSystem on, each connected device (told apart by id and
// serial number) becomes an XRToISXDevice, and every update sends the state of each.
#include <cstdint>
#include "Modules/XR/Subsystems/Input/IXRInputSubsystemListener.h"
#include "Runtime/Containers/DynamicArray.h"

class XRToISXDevice;

class XRInputToISX : public IXRInputSubsystemListener
{
public:
    XRInputToISX();
    ~XRInputToISX() override;

    void OnReset() override {}
    void OnDeviceConnected(const XRInputDeviceRecord* record) override;
    void OnDeviceDisconnected(const XRInputDeviceRecord* record) override;
    void OnUpdate(uint32_t updateType) override;

    const dynamic_array<XRToISXDevice*>& GetDevices() const { return m_Devices; }

private:
    size_t Find(const XRInputDeviceRecord& record) const;
    dynamic_array<XRToISXDevice*> m_Devices;
};
