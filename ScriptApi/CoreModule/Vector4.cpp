#include "ScriptApi/CoreModule/Vector4.h"
#include <cmath>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"

namespace TevraEngine
{
osk::Class* Vector4::s_Class = nullptr;
Vector4 Vector4::s_Zero;
Vector4 Vector4::s_One;
Vector4 Vector4::s_PositiveInfinity;
Vector4 Vector4::s_NegativeInfinity;

void Vector4::Ctor(Vector4* self, float x, float y, float z, float w)
{
    self->x = x;
    self->y = y;
    self->z = z;
    self->w = w;
}

bool Vector4::op_Equality(Vector4 a, Vector4 b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    const float dw = a.w - b.w;
    return ((dx * dx + dy * dy) + dz * dz) + dw * dw < kVectorEqualityThreshold;
}

bool Vector4::Equals(const Vector4* self, Vector4 other)
{
    return self->x == other.x && self->y == other.y && self->z == other.z && self->w == other.w;
}

bool Vector4::EqualsObject(const Vector4* self, osk::Object* other)
{
    if (!IsBoxOf(other, s_Class))
        return false;
    return Equals(self, *static_cast<const Vector4*>(osk::Unbox(other)));
}

int32_t Vector4::GetHashCode(const Vector4* self)
{
    return FloatHash(self->x) ^ ShiftLeft(FloatHash(self->y), 2) ^ (FloatHash(self->z) >> 2) ^
           (FloatHash(self->w) >> 1);
}

osk::String* Vector4::ToString(const Vector4* self)
{
    return FormatFloats("({0:F1}, {1:F1}, {2:F1}, {3:F1})", {self->x, self->y, self->z, self->w});
}

void Vector4::StaticConstructor()
{
    s_Zero = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    s_One = Vector4{1.0f, 1.0f, 1.0f, 1.0f};
    s_PositiveInfinity = Vector4{INFINITY, INFINITY, INFINITY, INFINITY};
    s_NegativeInfinity = Vector4{-INFINITY, -INFINITY, -INFINITY, -INFINITY};
}

void Vector4::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder builder(image, "TevraEngine", "Vector4", sizeof(osk::Object) + sizeof(Vector4));
    osk::Class* k = builder.GetClass();
    s_Class = k;
    const osk::Type* v = osk::ByVal(k);
    const osk::Type* f = osk::ByVal(c.single);
    const osk::Type* b = osk::ByVal(c.boolean);
    const uint16_t kStatics = kStaticField | osk::kFieldAttributeInitOnly;
    builder.ValueType(sizeof(Vector4))
        .PointerFree()
        .Sealed()
        .Field("x", f, sizeof(osk::Object) + 0)
        .Field("y", f, sizeof(osk::Object) + 4)
        .Field("z", f, sizeof(osk::Object) + 8)
        .Field("w", f, sizeof(osk::Object) + 12)
        .StaticField("zeroVector", v, &s_Zero, kStatics)
        .StaticField("oneVector", v, &s_One, kStatics)
        .StaticField("positiveInfinityVector", v, &s_PositiveInfinity, kStatics)
        .StaticField("negativeInfinityVector", v, &s_NegativeInfinity, kStatics)
        .ClassConstructor(&StaticConstructor)
        .Method(".ctor", &osk::InstanceInvoker<&Ctor>::Invoke, osk::ByVal(c.voidClass),
                {{"x", f}, {"y", f}, {"z", f}, {"w", f}})
        .Method("op_Equality", &osk::StaticInvoker<&op_Equality>::Invoke, b, {{"lhs", v}, {"rhs", v}}, kPublicStatic)
        .Method("Equals", &osk::InstanceInvoker<&EqualsObject>::Invoke, b, {{"other", osk::ByVal(c.object)}},
                kPublicVirtual)
        .Method("Equals", &osk::InstanceInvoker<&Equals>::Invoke, b, {{"other", v}})
        .Method("GetHashCode", &osk::InstanceInvoker<&GetHashCode>::Invoke, osk::ByVal(c.int32), {}, kPublicVirtual)
        .Method("ToString", &osk::InstanceInvoker<&ToString>::Invoke, osk::ByVal(c.string), {}, kPublicVirtual)
        .Done();
}
} // namespace TevraEngine
