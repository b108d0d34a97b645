/*
 * Answers ray and sphere queries against the default physics scene. Short forms go straight to the
 * full form of their family with the missing arguments filled in, and Ray forms first unpack the
 * ray into origin and direction. From there the paths split: the yes/no, closest-hit and
 * caller's-array queries go on to PhysicsScene, which checks the direction, while RaycastAll
 * checks it here and, like OverlapSphere, reaches the engine through a private wrapper. The class
 * definition at the end publishes the differently named C++ functions as script overloads.
 */
#include "ScriptApi/PhysicsModule/Physics.h"
#include <cmath>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/PhysicsModule/Collider.h"
#include "ScriptApi/PhysicsModule/PhysicsModuleImage.h"

namespace TevraEngine
{
namespace
{
// The scene comes back through the pointer, not as a return value.
InternalCall<void (*)(void*)> s_GetDefaultScene(
    "TevraEngine.Physics::get_defaultPhysicsScene_Injected(TevraEngine.PhysicsScene&)");
// The pointer type has to agree with the signature in the string: the parameters marked & travel
// as addresses, the trigger enum as int32_t, and the hits come back as a script array.
InternalCall<osk::Array* (*)(const void*, const void*, float, int32_t, int32_t)> s_RaycastAll(
    "TevraEngine.Physics::Internal_RaycastAll_Injected(TevraEngine.PhysicsScene&,TevraEngine.Ray&,System.Single,"
    "System.Int32,TevraEngine.QueryTriggerInteraction)");
InternalCall<osk::Array* (*)(const void*, const void*, float, int32_t, int32_t)> s_OverlapSphere(
    "TevraEngine.Physics::OverlapSphere_Internal_Injected(TevraEngine.PhysicsScene&,TevraEngine.Vector3&,"
    "System.Single,System.Int32,TevraEngine.QueryTriggerInteraction)");

constexpr QueryTriggerInteraction kUseGlobal = QueryTriggerInteraction::UseGlobal;
// As bits, -5 is 0xFFFFFFFB, with only bit 2 clear. Layer 2 has the bit 4, and -5 & 4 is 0, so it
// is skipped; layer 3 has the bit 8, and -5 & 8 is 8, so it is kept.
constexpr int32_t kAllButIgnoreRaycast = Physics::kDefaultRaycastLayers;

// An osk::Array* says nothing of its elements, so the declarations below use this to type the
// RaycastAll results and the results parameters as RaycastHit[].
osk::Class* RaycastHitArrayClass()
{
    return osk::GetArrayClass(RaycastHit::GetClass(), 1);
}

// Does the same for the sphere queries, whose arrays hold Collider references.
osk::Class* ColliderArrayClass()
{
    return osk::GetArrayClass(Collider::GetClass(), 1);
}
} // namespace

PhysicsScene Physics::get_defaultPhysicsScene()
{
    // Starts at handle 0, so the value returned is defined even if the call writes nothing.
    PhysicsScene scene{0};
    s_GetDefaultScene.Resolve()(&scene);
    return scene;
}

// The handle is kept in a local because PhysicsScene's methods take their receiver by address. A
// direction too short to use gives false there, before any raycast call, though the scene has been
// fetched by then.
bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction)
{
    PhysicsScene scene = get_defaultPhysicsScene();
    return PhysicsScene::Raycast(&scene, origin, direction, maxDistance, layerMask, queryTriggerInteraction);
}

// The caller's mask replaces the default completely and is not combined with it: a mask of 4 tests
// layer 2 alone, the one layer the shorter forms skip.
bool Physics::Raycast3(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask)
{
    return Raycast(origin, direction, maxDistance, layerMask, kUseGlobal);
}

bool Physics::Raycast2(Vector3 origin, Vector3 direction, float maxDistance)
{
    return Raycast(origin, direction, maxDistance, kAllButIgnoreRaycast, kUseGlobal);
}

// INFINITY goes down to the engine call unchanged; no step on the way clamps it to a finite
// distance.
bool Physics::Raycast1(Vector3 origin, Vector3 direction)
{
    return Raycast(origin, direction, INFINITY, kAllButIgnoreRaycast, kUseGlobal);
}

