#pragma once
// Turning the device. When the device turns, the system asks the key window's root view
// controller: when it autorotates and supports the new orientation, the controller gets
// viewWillTransitionToSize with the rotation as target transform, the main screen's interface
// orientation changes, the window takes the turned screen bounds (its views lay out), and the
// coordinator's completions run. Orientation codes as UIInterfaceOrientation. Main thread only.
#include "Platform/UIKit/CGGeometry.h"

namespace uikit
{
// The rotation that takes an interface in orientation from to orientation to: the angle of to
// less the angle of from, where portrait is 0, upside down pi, landscape right pi/2 and
// landscape left -pi/2.
CGAffineTransform InterfaceRotation(int from, int to);
// The device turns to orientation (1 to 4; other values are ignored and answer false). True when
// the interface turned with it.
bool RotateDevice(int orientation);
// The orientation the device is held in (portrait at start).
int DeviceOrientation();
// Turns the interface to orientation when the root controller allows it; true when it turned.
bool RotateInterface(int orientation);
// Back to portrait (tests).
void ResetDeviceOrientation();
} // namespace uikit
