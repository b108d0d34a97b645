/*
 * Ties a listener's lifetime to its place in the registry's listener list, and replays connections
 * made before it existed.
 */
#include "Modules/XR/Subsystems/Input/IXRInputSubsystemListener.h"
#include "Modules/XR/Subsystems/Input/XRInputRegistry.h"

IXRInputSubsystemListener::IXRInputSubsystemListener()
{
    XRInputRegistry::Get().AddListener(this);
}

IXRInputSubsystemListener::~IXRInputSubsystemListener()
{
    // The registry may not exist at this point, and then there is no list to leave.
    if (XRInputRegistry* registry = XRInputRegistry::GetIfCreated())
        registry->RemoveListener(this);
}

void IXRInputSubsystemListener::CatchUpConnectedDevices()
{
    XRInputRegistry& registry = XRInputRegistry::Get();
    const dynamic_array<uint64_t>& devices = registry.GetConnectedDevices();
    for (size_t i = 0; i < devices.size(); ++i)
        if (const XRInputDeviceRecord* record = registry.GetDevice(devices[i]))
            OnDeviceConnected(record);
}
