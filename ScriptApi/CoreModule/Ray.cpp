#include "ScriptApi/CoreModule/Ray.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"

namespace TevraEngine
{
osk::Class* Ray::s_Class = nullptr;
osk::Class* Plane::s_Class = nullptr;
osk::Class* LayerMask::s_Class = nullptr;

void Ray::Ctor(Ray* self, Vector3 origin, Vector3 direction)
{
    self->m_Origin = origin;
    self->m_Direction = Vector3::get_normalized(&direction);
}

Vector3 Ray::get_origin(const Ray* self)
{
    return self->m_Origin;
}

Vector3 Ray::get_direction(const Ray* self)
{
    return self->m_Direction;
}

osk::String* Ray::ToString(const Ray* self)
{
    const Vector3& o = self->m_Origin;
    const Vector3& d = self->m_Direction;
    return FormatFloats("Origin: ({0:F1}, {1:F1}, {2:F1}), Dir: ({3:F1}, {4:F1}, {5:F1})",
                        {o.x, o.y, o.z, d.x, d.y, d.z});
}

void Ray::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder builder(image, "TevraEngine", "Ray", sizeof(osk::Object) + sizeof(Ray));
    s_Class = builder.GetClass();
    const osk::Type* v3 = osk::ByVal(Vector3::s_Class);
    builder.ValueType(sizeof(Ray))
        .PointerFree()
        .Sealed()
        .Field("m_Origin", v3, sizeof(osk::Object) + 0, osk::kFieldAttributePrivate)
        .Field("m_Direction", v3, sizeof(osk::Object) + 12, osk::kFieldAttributePrivate)
        .Method(".ctor", &osk::InstanceInvoker<&Ctor>::Invoke, osk::ByVal(c.voidClass),
                {{"origin", v3}, {"direction", v3}})
        .Method("get_origin", &osk::InstanceInvoker<&get_origin>::Invoke, v3, {})
        .Method("get_direction", &osk::InstanceInvoker<&get_direction>::Invoke, v3, {})
        .Method("ToString", &osk::InstanceInvoker<&ToString>::Invoke, osk::ByVal(c.string), {}, kPublicVirtual)
        .Done();
}

osk::String* Plane::ToString(const Plane* self)
{
    const Vector3& n = self->m_Normal;
    return FormatFloats("(normal:({0:F1}, {1:F1}, {2:F1}), distance:{3:F1})", {n.x, n.y, n.z, self->m_Distance});
}

void Plane::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder builder(image, "TevraEngine", "Plane", sizeof(osk::Object) + sizeof(Plane));
    s_Class = builder.GetClass();
    builder.ValueType(sizeof(Plane))
        .PointerFree()
        .Sealed()
        .Field("m_Normal", osk::ByVal(Vector3::s_Class), sizeof(osk::Object) + 0, osk::kFieldAttributePrivate)
        .Field("m_Distance", osk::ByVal(c.single), sizeof(osk::Object) + 12, osk::kFieldAttributePrivate)
        .Method("ToString", &osk::InstanceInvoker<&ToString>::Invoke, osk::ByVal(c.string), {}, kPublicVirtual)
        .Done();
}

LayerMask LayerMask::FromInt(int32_t mask)
{
    return LayerMask{mask};
}

int32_t LayerMask::ToInt(LayerMask mask)
{
    return mask.m_Mask;
}

void LayerMask::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder builder(image, "TevraEngine", "LayerMask", sizeof(osk::Object) + sizeof(LayerMask));
    osk::Class* k = builder.GetClass();
    s_Class = k;
    const osk::Type* i = osk::ByVal(c.int32);
    builder.ValueType(sizeof(LayerMask))
        .PointerFree()
        .Sealed()
        .Field("m_Mask", i, sizeof(osk::Object) + 0, osk::kFieldAttributePrivate)
        .Method("FromInt", &osk::StaticInvoker<&FromInt>::Invoke, osk::ByVal(k), {{"intVal", i}}, kPublicStatic)
        .Method("ToInt", &osk::StaticInvoker<&ToInt>::Invoke, i, {{"mask", osk::ByVal(k)}}, kPublicStatic)
        .Done();
}
} // namespace TevraEngine
