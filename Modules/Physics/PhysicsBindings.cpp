/*
 * Serves script calls to the physics module: arguments are copied out of script memory, queries
 * run on native values, and results are copied back or built into script arrays. Scene, ray and
 * position arrive as untyped pointers, and a null one raises a script exception before it is read.
 * Without a physics manager the scene queries report no hit or an empty array instead of raising.
 * RegisterPhysicsBindings has to run before scripts can reach these functions by name.
 */
#include "Modules/Physics/PhysicsBindings.h"
#include <cstring>
#include "Modules/Physics/Collider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
constexpr const char* kPhysicsModuleAssembly = "TevraEngine.PhysicsModule.dll";

// A ray in script memory: its origin, then its direction.
struct ScriptRay
{
    // Copied from script memory as one block, so the order and size of these members have to match
    // the script's ray.
    Vector3f origin;
    Vector3f direction;
};

int32_t SceneHandle(const void* scene)
{
    if (scene == nullptr)
        osk::RaiseNullReferenceException();
    // The handle is read from the first four bytes of the script's scene value.
    int32_t handle;
    std::memcpy(&handle, scene, sizeof(handle));
    return handle;
}

ScriptRay ReadRay(const void* ray)
{
    if (ray == nullptr)
        osk::RaiseNullReferenceException();
    ScriptRay value;
    std::memcpy(&value, ray, sizeof(value));
    return value;
}

const PhysicsQuery* Query()
{
    // The returned pointer leads into the manager, so it is fetched for each call and not kept.
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? &manager->GetPhysicsQuery() : nullptr;
}
} // namespace

void Collider_CUSTOM_set_enabled(osk::Object* self, ScriptingBool value)
{
    ScriptingObjectArgument<Collider>(self).GetNativeObjectOrThrow()->SetEnabled(value != 0);
}

void Collider_CUSTOM_Raycast_Injected(osk::Object* self, const void* ray, float maxDistance, void* hasHit, void* hit)
{
    Collider& collider = *ScriptingObjectArgument<Collider>(self).GetNativeObjectOrThrow();
    const ScriptRay value = ReadRay(ray);
    RaycastHit result;
    // Cleared first because the result is copied out even on a miss, which must not hand the
    // script leftover stack bytes.
    std::memset(&result, 0, sizeof(result));
    const ScriptingBool found = collider.Raycast(value.origin, value.direction, maxDistance, result) ? 1 : 0;
    // Each output is optional on its own.
    if (hasHit != nullptr)
        std::memcpy(hasHit, &found, sizeof(found));
    if (hit != nullptr)
        std::memcpy(hit, &result, sizeof(result));
}

ScriptingBool PhysicsScene_CUSTOM_Internal_RaycastTest_Injected(const void* scene, const void* ray, float maxDistance,
                                                                int32_t layerMask, int32_t queryTriggerInteraction)
{
    const int32_t handle = SceneHandle(scene);
    const ScriptRay value = ReadRay(ray);
    const PhysicsQuery* query = Query();
    // The cast keeps the bits: a script mask of -1 becomes 0xFFFFFFFF, with every layer's bit set.
    return query != nullptr && query->RaycastTest(handle, value.origin, value.direction, maxDistance,
                                                  static_cast<uint32_t>(layerMask), queryTriggerInteraction);
}

ScriptingBool PhysicsScene_CUSTOM_Internal_Raycast_Injected(const void* scene, const void* ray, float maxDistance,
                                                            void* hit, int32_t layerMask,
                                                            int32_t queryTriggerInteraction)
{
    const int32_t handle = SceneHandle(scene);
    const ScriptRay value = ReadRay(ray);
    const PhysicsQuery* query = Query();
    RaycastHit result;
    // On a miss the script's hit is not touched, unlike in Collider_CUSTOM_Raycast_Injected, which
    // writes it either way.
    if (query == nullptr || !query->Raycast(handle, value.origin, value.direction, maxDistance, result,
                                            static_cast<uint32_t>(layerMask), queryTriggerInteraction))
        return 0;
    if (hit != nullptr)
        std::memcpy(hit, &result, sizeof(result));
    return 1;
}

int32_t PhysicsScene_CUSTOM_Internal_RaycastNonAlloc_Injected(const void* scene, const void* ray, osk::Array* hits,
                                                              float maxDistance, int32_t layerMask,
                                                              int32_t queryTriggerInteraction)
{
    const int32_t handle = SceneHandle(scene);
    const ScriptRay value = ReadRay(ray);
    const PhysicsQuery* query = Query();
    // The array stays on this frame (a collector root) while the query fills it.
    ScriptingArrayPtr array(hits);
    // The array's length is the limit on hits. A null or empty array gives 0, but only after the
    // scene and ray were checked, so a null one of those still raises.
    const uint32_t length = hits != nullptr ? Scripting::GetArrayLength(array) : 0;
    if (query == nullptr || length == 0)
        return 0;
    // Hits are gathered in native memory and then copied. With an array of 8 and 3 hits, elements
    // 0 to 2 are written, 3 to 7 keep their old content and 3 is returned.
    dynamic_array<RaycastHit> found(length, kMemTempAlloc);
    const int32_t count = query->RaycastNonAlloc(handle, value.origin, value.direction, found.data(),
                                                 static_cast<int32_t>(length), maxDistance,
                                                 static_cast<uint32_t>(layerMask), queryTriggerInteraction);
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(Scripting::GetArrayElementPtr(array, i, sizeof(RaycastHit)), &found[i], sizeof(RaycastHit));
    return count;
}

