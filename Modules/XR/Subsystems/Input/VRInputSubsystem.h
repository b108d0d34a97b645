#pragma once
// The engine's own input subsystem for the devices of a VR device shim: it connects and
// disconnects its devices as the registry is enabled and disabled, and answers the haptics and
// recenter commands. Nothing installs a shim on this platform, so it holds no devices unless
// given some.
#include <cstdint>
#include "Modules/XR/Subsystems/Input/IXRInputSubsystem.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceRecord.h"
#include "Runtime/Containers/DynamicArray.h"

class VRHaptics;

// The shim's functions the subsystem calls.
struct VRDeviceShimFunctions
{
    // (request code, device id) -> true when done; code 15 recenters.
    bool (*request)(uint32_t code, uint64_t deviceId) = nullptr;
};

class VRInputSubsystem;
// The start-up instance (never added to the registry on this platform).
VRInputSubsystem* GetVRInputSubsystem();

class VRInputSubsystem : public IXRInputSubsystem
{
public:
    struct Device
    {
        uint32_t number = 0;
        XRInputDeviceRecord record;
    };

    VRInputSubsystem();
    ~VRInputSubsystem() override;

    void Update(uint32_t updateType) override;
    uint32_t DeviceCommand(uint32_t command, uint64_t deviceId, void* buffer, uint32_t bufferSize) override;
    const XRInputDeviceRecord* GetDeviceRecordByKey(uint64_t key) override { return GetDeviceRecord(key); }
    uint32_t GetDeviceNumbers(uint64_t* out, uint32_t capacity) override;
    const XRInputDeviceRecord* GetDeviceRecord(uint64_t deviceId) override;
    uint32_t GetTrackingOriginMode() override { return 0; }
    uint32_t GetSupportedTrackingOriginModes() override { return 3; }

    // What a shim would fill.
    void SetRegistryIndex(uint32_t index) { m_Index = index; }
    Device& AddDevice(uint32_t number);
    void SetHaptics(VRHaptics* haptics) { m_Haptics = haptics; }
    void SetShimFunctions(const VRDeviceShimFunctions* functions) { m_Shim = functions; }
    bool IsEnabled() const { return m_Enabled; }

private:
    bool m_Enabled = true;
    uint32_t m_Index = 0xFFFFFFFFu;
    dynamic_array<Device*> m_Devices;
    VRHaptics* m_Haptics = nullptr;
    const VRDeviceShimFunctions* m_Shim = nullptr;
};
