/*
 * Gives scripts read access to a filled hit record and declares its fields and accessors to the
 * script runtime. Point and distance come straight from the record, while the collider is looked
 * up again on each call from the stored instance ID.
 */
#include "ScriptApi/PhysicsModule/RaycastHit.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/PhysicsModule/Collider.h"
#include "ScriptApi/PhysicsModule/PhysicsModuleImage.h"

namespace TevraEngine
{
Vector3 RaycastHit::get_hitPoint(const RaycastHit* self)
{
    return self->m_Point;
}

float RaycastHit::get_hitDistance(const RaycastHit* self)
{
    return self->m_Distance;
}

Collider* RaycastHit::get_hitCollider(const RaycastHit* self)
{
    Object* object = Object::FindObjectFromInstanceID(self->m_Collider);
    // The ID may match no object, or an object of another class. Both give null, so the cast below
    // sees a Collider.
    if (object == nullptr || !osk::IsSubclassOf(object->klass, Collider::GetClass(), false))
        return nullptr;
    return static_cast<Collider*>(object);
}

OSK_DEFINE_CLASS(RaycastHit, kPhysicsModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_FIELD(m_Point, osk::kPrivate);
    OSK_FIELD(m_Normal, osk::kPrivate);
    OSK_FIELD(m_FaceID, osk::kPrivate);
    OSK_FIELD(m_Distance, osk::kPrivate);
    OSK_FIELD(m_UV, osk::kPrivate);
    OSK_FIELD(m_Collider, osk::kPrivate);
    OSK_METHOD(get_hitPoint, osk::kReceiverFirst);
    OSK_METHOD(get_hitDistance, osk::kReceiverFirst);
    OSK_METHOD(get_hitCollider, osk::kReceiverFirst);
}
} // namespace TevraEngine
