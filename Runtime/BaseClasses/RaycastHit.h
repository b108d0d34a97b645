#pragma once
// The hit record of physics ray casts, the same 44 bytes in engine and script memory (records
// are copied between them byte for byte), and how queries treat trigger colliders.
#include <cstdint>
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

struct RaycastHit
{
    Vector3f point;   // world position of the hit
    Vector3f normal;  // world surface normal there
    uint32_t faceID;  // a triangle mesh's source triangle; 0xFFFFFFFF for other shapes
    float distance;   // from the ray's origin along its unit direction
    Vector2f uv;      // barycentric coordinates in the hit triangle
    int32_t collider; // instance ID of the hit collider; 0 when the shape has none
};
static_assert(sizeof(RaycastHit) == 44, "the script side reads the record by its 44-byte layout");

enum QueryTriggerInteraction : int32_t
{
    kQueryTriggerUseGlobal = 0, // the physics settings' "queries hit triggers" decides
    kQueryTriggerIgnore = 1,
    kQueryTriggerCollide = 2,
};
