#pragma once
// Turning the device. When the device turns, the system asks the key window's root view
// controller: when it autorotates and supports the new orientation, the controller gets
// viewWillTransitionToSize with the rotation as target transform, the main screen's interface
// orientation changes, the window takes the turned screen bounds (its views lay out), and the
// coordinator's completions run. Orientation codes as UIInterfaceOrientation. Main thread only.
#include "Platform/UIKit/CGGeometry.h"

class UIWindow;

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
// After the root controller's orientations changed: turns the interface to the device's
// orientation when allowed, else, when the current one is no longer allowed, to the first
// allowed one (portrait, upside down, landscape right, landscape left). True when it turned.
bool AttemptRotationToDeviceOrientation();
// A window's new root controller that does not support the interface's orientation turns the
// interface at once (no transition is announced) to the device's orientation if it supports that,
// else to its first supported one. Nothing for a window that is not the key window.
void FitInterfaceToRootController(UIWindow* window);
// Back to portrait (tests).
void ResetDeviceOrientation();
} // namespace uikit
