#pragma once
// The native side of the physics script classes' internal calls: a collider's enable switch and
// its own ray cast, the default scene's handle, and the scene queries (ray casts closest, any,
// all and into a caller's array, sphere overlaps). Scenes, rays, centres and hit records cross
// by address in their script layouts (a scene is its 32-bit handle; a ray is origin then
// direction). A null or destroyed collider raises a null-reference exception.
#include <cstdint>
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Array;
struct Object;
} // namespace osk

// Registers every call below under its script name.
void RegisterPhysicsBindings();

void Collider_CUSTOM_set_enabled(osk::Object* self, ScriptingBool value);
// Writes the hit flag and the record (all zero when nothing was hit).
void Collider_CUSTOM_Raycast_Injected(osk::Object* self, const void* ray, float maxDistance, void* hasHit,
                                      void* hit);
ScriptingBool PhysicsScene_CUSTOM_Internal_RaycastTest_Injected(const void* scene, const void* ray, float maxDistance,
                                                                int32_t layerMask, int32_t queryTriggerInteraction);
// The record is written only on a hit.
ScriptingBool PhysicsScene_CUSTOM_Internal_Raycast_Injected(const void* scene, const void* ray, float maxDistance,
                                                            void* hit, int32_t layerMask,
                                                            int32_t queryTriggerInteraction);
// A null array counts as an empty one.
int32_t PhysicsScene_CUSTOM_Internal_RaycastNonAlloc_Injected(const void* scene, const void* ray, osk::Array* hits,
                                                              float maxDistance, int32_t layerMask,
                                                              int32_t queryTriggerInteraction);
void Physics_CUSTOM_get_defaultPhysicsScene_Injected(void* scene);
// A new array of RaycastHit (never null; length 0 without hits). Raises an argument exception
// when the script class of the records cannot be found.
osk::Array* Physics_CUSTOM_Internal_RaycastAll_Injected(const void* scene, const void* ray, float maxDistance,
                                                       int32_t layerMask, int32_t queryTriggerInteraction);
// A new array of colliders, one element per overlapping collider shape.
osk::Array* Physics_CUSTOM_OverlapSphere_Internal_Injected(const void* scene, const void* center, float radius,
                                                          int32_t layerMask, int32_t queryTriggerInteraction);
