/*
 * Implements a rectangle stored as a minimum corner and a size, so the maximum edges are computed
 * when needed and never kept. Moving the corner therefore shifts the whole rectangle, and changing
 * a size moves only the far edge. There are two kinds of equality: the operators compare floats
 * with ==, while Equals goes through FloatEquals.
 */
#include "ScriptApi/CoreModule/Rect.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"
#include "ScriptApi/CoreModule/Vector2.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
void Rect::Ctor(float x, float y, float width, float height)
{
    this->x = x;
    this->y = y;
    this->width = width;
    this->height = height;
}

float Rect::get_x() const
{
    return x;
}
void Rect::set_x(float value)
{
    // Width stays as it was, so the right edge moves too: with x 0 and width 100, setting x to 10
    // puts that edge at 110.
    x = value;
}
float Rect::get_y() const
{
    return y;
}
void Rect::set_y(float value)
{
    y = value;
}
float Rect::get_width() const
{
    return width;
}
void Rect::set_width(float value)
{
    width = value;
}
float Rect::get_height() const
{
    return height;
}
void Rect::set_height(float value)
{
    height = value;
}

Vector2 Rect::get_position() const
{
    return Vector2{x, y};
}

Vector2 Rect::get_size() const
{
    return Vector2{width, height};
}

// For a rectangle at (10, 20) with size 100 by 50, x runs from 10 up to but excluding 110, and y
// from 20 up to but excluding 70. A zero or negative width or height contains no point, because
// nothing satisfies both comparisons on that axis.
bool Rect::Contains(Vector2 point) const
{
    return point.x >= x && point.x < x + width && point.y >= y &&
           point.y < y + height;
}

// Ignores z, so points at different depths give the same answer.
bool Rect::ContainsVector3(Vector3 point) const
{
    return Contains(Vector2{point.x, point.y});
}

bool Rect::op_Equality(Rect a, Rect b)
{
    // Exact comparison without tolerance: a rectangle with a NaN field is unequal even to itself,
    // while 0 and -0 are equal.
    return a.x == b.x && a.width == b.width && a.y == b.y && a.height == b.height;
}

bool Rect::op_Inequality(Rect a, Rect b)
{
    return !op_Equality(a, b);
}

bool Rect::Equals(Rect other) const
{
    return FloatEquals(x, other.x) && FloatEquals(y, other.y) && FloatEquals(width, other.width) &&
           FloatEquals(height, other.height);
}

bool Rect::EqualsObject(osk::Object* other) const
{
    if (!IsBoxOf(other, GetClass()))
        return false;
    return Equals(*static_cast<const Rect*>(osk::Unbox(other)));
}

int32_t Rect::GetHashCode() const
{
    // Width takes the second place here and y the third, unlike the field order; changing the
    // order would change the hash values.
    return FloatHash(x) ^ ShiftLeft(FloatHash(width), 2) ^ (FloatHash(y) >> 2) ^
           (FloatHash(height) >> 1);
}

osk::String* Rect::ToString() const
{
    return FormatFloats("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})",
                        {x, y, width, height});
}

OSK_DEFINE_CLASS(Rect, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    // The script's field names differ from the C++ members, so each is registered with its name
    // spelled out.
    d.Field("m_XMin", &Rect::x, osk::kPrivate);
    d.Field("m_YMin", &Rect::y, osk::kPrivate);
    d.Field("m_Width", &Rect::width, osk::kPrivate);
    d.Field("m_Height", &Rect::height, osk::kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor, "x", "y", "width", "height");
    OSK_METHOD(get_x);
    OSK_METHOD(set_x, "value");
    OSK_METHOD(get_y);
    OSK_METHOD(set_y, "value");
    OSK_METHOD(get_width);
    OSK_METHOD(set_width, "value");
    OSK_METHOD(get_height);
    OSK_METHOD(set_height, "value");
    OSK_METHOD(get_position);
    OSK_METHOD(get_size);
    OSK_METHOD(Contains, "point");
    OSK_METHOD_NAMED("Contains", ContainsVector3, "point");
    OSK_METHOD(op_Equality, "lhs", "rhs");
    OSK_METHOD(op_Inequality, "lhs", "rhs");
    OSK_METHOD_NAMED("Equals", EqualsObject, "other", osk::kVirtual);
    OSK_METHOD(Equals, "other");
    OSK_METHOD(GetHashCode, osk::kVirtual);
    OSK_METHOD(ToString, osk::kVirtual);
}
} // namespace TevraEngine
