/*
 * Registers the collision record and its contact points with the script runtime, and supplies the
 * record's three read accessors. The accessors return stored fields as they stand and compute
 * nothing. The small class functions at the top give the declarations the script types of fields
 * that C++ holds as plain objects or arrays.
 */
#include "ScriptApi/PhysicsModule/Collision.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/PhysicsModule/Collider.h"
#include "ScriptApi/PhysicsModule/PhysicsModuleImage.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace TevraEngine
{
namespace
{
osk::Class* ContactPointArrayClass()
{
    return osk::GetArrayClass(ContactPoint::GetClass(), 1);
}

osk::Class* RigidbodyClass()
{
    return Rigidbody::GetClass();
}

osk::Class* ColliderClass()
{
    return Collider::GetClass();
}
} // namespace

OSK_DEFINE_CLASS(ContactPoint, kPhysicsModuleImageName, "TevraEngine")
{
    d.Sealed();
    // Five fields with no padding between them: 12 + 12 + 4 + 4 + 4 = 36 bytes, so a reordered or
    // added field breaks what the engine writes.
    OSK_FIELD(m_Point, osk::kPrivate);
    OSK_FIELD(m_Normal, osk::kPrivate);
    OSK_FIELD(m_ThisColliderInstanceID, osk::kPrivate);
    OSK_FIELD(m_OtherColliderInstanceID, osk::kPrivate);
    OSK_FIELD(m_Separation, osk::kPrivate);
}

Vector3 Collision::get_impulse(Collision* self)
{
    return self->m_Impulse;
}

Vector3 Collision::get_relativeVelocity(Collision* self)
{
    return self->m_RelativeVelocity;
}

int32_t Collision::get_contactCount(Collision* self)
{
    // The stored count, taken without looking at the length of either contact array.
    return self->m_ContactCount;
}

OSK_DEFINE_CLASS(Collision, kPhysicsModuleImageName, "TevraEngine")
{
    OSK_FIELD(m_Impulse, osk::kPrivate);
    OSK_FIELD(m_RelativeVelocity, osk::kPrivate);
    OSK_FIELD(m_Rigidbody, osk::kPrivate, osk::TypeIs(RigidbodyClass));
    OSK_FIELD(m_Collider, osk::kPrivate, osk::TypeIs(ColliderClass));
    OSK_FIELD(m_ContactCount, osk::kPrivate);
    OSK_FIELD(m_ReusedContacts, osk::kPrivate, osk::TypeIs(ContactPointArrayClass));
    OSK_FIELD(m_LegacyContacts, osk::kPrivate, osk::TypeIs(ContactPointArrayClass));
    OSK_METHOD(get_impulse, osk::kReceiverFirst);
    OSK_METHOD(get_relativeVelocity, osk::kReceiverFirst);
    OSK_METHOD(get_contactCount, osk::kReceiverFirst);
}
} // namespace TevraEngine
