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
    float x;
    float y;
    float z;
    float w;

    static osk::Class* s_Class;
    static Quaternion s_Identity;

    static void Ctor(Quaternion* self, float x, float y, float z, float w);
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
    static Vector3 get_eulerAngles(const Quaternion* self);
    static Vector3 WrapEulerDegrees(Vector3 euler);
    static bool Equals(const Quaternion* self, Quaternion other);
    static bool EqualsObject(const Quaternion* self, osk::Object* other);
    static int32_t GetHashCode(const Quaternion* self);
    static osk::String* ToString(const Quaternion* self);

    static void StaticConstructor();
    static void Define(osk::Image& image);
};
} // namespace TevraEngine