void Physics_CUSTOM_get_defaultPhysicsScene_Injected(void* scene)
{
    if (scene == nullptr)
        osk::RaiseNullReferenceException();
    // The reverse of SceneHandle: the handle is written to the start of the script's scene value.
    const int32_t handle = GetDefaultPhysicsSceneHandle();
    std::memcpy(scene, &handle, sizeof(handle));
}

osk::Array* Physics_CUSTOM_Internal_RaycastAll_Injected(const void* scene, const void* ray, float maxDistance,
                                                       int32_t layerMask, int32_t queryTriggerInteraction)
{
    const int32_t handle = SceneHandle(scene);
    const ScriptRay value = ReadRay(ray);
    const PhysicsQuery* query = Query();
    // Stays empty without a manager, so the script gets an array of length 0 and not null.
    dynamic_array<RaycastHit> hits(kMemTempAlloc);
    if (query != nullptr)
        hits = query->RaycastAll(handle, value.origin, value.direction, maxDistance, static_cast<uint32_t>(layerMask),
                                 queryTriggerInteraction);
    // Looked up even when nothing was hit, since an empty array needs its element class too.
    ScriptingClassPtr hitClass = Scripting::GetRequiredClass(kPhysicsModuleAssembly, "TevraEngine", "RaycastHit");
    if (hitClass == nullptr)
        osk::RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
    // The element size is that of the native struct, and hits are copied in as bytes, so the
    // script's RaycastHit has to keep the same layout.
    ScriptingArrayPtr array = Scripting::NewArray(hitClass, sizeof(RaycastHit), static_cast<int32_t>(hits.size()));
    for (size_t i = 0; i < hits.size(); ++i)
        std::memcpy(Scripting::GetArrayElementPtr(array, static_cast<int32_t>(i), sizeof(RaycastHit)), &hits[i],
                    sizeof(RaycastHit));
    return array.Get();
}

osk::Array* Physics_CUSTOM_OverlapSphere_Internal_Injected(const void* scene, const void* center, float radius,
                                                          int32_t layerMask, int32_t queryTriggerInteraction)
{
    const int32_t handle = SceneHandle(scene);
    if (center == nullptr)
        osk::RaiseNullReferenceException();
    Vector3f position;
    std::memcpy(&position, center, sizeof(position));
    const PhysicsQuery* query = Query();
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    if (query != nullptr)
        colliders =
            query->OverlapSphere(handle, position, radius, static_cast<uint32_t>(layerMask), queryTriggerInteraction);
    // The element class is found through the native type, so the array is typed as Collider
    // whatever kinds of collider it holds.
    ScriptingClassPtr colliderClass = Scripting::FindScriptingClassForNativeType(TypeOf<Collider>());
    if (colliderClass == nullptr)
        osk::RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
    // Elements are object references, so the size is a pointer's, and they go in through
    // SetArrayObjectElement instead of a byte copy.
    ScriptingArrayPtr array =
        Scripting::NewArray(colliderClass, sizeof(osk::Object*), static_cast<int32_t>(colliders.size()));
    // Creating a wrapper can allocate script memory; the array is held in a local so that the
    // collector still finds it during the loop.
    for (size_t i = 0; i < colliders.size(); ++i)
        Scripting::SetArrayObjectElement(array, static_cast<int32_t>(i),
                                         Scripting::GetOrCreateScriptingWrapper(colliders[i]));
    return array.Get();
}

void RegisterPhysicsBindings()
{
    // The names have to match the script side's type and method exactly. Each entry carries a
    // function with its type, and the loop below passes both on; a binding left out of this table
    // is not registered.
    const InternalCallEntry bindings[] = {
        MakeInternalCallEntry("TevraEngine.Collider::set_enabled", &Collider_CUSTOM_set_enabled),
        MakeInternalCallEntry("TevraEngine.Collider::Raycast_Injected", &Collider_CUSTOM_Raycast_Injected),
        MakeInternalCallEntry("TevraEngine.PhysicsScene::Internal_RaycastTest_Injected",
                              &PhysicsScene_CUSTOM_Internal_RaycastTest_Injected),
        MakeInternalCallEntry("TevraEngine.PhysicsScene::Internal_Raycast_Injected",
                              &PhysicsScene_CUSTOM_Internal_Raycast_Injected),
        MakeInternalCallEntry("TevraEngine.PhysicsScene::Internal_RaycastNonAlloc_Injected",
                              &PhysicsScene_CUSTOM_Internal_RaycastNonAlloc_Injected),
        MakeInternalCallEntry("TevraEngine.Physics::get_defaultPhysicsScene_Injected",
                              &Physics_CUSTOM_get_defaultPhysicsScene_Injected),
        MakeInternalCallEntry("TevraEngine.Physics::Internal_RaycastAll_Injected",
                              &Physics_CUSTOM_Internal_RaycastAll_Injected),
        MakeInternalCallEntry("TevraEngine.Physics::OverlapSphere_Internal_Injected",
                              &Physics_CUSTOM_OverlapSphere_Internal_Injected),
    };
    for (const InternalCallEntry& binding : bindings)
        Scripting::RegisterInternalCall(binding.name, binding.function, binding.type);
}
