/*
 * Casts rays in one physics scene, which is known only by an integer handle. The three public
 * queries measure the direction first and give up without calling the engine if it is too short;
 * otherwise they build a Ray and pass it to the matching private wrapper. The wrappers turn C++
 * arguments into what the internal calls take: structs by address, enums as integers, and flags
 * back into bool. Physics sends most of its ray queries through here and shares the length
 * function.
 */
#include "ScriptApi/PhysicsModule/PhysicsScene.h"
#include <cmath>
#include <cstring>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"
#include "ScriptApi/PhysicsModule/PhysicsModuleImage.h"

namespace TevraEngine
{
namespace
{
InternalCall<InternalBool (*)(const void*, const void*, float, int32_t, int32_t)> s_RaycastTest(
    "TevraEngine.PhysicsScene::Internal_RaycastTest_Injected(TevraEngine.PhysicsScene&,TevraEngine.Ray&,System.Single,"
    "System.Int32,TevraEngine.QueryTriggerInteraction)");
InternalCall<InternalBool (*)(const void*, const void*, float, void*, int32_t, int32_t)> s_Raycast(
    "TevraEngine.PhysicsScene::Internal_Raycast_Injected(TevraEngine.PhysicsScene&,TevraEngine.Ray&,System.Single,"
    "TevraEngine.RaycastHit&,System.Int32,TevraEngine.QueryTriggerInteraction)");
InternalCall<int32_t (*)(const void*, const void*, osk::Array*, float, int32_t, int32_t)> s_RaycastNonAlloc(
    "TevraEngine.PhysicsScene::Internal_RaycastNonAlloc_Injected(TevraEngine.PhysicsScene&,TevraEngine.Ray&,"
    "TevraEngine.RaycastHit[],System.Single,System.Int32,TevraEngine.QueryTriggerInteraction)");

osk::Class* RaycastHitArrayClass()
{
    return osk::GetArrayClass(RaycastHit::GetClass(), 1);
}

// Goes through Ctor and does not set the fields directly, because Ctor is where the ray normalises
// its direction.
Ray MakeRay(Vector3 origin, Vector3 direction)
{
    Ray ray;
    ray.Ctor(origin, direction);
    return ray;
}

// The direction divided by its length (the ray normalises it again).
Vector3 Divided(Vector3 direction, float length)
{
    return Vector3{direction.x / length, direction.y / length, direction.z / length};
}
} // namespace

// Plain Euclidean length: (2, 3, 6) gives sqrt(4 + 9 + 36) = 7. Squares of tiny components can
// vanish in float, so (1e-25, 0, 0) measures 0 and counts as no direction.
float DirectionLength(const Vector3& direction)
{
    return std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
}

bool PhysicsScene::Raycast(PhysicsScene* self, Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                           QueryTriggerInteraction queryTriggerInteraction)
{
    const float length = DirectionLength(direction);
    // The negated test also rejects a NaN length, which would pass a check written as length <=
    // limit. Past this point the division by length cannot be a division by zero.
    if (!(length > kSmallestPositiveFloat))
        return false;
    return Internal_RaycastTest(*self, MakeRay(origin, Divided(direction, length)), maxDistance, layerMask,
                                queryTriggerInteraction);
}

bool PhysicsScene::RaycastHitInfo(PhysicsScene* self, Vector3 origin, Vector3 direction, RaycastHit& hitInfo,
                                  float maxDistance, int32_t layerMask,
                                  QueryTriggerInteraction queryTriggerInteraction)
{
    // Comes before the length test so that the early return also leaves a cleared record; callers
    // may read hitInfo after false and find no stale hit from that path.
    std::memset(&hitInfo, 0, sizeof(hitInfo));
    const float length = DirectionLength(direction);
    if (!(length > kSmallestPositiveFloat))
        return false;
    return Internal_Raycast(*self, MakeRay(origin, Divided(direction, length)), maxDistance, hitInfo, layerMask,
                            queryTriggerInteraction);
}

// Returns the number of hits and allocates no array itself. Its early return leaves raycastHits as
// it was, unlike RaycastHitInfo, which clears its record first.
int32_t PhysicsScene::RaycastNonAlloc(PhysicsScene* self, Vector3 origin, Vector3 direction, osk::Array* raycastHits,
                                      float maxDistance, int32_t layerMask,
                                      QueryTriggerInteraction queryTriggerInteraction)
{
    const float length = DirectionLength(direction);
    if (!(length > kSmallestPositiveFloat))
        return 0;
    // This form takes the direction's own normalised value (zero for lengths up to 1e-5).
    return Internal_RaycastNonAlloc(*self, MakeRay(origin, direction.get_normalized()), raycastHits,
                                    maxDistance, layerMask, queryTriggerInteraction);
}

bool PhysicsScene::Equals(const PhysicsScene* self, osk::Object* other)
{
    // The class test has to come before the unboxing: only a boxed PhysicsScene may be read as
    // one. Null and objects of other types compare unequal.
    if (other == nullptr || other->klass != GetClass())
        return false;
    const PhysicsScene* boxed = static_cast<const PhysicsScene*>(osk::Unbox(other));
    return boxed->m_Handle == self->m_Handle;
}

// Shows the handle in parentheses: 7 gives (7).
osk::String* PhysicsScene::ToString(const PhysicsScene* self)
{
    return FormatInts("({0})", {self->m_Handle});
}

// The comparison with 0 turns the engine's InternalBool into a C++ bool.
bool PhysicsScene::Internal_RaycastTest(PhysicsScene scene, Ray ray, float maxDistance, int32_t layerMask,
                                        QueryTriggerInteraction queryTriggerInteraction)
{
    return s_RaycastTest.Resolve()(&scene, &ray, maxDistance, layerMask,
                                   static_cast<int32_t>(queryTriggerInteraction)) != 0;
}

// The hit sits between the distance and the mask here, while RaycastHitInfo takes it before the
// distance; the order must match the internal call's signature.
bool PhysicsScene::Internal_Raycast(PhysicsScene scene, Ray ray, float maxDistance, RaycastHit& hit, int32_t layerMask,
                                    QueryTriggerInteraction queryTriggerInteraction)
{
    return s_Raycast.Resolve()(&scene, &ray, maxDistance, &hit, layerMask,
                               static_cast<int32_t>(queryTriggerInteraction)) != 0;
}

// The array is passed as the object itself, not by address, so the engine fills the caller's
// elements in place.
int32_t PhysicsScene::Internal_RaycastNonAlloc(PhysicsScene scene, Ray ray, osk::Array* raycastHits, float maxDistance,
                                               int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return s_RaycastNonAlloc.Resolve()(&scene, &ray, raycastHits, maxDistance, layerMask,
                                       static_cast<int32_t>(queryTriggerInteraction));
}

OSK_DEFINE_CLASS(PhysicsScene, kPhysicsModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_FIELD(m_Handle, osk::kPrivate);
    OSK_METHOD(Raycast, "origin", "direction", "maxDistance", "layerMask", "queryTriggerInteraction",
               osk::kReceiverFirst);
    OSK_METHOD_NAMED("Raycast", RaycastHitInfo, "origin", "direction", "hitInfo", "maxDistance", "layerMask",
                     "queryTriggerInteraction", osk::kReceiverFirst, osk::kOut);
    // Scripts find this form under the name Raycast too, not RaycastNonAlloc as on Physics; the
    // array parameter and the integer result set it apart.
    OSK_METHOD_NAMED("Raycast", RaycastNonAlloc, "origin", "direction",
                     osk::Param("raycastHits", RaycastHitArrayClass), "maxDistance", "layerMask",
                     "queryTriggerInteraction", osk::kReceiverFirst);
    // Registered as virtual so that calls made through the base object type reach these versions,
    // with the receiver as the first argument.
    OSK_METHOD(Equals, "other", osk::kReceiverFirst, osk::kVirtual);
    OSK_METHOD(ToString, osk::kReceiverFirst, osk::kVirtual);
    OSK_METHOD(Internal_RaycastTest, osk::kPrivate, "physicsScene", "ray", "maxDistance", "layerMask",
               "queryTriggerInteraction");
    OSK_METHOD(Internal_Raycast, osk::kPrivate, osk::kOut, "physicsScene", "ray", "maxDistance", "hit", "layerMask",
               "queryTriggerInteraction");
    OSK_METHOD(Internal_RaycastNonAlloc, osk::kPrivate, "physicsScene", "ray",
               osk::Param("raycastHits", RaycastHitArrayClass), "maxDistance", "layerMask", "queryTriggerInteraction");
}
} // namespace TevraEngine
