/*
 * Declares the record of motion readings, the setters that each replace one field, and the getter
 * for the whole record.
 */
#pragma once
// The latest motion-sensor values the shell reported: it refreshes them every frame.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct MotionSensorSnapshot
{
    Vector3f gyroRotationRate{0.0f, 0.0f, 0.0f};
    Vector3f motionRotationRate{0.0f, 0.0f, 0.0f};
    Vector3f userAcceleration{0.0f, 0.0f, 0.0f};
    Vector3f gravity{0.0f, 0.0f, 0.0f};
    // Order x, y, z, w: the identity rotation until SetAttitude is first called.
    Quaternionf attitude{0.0f, 0.0f, 0.0f, 1.0f};
};

void SetGyroRotationRate(float x, float y, float z);
void SetMotionRotationRate(float x, float y, float z);
void SetUserAcceleration(float x, float y, float z);
void SetGravity(float x, float y, float z);
void SetAttitude(float x, float y, float z, float w);
const MotionSensorSnapshot& GetMotionSensorSnapshot();
