#include "ScriptApi/CoreModule/Vector2.h"
#include <cmath>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
osk::Class* Vector2::s_Class = nullptr;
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
constexpr float kDegreesPerRadian = 57.2957802f;

Vector2 Make(float x, float y)
{
    return Vector2{x, y};
}
} // namespace

void Vector2::Ctor(Vector2* self, float x, float y)
{
    self->x = x;
    self->y = y;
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

bool Vector2::op_Equality(Vector2 a, Vector2 b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy < kVectorEqualityThreshold;
}

bool Vector2::op_Inequality(Vector2 a, Vector2 b)
{
    return !op_Equality(a, b);
}

float Vector2::Dot(Vector2 a, Vector2 b)
{
    return a.x * b.x + a.y * b.y;
}

float Vector2::get_magnitude(const Vector2* self)
{
    return std::sqrt(self->x * self->x + self->y * self->y);
}

float Vector2::Angle(Vector2 from, Vector2 to)
{
    // One square root of the product of the squared lengths.
    const float d = std::sqrt((from.x * from.x + from.y * from.y) * (to.x * to.x + to.y * to.y));
    if (d < kAngleThreshold)
        return 0.0f;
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

bool Vector2::Equals(const Vector2* self, Vector2 other)
{
    return self->x == other.x && self->y == other.y;
}

bool Vector2::EqualsObject(const Vector2* self, osk::Object* other)
{
    if (!IsBoxOf(other, s_Class))
        return false;
    return Equals(self, *static_cast<const Vector2*>(osk::Unbox(other)));
}

int32_t Vector2::GetHashCode(const Vector2* self)
{
    return FloatHash(self->x) ^ ShiftLeft(FloatHash(self->y), 2);
}

osk::String* Vector2::ToString(const Vector2* self)
{
    return FormatFloats("({0:F1}, {1:F1})", {self->x, self->y});
}

Vector2 Vector2::get_zero()
{
    RunClassConstructorCheck(s_Class);
    return s_Zero;
}

Vector2 Vector2::get_one()
{
    RunClassConstructorCheck(s_Class);
    return s_One;
}

Vector2 Vector2::get_right()
{
    RunClassConstructorCheck(s_Class);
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

void Vector2::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder builder(image, "TevraEngine", "Vector2", sizeof(osk::Object) + sizeof(Vector2));
    osk::Class* k = builder.GetClass();
    s_Class = k;
    const osk::Type* v = osk::ByVal(k);
    const osk::Type* v3 = osk::ByVal(Vector3::s_Class);
    const osk::Type* f = osk::ByVal(c.single);
    const osk::Type* b = osk::ByVal(c.boolean);
    const uint16_t kStatics = kStaticField | osk::kFieldAttributeInitOnly;
    builder.ValueType(sizeof(Vector2))
        .PointerFree()
        .Sealed()
        .Field("x", f, sizeof(osk::Object) + 0)
        .Field("y", f, sizeof(osk::Object) + 4)
        .StaticField("zeroVector", v, &s_Zero, kStatics)
        .StaticField("oneVector", v, &s_One, kStatics)
        .StaticField("upVector", v, &s_Up, kStatics)
        .StaticField("downVector", v, &s_Down, kStatics)
        .StaticField("leftVector", v, &s_Left, kStatics)
        .StaticField("rightVector", v, &s_Right, kStatics)
        .StaticField("positiveInfinityVector", v, &s_PositiveInfinity, kStatics)
        .StaticField("negativeInfinityVector", v, &s_NegativeInfinity, kStatics)
        .ClassConstructor(&StaticConstructor)
        .Method(".ctor", &osk::InstanceInvoker<&Ctor>::Invoke, osk::ByVal(c.voidClass), {{"x", f}, {"y", f}})
        .Method("op_Addition", &osk::StaticInvoker<&op_Addition>::Invoke, v, {{"a", v}, {"b", v}}, kPublicStatic)
        .Method("op_Subtraction", &osk::StaticInvoker<&op_Subtraction>::Invoke, v, {{"a", v}, {"b", v}}, kPublicStatic)
        .Method("op_Multiply", &osk::StaticInvoker<&op_Multiply>::Invoke, v, {{"a", v}, {"d", f}}, kPublicStatic)
        .Method("op_Division", &osk::StaticInvoker<&op_Division>::Invoke, v, {{"a", v}, {"d", f}}, kPublicStatic)
        .Method("op_Equality", &osk::StaticInvoker<&op_Equality>::Invoke, b, {{"lhs", v}, {"rhs", v}}, kPublicStatic)
        .Method("op_Inequality", &osk::StaticInvoker<&op_Inequality>::Invoke, b, {{"lhs", v}, {"rhs", v}},
                kPublicStatic)
        .Method("Dot", &osk::StaticInvoker<&Dot>::Invoke, f, {{"lhs", v}, {"rhs", v}}, kPublicStatic)
        .Method("get_magnitude", &osk::InstanceInvoker<&get_magnitude>::Invoke, f, {})
        .Method("Angle", &osk::StaticInvoker<&Angle>::Invoke, f, {{"from", v}, {"to", v}}, kPublicStatic)
        .Method("FromVector3", &osk::StaticInvoker<&FromVector3>::Invoke, v, {{"v", v3}}, kPublicStatic)
        .Method("ToVector3", &osk::StaticInvoker<&ToVector3>::Invoke, v3, {{"v", v}}, kPublicStatic)
        .Method("Equals", &osk::InstanceInvoker<&EqualsObject>::Invoke, b, {{"other", osk::ByVal(c.object)}},
                kPublicVirtual)
        .Method("Equals", &osk::InstanceInvoker<&Equals>::Invoke, b, {{"other", v}})
        .Method("GetHashCode", &osk::InstanceInvoker<&GetHashCode>::Invoke, osk::ByVal(c.int32), {}, kPublicVirtual)
        .Method("ToString", &osk::InstanceInvoker<&ToString>::Invoke, osk::ByVal(c.string), {}, kPublicVirtual)
        .Method("get_zero", &osk::StaticInvoker<&get_zero>::Invoke, v, {}, kPublicStatic)
        .Method("get_one", &osk::StaticInvoker<&get_one>::Invoke, v, {}, kPublicStatic)
        .Method("get_right", &osk::StaticInvoker<&get_right>::Invoke, v, {}, kPublicStatic)
        .Done();
}
} // namespace TevraEngine
