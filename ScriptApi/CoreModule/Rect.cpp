#include "ScriptApi/CoreModule/Rect.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"
#include "ScriptApi/CoreModule/Vector2.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
osk::Class* Rect::s_Class = nullptr;

void Rect::Ctor(Rect* self, float x, float y, float width, float height)
{
    self->x = x;
    self->y = y;
    self->width = width;
    self->height = height;
}

float Rect::get_x(const Rect* self)
{
    return self->x;
}
void Rect::set_x(Rect* self, float value)
{
    self->x = value;
}
float Rect::get_y(const Rect* self)
{
    return self->y;
}
void Rect::set_y(Rect* self, float value)
{
    self->y = value;
}
float Rect::get_width(const Rect* self)
{
    return self->width;
}
void Rect::set_width(Rect* self, float value)
{
    self->width = value;
}
float Rect::get_height(const Rect* self)
{
    return self->height;
}
void Rect::set_height(Rect* self, float value)
{
    self->height = value;
}

Vector2 Rect::get_position(const Rect* self)
{
    return Vector2{self->x, self->y};
}

Vector2 Rect::get_size(const Rect* self)
{
    return Vector2{self->width, self->height};
}

bool Rect::Contains(const Rect* self, Vector2 point)
{
    return point.x >= self->x && point.x < self->x + self->width && point.y >= self->y &&
           point.y < self->y + self->height;
}

bool Rect::ContainsVector3(const Rect* self, Vector3 point)
{
    return Contains(self, Vector2{point.x, point.y});
}

bool Rect::op_Equality(Rect a, Rect b)
{
    return a.x == b.x && a.width == b.width && a.y == b.y && a.height == b.height;
}

bool Rect::op_Inequality(Rect a, Rect b)
{
    return !op_Equality(a, b);
}

bool Rect::Equals(const Rect* self, Rect other)
{
    return FloatEquals(self->x, other.x) && FloatEquals(self->y, other.y) && FloatEquals(self->width, other.width) &&
           FloatEquals(self->height, other.height);
}

bool Rect::EqualsObject(const Rect* self, osk::Object* other)
{
    if (!IsBoxOf(other, s_Class))
        return false;
    return Equals(self, *static_cast<const Rect*>(osk::Unbox(other)));
}

int32_t Rect::GetHashCode(const Rect* self)
{
    return FloatHash(self->x) ^ ShiftLeft(FloatHash(self->width), 2) ^ (FloatHash(self->y) >> 2) ^
           (FloatHash(self->height) >> 1);
}

osk::String* Rect::ToString(const Rect* self)
{
    return FormatFloats("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})",
                        {self->x, self->y, self->width, self->height});
}

void Rect::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder builder(image, "TevraEngine", "Rect", sizeof(osk::Object) + sizeof(Rect));
    osk::Class* k = builder.GetClass();
    s_Class = k;
    const osk::Type* v = osk::ByVal(k);
    const osk::Type* f = osk::ByVal(c.single);
    const osk::Type* b = osk::ByVal(c.boolean);
    const osk::Type* none = osk::ByVal(c.voidClass);
    const osk::Type* v2 = osk::ByVal(Vector2::s_Class);
    builder.ValueType(sizeof(Rect))
        .PointerFree()
        .Sealed()
        .Field("m_XMin", f, sizeof(osk::Object) + 0, osk::kFieldAttributePrivate)
        .Field("m_YMin", f, sizeof(osk::Object) + 4, osk::kFieldAttributePrivate)
        .Field("m_Width", f, sizeof(osk::Object) + 8, osk::kFieldAttributePrivate)
        .Field("m_Height", f, sizeof(osk::Object) + 12, osk::kFieldAttributePrivate)
        .Method(".ctor", &osk::InstanceInvoker<&Ctor>::Invoke, none, {{"x", f}, {"y", f}, {"width", f}, {"height", f}})
        .Method("get_x", &osk::InstanceInvoker<&get_x>::Invoke, f, {})
        .Method("set_x", &osk::InstanceInvoker<&set_x>::Invoke, none, {{"value", f}})
        .Method("get_y", &osk::InstanceInvoker<&get_y>::Invoke, f, {})
        .Method("set_y", &osk::InstanceInvoker<&set_y>::Invoke, none, {{"value", f}})
        .Method("get_width", &osk::InstanceInvoker<&get_width>::Invoke, f, {})
        .Method("set_width", &osk::InstanceInvoker<&set_width>::Invoke, none, {{"value", f}})
        .Method("get_height", &osk::InstanceInvoker<&get_height>::Invoke, f, {})
        .Method("set_height", &osk::InstanceInvoker<&set_height>::Invoke, none, {{"value", f}})
        .Method("get_position", &osk::InstanceInvoker<&get_position>::Invoke, v2, {})
        .Method("get_size", &osk::InstanceInvoker<&get_size>::Invoke, v2, {})
        .Method("Contains", &osk::InstanceInvoker<&Contains>::Invoke, b, {{"point", v2}})
        .Method("Contains", &osk::InstanceInvoker<&ContainsVector3>::Invoke, b,
                {{"point", osk::ByVal(Vector3::s_Class)}})
        .Method("op_Equality", &osk::StaticInvoker<&op_Equality>::Invoke, b, {{"lhs", v}, {"rhs", v}}, kPublicStatic)
        .Method("op_Inequality", &osk::StaticInvoker<&op_Inequality>::Invoke, b, {{"lhs", v}, {"rhs", v}},
                kPublicStatic)
        .Method("Equals", &osk::InstanceInvoker<&EqualsObject>::Invoke, b, {{"other", osk::ByVal(c.object)}},
                kPublicVirtual)
        .Method("Equals", &osk::InstanceInvoker<&Equals>::Invoke, b, {{"other", v}})
        .Method("GetHashCode", &osk::InstanceInvoker<&GetHashCode>::Invoke, osk::ByVal(c.int32), {}, kPublicVirtual)
        .Method("ToString", &osk::InstanceInvoker<&ToString>::Invoke, osk::ByVal(c.string), {}, kPublicVirtual)
        .Done();
}
} // namespace TevraEngine
