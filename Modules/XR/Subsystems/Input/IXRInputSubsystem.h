#pragma once
// An XR input subsystem: the provider of a set of devices. Plug-ins implement it and hand it to
// the XR input registry (XRInputPluginInterface.h); the engine's own VRInputSubsystem is one too.
// The registry calls it on the main thread only.
//
// Device ids are 64-bit: the high half is the subsystem's index in the registry, the low half the
// subsystem's own device number.
#include <cstdint>

struct XRInputDeviceRecord;

enum XRInputUpdateType : uint32_t
{
    kXRInputUpdateDynamic = 0,      // "EarlyUpdate/XRUpdate"
    kXRInputUpdateBeforeRender = 1, // the frame-started hook, just before rendering
};

// Results of device commands.
enum : uint32_t
{
    kXRInputCommandDone = 0,
    kXRInputCommandFailed = 1, // not supported, or failed
    kXRInputCommandInvalidBuffer = 2,
};

class IXRInputSubsystem
{
public:
    // Refresh the devices' state blocks (and connect or disconnect devices).
    virtual void Update(uint32_t updateType) = 0;
    // A command for one device (four-character code, first character in the top byte).
    virtual uint32_t DeviceCommand(uint32_t command, uint64_t deviceId, void* buffer, uint32_t bufferSize) = 0;
    // The device's record through a key that converts to its id (the id itself here).
    virtual const XRInputDeviceRecord* GetDeviceRecordByKey(uint64_t key) = 0;
    // Writes the numbers of the subsystem's devices (at most capacity) and returns how many it
    // has; out may be null to ask for the count.
    virtual uint32_t GetDeviceNumbers(uint64_t* out, uint32_t capacity) = 0;
    // The device's record, or null.
    virtual const XRInputDeviceRecord* GetDeviceRecord(uint64_t deviceId) = 0;
    // The tracking origin the subsystem uses now, and the set it supports (bit 0 device, bit 1
    // floor).
    virtual uint32_t GetTrackingOriginMode() = 0;
    virtual uint32_t GetSupportedTrackingOriginModes() = 0;
    virtual ~IXRInputSubsystem() = default;
};
