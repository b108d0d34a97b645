#pragma once
// A listener of the XR input registry: told when a device connects, when it disconnects and when
// the registry updates. The base adds itself to the registry at construction and removes itself
// at destruction; a derived listener calls CatchUpConnectedDevices at the end of its constructor
// to hear of the devices already connected.
#include <cstdint>

struct XRInputDeviceRecord;

class IXRInputSubsystemListener
{
public:
    virtual ~IXRInputSubsystemListener();
    virtual void OnReset() = 0;
    virtual void OnDeviceConnected(const XRInputDeviceRecord* record) = 0;
    virtual void OnDeviceDisconnected(const XRInputDeviceRecord* record) = 0;
    virtual void OnUpdate(uint32_t updateType) = 0;

protected:
    IXRInputSubsystemListener();
    IXRInputSubsystemListener(const IXRInputSubsystemListener&) = delete;
    IXRInputSubsystemListener& operator=(const IXRInputSubsystemListener&) = delete;
    // OnDeviceConnected for every device the registry lists, in its order.
    void CatchUpConnectedDevices();
};
