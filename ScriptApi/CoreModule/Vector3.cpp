/*
 * Implements the three-component vector for scripts, from arithmetic and comparison to
 * interpolation and damped motion, and registers it with the script runtime. Nearly all of it is
 * computed here; Slerp goes to the engine through an internal call, and the short SmoothDamp takes
 * its time step from Time. Length-based methods build on each other: Distance and Normalize use
 * Magnitude, and get_normalized uses Normalize. The constants are filled by StaticConstructor, and
 * their getters request the class constructor check before reading. SmoothDamp carries state
 * between calls only in the caller's velocity.
 */
#include "ScriptApi/CoreModule/Vector3.h"
#include <cmath>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Time.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"

namespace TevraEngine
{
Vector3 Vector3::s_Zero;
Vector3 Vector3::s_One;
Vector3 Vector3::s_Up;
Vector3 Vector3::s_Down;
Vector3 Vector3::s_Left;
Vector3 Vector3::s_Right;
Vector3 Vector3::s_Forward;
Vector3 Vector3::s_Back;
Vector3 Vector3::s_PositiveInfinity;
Vector3 Vector3::s_NegativeInfinity;

namespace
{
// The pointer type has to agree with the signature text: vectors travel by address, the float by
// value, and the result comes back through the last pointer.
InternalCall<void (*)(const void*, const void*, float, void*)>
    s_Slerp("TevraEngine.Vector3::Slerp_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&,System.Single,TevraEngine."
            "Vector3&)");

Vector3 Make(float x, float y, float z)
{
    return Vector3{x, y, z};
}
} // namespace

void Vector3::Ctor(float x, float y, float z)
{
    this->x = x;
    this->y = y;
    this->z = z;
}

// A separate C++ name for the two-argument script constructor; z must be written here because the
// storage may hold anything before.
void Vector3::CtorXY(float x, float y)
{
    this->x = x;
    this->y = y;
    this->z = 0.0f;
}

Vector3 Vector3::op_Addition(Vector3 a, Vector3 b)
{
    return Make(a.x + b.x, a.y + b.y, a.z + b.z);
}

Vector3 Vector3::op_Subtraction(Vector3 a, Vector3 b)
{
    return Make(a.x - b.x, a.y - b.y, a.z - b.z);
}

Vector3 Vector3::op_UnaryNegation(Vector3 a)
{
    return Make(-a.x, -a.y, -a.z);
}

Vector3 Vector3::op_Multiply(Vector3 a, float d)
{
    return Make(a.x * d, a.y * d, a.z * d);
}

// Serves the script form d * a. It has its own C++ name but is registered as a second op_Multiply.
Vector3 Vector3::op_MultiplyScalarFirst(float d, Vector3 a)
{
    return Make(a.x * d, a.y * d, a.z * d);
}

Vector3 Vector3::op_Division(Vector3 a, float d)
{
    return Make(a.x / d, a.y / d, a.z / d);
}

// Squared distance against a strict threshold, so vectors that differ slightly count as equal.
// This relation is not transitive: a may equal b and b equal c while a and c are too far apart. A
// NaN difference gives false.
bool Vector3::op_Equality(Vector3 a, Vector3 b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return (dx * dx + dy * dy) + dz * dz < kVectorEqualityThreshold;
}

bool Vector3::op_Inequality(Vector3 a, Vector3 b)
{
    return !op_Equality(a, b);
}

float Vector3::Dot(Vector3 a, Vector3 b)
{
    // The parentheses fix the order of the additions. Float addition is not associative, so
    // another grouping could change the last bits of the result.
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}

float Vector3::get_sqrMagnitude() const
{
    return (x * x + y * y) + z * z;
}

float Vector3::get_magnitude() const
{
    return std::sqrt(get_sqrMagnitude());
}

// Repeats the sum of get_sqrMagnitude with the same grouping, so both ways to a length give the
// same value.
float Vector3::Magnitude(Vector3 v)
{
    return std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
}

float Vector3::Distance(Vector3 a, Vector3 b)
{
    return Magnitude(op_Subtraction(a, b));
}

Vector3 Vector3::Normalize(Vector3 v)
{
    const float m = Magnitude(v);
    // (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). The comparison is written so that a NaN
    // length fails it and falls through to the zero vector, and tiny lengths never reach the
    // division.
    if (m > kNormalizeThreshold)
        return Make(v.x / m, v.y / m, v.z / m);
    return get_zero();
}

Vector3 Vector3::get_normalized() const
{
    return Normalize(*this);
}

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t)
{
    // Clamping keeps the result between a and b: from x = 2 to x = 6, t = 0.25 gives 3, and t =
    // 1.5 counts as 1 and gives 6.
    t = Mathf::Clamp01(t);
    return Make(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

// Hands t to the engine unclamped. The parameters are local copies, so their addresses stay valid
// during the call and the caller's vectors cannot change.
Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t)
{
    Vector3 result{0.0f, 0.0f, 0.0f};
    s_Slerp.Resolve()(&a, &b, t, &result);
    return result;
}

// Moves current towards target like a critically damped spring and returns the new position. In
// one dimension, from 0 to 10 at rest with smoothTime 1, deltaTime 0.5 and infinite maxSpeed:
// omega is 2, x is 1, k is 1 / 2.715 = 0.368, change is -10 and temp is -10. The velocity becomes
// 20 * 0.368 = 7.37 and the position 10 - 20 * 0.368 = 2.63. Pass the same velocity variable on
// the next call.
Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed,
                            float deltaTime)
{
    // The lower bound keeps the division by smoothTime finite when zero or a negative time is
    // passed.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float k = 1.0f / (((x + 1.0f) + x * (x * 0.48f)) + x * (x * (x * 0.235f)));
    Vector3 change = op_Subtraction(current, target);
    // target is moved below when the distance is limited, but the overshoot test needs the real
    // one.
    const Vector3 originalTarget = target;

    const float maxChange = maxSpeed * smoothTime;
    const float squaredChange = change.get_sqrMagnitude();
    // Limits the distance the spring sees, and with it the speed. With maxSpeed 3 and smoothTime
    // 1, a gap of 10 is shortened to 3 in the same direction. Comparing squares avoids the root
    // when no limit applies.
    if (squaredChange > maxChange * maxChange)
    {
        const float length = std::sqrt(squaredChange);
        change = Make(change.x / length * maxChange, change.y / length * maxChange, change.z / length * maxChange);
    }
    // Follows the shortened change, so the spring aims at a point at most maxChange from current;
    // without a limit this is the old target again, up to rounding.
    target = op_Subtraction(current, change);

    // Must be computed from the incoming velocity, before the next statement overwrites it; the
    // output then uses temp and not the new velocity.
    const Vector3 temp = Make((velocity.x + omega * change.x) * deltaTime, (velocity.y + omega * change.y) * deltaTime,
                              (velocity.z + omega * change.z) * deltaTime);
    velocity =
        Make((velocity.x - omega * temp.x) * k, (velocity.y - omega * temp.y) * k, (velocity.z - omega * temp.z) * k);
    Vector3 output = Make(target.x + (change.x + temp.x) * k, target.y + (change.y + temp.y) * k,
                          target.z + (change.z + temp.z) * k);

    // Never overshoot: a step that would pass the target lands on it and stops.
    if (Dot(op_Subtraction(originalTarget, current), op_Subtraction(output, originalTarget)) > 0.0f)
    {
        output = originalTarget;
        // output was just set to the target, so the differences are zero and the motion stops.
        velocity = Make((output.x - originalTarget.x) / deltaTime, (output.y - originalTarget.y) / deltaTime,
                        (output.z - originalTarget.z) / deltaTime);
    }
    return output;
}

