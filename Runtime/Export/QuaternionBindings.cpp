/*
 * Computes script quaternion results through typed pointers, leaving the trigonometry and matrix
 * work to engine routines. What is added here is the clamping of t, the choice of the shorter arc,
 * normalisation, and fallbacks for degenerate input. The two Euler conversions share one rotation
 * order and must change together.
 */
#include <cmath>
#include "Runtime/Export/MathBindings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// Shared by the Euler conversion and look rotation as the limit below which a length is not
// divided by.
constexpr float kMinimumLength = 0.00001f;

float Clamp01(float t)
{
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// ((x·x + y·y) + z·z) + w·w, in that order.
float Length(const Quaternionf& q)
{
    return std::sqrt(((q.x * q.x + q.y * q.y) + q.z * q.z) + q.w * q.w);
}
} // namespace

void Quaternion_FromToRotation_Injected(const Vector3f* from, const Vector3f* to, Quaternionf* result)
{
    *result = FromToRotation(*from, *to);
}

void Quaternion_Inverse_Injected(const Quaternionf* rotation, Quaternionf* result)
{
    // The conjugate: the inverse of unit quaternions, which is all scripts pass.
    *result = Conjugate(*rotation);
}

void Quaternion_Lerp_Injected(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* result)
{
    t = Clamp01(t);
    const float dot = ((a->x * b->x + a->y * b->y) + a->z * b->z) + a->w * b->w;
    // Flipping b when the dot product is negative picks the nearer of its two representations.
    // Without it, blending (0, 0, 0, 1) with (0, 0, 0, -1) at t = 0.5 would give all zeros, and
    // the division below would give NaN.
    const Quaternionf target = dot < 0.0f ? Quaternionf(-b->x, -b->y, -b->z, -b->w) : *b;
    const Quaternionf r(a->x + (target.x - a->x) * t, a->y + (target.y - a->y) * t, a->z + (target.z - a->z) * t,
                        a->w + (target.w - a->w) * t);
    // The result is written only after a and b have been read in full, so it may share storage
    // with either.
    const float length = Length(r);
    *result = Quaternionf(r.x / length, r.y / length, r.z / length, r.w / length);
}

void Quaternion_Internal_FromEulerRad_Injected(const Vector3f* euler, Quaternionf* result)
{
    *result = EulerToQuaternion(*euler, kOrderZXY);
}

void Quaternion_Internal_ToEulerRad_Injected(const Quaternionf* rotation, Vector3f* result)
{
    const float length = Length(*rotation);
    // Scaled input gives the same angles as its unit form: (0, 0, 0, 2) is divided by 2 and
    // converts as the identity.
    const Quaternionf unit = length < kMinimumLength ? Quaternionf::identity()
                                                     : Quaternionf(rotation->x / length, rotation->y / length,
                                                                   rotation->z / length, rotation->w / length);
    *result = QuaternionToEuler(unit, kOrderZXY);
}

void Quaternion_LookRotation_Injected(const Vector3f* forward, const Vector3f* upwards, Quaternionf* result)
{
    Quaternionf rotation = Quaternionf::identity();
    // Failure alone does not say why, so the length of forward separates a usable direction from a
    // zero one.
    if (!LookRotationToQuaternion(*forward, *upwards, rotation))
    {
        const float length = Magnitude(*forward);
        if (length > kMinimumLength)
        {
            // No up direction fits (forward parallel to it): the shortest turn of the forward
            // axis onto the direction.
            Matrix3x3f turn;
            // Upwards plays no part in this turn, so the roll around the direction is whatever the
            // shortest turn gives.
            FromToRotationMatrix(Vector3f::zAxis, *forward / length, turn);
            rotation = MatrixToQuaternion(turn);
        }
        else
        {
            // A zero direction is logged and not raised; the script receives the identity.
            DebugStringToFile("Look rotation viewing vector is zero", "Runtime/Math/MathScripting", 85, kLogModeLog);
            rotation = Quaternionf::identity();
        }
    }
    *result = rotation;
}
