#pragma once
// TevraEngine.AI.NavMeshHit: what a position sample found, byte for byte the engine's 36-byte
// record (position, normal, distance, the area mask of the polygon, the hit flag). A failed
// sample leaves an infinite position and distance, a zero normal and mask, and no hit.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine::AI
{
struct NavMeshHit
{
    OSK_STRUCT;
    Vector3 m_Position;
    Vector3 m_Normal;
    float m_Distance;
    int32_t m_Mask;
    int32_t m_Hit;

    static Vector3 get_position(const NavMeshHit* self);
    static float get_distance(const NavMeshHit* self);
    static int32_t get_mask(const NavMeshHit* self);
    static bool get_hit(const NavMeshHit* self);
};
static_assert(sizeof(NavMeshHit) == 36, "the engine fills hit records by their 36-byte layout");
} // namespace TevraEngine::AI
