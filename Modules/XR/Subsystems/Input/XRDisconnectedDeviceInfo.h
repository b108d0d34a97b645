#pragma once
// Keeps the definition of every device that went away (one per device id, the latest), and
// forgets it when the device comes back.
#include "Modules/XR/Subsystems/Input/IXRInputSubsystemListener.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"
#include "Runtime/Containers/DynamicArray.h"

class XRDisconnectedDeviceInfo : public IXRInputSubsystemListener
{
public:
    XRDisconnectedDeviceInfo();
    ~XRDisconnectedDeviceInfo() override = default;

    void OnReset() override {}
    void OnDeviceConnected(const XRInputDeviceRecord* record) override;
    void OnDeviceDisconnected(const XRInputDeviceRecord* record) override;
    void OnUpdate(uint32_t) override {}

    // The stored definition of that device, or null.
    const TevraXRInputDeviceDefinition* Find(uint64_t deviceId) const;
    const dynamic_array<TevraXRInputDeviceDefinition>& GetDefinitions() const { return m_Definitions; }

private:
    void Forget(uint64_t deviceId);
    dynamic_array<TevraXRInputDeviceDefinition> m_Definitions;
};
