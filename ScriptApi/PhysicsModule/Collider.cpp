/*
 * Lets scripts enable a collider and cast a ray against that one collider, through the engine's
 * internal calls. The public Raycast wraps RaycastRecord, where the engine writes a found flag and
 * a hit record into locals that are then handed back. The box and sphere kinds only register
 * themselves as sealed classes.
 */
#include "ScriptApi/PhysicsModule/Collider.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/PhysicsModule/PhysicsModuleImage.h"

namespace TevraEngine
{
namespace
{
InternalCall<void (*)(osk::Object*, InternalBool)> s_SetEnabled("TevraEngine.Collider::set_enabled(System.Boolean)");
InternalCall<void (*)(osk::Object*, const void*, float, void*, void*)>
    s_Raycast("TevraEngine.Collider::Raycast_Injected(TevraEngine.Ray&,System.Single,System.Boolean&,TevraEngine.RaycastHit&)");
} // namespace

void Collider::set_enabled(Collider* self, bool value)
{
    s_SetEnabled.Resolve()(self, ToInternalBool(value));
}

RaycastHit Collider::RaycastRecord(Collider* self, Ray ray, float maxDistance, bool& hasHit)
{
    RaycastHit record;
    // Zeroed before the call, so a cast that writes no hit hands back zeros instead of leftover
    // stack bytes.
    std::memset(&record, 0, sizeof(record));
    InternalBool found = 0;
    s_Raycast.Resolve()(self, &ray, maxDistance, &found, &record);
    hasHit = found != 0;
    return record;
}

bool Collider::Raycast(Collider* self, Ray ray, RaycastHit& hitInfo, float maxDistance)
{
    bool hasHit = false;
    // Assigned on a miss too, so nothing the caller had in hitInfo survives.
    hitInfo = RaycastRecord(self, ray, maxDistance, hasHit);
    return hasHit;
}

OSK_DEFINE_CLASS(Collider, kPhysicsModuleImageName, "TevraEngine")
{
    OSK_METHOD(set_enabled, "value", osk::kReceiverFirst);
    OSK_METHOD(Raycast, "ray", "hitInfo", "maxDistance", osk::kReceiverFirst, osk::kOut);
    OSK_METHOD_NAMED("Raycast", RaycastRecord, "ray", "maxDistance", "hasHit", osk::kReceiverFirst, osk::kPrivate);
}

OSK_DEFINE_CLASS(BoxCollider, kPhysicsModuleImageName, "TevraEngine")
{
    d.Sealed();
}

OSK_DEFINE_CLASS(SphereCollider, kPhysicsModuleImageName, "TevraEngine")
{
    d.Sealed();
}
} // namespace TevraEngine
