#include "ScriptApi/CoreModule/Vector3.h"
#include <cmath>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Time.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"

namespace TevraEngine
{
osk::Class* Vector3::s_Class = nullptr;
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
InternalCall<void (*)(const void*, const void*, float, void*)>
    s_Slerp("TevraEngine.Vector3::Slerp_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&,System.Single,TevraEngine."
            "Vector3&)");

Vector3 Make(float x, float y, float z)
{
    return Vector3{x, y, z};
}
} // namespace

void Vector3::Ctor(Vector3* self, float x, float y, float z)
{
    self->x = x;
    self->y = y;
    self->z = z;
}

void Vector3::CtorXY(Vector3* self, float x, float y)
{
    self->x = x;
    self->y = y;
    self->z = 0.0f;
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

Vector3 Vector3::op_MultiplyScalarFirst(float d, Vector3 a)
{
    return Make(a.x * d, a.y * d, a.z * d);
}

Vector3 Vector3::op_Division(Vector3 a, float d)
{
    return Make(a.x / d, a.y / d, a.z / d);
}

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
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}

float Vector3::get_sqrMagnitude(const Vector3* self)
{
    return (self->x * self->x + self->y * self->y) + self->z * self->z;
}

float Vector3::get_magnitude(const Vector3* self)
{
    return std::sqrt(get_sqrMagnitude(self));
}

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
    if (m > kNormalizeThreshold)
        return Make(v.x / m, v.y / m, v.z / m);
    return get_zero();
}

Vector3 Vector3::get_normalized(const Vector3* self)
{
    return Normalize(*self);
}

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t)
{
    t = Mathf::Clamp01(t);
    return Make(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t)
{
    Vector3 result{0.0f, 0.0f, 0.0f};
    s_Slerp.Resolve()(&a, &b, t, &result);
    return result;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed,
                            float deltaTime)
{
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float k = 1.0f / (((x + 1.0f) + x * (x * 0.48f)) + x * (x * (x * 0.235f)));
    Vector3 change = op_Subtraction(current, target);
    const Vector3 originalTarget = target;

    const float maxChange = maxSpeed * smoothTime;
    const float squaredChange = get_sqrMagnitude(&change);
    if (squaredChange > maxChange * maxChange)
    {
        const float length = std::sqrt(squaredChange);
        change = Make(change.x / length * maxChange, change.y / length * maxChange, change.z / length * maxChange);
    }
    target = op_Subtraction(current, change);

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
        velocity = Make((output.x - originalTarget.x) / deltaTime, (output.y - originalTarget.y) / deltaTime,
                        (output.z - originalTarget.z) / deltaTime);
    }
    return output;
}

Vector3 Vector3::SmoothDampShort(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime)
{
    const float deltaTime = Time::get_deltaTime();
    return SmoothDamp(current, target, velocity, smoothTime, INFINITY, deltaTime);
}

float Vector3::get_Item(const Vector3* self, int32_t index)
{
    switch (index)
    {
        case 0: return self->x;
        case 1: return self->y;
        case 2: return self->z;
        default: osk::RaiseIndexOutOfRangeException();
    }
}

void Vector3::set_Item(Vector3* self, int32_t index, float value)
{
    switch (index)
    {
        case 0: self->x = value; break;
        case 1: self->y = value; break;
        case 2: self->z = value; break;
        default: osk::RaiseIndexOutOfRangeException();
    }
}

bool Vector3::Equals(const Vector3* self, Vector3 other)
{
    return self->x == other.x && self->y == other.y && self->z == other.z;
}

bool Vector3::EqualsObject(const Vector3* self, osk::Object* other)
{
    if (!IsBoxOf(other, s_Class))
        return false;
    return Equals(self, *static_cast<const Vector3*>(osk::Unbox(other)));
}

int32_t Vector3::GetHashCode(const Vector3* self)
{
    return FloatHash(self->x) ^ ShiftLeft(FloatHash(self->y), 2) ^ (FloatHash(self->z) >> 2);
}

osk::String* Vector3::ToString(const Vector3* self)
{
    return FormatFloats("({0:F1}, {1:F1}, {2:F1})", {self->x, self->y, self->z});
}

