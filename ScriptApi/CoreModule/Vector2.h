#pragma once
// TevraEngine.Vector2: two single-precision floats, x then y.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
struct Class;
struct Image;
} // namespace osk

namespace TevraEngine
{
struct Vector3;

struct Vector2
{
    float x;
    float y;

    static osk::Class* s_Class;
    static Vector2 s_Zero, s_One, s_Up, s_Down, s_Left, s_Right, s_PositiveInfinity, s_NegativeInfinity;

    static void Ctor(Vector2* self, float x, float y);
    static Vector2 op_Addition(Vector2 a, Vector2 b);
    static Vector2 op_Subtraction(Vector2 a, Vector2 b);
    static Vector2 op_Multiply(Vector2 a, float d);
    static Vector2 op_Division(Vector2 a, float d);
    static bool op_Equality(Vector2 a, Vector2 b);
    static bool op_Inequality(Vector2 a, Vector2 b);
    static float Dot(Vector2 a, Vector2 b);
    static float get_magnitude(const Vector2* self);
    // Unsigned angle in degrees; 0 when either vector is (nearly) zero.
    static float Angle(Vector2 from, Vector2 to);
    static Vector2 FromVector3(Vector3 v);
    static Vector3 ToVector3(Vector2 v);
    static bool Equals(const Vector2* self, Vector2 other);
    static bool EqualsObject(const Vector2* self, osk::Object* other);
    static int32_t GetHashCode(const Vector2* self);
    static osk::String* ToString(const Vector2* self);
    static Vector2 get_zero();
    static Vector2 get_one();
    static Vector2 get_right();

    static void StaticConstructor();
    static void Define(osk::Image& image);
};
} // namespace TevraEngine
