/*
 * Implements the float colour and the byte colour as script value types. Hashing and the equality
 * operators convert to Vector4 and use its rules, while Equals compares the four components
 * directly. Color32 is produced from Color by clamping, scaling and truncating each component.
 */
#include "ScriptApi/CoreModule/Color.h"
#include <cmath>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"
#include "ScriptApi/CoreModule/Vector4.h"

namespace TevraEngine
{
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
    // Handled separately because converting a NaN to an integer is undefined in C++.
    if (std::isnan(c))
        return 0;
    // Clamping before scaling keeps the product within 0 to 255, so the integer conversion cannot
    // overflow.
    const float clamped = c < 0.0f ? 0.0f : Mathf::MinFloat(c, 1.0f);
    // Truncates and does not round: 0.5 gives 127.5 and so 127, 0.999 gives 254, and 1.0 gives
    // 255.
    return static_cast<uint8_t>(static_cast<int32_t>(clamped * 255.0f));
}
} // namespace

void Color::Ctor(float r, float g, float b, float a)
{
    this->r = r;
    this->g = g;
    this->b = b;
    this->a = a;
}

Vector4 Color::ToVector4(Color c)
{
    Vector4 v;
    v.Ctor(c.r, c.g, c.b, c.a);
    return v;
}

osk::String* Color::ToString() const
{
    return FormatFloats("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", {r, g, b, a});
}

int32_t Color::GetHashCode() const
{
    // Uses the Vector4 hash, so a colour and a vector with the same four components hash alike.
    const Vector4 v = ToVector4(*this);
    return v.GetHashCode();
}

// Does not go through Vector4 as operator == does, so a change to one comparison leaves the other
// as it was.
bool Color::Equals(Color other) const
{
    return FloatEquals(r, other.r) && FloatEquals(g, other.g) && FloatEquals(b, other.b) && FloatEquals(a, other.a);
}

bool Color::EqualsObject(osk::Object* other) const
{
    // The class test must come before the unboxing, since the cast below would read any other
    // boxed value as four floats.
    if (!IsBoxOf(other, GetClass()))
        return false;
    return Equals(*static_cast<const Color*>(osk::Unbox(other)));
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
    // Keeps the result between the two ends: t = 1.5 is treated as 1 and t = -1 as 0. From 0.2 to
    // 0.6 with t = 0.5, a component becomes 0.4.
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

Color Color::ToLinearSpace() const
{
    return Make(Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g), Mathf::GammaToLinearSpace(b), a);
}

// Alpha is left out: (0.2, 0.7, 0.4, 1.0) gives 0.7.
float Color::MaxComponent() const
{
    return Mathf::Max(Mathf::Max(r, g), b);
}

OSK_DEFINE_CLASS(Color, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_FIELD(r);
    OSK_FIELD(g);
    OSK_FIELD(b);
    OSK_FIELD(a);
    OSK_METHOD_NAMED(".ctor", Ctor, "r", "g", "b", "a");
    OSK_METHOD(ToVector4, "c");
    OSK_METHOD(ToString, osk::kVirtual);
    OSK_METHOD(GetHashCode, osk::kVirtual);
    // Scripts see two Equals overloads. Only the one that takes an object is the virtual override.
    OSK_METHOD_NAMED("Equals", EqualsObject, "other", osk::kVirtual);
    OSK_METHOD(Equals, "other");
    OSK_METHOD(op_Equality, "lhs", "rhs");
    OSK_METHOD(op_Inequality, "lhs", "rhs");
    OSK_METHOD(Lerp, "a", "b", "t");
    OSK_METHOD(get_red);
    OSK_METHOD(get_green);
    OSK_METHOD(get_blue);
    OSK_METHOD(get_white);
    OSK_METHOD(get_black);
    OSK_METHOD(get_yellow);
    OSK_METHOD(get_cyan);
    OSK_METHOD(ToLinearSpace);
    OSK_METHOD(MaxComponent);
}

Color32 Color32::FromColor(Color c)
{
    return Color32{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

osk::String* Color32::ToString() const
{
    return FormatBytes("RGBA({0}, {1}, {2}, {3})", {r, g, b, a});
}

OSK_DEFINE_CLASS(Color32, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_FIELD(r);
    OSK_FIELD(g);
    OSK_FIELD(b);
    OSK_FIELD(a);
    OSK_METHOD(FromColor, "c");
    OSK_METHOD(ToString, osk::kVirtual);
}
} // namespace TevraEngine