Vector3 Vector3::get_zero()
{
    RunClassConstructorCheck(s_Class);
    return s_Zero;
}
Vector3 Vector3::get_one()
{
    RunClassConstructorCheck(s_Class);
    return s_One;
}
Vector3 Vector3::get_up()
{
    RunClassConstructorCheck(s_Class);
    return s_Up;
}
Vector3 Vector3::get_down()
{
    RunClassConstructorCheck(s_Class);
    return s_Down;
}
Vector3 Vector3::get_left()
{
    RunClassConstructorCheck(s_Class);
    return s_Left;
}
Vector3 Vector3::get_right()
{
    RunClassConstructorCheck(s_Class);
    return s_Right;
}
Vector3 Vector3::get_forward()
{
    RunClassConstructorCheck(s_Class);
    return s_Forward;
}
Vector3 Vector3::get_back()
{
    RunClassConstructorCheck(s_Class);
    return s_Back;
}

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

void Vector3::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder builder(image, "TevraEngine", "Vector3", sizeof(osk::Object) + sizeof(Vector3));
    osk::Class* k = builder.GetClass();
    s_Class = k;
    const osk::Type* v = osk::ByVal(k);
    const osk::Type* f = osk::ByVal(c.single);
    const osk::Type* b = osk::ByVal(c.boolean);
    const osk::Type* none = osk::ByVal(c.voidClass);
    builder.ValueType(sizeof(Vector3))
        .PointerFree()
        .Sealed()
        .Field("x", f, sizeof(osk::Object) + 0)
        .Field("y", f, sizeof(osk::Object) + 4)
        .Field("z", f, sizeof(osk::Object) + 8)
        .StaticField("zeroVector", v, &s_Zero, kStaticField | osk::kFieldAttributeInitOnly)
        .StaticField("oneVector", v, &s_One, kStaticField | osk::kFieldAttributeInitOnly)
        .StaticField("upVector", v, &s_Up, kStaticField | osk::kFieldAttributeInitOnly)
        .StaticField("downVector", v, &s_Down, kStaticField | osk::kFieldAttributeInitOnly)
        .StaticField("leftVector", v, &s_Left, kStaticField | osk::kFieldAttributeInitOnly)
        .StaticField("rightVector", v, &s_Right, kStaticField | osk::kFieldAttributeInitOnly)
        .StaticField("forwardVector", v, &s_Forward, kStaticField | osk::kFieldAttributeInitOnly)
        .StaticField("backVector", v, &s_Back, kStaticField | osk::kFieldAttributeInitOnly)
        .StaticField("positiveInfinityVector", v, &s_PositiveInfinity, kStaticField | osk::kFieldAttributeInitOnly)
        .StaticField("negativeInfinityVector", v, &s_NegativeInfinity, kStaticField | osk::kFieldAttributeInitOnly)
        .ClassConstructor(&StaticConstructor)
        .Method(".ctor", &osk::InstanceInvoker<&Ctor>::Invoke, none, {{"x", f}, {"y", f}, {"z", f}})
        .Method(".ctor", &osk::InstanceInvoker<&CtorXY>::Invoke, none, {{"x", f}, {"y", f}})
        .Method("op_Addition", &osk::StaticInvoker<&op_Addition>::Invoke, v, {{"a", v}, {"b", v}}, kPublicStatic)
        .Method("op_Subtraction", &osk::StaticInvoker<&op_Subtraction>::Invoke, v, {{"a", v}, {"b", v}}, kPublicStatic)
        .Method("op_UnaryNegation", &osk::StaticInvoker<&op_UnaryNegation>::Invoke, v, {{"a", v}}, kPublicStatic)
        .Method("op_Multiply", &osk::StaticInvoker<&op_Multiply>::Invoke, v, {{"a", v}, {"d", f}}, kPublicStatic)
        .Method("op_Multiply", &osk::StaticInvoker<&op_MultiplyScalarFirst>::Invoke, v, {{"d", f}, {"a", v}},
                kPublicStatic)
        .Method("op_Division", &osk::StaticInvoker<&op_Division>::Invoke, v, {{"a", v}, {"d", f}}, kPublicStatic)
        .Method("op_Equality", &osk::StaticInvoker<&op_Equality>::Invoke, b, {{"lhs", v}, {"rhs", v}}, kPublicStatic)
        .Method("op_Inequality", &osk::StaticInvoker<&op_Inequality>::Invoke, b, {{"lhs", v}, {"rhs", v}},
                kPublicStatic)
        .Method("Dot", &osk::StaticInvoker<&Dot>::Invoke, f, {{"lhs", v}, {"rhs", v}}, kPublicStatic)
        .Method("get_sqrMagnitude", &osk::InstanceInvoker<&get_sqrMagnitude>::Invoke, f, {})
        .Method("get_magnitude", &osk::InstanceInvoker<&get_magnitude>::Invoke, f, {})
        .Method("Magnitude", &osk::StaticInvoker<&Magnitude>::Invoke, f, {{"vector", v}}, kPublicStatic)
        .Method("Distance", &osk::StaticInvoker<&Distance>::Invoke, f, {{"a", v}, {"b", v}}, kPublicStatic)
        .Method("Normalize", &osk::StaticInvoker<&Normalize>::Invoke, v, {{"value", v}}, kPublicStatic)
        .Method("get_normalized", &osk::InstanceInvoker<&get_normalized>::Invoke, v, {})
        .Method("Lerp", &osk::StaticInvoker<&Lerp>::Invoke, v, {{"a", v}, {"b", v}, {"t", f}}, kPublicStatic)
        .Method("Slerp", &osk::StaticInvoker<&Slerp>::Invoke, v, {{"a", v}, {"b", v}, {"t", f}}, kPublicStatic)
        .Method("SmoothDamp", &osk::StaticInvoker<&SmoothDamp>::Invoke, v,
                {{"current", v},
                 {"target", v},
                 {"currentVelocity", osk::ByRef(k)},
                 {"smoothTime", f},
                 {"maxSpeed", f},
                 {"deltaTime", f}},
                kPublicStatic)
        .Method("SmoothDamp", &osk::StaticInvoker<&SmoothDampShort>::Invoke, v,
                {{"current", v}, {"target", v}, {"currentVelocity", osk::ByRef(k)}, {"smoothTime", f}}, kPublicStatic)
        .Method("get_Item", &osk::InstanceInvoker<&get_Item>::Invoke, f, {{"index", osk::ByVal(c.int32)}})
        .Method("set_Item", &osk::InstanceInvoker<&set_Item>::Invoke, none,
                {{"index", osk::ByVal(c.int32)}, {"value", f}})
        .Method("Equals", &osk::InstanceInvoker<&EqualsObject>::Invoke, b, {{"other", osk::ByVal(c.object)}},
                kPublicVirtual)
        .Method("Equals", &osk::InstanceInvoker<&Equals>::Invoke, b, {{"other", v}})
        .Method("GetHashCode", &osk::InstanceInvoker<&GetHashCode>::Invoke, osk::ByVal(c.int32), {}, kPublicVirtual)
        .Method("ToString", &osk::InstanceInvoker<&ToString>::Invoke, osk::ByVal(c.string), {}, kPublicVirtual)
        .Method("get_zero", &osk::StaticInvoker<&get_zero>::Invoke, v, {}, kPublicStatic)
        .Method("get_one", &osk::StaticInvoker<&get_one>::Invoke, v, {}, kPublicStatic)
        .Method("get_up", &osk::StaticInvoker<&get_up>::Invoke, v, {}, kPublicStatic)
        .Method("get_down", &osk::StaticInvoker<&get_down>::Invoke, v, {}, kPublicStatic)
        .Method("get_left", &osk::StaticInvoker<&get_left>::Invoke, v, {}, kPublicStatic)
        .Method("get_right", &osk::StaticInvoker<&get_right>::Invoke, v, {}, kPublicStatic)
        .Method("get_forward", &osk::StaticInvoker<&get_forward>::Invoke, v, {}, kPublicStatic)
        .Method("get_back", &osk::StaticInvoker<&get_back>::Invoke, v, {}, kPublicStatic)
        .Done();
}
} // namespace TevraEngine
