#pragma once
// TevraEngine.PhysicsScene: the handle of one physics scene and the ray casts against it. A
// direction whose length is not above the smallest positive float never reaches the engine (no
// hit, a zeroed record, no records written).
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Ray.h"
#include "ScriptApi/PhysicsModule/QueryTriggerInteraction.h"
#include "ScriptApi/PhysicsModule/RaycastHit.h"

namespace TevraEngine
{
struct PhysicsScene
{
    OSK_STRUCT;
    int32_t m_Handle;

    // Whether anything blocks the ray.
    static bool Raycast(PhysicsScene* self, Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                        QueryTriggerInteraction queryTriggerInteraction);
    // The closest hit; the record is cleared first.
    static bool RaycastHitInfo(PhysicsScene* self, Vector3 origin, Vector3 direction, RaycastHit& hitInfo,
                               float maxDistance, int32_t layerMask,
                               QueryTriggerInteraction queryTriggerInteraction);
    // Hits into the caller's array; how many were written.
    static int32_t RaycastNonAlloc(PhysicsScene* self, Vector3 origin, Vector3 direction, osk::Array* raycastHits,
                                   float maxDistance, int32_t layerMask,
                                   QueryTriggerInteraction queryTriggerInteraction);
    // The same scene: a PhysicsScene value with an equal handle (a boxed integer is not).
    static bool Equals(const PhysicsScene* self, osk::Object* other);
    static osk::String* ToString(const PhysicsScene* self);

    static bool Internal_RaycastTest(PhysicsScene scene, Ray ray, float maxDistance, int32_t layerMask,
                                     QueryTriggerInteraction queryTriggerInteraction);
    static bool Internal_Raycast(PhysicsScene scene, Ray ray, float maxDistance, RaycastHit& hit, int32_t layerMask,
                                 QueryTriggerInteraction queryTriggerInteraction);
    static int32_t Internal_RaycastNonAlloc(PhysicsScene scene, Ray ray, osk::Array* raycastHits, float maxDistance,
                                            int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
};

// The length test every ray cast starts with: the direction's length, in single precision.
float DirectionLength(const Vector3& direction);
constexpr float kSmallestPositiveFloat = 1.40129846e-45f;
} // namespace TevraEngine
