#pragma once
// Small helpers the particle vertex generators share.
#include "Runtime/Math/Quaternion.h"

// The camera's roll about its viewing axis: the angle between its up axis and the up axis of the
// shortest rotation from +z to its forward axis, signed by the forward axis (radians).
float ComputeCameraRollAngle(const Quaternionf& cameraRotation);
