#pragma once
// TevraEngine.Vector3: three single-precision floats, x, y, z. Every operation evaluates in
// single precision in the order written, so that results match bit for bit.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
struct Class;
struct Image;
} // namespace osk

namespace TevraEngine
{
struct Vector3
{
    float x;
    float y;
    float z;

    static osk::Class* s_Class;
    static Vector3 s_Zero, s_One, s_Up, s_Down, s_Left, s_Right, s_Forward, s_Back, s_PositiveInfinity,
        s_NegativeInfinity;

    static void Ctor(Vector3* self, float x, float y, float z);
    static void CtorXY(Vector3* self, float x, float y);
    static Vector3 op_Addition(Vector3 a, Vector3 b);
    static Vector3 op_Subtraction(Vector3 a, Vector3 b);
    static Vector3 op_UnaryNegation(Vector3 a);
    static Vector3 op_Multiply(Vector3 a, float d);
    static Vector3 op_MultiplyScalarFirst(float d, Vector3 a);
    static Vector3 op_Division(Vector3 a, float d);
    static bool op_Equality(Vector3 a, Vector3 b);
    static bool op_Inequality(Vector3 a, Vector3 b);
    static float Dot(Vector3 a, Vector3 b);
    static float get_sqrMagnitude(const Vector3* self);
    static float get_magnitude(const Vector3* self);
    static float Magnitude(Vector3 v);
    static float Distance(Vector3 a, Vector3 b);
    // The vector divided by its length, or zero when the length is not above 1e-5 (or NaN).
    static Vector3 Normalize(Vector3 v);
    static Vector3 get_normalized(const Vector3* self);
    static Vector3 Lerp(Vector3 a, Vector3 b, float t);
    static Vector3 Slerp(Vector3 a, Vector3 b, float t);
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed,
                              float deltaTime);
    // maxSpeed infinite, deltaTime the frame's time step.
    static Vector3 SmoothDampShort(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime);
    static float get_Item(const Vector3* self, int32_t index);
    static void set_Item(Vector3* self, int32_t index, float value);
    static bool Equals(const Vector3* self, Vector3 other);
    static bool EqualsObject(const Vector3* self, osk::Object* other);
    static int32_t GetHashCode(const Vector3* self);
    static osk::String* ToString(const Vector3* self);
    static Vector3 get_zero();
    static Vector3 get_one();
    static Vector3 get_up();
    static Vector3 get_down();
    static Vector3 get_left();
    static Vector3 get_right();
    static Vector3 get_forward();
    static Vector3 get_back();

    static void StaticConstructor();
    static void Define(osk::Image& image);
};
} // namespace TevraEngine
