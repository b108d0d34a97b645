#pragma once
// Makes XR devices usable through the legacy input manager: each connected device with a mapped
// button or axis becomes a joystick named after it, and every dynamic update copies its buttons,
// axes and two-axis controls into that joystick's button keys and axis values. The triggers of
// left- and right-hand devices also make one combined axis (axis 2) shared by every XR joystick.
#include <cstdint>
#include "Modules/XR/Subsystems/Input/IXRInputSubsystemListener.h"
#include "Runtime/Containers/DynamicArray.h"

struct XRJoystickMapping
{
    uint32_t featureIndex;
    uint32_t featureType; // 1, 3 or 4
    int32_t firstIndex;   // the button, or the (x) axis
    int32_t secondAxis;   // the y axis of a two-axis feature, -1 when none
    bool invertSecondAxis;
    float weight;
};

struct XRJoystickDevice
{
    uint64_t deviceId = 0;
    const XRInputDeviceRecord* record = nullptr;
    dynamic_array<XRJoystickMapping> mappings;
};

class XRInputManager : public IXRInputSubsystemListener
{
public:
    XRInputManager();
    ~XRInputManager() override = default;

    void OnReset() override;
    void OnDeviceConnected(const XRInputDeviceRecord* record) override;
    void OnDeviceDisconnected(const XRInputDeviceRecord* record) override;
    void OnUpdate(uint32_t updateType) override;

    const dynamic_array<XRJoystickDevice>& GetDevices() const { return m_Devices; }

private:
    dynamic_array<XRJoystickDevice> m_Devices;
    uint8_t m_ButtonState[20][2]; // 0 released, 1 pressed, 0xFF no value yet
    uint8_t m_Frame = 0;
};