Vector3 Vector3::SmoothDampShort(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime)
{
    const float deltaTime = Time::get_deltaTime();
    // An infinite maxSpeed makes maxChange infinite, so the distance limit does not apply to
    // finite gaps.
    return SmoothDamp(current, target, velocity, smoothTime, INFINITY, deltaTime);
}

// Maps 0, 1, 2 to x, y, z. The default case has no return value, so it relies on the raise call
// not coming back.
float Vector3::get_Item(int32_t index) const
{
    switch (index)
    {
        case 0: return x;
        case 1: return y;
        case 2: return z;
        default: osk::RaiseIndexOutOfRangeException();
    }
}

// An index outside 0 to 2 raises before anything is written, so the vector keeps its value.
void Vector3::set_Item(int32_t index, float value)
{
    switch (index)
    {
        case 0: x = value; break;
        case 1: y = value; break;
        case 2: z = value; break;
        default: osk::RaiseIndexOutOfRangeException();
    }
}

// Exact comparison of each component: +0 equals -0, and a vector holding a NaN does not equal
// itself.
bool Vector3::Equals(Vector3 other) const
{
    return x == other.x && y == other.y && z == other.z;
}

bool Vector3::EqualsObject(osk::Object* other) const
{
    // Rejects null and other types before the unboxed address is read as a Vector3.
    if (!IsBoxOf(other, GetClass()))
        return false;
    return Equals(*static_cast<const Vector3*>(osk::Unbox(other)));
}

// Each component is shifted differently so that swapped values hash differently; a lone 1 gives
// 0x3F800000 in x, 0xFE000000 in y and 0x0FE00000 in z. The right shift acts on a signed value and
// carries the sign bit along.
int32_t Vector3::GetHashCode() const
{
    return FloatHash(x) ^ ShiftLeft(FloatHash(y), 2) ^ (FloatHash(z) >> 2);
}

osk::String* Vector3::ToString() const
{
    return FormatFloats("({0:F1}, {1:F1}, {2:F1})", {x, y, z});
}