// PhysicsScene clears hitInfo before it looks at the direction, so the record is overwritten
// whatever the result. A zero direction gives false and an all-zero record.
bool Physics::RaycastHitInfo(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                             int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    PhysicsScene scene = get_defaultPhysicsScene();
    return PhysicsScene::RaycastHitInfo(&scene, origin, direction, hitInfo, maxDistance, layerMask,
                                        queryTriggerInteraction);
}

bool Physics::RaycastHitInfo3(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                              int32_t layerMask)
{
    return RaycastHitInfo(origin, direction, hitInfo, maxDistance, layerMask, kUseGlobal);
}

// Fills in the same mask and trigger handling as Raycast2, so a yes/no test and a closest-hit
// query with the same arguments consider the same layers.
bool Physics::RaycastHitInfo2(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance)
{
    return RaycastHitInfo(origin, direction, hitInfo, maxDistance, kAllButIgnoreRaycast, kUseGlobal);
}

bool Physics::RaycastHitInfo1(Vector3 origin, Vector3 direction, RaycastHit& hitInfo)
{
    return RaycastHitInfo(origin, direction, hitInfo, INFINITY, kAllButIgnoreRaycast, kUseGlobal);
}

// The ray's fields are handed on as they are and the direction is measured again further down. A
// zero-initialised Ray that never went through Ctor therefore gives false instead of reaching the
// engine's raycast.
bool Physics::RaycastRay(Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return Raycast(ray.m_Origin, ray.m_Direction, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::RaycastRay3(Ray ray, float maxDistance, int32_t layerMask)
{
    return Raycast(ray.m_Origin, ray.m_Direction, maxDistance, layerMask, kUseGlobal);
}

// The defaults come from the two constants at the top, which the origin-and-direction forms use as
// well; changing a constant moves both families together.
bool Physics::RaycastRay2(Ray ray, float maxDistance)
{
    return Raycast(ray.m_Origin, ray.m_Direction, maxDistance, kAllButIgnoreRaycast, kUseGlobal);
}

bool Physics::RaycastRay1(Ray ray)
{
    return Raycast(ray.m_Origin, ray.m_Direction, INFINITY, kAllButIgnoreRaycast, kUseGlobal);
}

// The caller's own hitInfo is passed on by reference through both layers, so no copy back is
// needed and it is cleared just as in the origin-and-direction form.
bool Physics::RaycastRayHitInfo(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                                QueryTriggerInteraction queryTriggerInteraction)
{
    return RaycastHitInfo(ray.m_Origin, ray.m_Direction, hitInfo, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::RaycastRayHitInfo3(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask)
{
    return RaycastHitInfo(ray.m_Origin, ray.m_Direction, hitInfo, maxDistance, layerMask, kUseGlobal);
}

bool Physics::RaycastRayHitInfo2(Ray ray, RaycastHit& hitInfo, float maxDistance)
{
    return RaycastHitInfo(ray.m_Origin, ray.m_Direction, hitInfo, maxDistance, kAllButIgnoreRaycast, kUseGlobal);
}

// The least a caller can pass for a closest hit: a ray and somewhere to put the record. Distance
// is unlimited and layer 2 is left out.
bool Physics::RaycastRayHitInfo1(Ray ray, RaycastHit& hitInfo)
{
    return RaycastHitInfo(ray.m_Origin, ray.m_Direction, hitInfo, INFINITY, kAllButIgnoreRaycast, kUseGlobal);
}

// Does its own direction check because it calls the engine wrapper directly and does not pass
// through a PhysicsScene cast. The scene is fetched only once the direction has been accepted.
osk::Array* Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                                QueryTriggerInteraction queryTriggerInteraction)
{
    const float length = DirectionLength(direction);
    // Written as a negated greater-than so that a NaN length is turned away too: comparisons with
    // NaN are false, and length <= limit would let it through. The result is an empty array, not
    // null, so callers can read its length without a test.
    if (!(length > kSmallestPositiveFloat))
        return osk::NewArray(RaycastHit::GetClass(), 0);
    Ray ray;
    // Scales the direction to unit length, so that maxDistance is not stretched by the caller's
    // vector: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    ray.Ctor(origin, Vector3{direction.x / length, direction.y / length, direction.z / length});
    return Internal_RaycastAll(get_defaultPhysicsScene(), ray, maxDistance, layerMask, queryTriggerInteraction);
}

osk::Array* Physics::RaycastAll3(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask)
{
    return RaycastAll(origin, direction, maxDistance, layerMask, kUseGlobal);
}

osk::Array* Physics::RaycastAll2(Vector3 origin, Vector3 direction, float maxDistance)
{
    return RaycastAll(origin, direction, maxDistance, kAllButIgnoreRaycast, kUseGlobal);
}

// With no distance limit, the size of the returned array depends only on what lies along the ray
// outside layer 2. RaycastNonAlloc1 takes the same defaults but writes into an array the caller
// supplies.
osk::Array* Physics::RaycastAll1(Vector3 origin, Vector3 direction)
{
    return RaycastAll(origin, direction, INFINITY, kAllButIgnoreRaycast, kUseGlobal);
}

// Only the ray's two vectors are used; RaycastAll builds a new Ray from them after its length
// check, so a ray with a zero direction yields the empty array.
osk::Array* Physics::RaycastAllRay(Ray ray, float maxDistance, int32_t layerMask,
                                   QueryTriggerInteraction queryTriggerInteraction)
{
    return RaycastAll(ray.m_Origin, ray.m_Direction, maxDistance, layerMask, queryTriggerInteraction);
}

osk::Array* Physics::RaycastAllRay3(Ray ray, float maxDistance, int32_t layerMask)
{
    return RaycastAll(ray.m_Origin, ray.m_Direction, maxDistance, layerMask, kUseGlobal);
}

osk::Array* Physics::RaycastAllRay2(Ray ray, float maxDistance)
{
    return RaycastAll(ray.m_Origin, ray.m_Direction, maxDistance, kAllButIgnoreRaycast, kUseGlobal);
}

osk::Array* Physics::RaycastAllRay1(Ray ray)
{
    return RaycastAll(ray.m_Origin, ray.m_Direction, INFINITY, kAllButIgnoreRaycast, kUseGlobal);
}

// Passes the caller's array through and returns the engine's count. When the direction is too
// short the result is 0 and the array is not touched, so hits from an earlier query may still be
// in it; callers must go by the count, not by the contents.
int32_t Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, osk::Array* results, float maxDistance,
                                 int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    PhysicsScene scene = get_defaultPhysicsScene();
    return PhysicsScene::RaycastNonAlloc(&scene, origin, direction, results, maxDistance, layerMask,
                                         queryTriggerInteraction);
}

int32_t Physics::RaycastNonAlloc3(Vector3 origin, Vector3 direction, osk::Array* results, float maxDistance,
                                  int32_t layerMask)
{
    return RaycastNonAlloc(origin, direction, results, maxDistance, layerMask, kUseGlobal);
}

// The results array comes before maxDistance in this family, as hitInfo does in the closest-hit
// forms.
int32_t Physics::RaycastNonAlloc2(Vector3 origin, Vector3 direction, osk::Array* results, float maxDistance)
{
    return RaycastNonAlloc(origin, direction, results, maxDistance, kAllButIgnoreRaycast, kUseGlobal);
}

int32_t Physics::RaycastNonAlloc1(Vector3 origin, Vector3 direction, osk::Array* results)
{
    return RaycastNonAlloc(origin, direction, results, INFINITY, kAllButIgnoreRaycast, kUseGlobal);
}

// Unpacks the ray like the other Ray forms; the array reference goes on unchanged, so the hits
// land in the caller's own elements.
int32_t Physics::RaycastNonAllocRay(Ray ray, osk::Array* results, float maxDistance, int32_t layerMask,
                                    QueryTriggerInteraction queryTriggerInteraction)
{
    return RaycastNonAlloc(ray.m_Origin, ray.m_Direction, results, maxDistance, layerMask, queryTriggerInteraction);
}

int32_t Physics::RaycastNonAllocRay3(Ray ray, osk::Array* results, float maxDistance, int32_t layerMask)
{
    return RaycastNonAlloc(ray.m_Origin, ray.m_Direction, results, maxDistance, layerMask, kUseGlobal);
}

int32_t Physics::RaycastNonAllocRay2(Ray ray, osk::Array* results, float maxDistance)
{
    return RaycastNonAlloc(ray.m_Origin, ray.m_Direction, results, maxDistance, kAllButIgnoreRaycast, kUseGlobal);
}

int32_t Physics::RaycastNonAllocRay1(Ray ray, osk::Array* results)
{
    return RaycastNonAlloc(ray.m_Origin, ray.m_Direction, results, INFINITY, kAllButIgnoreRaycast, kUseGlobal);
}

// There is no direction to check here, so every call reaches the engine, whatever the radius.
osk::Array* Physics::OverlapSphere(Vector3 position, float radius, int32_t layerMask,
                                   QueryTriggerInteraction queryTriggerInteraction)
{
    return OverlapSphere_Internal(get_defaultPhysicsScene(), position, radius, layerMask, queryTriggerInteraction);
}

// The shortest sphere form. The mask has no default here, so layer 2 is included whenever the
// caller's mask has that bit, as -1 does.
osk::Array* Physics::OverlapSphere2(Vector3 position, float radius, int32_t layerMask)
{
    return OverlapSphere(position, radius, layerMask, kUseGlobal);
}

// The scene and the ray are by-value parameters, so the addresses given to the engine point at
// copies that live until the call returns. The direction is not checked here; RaycastAll has done
// that, and a new caller would have to do it as well.
osk::Array* Physics::Internal_RaycastAll(PhysicsScene physicsScene, Ray ray, float maxDistance, int32_t layerMask,
                                         QueryTriggerInteraction queryTriggerInteraction)
{
    return s_RaycastAll.Resolve()(&physicsScene, &ray, maxDistance, layerMask,
                                  static_cast<int32_t>(queryTriggerInteraction));
}

// The centre travels by address and the radius by value, in the order of the signature string. The
// enum is cast because the call takes a plain int32_t.
osk::Array* Physics::OverlapSphere_Internal(PhysicsScene physicsScene, Vector3 position, float radius,
                                            int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return s_OverlapSphere.Resolve()(&physicsScene, &position, radius, layerMask,
                                     static_cast<int32_t>(queryTriggerInteraction));
}

// Scripts see four overloaded names for the public queries: sixteen forms of Raycast, eight each
// of RaycastAll and RaycastNonAlloc, and two of OverlapSphere. Forms sharing a name differ only in
// their parameters, so the listed names must follow the order of the C++ parameters.
OSK_DEFINE_CLASS(Physics, kPhysicsModuleImageName, "TevraEngine")
{
    d.StaticClass();
    OSK_METHOD(get_defaultPhysicsScene);
    OSK_METHOD(Raycast, "origin", "direction", "maxDistance", "layerMask", "queryTriggerInteraction");
    OSK_METHOD_NAMED("Raycast", Raycast3, "origin", "direction", "maxDistance", "layerMask");
    OSK_METHOD_NAMED("Raycast", Raycast2, "origin", "direction", "maxDistance");
    OSK_METHOD_NAMED("Raycast", Raycast1, "origin", "direction");
    // kOut fits hitInfo because the query overwrites it on every path and never reads what the
    // caller left there.
    OSK_METHOD_NAMED("Raycast", RaycastHitInfo, osk::kOut, "origin", "direction", "hitInfo", "maxDistance", "layerMask",
                     "queryTriggerInteraction");
    OSK_METHOD_NAMED("Raycast", RaycastHitInfo3, osk::kOut, "origin", "direction", "hitInfo", "maxDistance",
                     "layerMask");
    OSK_METHOD_NAMED("Raycast", RaycastHitInfo2, osk::kOut, "origin", "direction", "hitInfo", "maxDistance");
    OSK_METHOD_NAMED("Raycast", RaycastHitInfo1, osk::kOut, "origin", "direction", "hitInfo");
    OSK_METHOD_NAMED("Raycast", RaycastRay, "ray", "maxDistance", "layerMask", "queryTriggerInteraction");
    OSK_METHOD_NAMED("Raycast", RaycastRay3, "ray", "maxDistance", "layerMask");
    OSK_METHOD_NAMED("Raycast", RaycastRay2, "ray", "maxDistance");
    OSK_METHOD_NAMED("Raycast", RaycastRay1, "ray");
    OSK_METHOD_NAMED("Raycast", RaycastRayHitInfo, osk::kOut, "ray", "hitInfo", "maxDistance", "layerMask",
                     "queryTriggerInteraction");
    OSK_METHOD_NAMED("Raycast", RaycastRayHitInfo3, osk::kOut, "ray", "hitInfo", "maxDistance", "layerMask");
    OSK_METHOD_NAMED("Raycast", RaycastRayHitInfo2, osk::kOut, "ray", "hitInfo", "maxDistance");
    OSK_METHOD_NAMED("Raycast", RaycastRayHitInfo1, osk::kOut, "ray", "hitInfo");
    // TypeIs gives the return type here, since the C++ signature says only osk::Array*.
    OSK_METHOD(RaycastAll, osk::TypeIs(RaycastHitArrayClass), "origin", "direction", "maxDistance", "layerMask",
               "queryTriggerInteraction");
    OSK_METHOD_NAMED("RaycastAll", RaycastAll3, osk::TypeIs(RaycastHitArrayClass), "origin", "direction",
                     "maxDistance", "layerMask");
    OSK_METHOD_NAMED("RaycastAll", RaycastAll2, osk::TypeIs(RaycastHitArrayClass), "origin", "direction",
                     "maxDistance");
    OSK_METHOD_NAMED("RaycastAll", RaycastAll1, osk::TypeIs(RaycastHitArrayClass), "origin", "direction");
    OSK_METHOD_NAMED("RaycastAll", RaycastAllRay, osk::TypeIs(RaycastHitArrayClass), "ray", "maxDistance", "layerMask",
                     "queryTriggerInteraction");
    OSK_METHOD_NAMED("RaycastAll", RaycastAllRay3, osk::TypeIs(RaycastHitArrayClass), "ray", "maxDistance",
                     "layerMask");
    OSK_METHOD_NAMED("RaycastAll", RaycastAllRay2, osk::TypeIs(RaycastHitArrayClass), "ray", "maxDistance");
    OSK_METHOD_NAMED("RaycastAll", RaycastAllRay1, osk::TypeIs(RaycastHitArrayClass), "ray");
    // Here the array is an argument, so its type is attached to that one parameter by osk::Param
    // and not to the method.
    OSK_METHOD(RaycastNonAlloc, "origin", "direction", osk::Param("results", RaycastHitArrayClass), "maxDistance",
               "layerMask", "queryTriggerInteraction");
    OSK_METHOD_NAMED("RaycastNonAlloc", RaycastNonAlloc3, "origin", "direction",
                     osk::Param("results", RaycastHitArrayClass), "maxDistance", "layerMask");
    OSK_METHOD_NAMED("RaycastNonAlloc", RaycastNonAlloc2, "origin", "direction",
                     osk::Param("results", RaycastHitArrayClass), "maxDistance");
    OSK_METHOD_NAMED("RaycastNonAlloc", RaycastNonAlloc1, "origin", "direction",
                     osk::Param("results", RaycastHitArrayClass));
    OSK_METHOD_NAMED("RaycastNonAlloc", RaycastNonAllocRay, "ray", osk::Param("results", RaycastHitArrayClass),
                     "maxDistance", "layerMask", "queryTriggerInteraction");
    OSK_METHOD_NAMED("RaycastNonAlloc", RaycastNonAllocRay3, "ray", osk::Param("results", RaycastHitArrayClass),
                     "maxDistance", "layerMask");
    OSK_METHOD_NAMED("RaycastNonAlloc", RaycastNonAllocRay2, "ray", osk::Param("results", RaycastHitArrayClass),
                     "maxDistance");
    OSK_METHOD_NAMED("RaycastNonAlloc", RaycastNonAllocRay1, "ray", osk::Param("results", RaycastHitArrayClass));
    OSK_METHOD(OverlapSphere, osk::TypeIs(ColliderArrayClass), "position", "radius", "layerMask",
               "queryTriggerInteraction");
    OSK_METHOD_NAMED("OverlapSphere", OverlapSphere2, osk::TypeIs(ColliderArrayClass), "position", "radius",
                     "layerMask");
    // The two engine wrappers are registered as well, but as private, so the public forms remain
    // the way in for game scripts.
    OSK_METHOD(Internal_RaycastAll, osk::kPrivate, osk::TypeIs(RaycastHitArrayClass), "physicsScene", "ray",
               "maxDistance", "layerMask", "queryTriggerInteraction");
    OSK_METHOD(OverlapSphere_Internal, osk::kPrivate, osk::TypeIs(ColliderArrayClass), "physicsScene", "position",
               "radius", "layerMask", "queryTriggerInteraction");
}
} // namespace TevraEngine
