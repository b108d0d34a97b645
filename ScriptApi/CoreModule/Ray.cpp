/*
 * Defines three small value types that hold their data directly and make no native calls of their
 * own. Ray does its work on construction, so that its getters can return the stored fields as they
 * are. The text forms round to one decimal and serve for display, not for restoring a value.
 */
#include "ScriptApi/CoreModule/Ray.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"

namespace TevraEngine
{
void Ray::Ctor(Vector3 origin, Vector3 direction)
{
    m_Origin = origin;
    // Normalising here lets get_direction answer without further work. Code that writes
    // m_Direction directly bypasses this and has to supply a unit vector itself.
    m_Direction = direction.get_normalized();
}

Vector3 Ray::get_origin() const
{
    return m_Origin;
}

Vector3 Ray::get_direction() const
{
    return m_Direction;
}

osk::String* Ray::ToString() const
{
    const Vector3& o = m_Origin;
    const Vector3& d = m_Direction;
    return FormatFloats("Origin: ({0:F1}, {1:F1}, {2:F1}), Dir: ({3:F1}, {4:F1}, {5:F1})",
                        {o.x, o.y, o.z, d.x, d.y, d.z});
}

OSK_DEFINE_CLASS(Ray, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_FIELD(m_Origin, osk::kPrivate);
    OSK_FIELD(m_Direction, osk::kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor, "origin", "direction");
    OSK_METHOD(get_origin);
    OSK_METHOD(get_direction);
    OSK_METHOD(ToString, osk::kVirtual);
}

osk::String* Plane::ToString() const
{
    const Vector3& n = m_Normal;
    return FormatFloats("(normal:({0:F1}, {1:F1}, {2:F1}), distance:{3:F1})", {n.x, n.y, n.z, m_Distance});
}

OSK_DEFINE_CLASS(Plane, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_FIELD(m_Normal, osk::kPrivate);
    OSK_FIELD(m_Distance, osk::kPrivate);
    OSK_METHOD(ToString, osk::kVirtual);
}

// Wraps the bits without checking or shifting them: 5 selects bits 0 and 2 and comes back from
// ToInt as 5. The argument is a mask, not a layer index.
LayerMask LayerMask::FromInt(int32_t mask)
{
    return LayerMask{mask};
}

int32_t LayerMask::ToInt(LayerMask mask)
{
    return mask.m_Mask;
}

OSK_DEFINE_CLASS(LayerMask, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_FIELD(m_Mask, osk::kPrivate);
    OSK_METHOD(FromInt, "intVal");
    OSK_METHOD(ToInt, "mask");
}
} // namespace TevraEngine