Vector3 Vector3::get_zero()
{
    // Runs before the static is read, here and in the getters below; a constant read too early
    // would still be all zeros.
    RunClassConstructorCheck(GetClass());
    return s_Zero;
}
Vector3 Vector3::get_one()
{
    RunClassConstructorCheck(GetClass());
    return s_One;
}
Vector3 Vector3::get_up()
{
    RunClassConstructorCheck(GetClass());
    return s_Up;
}
Vector3 Vector3::get_down()
{
    RunClassConstructorCheck(GetClass());
    return s_Down;
}
Vector3 Vector3::get_left()
{
    RunClassConstructorCheck(GetClass());
    return s_Left;
}
Vector3 Vector3::get_right()
{
    RunClassConstructorCheck(GetClass());
    return s_Right;
}
Vector3 Vector3::get_forward()
{
    RunClassConstructorCheck(GetClass());
    return s_Forward;
}
Vector3 Vector3::get_back()
{
    RunClassConstructorCheck(GetClass());
    return s_Back;
}

// Y is up and z is forward. The infinity vectors have no getter and reach scripts through their
// registered fields.
void Vector3::StaticConstructor()
{
    s_Zero = Make(0.0f, 0.0f, 0.0f);
    s_One = Make(1.0f, 1.0f, 1.0f);
    s_Up = Make(0.0f, 1.0f, 0.0f);
    s_Down = Make(0.0f, -1.0f, 0.0f);
    s_Left = Make(-1.0f, 0.0f, 0.0f);
    s_Right = Make(1.0f, 0.0f, 0.0f);
    s_Forward = Make(0.0f, 0.0f, 1.0f);
    s_Back = Make(0.0f, 0.0f, -1.0f);
    s_PositiveInfinity = Make(INFINITY, INFINITY, INFINITY);
    s_NegativeInfinity = Make(-INFINITY, -INFINITY, -INFINITY);
}

OSK_DEFINE_CLASS(Vector3, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_FIELD(x);
    OSK_FIELD(y);
    OSK_FIELD(z);
    d.Field("zeroVector", &Vector3::s_Zero, osk::kInitOnly);
    d.Field("oneVector", &Vector3::s_One, osk::kInitOnly);
    d.Field("upVector", &Vector3::s_Up, osk::kInitOnly);
    d.Field("downVector", &Vector3::s_Down, osk::kInitOnly);
    d.Field("leftVector", &Vector3::s_Left, osk::kInitOnly);
    d.Field("rightVector", &Vector3::s_Right, osk::kInitOnly);
    d.Field("forwardVector", &Vector3::s_Forward, osk::kInitOnly);
    d.Field("backVector", &Vector3::s_Back, osk::kInitOnly);
    d.Field("positiveInfinityVector", &Vector3::s_PositiveInfinity, osk::kInitOnly);
    d.Field("negativeInfinityVector", &Vector3::s_NegativeInfinity, osk::kInitOnly);
    d.ClassConstructor(&Vector3::StaticConstructor);
    OSK_METHOD_NAMED(".ctor", Ctor, "x", "y", "z");
    OSK_METHOD_NAMED(".ctor", CtorXY, "x", "y");
    OSK_METHOD(op_Addition, "a", "b");
    OSK_METHOD(op_Subtraction, "a", "b");
    OSK_METHOD(op_UnaryNegation, "a");
    OSK_METHOD(op_Multiply, "a", "d");
    // Shares the script name with the line above; the parameter types, float first or vector
    // first, tell the overloads apart.
    OSK_METHOD_NAMED("op_Multiply", op_MultiplyScalarFirst, "d", "a");
    OSK_METHOD(op_Division, "a", "d");
    OSK_METHOD(op_Equality, "lhs", "rhs");
    OSK_METHOD(op_Inequality, "lhs", "rhs");
    OSK_METHOD(Dot, "lhs", "rhs");
    OSK_METHOD(get_sqrMagnitude);
    OSK_METHOD(get_magnitude);
    OSK_METHOD(Magnitude, "vector");
    OSK_METHOD(Distance, "a", "b");
    OSK_METHOD(Normalize, "value");
    OSK_METHOD(get_normalized);
    OSK_METHOD(Lerp, "a", "b", "t");
    OSK_METHOD(Slerp, "a", "b", "t");
    OSK_METHOD(SmoothDamp, "current", "target", "currentVelocity", "smoothTime", "maxSpeed", "deltaTime");
    // The four-argument overload of the script's SmoothDamp, under a C++ name of its own.
    OSK_METHOD_NAMED("SmoothDamp", SmoothDampShort, "current", "target", "currentVelocity", "smoothTime");
    OSK_METHOD(get_Item, "index");
    OSK_METHOD(set_Item, "index", "value");
    OSK_METHOD_NAMED("Equals", EqualsObject, "other", osk::kVirtual);
    OSK_METHOD(Equals, "other");
    OSK_METHOD(GetHashCode, osk::kVirtual);
    OSK_METHOD(ToString, osk::kVirtual);
    OSK_METHOD(get_zero);
    OSK_METHOD(get_one);
    OSK_METHOD(get_up);
    OSK_METHOD(get_down);
    OSK_METHOD(get_left);
    OSK_METHOD(get_right);
    OSK_METHOD(get_forward);
    OSK_METHOD(get_back);
}
} // namespace TevraEngine
