/*
 * Computes script quaternion results from values passed by untyped address: each pointer is cast
 * to the engine's type and most of the mathematics is left to engine routines. Interpolation and
 * the conversion to Euler angles normalise through one length helper, while the inverse does not
 * normalise. Both Euler conversions must keep the same rotation order, or angles would not convert
 * back to the same rotation. Look rotation tries the engine's routine first and then falls back by
 * the length of the direction.
 */
#include <cmath>
#include "Runtime/Export/Math/MathBindings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// Anything shorter counts as having no direction, and dividing by its length is avoided.
constexpr float kMinimumLength = 0.00001f;

float Clamp01(float t)
{
    // NaN fails both comparisons and passes through unchanged.
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// ((x·x + y·y) + z·z) + w·w, in that order.
float Length(const Quaternionf& q)
{
    return std::sqrt(((q.x * q.x + q.y * q.y) + q.z * q.z) + q.w * q.w);
}
} // namespace

void Quaternion_FromToRotation_Injected(const void* fromAddress, const void* toAddress, void* resultAddress)
{
    const Vector3f* from = static_cast<const Vector3f*>(fromAddress);
    const Vector3f* to = static_cast<const Vector3f*>(toAddress);
    Quaternionf* result = static_cast<Quaternionf*>(resultAddress);
    *result = FromToRotation(*from, *to);
}

void Quaternion_Inverse_Injected(const void* rotationAddress, void* resultAddress)
{
    const Quaternionf* rotation = static_cast<const Quaternionf*>(rotationAddress);
    Quaternionf* result = static_cast<Quaternionf*>(resultAddress);
    // The conjugate: the inverse of unit quaternions, which is all scripts pass.
    *result = Conjugate(*rotation);
}

void Quaternion_Lerp_Injected(const void* aAddress, const void* bAddress, float t, void* resultAddress)
{
    const Quaternionf* a = static_cast<const Quaternionf*>(aAddress);
    const Quaternionf* b = static_cast<const Quaternionf*>(bAddress);
    Quaternionf* result = static_cast<Quaternionf*>(resultAddress);
    t = Clamp01(t);
    const float dot = ((a->x * b->x + a->y * b->y) + a->z * b->z) + a->w * b->w;
    // A quaternion and its negation are the same rotation, so a negative dot product flips b to
    // take the shorter way. With a = (0, 0, 0, 1) and b = (0, 0, 0, -1) the dot is -1, the target
    // becomes a, and every t gives a.
    const Quaternionf target = dot < 0.0f ? Quaternionf(-b->x, -b->y, -b->z, -b->w) : *b;
    const Quaternionf r(a->x + (target.x - a->x) * t, a->y + (target.y - a->y) * t, a->z + (target.z - a->z) * t,
                        a->w + (target.w - a->w) * t);
    // A straight blend of unit quaternions falls inside the unit sphere: halfway from (0, 0, 0, 1)
    // to (0, 0, 1, 0) is (0, 0, 0.5, 0.5), of length 0.7071. For unit inputs the flip above keeps
    // the length from dropping below that, so the division has no zero to meet.
    const float length = Length(r);
    *result = Quaternionf(r.x / length, r.y / length, r.z / length, r.w / length);
}

void Quaternion_Internal_FromEulerRad_Injected(const void* eulerAddress, void* resultAddress)
{
    const Vector3f* euler = static_cast<const Vector3f*>(eulerAddress);
    Quaternionf* result = static_cast<Quaternionf*>(resultAddress);
    *result = EulerToQuaternion(*euler, kOrderZXY);
}

void Quaternion_Internal_ToEulerRad_Injected(const void* rotationAddress, void* resultAddress)
{
    const Quaternionf* rotation = static_cast<const Quaternionf*>(rotationAddress);
    Vector3f* result = static_cast<Vector3f*>(resultAddress);
    const float length = Length(*rotation);
    // A near-zero quaternion, such as a default-initialised one, reads as no rotation instead of
    // dividing by its length.
    const Quaternionf unit = length < kMinimumLength ? Quaternionf::identity()
                                                     : Quaternionf(rotation->x / length, rotation->y / length,
                                                                   rotation->z / length, rotation->w / length);
    *result = QuaternionToEuler(unit, kOrderZXY);
}

void Quaternion_LookRotation_Injected(const void* forwardAddress, const void* upwardsAddress, void* resultAddress)
{
    const Vector3f* forward = static_cast<const Vector3f*>(forwardAddress);
    const Vector3f* upwards = static_cast<const Vector3f*>(upwardsAddress);
    Quaternionf* result = static_cast<Quaternionf*>(resultAddress);
    Quaternionf rotation = Quaternionf::identity();
    if (!LookRotationToQuaternion(*forward, *upwards, rotation))
    {
        const float length = Magnitude(*forward);
        if (length > kMinimumLength)
        {
            // No up direction fits (forward parallel to it): the shortest turn of the forward
            // axis onto the direction.
            Matrix3x3f turn;
            // The direction goes in at unit length, to match the unit axis: (0, 5, 0) becomes (0,
            // 1, 0).
            FromToRotationMatrix(Vector3f::zAxis, *forward / length, turn);
            rotation = MatrixToQuaternion(turn);
        }
        else
        {
            DebugStringToFile("Look rotation viewing vector is zero", "Runtime/Math/MathScripting", 85, kLogModeLog);
            rotation = Quaternionf::identity();
        }
    }
    *result = rotation;
}
