#pragma once
// Interface orientations of the shell: codes 1 portrait, 2 upside down, 3 landscape right,
// 4 landscape left, 0 none; a set is a mask with bit (1 << code). The rotation transforms between
// orientations, the orientation a controller is shown in, the orientation a rotation leads to, and
// turning a view so that it shows a given orientation.
#include "Platform/UIKit/CGGeometry.h"

class UIView;
class UIViewController;

// Values above 4 (the engine's autorotation code 5, or anything else) become 1.
int NormalizeOrientation(int orientation);
// Rotation by pi for 2, pi/2 for 3, -pi/2 for 4, identity otherwise.
CGAffineTransform RotationForOrientation(int orientation);
// First undo a's rotation, then apply b's.
CGAffineTransform RotationBetweenOrientations(int a, int b);
// The orientation a controller's window is shown in, from where the screen's interface origin
// falls in the screen's fixed (portrait) space; 1 when the controller has no window.
int ControllerOrientation(UIViewController* controller);
int NormalizedControllerOrientation(UIViewController* controller);
// The orientation after a rotation by transform from current (multiples of 90 degrees). An
// orientation outside 1 to 4 prints "rotation unhandled: %d\n" and stays; any other angle is a
// failed assertion.
int OrientationAfterTransform(int current, const CGAffineTransform& transform);
// Turns view so that, inside controller, it shows target: its transform becomes the rotation
// from the controller's orientation to target, and its bounds the turned size.
void ApplyOrientationToView(UIViewController* controller, UIView* view, int target);
