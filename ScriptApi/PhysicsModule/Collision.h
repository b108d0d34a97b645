#pragma once
// TevraEngine.Collision, the record collision messages carry (the other party's body and
// collider, the pair's impulse and relative velocity, and its contact points), and
// TevraEngine.ContactPoint, one contact in the 36-byte layout the engine fills.
#include <cstdint>
#include "Platform/ScriptRuntime/Ref.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
struct ContactPoint
{
    OSK_STRUCT;
    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_ThisColliderInstanceID;
    int32_t m_OtherColliderInstanceID;
    float m_Separation;
};
static_assert(sizeof(ContactPoint) == 36, "the engine writes contact points by their 36-byte layout");

struct Collision : osk::Object
{
    OSK_CLASS(osk::Object);
    Vector3 m_Impulse;
    Vector3 m_RelativeVelocity;
    osk::Ref<osk::Object> m_Rigidbody;
    osk::Ref<osk::Object> m_Collider;
    int32_t m_ContactCount;
    osk::Ref<osk::Array> m_ReusedContacts;
    osk::Ref<osk::Array> m_LegacyContacts;

    static Vector3 get_impulse(Collision* self);
    static Vector3 get_relativeVelocity(Collision* self);
    static int32_t get_contactCount(Collision* self);
};
} // namespace TevraEngine
