#pragma once
// TevraEngine.RaycastHit: the record a ray cast fills, byte for byte the engine's 44-byte hit
// (point, normal, face index, distance, barycentric u and v, the collider's instance ID).
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Vector2.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
struct Collider;

struct RaycastHit
{
    OSK_STRUCT;
    Vector3 m_Point;
    Vector3 m_Normal;
    uint32_t m_FaceID;
    float m_Distance;
    Vector2 m_UV;
    int32_t m_Collider;

    static Vector3 get_hitPoint(const RaycastHit* self);
    static float get_hitDistance(const RaycastHit* self);
    // The live collider the record names; null for a destroyed one or an empty record.
    static Collider* get_hitCollider(const RaycastHit* self);
};
static_assert(sizeof(RaycastHit) == 44, "the engine copies hit records by their 44-byte layout");
} // namespace TevraEngine
