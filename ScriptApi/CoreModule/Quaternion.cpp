/*
 * Implements the quaternion value type partly in plain float arithmetic and partly through native
 * calls that receive their structs by address and write the answer through a last pointer. Degrees
 * are the unit at the script surface and radians at the native one, so the Euler methods convert
 * on the way in and out. Equality and Angle share one dot product and one threshold, while Equals
 * compares component by component. The identity value is a static that the class constructor
 * fills, so its getter makes sure that the constructor has run.
 */
#include "ScriptApi/CoreModule/Quaternion.h"
#include <cmath>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"

namespace TevraEngine
{
Quaternion Quaternion::s_Identity;

namespace
{
// The comparison against this is strict, so a dot of exactly this value does not count as equal.
constexpr float kNearlyEqualDot = 0.999999f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kEulerLowerBound = -0.005729578f;
constexpr float kEulerUpperBound = 359.99426f;

// The pointer type must agree with the signature text by hand, as the compiler cannot compare
// them. Each & in the text is a pointer here, and the result pointer comes last.
InternalCall<void (*)(const void*, const void*, void*)>
    s_FromToRotation("TevraEngine.Quaternion::FromToRotation_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&,"
                     "TevraEngine.Quaternion&)");
InternalCall<void (*)(const void*, void*)>
    s_Inverse("TevraEngine.Quaternion::Inverse_Injected(TevraEngine.Quaternion&,TevraEngine.Quaternion&)");
InternalCall<void (*)(const void*, const void*, float, void*)>
    s_Lerp("TevraEngine.Quaternion::Lerp_Injected(TevraEngine.Quaternion&,TevraEngine.Quaternion&,System.Single,"
           "TevraEngine.Quaternion&)");
InternalCall<void (*)(const void*, void*)> s_FromEulerRad(
    "TevraEngine.Quaternion::Internal_FromEulerRad_Injected(TevraEngine.Vector3&,TevraEngine.Quaternion&)");
InternalCall<void (*)(const void*, void*)>
    s_ToEulerRad("TevraEngine.Quaternion::Internal_ToEulerRad_Injected(TevraEngine.Quaternion&,TevraEngine.Vector3&)");
InternalCall<void (*)(const void*, const void*, void*)> s_LookRotation(
    "TevraEngine.Quaternion::LookRotation_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&,TevraEngine.Quaternion&)");

// Brings an angle near the 0 to 360 range by at most one turn: -90 becomes 270, but -400 only
// becomes -40. The bounds lie slightly outside zero and slightly below 360, so -0.001 stays as it
// is and 359.999 becomes about -0.001. Callers must therefore expect tiny negative results. A NaN
// fails both tests and is returned unchanged.
float WrapDegrees(float c)
{
    if (c < kEulerLowerBound)
        return c + 360.0f;
    if (c > kEulerUpperBound)
        return c - 360.0f;
    return c;
}
} // namespace

void Quaternion::Ctor(float x, float y, float z, float w)
{
    // The parameters hide the fields of the same name, so this-> is needed; a plain x = x would
    // assign the parameter to itself.
    this->x = x;
    this->y = y;
    this->z = z;
    this->w = w;
}

Quaternion Quaternion::get_identity()
{
    // Without this check a first use could read s_Identity before StaticConstructor has set it,
    // and get four zeros where w should be 1.
    RunClassConstructorCheck(GetClass());
    return s_Identity;
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to)
{
    Quaternion result{0.0f, 0.0f, 0.0f, 0.0f};
    // The addresses are those of this method's own by-value copies, so the caller's vectors stay
    // out of the native function's reach.
    s_FromToRotation.Resolve()(&from, &to, &result);
    return result;
}

Quaternion Quaternion::Inverse(Quaternion rotation)
{
    Quaternion result{0.0f, 0.0f, 0.0f, 0.0f};
    s_Inverse.Resolve()(&rotation, &result);
    return result;
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t)
{
    Quaternion result{0.0f, 0.0f, 0.0f, 0.0f};
    // t is handed on as given; no clamping to the range 0 to 1 happens on this side.
    s_Lerp.Resolve()(&a, &b, t, &result);
    return result;
}

Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
{
    Quaternion result{0.0f, 0.0f, 0.0f, 0.0f};
    s_FromEulerRad.Resolve()(&euler, &result);
    return result;
}

Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
{
    Vector3 result{0.0f, 0.0f, 0.0f};
    s_ToEulerRad.Resolve()(&rotation, &result);
    return result;
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards)
{
    Quaternion result{0.0f, 0.0f, 0.0f, 0.0f};
    s_LookRotation.Resolve()(&forward, &upwards, &result);
    return result;
}

// The script sees this as the one-argument overload of LookRotation, with the world up vector
// filled in.
Quaternion Quaternion::LookRotationForward(Vector3 forward)
{
    return LookRotation(forward, Vector3::get_up());
}

// The product applies rhs first and lhs second when it rotates a point, so the order of the
// operands matters. The result is not normalised, and rounding error can build up over long chains
// of products.
Quaternion Quaternion::op_Multiply(Quaternion lhs, Quaternion rhs)
{
    const float x1 = lhs.x, y1 = lhs.y, z1 = lhs.z, w1 = lhs.w;
    const float x2 = rhs.x, y2 = rhs.y, z2 = rhs.z, w2 = rhs.w;
    return Quaternion{((w1 * x2 + x1 * w2) + y1 * z2) - z1 * y2, ((w1 * y2 + y1 * w2) + z1 * x2) - x1 * z2,
                      ((w1 * z2 + z1 * w2) + x1 * y2) - y1 * x2, ((w1 * w2 - x1 * x2) - y1 * y2) - z1 * z2};
}

// Expands the rotation into the nine terms of a 3x3 matrix and multiplies the point by it, which
// assumes a quaternion of unit length. For 90 degrees about z, (0, 0, 0.7071, 0.7071), zz and wz
// are both about 1, so the point (1, 0, 0) goes to (0, 1, 0). An all-zero quaternion leaves the
// point unchanged, as every product is 0.
Vector3 Quaternion::op_MultiplyPoint(Quaternion rotation, Vector3 point)
{
    const float x2 = rotation.x + rotation.x;
    const float y2 = rotation.y + rotation.y;
    const float z2 = rotation.z + rotation.z;
    const float xx = rotation.x * x2;
    const float yy = rotation.y * y2;
    const float zz = rotation.z * z2;
    const float xy = rotation.x * y2;
    const float xz = rotation.x * z2;
    const float yz = rotation.y * z2;
    const float wx = rotation.w * x2;
    const float wy = rotation.w * y2;
    const float wz = rotation.w * z2;
    const float px = point.x, py = point.y, pz = point.z;
    return Vector3{(px * (1.0f - (yy + zz)) + py * (xy - wz)) + pz * (xz + wy),
                   (px * (xy + wz) + py * (1.0f - (xx + zz))) + pz * (yz - wx),
                   (px * (xz - wy) + py * (yz + wx)) + pz * (1.0f - (xx + yy))};
}

float Quaternion::Dot(Quaternion a, Quaternion b)
{
    return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
}

bool Quaternion::IsNearlyEqualDot(float dot)
{
    return dot > kNearlyEqualDot;
}

// Meaningful for unit quaternions only. A quaternion and its negation describe the same rotation
// but have a dot of -1, so they compare unequal; an all-zero quaternion has a dot of 0 and is not
// even equal to itself. A NaN component also gives false.
bool Quaternion::op_Equality(Quaternion lhs, Quaternion rhs)
{
    return IsNearlyEqualDot(Dot(lhs, rhs));
}

bool Quaternion::op_Inequality(Quaternion lhs, Quaternion rhs)
{
    return !op_Equality(lhs, rhs);
}

float Quaternion::Angle(Quaternion a, Quaternion b)
{
    const float dot = Dot(a, b);
    // Rotations less than about 0.16 degrees apart are reported as exactly 0 when their dot is
    // positive.
    if (IsNearlyEqualDot(dot))
        return 0.0f;
    // A NaN dot takes 1 in the minimum, so its angle is 0.
    return std::acos(Mathf::MinFloat(std::fabs(dot), 1.0f)) * 2.0f * kDegreesPerRadian;
}

Quaternion Quaternion::Euler(float x, float y, float z)
{
    return EulerVector(Vector3{x, y, z});
}

Quaternion Quaternion::EulerVector(Vector3 euler)
{
    return Internal_FromEulerRad(Vector3::op_Multiply(euler, kRadiansPerDegree));
}

// Converts first and wraps second, because the bounds in WrapDegrees are in degrees.
Vector3 Quaternion::get_eulerAngles() const
{
    return WrapEulerDegrees(Vector3::op_Multiply(Internal_ToEulerRad(*this), kDegreesPerRadian));
}

Vector3 Quaternion::WrapEulerDegrees(Vector3 euler)
{
    return Vector3{WrapDegrees(euler.x), WrapDegrees(euler.y), WrapDegrees(euler.z)};
}

bool Quaternion::Equals(Quaternion other) const
{
    return FloatEquals(x, other.x) && FloatEquals(y, other.y) && FloatEquals(z, other.z) && FloatEquals(w, other.w);
}

bool Quaternion::EqualsObject(osk::Object* other) const
{
    // The type test has to precede the unboxing, since the static_cast checks nothing.
    if (!IsBoxOf(other, GetClass()))
        return false;
    return Equals(*static_cast<const Quaternion*>(osk::Unbox(other)));
}

int32_t Quaternion::GetHashCode() const
{
    // The unequal shifts make the position of a component count, so that swapping two values
    // usually changes the hash.
    return FloatHash(x) ^ ShiftLeft(FloatHash(y), 2) ^ (FloatHash(z) >> 2) ^ (FloatHash(w) >> 1);
}

osk::String* Quaternion::ToString() const
{
    return FormatFloats("({0:F5}, {1:F5}, {2:F5}, {3:F5})", {x, y, z, w});
}

void Quaternion::StaticConstructor()
{
    s_Identity = Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
}

OSK_DEFINE_CLASS(Quaternion, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_FIELD(x);
    OSK_FIELD(y);
    OSK_FIELD(z);
    OSK_FIELD(w);
    // Registered with an explicit name because the script's field name differs from the C++ one.
    d.Field("identityQuaternion", &Quaternion::s_Identity, osk::kInitOnly);
    d.ClassConstructor(&Quaternion::StaticConstructor);
    OSK_METHOD_NAMED(".ctor", Ctor, "x", "y", "z", "w");
    OSK_METHOD(get_identity);
    OSK_METHOD(FromToRotation, "fromDirection", "toDirection");
    OSK_METHOD(Inverse, "rotation");
    OSK_METHOD(Lerp, "a", "b", "t");
    OSK_METHOD(Internal_FromEulerRad, "euler");
    OSK_METHOD(Internal_ToEulerRad, "rotation");
    OSK_METHOD(LookRotation, "forward", "upwards");
    // C++ names that differ from the script's are mapped back here, so LookRotationForward,
    // op_MultiplyPoint, EulerVector and EqualsObject appear to scripts as overloads.
    OSK_METHOD_NAMED("LookRotation", LookRotationForward, "forward");
    OSK_METHOD(op_Multiply, "lhs", "rhs");
    OSK_METHOD_NAMED("op_Multiply", op_MultiplyPoint, "rotation", "point");
    OSK_METHOD(Dot, "a", "b");
    OSK_METHOD(IsNearlyEqualDot, "dot");
    OSK_METHOD(op_Equality, "lhs", "rhs");
    OSK_METHOD(op_Inequality, "lhs", "rhs");
    OSK_METHOD(Angle, "a", "b");
    OSK_METHOD(Euler, "x", "y", "z");
    OSK_METHOD_NAMED("Euler", EulerVector, "euler");
    OSK_METHOD(get_eulerAngles);
    OSK_METHOD(WrapEulerDegrees, "euler");
    OSK_METHOD_NAMED("Equals", EqualsObject, "other", osk::kVirtual);
    OSK_METHOD(Equals, "other");
    OSK_METHOD(GetHashCode, osk::kVirtual);
    OSK_METHOD(ToString, osk::kVirtual);
}
} // namespace TevraEngine
