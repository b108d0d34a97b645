#pragma once
// The table through which an XR plug-in adds its input subsystems and their devices to the
// engine, filed in the plug-in interface registry under kXRInputPluginInterfaceGUID. A plug-in
// fetches it in its load entry:
//
//   auto* input = static_cast<XRInputPluginInterface*>(
//       registry->FindInterfaceByHalves(kXRInputPluginInterfaceGUIDHigh, kXRInputPluginInterfaceGUIDLow));
//   uint32_t index = input->RegisterInputSubsystem(&s_Subsystem);
//   XRInputDeviceRecord* record = input->CreateDeviceRecord(index, 1);
//   ... describe it through input->GetDeviceDefinition(record) ...
//   input->SetDeviceState(record, offsets, featureCount, block, blockSize);
//   input->DeviceConnected(record);
//
// Main thread only. Results: 0 success, 1 refused (with a message beginning "XRInput Plugin
// SDK: "); indices 0xFFFFFFFF when refused.
#include <cstdint>

class IXRInputSubsystem;
class ITevraXRInputDeviceDefinition;
struct XRInputDeviceRecord;

inline constexpr uint64_t kXRInputPluginInterfaceGUIDHigh = 0x6B1D3F0E8A2C4B57ull;
inline constexpr uint64_t kXRInputPluginInterfaceGUIDLow = 0x9E04C2A17D5F3B68ull;

struct XRInputPluginInterface
{
    // The subsystem's index in the registry (the high half of its device ids). The plug-in keeps
    // ownership and must unregister it before it destroys it.
    uint32_t (*RegisterInputSubsystem)(IXRInputSubsystem* subsystem);
    // Disconnects the subsystem's devices and frees its index.
    uint32_t (*UnregisterInputSubsystem)(uint32_t subsystemIndex);
    // A new, empty record for device number deviceNumber of the subsystem; the subsystem owns it.
    XRInputDeviceRecord* (*CreateDeviceRecord)(uint32_t subsystemIndex, uint32_t deviceNumber);
    // Disconnects the device first when it is connected.
    void (*DestroyDeviceRecord)(XRInputDeviceRecord* record);
    ITevraXRInputDeviceDefinition* (*GetDeviceDefinition)(XRInputDeviceRecord* record);
    // The state layout: one byte offset per feature into a block the plug-in owns and keeps alive
    // (and writes only from its subsystem's Update) while the device is connected.
    uint32_t (*SetDeviceState)(XRInputDeviceRecord* record, const uint32_t* featureOffsets, uint32_t offsetCount,
                               void* stateBlock, uint32_t stateSize);
    // Announces and withdraws the device; the registry tells its listeners.
    uint32_t (*DeviceConnected)(XRInputDeviceRecord* record);
    uint32_t (*DeviceDisconnected)(XRInputDeviceRecord* record);
};

// Files the table (once); run at the module's start-up.
void RegisterXRInputPluginInterface();
