/*
 * Holds one process-wide set of motion readings: each setter overwrites one field, and the getter
 * returns a reference, so a caller that keeps it sees later writes.
 */
#include "PlatformDependent/iPhonePlayer/MotionSensorSnapshot.h"

namespace
{
MotionSensorSnapshot& Snapshot()
{
    // Built on first use, so a read before any setter gets the struct's defaults.
    static MotionSensorSnapshot snapshot;
    return snapshot;
}
} // namespace

void SetGyroRotationRate(float x, float y, float z)
{
    Snapshot().gyroRotationRate = Vector3f(x, y, z);
}

void SetMotionRotationRate(float x, float y, float z)
{
    Snapshot().motionRotationRate = Vector3f(x, y, z);
}

void SetUserAcceleration(float x, float y, float z)
{
    Snapshot().userAcceleration = Vector3f(x, y, z);
}

void SetGravity(float x, float y, float z)
{
    Snapshot().gravity = Vector3f(x, y, z);
}

void SetAttitude(float x, float y, float z, float w)
{
    Snapshot().attitude = Quaternionf(x, y, z, w);
}

const MotionSensorSnapshot& GetMotionSensorSnapshot()
{
    return Snapshot();
}
