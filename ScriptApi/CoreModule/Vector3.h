#pragma once
// TevraEngine.Vector3: three single-precision floats, x, y, z. Every operation evaluates in
// single precision in the order written, so that results match bit for bit.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct Vector3
{
    OSK_STRUCT;
    float x;
    float y;
    float z;

    static Vector3 s_Zero, s_One, s_Up, s_Down, s_Left, s_Right, s_Forward, s_Back, s_PositiveInfinity,
        s_NegativeInfinity;

    void Ctor(float x, float y, float z);
    void CtorXY(float x, float y);
    static Vector3 op_Addition(Vector3 a, Vector3 b);
    static Vector3 op_Subtraction(Vector3 a, Vector3 b);
    static Vector3 op_UnaryNegation(Vector3 a);
    static Vector3 op_Multiply(Vector3 a, float d);
    static Vector3 op_MultiplyScalarFirst(float d, Vector3 a);
    static Vector3 op_Division(Vector3 a, float d);
    static bool op_Equality(Vector3 a, Vector3 b);
    static bool op_Inequality(Vector3 a, Vector3 b);
    static float Dot(Vector3 a, Vector3 b);
    float get_sqrMagnitude() const;
    float get_magnitude() const;
    static float Magnitude(Vector3 v);
    static float Distance(Vector3 a, Vector3 b);
    // The vector divided by its length, or zero when the length is not above 1e-5 (or NaN).
    static Vector3 Normalize(Vector3 v);
    Vector3 get_normalized() const;
    static Vector3 Lerp(Vector3 a, Vector3 b, float t);
    static Vector3 Slerp(Vector3 a, Vector3 b, float t);
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed,
                              float deltaTime);
    // maxSpeed infinite, deltaTime the frame's time step.
    static Vector3 SmoothDampShort(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime);
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    bool Equals(Vector3 other) const;
    bool EqualsObject(osk::Object* other) const;
    int32_t GetHashCode() const;
    osk::String* ToString() const;
    static Vector3 get_zero();
    static Vector3 get_one();
    static Vector3 get_up();
    static Vector3 get_down();
    static Vector3 get_left();
    static Vector3 get_right();
    static Vector3 get_forward();
    static Vector3 get_back();

    static void StaticConstructor();
};
} // namespace TevraEngine
