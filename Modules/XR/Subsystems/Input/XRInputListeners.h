#pragma once
// The engine's five listeners of the XR input registry, created together at start-up in this
// order (their order in the registry): the disconnected-device store, the connection events, the
// tracking nodes, the legacy input bridge and the input-system bridge.
#include "Modules/XR/Subsystems/Input/XRDisconnectedDeviceInfo.h"
#include "Modules/XR/Subsystems/Input/XRInputDevices.h"
#include "Modules/XR/Subsystems/Input/XRInputManager.h"
#include "Modules/XR/Subsystems/Input/XRInputToISX.h"
#include "Modules/XR/Subsystems/Input/XRInputTracking.h"

struct XRInputListeners
{
    XRDisconnectedDeviceInfo disconnectedDevices;
    XRInputDevices devices;
    XRInputTracking tracking;
    XRInputManager legacyInput;
    XRInputToISX inputSystem;
};

// Null before start-up and after shutdown.
XRInputListeners* GetXRInputListeners();
