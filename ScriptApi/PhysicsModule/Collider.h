#pragma once
// TevraEngine.Collider, the script side of every collider kind, with TevraEngine.BoxCollider and
// TevraEngine.SphereCollider, which add nothing here. None adds a field: the native component is
// reached through the object's native pointer.
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Ray.h"
#include "ScriptApi/PhysicsModule/RaycastHit.h"

namespace TevraEngine
{
struct Collider : Component
{
    OSK_CLASS(Component);

    static void set_enabled(Collider* self, bool value);
    // This collider alone against the ray; the record is all zero when nothing is hit.
    static bool Raycast(Collider* self, Ray ray, RaycastHit& hitInfo, float maxDistance);
    // The private form: the hit flag by reference, the record returned.
    static RaycastHit RaycastRecord(Collider* self, Ray ray, float maxDistance, bool& hasHit);
};

struct BoxCollider : Collider
{
    OSK_CLASS(Collider);
};

struct SphereCollider : Collider
{
    OSK_CLASS(Collider);
};
} // namespace TevraEngine
