/*
 * Declares the two-component vector as a plain value that C++ code and the script runtime share.
 * Instance methods work on the components in place, while operators and conversions are static and
 * take their operands by value.
 */
#pragma once
// TevraEngine.Vector2: two single-precision floats, x then y.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
// A forward declaration is enough here, since Vector3 appears only in function signatures.
struct Vector3;

struct Vector2
{
    OSK_STRUCT;
    float x;
    float y;

    static Vector2 s_Zero, s_One, s_Up, s_Down, s_Left, s_Right, s_PositiveInfinity, s_NegativeInfinity;

    // An ordinary method that fills existing storage, not a C++ constructor, which would cost the
    // struct its aggregate form Vector2{x, y}.
    void Ctor(float x, float y);
    static Vector2 op_Addition(Vector2 a, Vector2 b);
    static Vector2 op_Subtraction(Vector2 a, Vector2 b);
    static Vector2 op_Multiply(Vector2 a, float d);
    static Vector2 op_Division(Vector2 a, float d);
    // Approximate, unlike Equals below, which compares exactly.
    static bool op_Equality(Vector2 a, Vector2 b);
    static bool op_Inequality(Vector2 a, Vector2 b);
    static float Dot(Vector2 a, Vector2 b);
    float get_magnitude() const;
    // Unsigned angle in degrees; 0 when either vector is (nearly) zero.
    static float Angle(Vector2 from, Vector2 to);
    static Vector2 FromVector3(Vector3 v);
    static Vector3 ToVector3(Vector2 v);
    bool Equals(Vector2 other) const;
    bool EqualsObject(osk::Object* other) const;
    int32_t GetHashCode() const;
    osk::String* ToString() const;
    static Vector2 get_zero();
    static Vector2 get_one();
    static Vector2 get_right();

    static void StaticConstructor();
};
} // namespace TevraEngine
