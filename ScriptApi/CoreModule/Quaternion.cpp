#include "ScriptApi/CoreModule/Quaternion.h"
#include <cmath>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"

namespace TevraEngine
{
osk::Class* Quaternion::s_Class = nullptr;
Quaternion Quaternion::s_Identity;

namespace
{
constexpr float kNearlyEqualDot = 0.999999f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kEulerLowerBound = -0.005729578f;
constexpr float kEulerUpperBound = 359.99426f;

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

float WrapDegrees(float c)
{
    if (c < kEulerLowerBound)
        return c + 360.0f;
    if (c > kEulerUpperBound)
        return c - 360.0f;
    return c;
}
} // namespace

void Quaternion::Ctor(Quaternion* self, float x, float y, float z, float w)
{
    self->x = x;
    self->y = y;
    self->z = z;
    self->w = w;
}

Quaternion Quaternion::get_identity()
{
    RunClassConstructorCheck(s_Class);
    return s_Identity;
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to)
{
    Quaternion result{0.0f, 0.0f, 0.0f, 0.0f};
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

Quaternion Quaternion::LookRotationForward(Vector3 forward)
{
    return LookRotation(forward, Vector3::get_up());
}

Quaternion Quaternion::op_Multiply(Quaternion lhs, Quaternion rhs)
{
    const float x1 = lhs.x, y1 = lhs.y, z1 = lhs.z, w1 = lhs.w;
    const float x2 = rhs.x, y2 = rhs.y, z2 = rhs.z, w2 = rhs.w;
    return Quaternion{((w1 * x2 + x1 * w2) + y1 * z2) - z1 * y2, ((w1 * y2 + y1 * w2) + z1 * x2) - x1 * z2,
                      ((w1 * z2 + z1 * w2) + x1 * y2) - y1 * x2, ((w1 * w2 - x1 * x2) - y1 * y2) - z1 * z2};
}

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

Vector3 Quaternion::get_eulerAngles(const Quaternion* self)
{
    return WrapEulerDegrees(Vector3::op_Multiply(Internal_ToEulerRad(*self), kDegreesPerRadian));
}

Vector3 Quaternion::WrapEulerDegrees(Vector3 euler)
{
    return Vector3{WrapDegrees(euler.x), WrapDegrees(euler.y), WrapDegrees(euler.z)};
}

bool Quaternion::Equals(const Quaternion* self, Quaternion other)
{
    return FloatEquals(self->x, other.x) && FloatEquals(self->y, other.y) && FloatEquals(self->z, other.z) &&
           FloatEquals(self->w, other.w);
}

bool Quaternion::EqualsObject(const Quaternion* self, osk::Object* other)
{
    if (!IsBoxOf(other, s_Class))
        return false;
    return Equals(self, *static_cast<const Quaternion*>(osk::Unbox(other)));
}

int32_t Quaternion::GetHashCode(const Quaternion* self)
{
    return FloatHash(self->x) ^ ShiftLeft(FloatHash(self->y), 2) ^ (FloatHash(self->z) >> 2) ^
           (FloatHash(self->w) >> 1);
}

osk::String* Quaternion::ToString(const Quaternion* self)
{
    return FormatFloats("({0:F5}, {1:F5}, {2:F5}, {3:F5})", {self->x, self->y, self->z, self->w});
}

void Quaternion::StaticConstructor()
{
    s_Identity = Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
}

void Quaternion::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder builder(image, "TevraEngine", "Quaternion", sizeof(osk::Object) + sizeof(Quaternion));
    osk::Class* k = builder.GetClass();
    s_Class = k;
    const osk::Type* q = osk::ByVal(k);
    const osk::Type* v3 = osk::ByVal(Vector3::s_Class);
    const osk::Type* f = osk::ByVal(c.single);
    const osk::Type* b = osk::ByVal(c.boolean);
    builder.ValueType(sizeof(Quaternion))
        .PointerFree()
        .Sealed()
        .Field("x", f, sizeof(osk::Object) + 0)
        .Field("y", f, sizeof(osk::Object) + 4)
        .Field("z", f, sizeof(osk::Object) + 8)
        .Field("w", f, sizeof(osk::Object) + 12)
        .StaticField("identityQuaternion", q, &s_Identity, kStaticField | osk::kFieldAttributeInitOnly)
        .ClassConstructor(&StaticConstructor)
        .Method(".ctor", &osk::InstanceInvoker<&Ctor>::Invoke, osk::ByVal(c.voidClass),
                {{"x", f}, {"y", f}, {"z", f}, {"w", f}})
        .Method("get_identity", &osk::StaticInvoker<&get_identity>::Invoke, q, {}, kPublicStatic)
        .Method("FromToRotation", &osk::StaticInvoker<&FromToRotation>::Invoke, q,
                {{"fromDirection", v3}, {"toDirection", v3}}, kPublicStatic)
        .Method("Inverse", &osk::StaticInvoker<&Inverse>::Invoke, q, {{"rotation", q}}, kPublicStatic)
        .Method("Lerp", &osk::StaticInvoker<&Lerp>::Invoke, q, {{"a", q}, {"b", q}, {"t", f}}, kPublicStatic)
        .Method("Internal_FromEulerRad", &osk::StaticInvoker<&Internal_FromEulerRad>::Invoke, q, {{"euler", v3}},
                kPublicStatic)
        .Method("Internal_ToEulerRad", &osk::StaticInvoker<&Internal_ToEulerRad>::Invoke, v3, {{"rotation", q}},
                kPublicStatic)
        .Method("LookRotation", &osk::StaticInvoker<&LookRotation>::Invoke, q, {{"forward", v3}, {"upwards", v3}},
                kPublicStatic)
        .Method("LookRotation", &osk::StaticInvoker<&LookRotationForward>::Invoke, q, {{"forward", v3}}, kPublicStatic)
        .Method("op_Multiply", &osk::StaticInvoker<&op_Multiply>::Invoke, q, {{"lhs", q}, {"rhs", q}}, kPublicStatic)
        .Method("op_Multiply", &osk::StaticInvoker<&op_MultiplyPoint>::Invoke, v3, {{"rotation", q}, {"point", v3}},
                kPublicStatic)
        .Method("Dot", &osk::StaticInvoker<&Dot>::Invoke, f, {{"a", q}, {"b", q}}, kPublicStatic)
        .Method("IsNearlyEqualDot", &osk::StaticInvoker<&IsNearlyEqualDot>::Invoke, b, {{"dot", f}}, kPublicStatic)
        .Method("op_Equality", &osk::StaticInvoker<&op_Equality>::Invoke, b, {{"lhs", q}, {"rhs", q}}, kPublicStatic)
        .Method("op_Inequality", &osk::StaticInvoker<&op_Inequality>::Invoke, b, {{"lhs", q}, {"rhs", q}},
                kPublicStatic)
        .Method("Angle", &osk::StaticInvoker<&Angle>::Invoke, f, {{"a", q}, {"b", q}}, kPublicStatic)
        .Method("Euler", &osk::StaticInvoker<&Euler>::Invoke, q, {{"x", f}, {"y", f}, {"z", f}}, kPublicStatic)
        .Method("Euler", &osk::StaticInvoker<&EulerVector>::Invoke, q, {{"euler", v3}}, kPublicStatic)
        .Method("get_eulerAngles", &osk::InstanceInvoker<&get_eulerAngles>::Invoke, v3, {})
        .Method("WrapEulerDegrees", &osk::StaticInvoker<&WrapEulerDegrees>::Invoke, v3, {{"euler", v3}}, kPublicStatic)
        .Method("Equals", &osk::InstanceInvoker<&EqualsObject>::Invoke, b, {{"other", osk::ByVal(c.object)}},
                kPublicVirtual)
        .Method("Equals", &osk::InstanceInvoker<&Equals>::Invoke, b, {{"other", q}})
        .Method("GetHashCode", &osk::InstanceInvoker<&GetHashCode>::Invoke, osk::ByVal(c.int32), {}, kPublicVirtual)
        .Method("ToString", &osk::InstanceInvoker<&ToString>::Invoke, osk::ByVal(c.string), {}, kPublicVirtual)
        .Done();
}
} // namespace TevraEngine
