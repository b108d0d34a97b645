#include "ScriptApi/CoreModule/Color.h"
#include <cmath>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"
#include "ScriptApi/CoreModule/Vector4.h"

namespace TevraEngine
{
osk::Class* Color::s_Class = nullptr;
osk::Class* Color32::s_Class = nullptr;

namespace
{
Color Make(float r, float g, float b, float a)
{
    return Color{r, g, b, a};
}

// The low 8 bits of the truncated product of the clamped component and 255. The minimum passes a
// NaN on, and the truncation of a NaN is the word 0x80000000, whose low byte is 0.
uint8_t ToByte(float c)
{
    if (std::isnan(c))
        return 0;
    const float clamped = c < 0.0f ? 0.0f : Mathf::MinFloat(c, 1.0f);
    return static_cast<uint8_t>(static_cast<int32_t>(clamped * 255.0f));
}
} // namespace

void Color::Ctor(Color* self, float r, float g, float b, float a)
{
    self->r = r;
    self->g = g;
    self->b = b;
    self->a = a;
}

Vector4 Color::ToVector4(Color c)
{
    Vector4 v;
    Vector4::Ctor(&v, c.r, c.g, c.b, c.a);
    return v;
}

osk::String* Color::ToString(const Color* self)
{
    return FormatFloats("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", {self->r, self->g, self->b, self->a});
}

int32_t Color::GetHashCode(const Color* self)
{
    const Vector4 v = ToVector4(*self);
    return Vector4::GetHashCode(&v);
}

bool Color::Equals(const Color* self, Color other)
{
    return FloatEquals(self->r, other.r) && FloatEquals(self->g, other.g) && FloatEquals(self->b, other.b) &&
           FloatEquals(self->a, other.a);
}

bool Color::EqualsObject(const Color* self, osk::Object* other)
{
    if (!IsBoxOf(other, s_Class))
        return false;
    return Equals(self, *static_cast<const Color*>(osk::Unbox(other)));
}

bool Color::op_Equality(Color lhs, Color rhs)
{
    return Vector4::op_Equality(ToVector4(lhs), ToVector4(rhs));
}

bool Color::op_Inequality(Color lhs, Color rhs)
{
    return !op_Equality(lhs, rhs);
}

Color Color::Lerp(Color a, Color b, float t)
{
    t = t < 0.0f ? 0.0f : Mathf::MinFloat(t, 1.0f);
    return Make(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

Color Color::get_red()
{
    return Make(1.0f, 0.0f, 0.0f, 1.0f);
}
Color Color::get_green()
{
    return Make(0.0f, 1.0f, 0.0f, 1.0f);
}
Color Color::get_blue()
{
    return Make(0.0f, 0.0f, 1.0f, 1.0f);
}
Color Color::get_white()
{
    return Make(1.0f, 1.0f, 1.0f, 1.0f);
}
Color Color::get_black()
{
    return Make(0.0f, 0.0f, 0.0f, 1.0f);
}
Color Color::get_yellow()
{
    return Make(1.0f, 0.92156863f, 0.015686275f, 1.0f);
}
Color Color::get_cyan()
{
    return Make(0.0f, 1.0f, 1.0f, 1.0f);
}

Color Color::ToLinearSpace(const Color* self)
{
    const float r = Mathf::GammaToLinearSpace(self->r);
    const float g = Mathf::GammaToLinearSpace(self->g);
    const float b = Mathf::GammaToLinearSpace(self->b);
    return Make(r, g, b, self->a);
}

float Color::MaxComponent(const Color* self)
{
    return Mathf::Max(Mathf::Max(self->r, self->g), self->b);
}

void Color::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder builder(image, "TevraEngine", "Color", sizeof(osk::Object) + sizeof(Color));
    osk::Class* k = builder.GetClass();
    s_Class = k;
    const osk::Type* v = osk::ByVal(k);
    const osk::Type* f = osk::ByVal(c.single);
    const osk::Type* b = osk::ByVal(c.boolean);
    builder.ValueType(sizeof(Color))
        .PointerFree()
        .Sealed()
        .Field("r", f, sizeof(osk::Object) + 0)
        .Field("g", f, sizeof(osk::Object) + 4)
        .Field("b", f, sizeof(osk::Object) + 8)
        .Field("a", f, sizeof(osk::Object) + 12)
        .Method(".ctor", &osk::InstanceInvoker<&Ctor>::Invoke, osk::ByVal(c.voidClass),
                {{"r", f}, {"g", f}, {"b", f}, {"a", f}})
        .Method("ToVector4", &osk::StaticInvoker<&ToVector4>::Invoke, osk::ByVal(Vector4::s_Class), {{"c", v}},
                kPublicStatic)
        .Method("ToString", &osk::InstanceInvoker<&ToString>::Invoke, osk::ByVal(c.string), {}, kPublicVirtual)
        .Method("GetHashCode", &osk::InstanceInvoker<&GetHashCode>::Invoke, osk::ByVal(c.int32), {}, kPublicVirtual)
        .Method("Equals", &osk::InstanceInvoker<&EqualsObject>::Invoke, b, {{"other", osk::ByVal(c.object)}},
                kPublicVirtual)
        .Method("Equals", &osk::InstanceInvoker<&Equals>::Invoke, b, {{"other", v}})
        .Method("op_Equality", &osk::StaticInvoker<&op_Equality>::Invoke, b, {{"lhs", v}, {"rhs", v}}, kPublicStatic)
        .Method("op_Inequality", &osk::StaticInvoker<&op_Inequality>::Invoke, b, {{"lhs", v}, {"rhs", v}},
                kPublicStatic)
        .Method("Lerp", &osk::StaticInvoker<&Lerp>::Invoke, v, {{"a", v}, {"b", v}, {"t", f}}, kPublicStatic)
        .Method("get_red", &osk::StaticInvoker<&get_red>::Invoke, v, {}, kPublicStatic)
        .Method("get_green", &osk::StaticInvoker<&get_green>::Invoke, v, {}, kPublicStatic)
        .Method("get_blue", &osk::StaticInvoker<&get_blue>::Invoke, v, {}, kPublicStatic)
        .Method("get_white", &osk::StaticInvoker<&get_white>::Invoke, v, {}, kPublicStatic)
        .Method("get_black", &osk::StaticInvoker<&get_black>::Invoke, v, {}, kPublicStatic)
        .Method("get_yellow", &osk::StaticInvoker<&get_yellow>::Invoke, v, {}, kPublicStatic)
        .Method("get_cyan", &osk::StaticInvoker<&get_cyan>::Invoke, v, {}, kPublicStatic)
        .Method("ToLinearSpace", &osk::InstanceInvoker<&ToLinearSpace>::Invoke, v, {})
        .Method("MaxComponent", &osk::InstanceInvoker<&MaxComponent>::Invoke, f, {})
        .Done();
}

Color32 Color32::FromColor(Color c)
{
    return Color32{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

osk::String* Color32::ToString(const Color32* self)
{
    return FormatBytes("RGBA({0}, {1}, {2}, {3})", {self->r, self->g, self->b, self->a});
}

void Color32::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder builder(image, "TevraEngine", "Color32", sizeof(osk::Object) + sizeof(Color32));
    osk::Class* k = builder.GetClass();
    s_Class = k;
    const osk::Type* u8 = osk::ByVal(c.byte);
    builder.ValueType(sizeof(Color32))
        .PointerFree()
        .Sealed()
        .Field("r", u8, sizeof(osk::Object) + 0)
        .Field("g", u8, sizeof(osk::Object) + 1)
        .Field("b", u8, sizeof(osk::Object) + 2)
        .Field("a", u8, sizeof(osk::Object) + 3)
        .Method("FromColor", &osk::StaticInvoker<&FromColor>::Invoke, osk::ByVal(k),
                {{"c", osk::ByVal(Color::s_Class)}}, kPublicStatic)
        .Method("ToString", &osk::InstanceInvoker<&ToString>::Invoke, osk::ByVal(c.string), {}, kPublicVirtual)
        .Done();
}
} // namespace TevraEngine
