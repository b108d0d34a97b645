#pragma once
// TevraEngine.Quaternion: four floats x, y, z, w (w the scalar part). Products, rotation of
// points, the dot product, equality, angles and Euler wrapping run here with separate multiplies
// and adds in the order written; the rotations that need normalisation or trigonometry of their
// own are internal calls.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
struct Quaternion
{
    OSK_STRUCT;
    float x;
    float y;
    float z;
    float w;

    static Quaternion s_Identity;

    void Ctor(float x, float y, float z, float w);
    static Quaternion get_identity();
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    static Quaternion Inverse(Quaternion rotation);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion Internal_FromEulerRad(Vector3 euler);
    static Vector3 Internal_ToEulerRad(Quaternion rotation);
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards);
    static Quaternion LookRotationForward(Vector3 forward);
    static Quaternion op_Multiply(Quaternion lhs, Quaternion rhs);
    static Vector3 op_MultiplyPoint(Quaternion rotation, Vector3 point);
    static float Dot(Quaternion a, Quaternion b);
    static bool IsNearlyEqualDot(float dot);
    static bool op_Equality(Quaternion lhs, Quaternion rhs);
    static bool op_Inequality(Quaternion lhs, Quaternion rhs);
    static float Angle(Quaternion a, Quaternion b);
    static Quaternion Euler(float x, float y, float z);
    static Quaternion EulerVector(Vector3 euler);
    Vector3 get_eulerAngles() const;
    static Vector3 WrapEulerDegrees(Vector3 euler);
    bool Equals(Quaternion other) const;
    bool EqualsObject(osk::Object* other) const;
    int32_t GetHashCode() const;
    osk::String* ToString() const;

    static void StaticConstructor();
};
} // namespace TevraEngine
