/*
 * Implements the two-component vector for scripts: arithmetic, comparison, angle, hashing and
 * text, plus the registration that makes them visible to the script runtime. Operators build new
 * values through Make and leave their operands alone. The constant vectors live in static fields
 * that StaticConstructor fills, so the getters ask for the class constructor check before they
 * read one. Two notions of equality exist side by side: the operators accept a small distance,
 * while Equals and the hash work on exact components.
 */
#include "ScriptApi/CoreModule/Vector2.h"
#include <cmath>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
Vector2 Vector2::s_Zero;
Vector2 Vector2::s_One;
Vector2 Vector2::s_Up;
Vector2 Vector2::s_Down;
Vector2 Vector2::s_Left;
Vector2 Vector2::s_Right;
Vector2 Vector2::s_PositiveInfinity;
Vector2 Vector2::s_NegativeInfinity;

namespace
{
// Below this product of squared lengths the angle is 0.
constexpr float kAngleThreshold = 1e-15f;
// 180 / pi, to turn the radians of acos into degrees.
constexpr float kDegreesPerRadian = 57.2957802f;

Vector2 Make(float x, float y)
{
    return Vector2{x, y};
}
} // namespace

void Vector2::Ctor(float x, float y)
{
    this->x = x;
    this->y = y;
}

Vector2 Vector2::op_Addition(Vector2 a, Vector2 b)
{
    return Make(a.x + b.x, a.y + b.y);
}

Vector2 Vector2::op_Subtraction(Vector2 a, Vector2 b)
{
    return Make(a.x - b.x, a.y - b.y);
}

Vector2 Vector2::op_Multiply(Vector2 a, float d)
{
    return Make(a.x * d, a.y * d);
}

Vector2 Vector2::op_Division(Vector2 a, float d)
{
    return Make(a.x / d, a.y / d);
}

// Compares the squared distance with the threshold, which saves a square root. The test is strict,
// and a NaN makes it false; infinity minus infinity is NaN, so two infinite vectors do not compare
// equal here although Equals accepts them.
bool Vector2::op_Equality(Vector2 a, Vector2 b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy < kVectorEqualityThreshold;
}

// Being the plain negation, this is true whenever a NaN difference makes op_Equality false.
bool Vector2::op_Inequality(Vector2 a, Vector2 b)
{
    return !op_Equality(a, b);
}

float Vector2::Dot(Vector2 a, Vector2 b)
{
    return a.x * b.x + a.y * b.y;
}

float Vector2::get_magnitude() const
{
    return std::sqrt(x * x + y * y);
}

// Takes the arc cosine of the dot product over the product of the lengths. For (1, 0) and (0, 2),
// d is sqrt(1 * 4) = 2, the dot product is 0, and acos(0) gives 90 degrees.
float Vector2::Angle(Vector2 from, Vector2 to)
{
    // One square root of the product of the squared lengths.
    const float d = std::sqrt((from.x * from.x + from.y * from.y) * (to.x * to.x + to.y * to.y));
    // Leaves before the division below, which a zero vector would turn into 0 / 0.
    if (d < kAngleThreshold)
        return 0.0f;
    // Rounding can carry the quotient of parallel vectors just past 1 or -1, where acos returns
    // NaN; the clamp keeps it in range.
    const float c = Mathf::ClampFloat(Dot(from, to) / d, -1.0f, 1.0f);
    return static_cast<float>(std::acos(static_cast<double>(c))) * kDegreesPerRadian;
}

Vector2 Vector2::FromVector3(Vector3 v)
{
    return Make(v.x, v.y);
}

Vector3 Vector2::ToVector3(Vector2 v)
{
    return Vector3{v.x, v.y, 0.0f};
}

bool Vector2::Equals(Vector2 other) const
{
    return x == other.x && y == other.y;
}

// The exact class test comes first because the cast of the unboxed address is valid for a boxed
// Vector2 alone. Null and boxes of other types give false.
bool Vector2::EqualsObject(osk::Object* other) const
{
    if (!IsBoxOf(other, GetClass()))
        return false;
    return Equals(*static_cast<const Vector2*>(osk::Unbox(other)));
}

// The shift makes the order of the components count: (1, 0) hashes to 0x3F800000 and (0, 1) to
// 0xFE000000. FloatHash maps both zeros to 0, so vectors that are Equals have the same hash.
int32_t Vector2::GetHashCode() const
{
    return FloatHash(x) ^ ShiftLeft(FloatHash(y), 2);
}

osk::String* Vector2::ToString() const
{
    return FormatFloats("({0:F1}, {1:F1})", {x, y});
}

Vector2 Vector2::get_zero()
{
    RunClassConstructorCheck(GetClass());
    return s_Zero;
}

Vector2 Vector2::get_one()
{
    // Without this check an early caller could read s_One while it still holds the zeros of static
    // storage.
    RunClassConstructorCheck(GetClass());
    return s_One;
}

Vector2 Vector2::get_right()
{
    RunClassConstructorCheck(GetClass());
    return s_Right;
}

void Vector2::StaticConstructor()
{
    s_Zero = Make(0.0f, 0.0f);
    s_One = Make(1.0f, 1.0f);
    s_Up = Make(0.0f, 1.0f);
    s_Down = Make(0.0f, -1.0f);
    s_Left = Make(-1.0f, 0.0f);
    s_Right = Make(1.0f, 0.0f);
    s_PositiveInfinity = Make(INFINITY, INFINITY);
    s_NegativeInfinity = Make(-INFINITY, -INFINITY);
}

OSK_DEFINE_CLASS(Vector2, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_FIELD(x);
    OSK_FIELD(y);
    d.Field("zeroVector", &Vector2::s_Zero, osk::kInitOnly);
    d.Field("oneVector", &Vector2::s_One, osk::kInitOnly);
    d.Field("upVector", &Vector2::s_Up, osk::kInitOnly);
    d.Field("downVector", &Vector2::s_Down, osk::kInitOnly);
    d.Field("leftVector", &Vector2::s_Left, osk::kInitOnly);
    d.Field("rightVector", &Vector2::s_Right, osk::kInitOnly);
    d.Field("positiveInfinityVector", &Vector2::s_PositiveInfinity, osk::kInitOnly);
    d.Field("negativeInfinityVector", &Vector2::s_NegativeInfinity, osk::kInitOnly);
    d.ClassConstructor(&Vector2::StaticConstructor);
    OSK_METHOD_NAMED(".ctor", Ctor, "x", "y");
    OSK_METHOD(op_Addition, "a", "b");
    OSK_METHOD(op_Subtraction, "a", "b");
    OSK_METHOD(op_Multiply, "a", "d");
    OSK_METHOD(op_Division, "a", "d");
    OSK_METHOD(op_Equality, "lhs", "rhs");
    OSK_METHOD(op_Inequality, "lhs", "rhs");
    OSK_METHOD(Dot, "lhs", "rhs");
    OSK_METHOD(get_magnitude);
    OSK_METHOD(Angle, "from", "to");
    OSK_METHOD(FromVector3, "v");
    OSK_METHOD(ToVector3, "v");
    // Both overloads carry the script name Equals and are told apart by parameter type; the one
    // taking an object is the virtual one.
    OSK_METHOD_NAMED("Equals", EqualsObject, "other", osk::kVirtual);
    OSK_METHOD(Equals, "other");
    OSK_METHOD(GetHashCode, osk::kVirtual);
    OSK_METHOD(ToString, osk::kVirtual);
    OSK_METHOD(get_zero);
    OSK_METHOD(get_one);
    OSK_METHOD(get_right);
}
} // namespace TevraEngine
