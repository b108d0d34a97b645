#pragma once
// The collectors that turn the kit's query hits into what a query's caller wants. Each has its
// own touch buffer of 128 kit hits (temporary memory), so the kit hands hits over in batches of
// up to 128:
//   RaycastCallback          every hit, converted, in the kit's order (no limit)
//   RaycastCallbackNonAlloc  hits into the caller's buffer until it is full, then the query stops
//   OverlapCallback          the collider of every overlapping shape, once per shape report
#include <cstdint>
#include "Platform/PhysicsKit/PxQuery.h"
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/Containers/DynamicArray.h"

class Collider;

constexpr uint32_t kQueryTouchBatch = 128;

// The engine's record of a kit ray hit: its collider's instance ID, position, normal, distance,
// the source triangle for triangle meshes (through the mesh's remap table) and u, v.
RaycastHit ConvertRaycastHit(const physx::PxRaycastHit& hit);

class RaycastCallback : public physx::PxRaycastCallback
{
public:
    RaycastCallback();
    bool processTouches(const physx::PxRaycastHit* buffer, uint32_t count) override;
    const dynamic_array<RaycastHit>& GetHits() const { return m_Hits; }

private:
    dynamic_array<physx::PxRaycastHit> m_TouchBuffer;
    dynamic_array<RaycastHit> m_Hits;
};

class RaycastCallbackNonAlloc : public physx::PxRaycastCallback
{
public:
    RaycastCallbackNonAlloc(RaycastHit* buffer, int32_t capacity);
    bool processTouches(const physx::PxRaycastHit* buffer, uint32_t count) override;
    int32_t GetCount() const { return m_Count; }

private:
    dynamic_array<physx::PxRaycastHit> m_TouchBuffer;
    RaycastHit* m_Results;
    int32_t m_Capacity;
    int32_t m_Count = 0;
};

class OverlapCallback : public physx::PxOverlapCallback
{
public:
    OverlapCallback();
    bool processTouches(const physx::PxOverlapHit* buffer, uint32_t count) override;
    const dynamic_array<Collider*>& GetColliders() const { return m_Colliders; }

private:
    dynamic_array<physx::PxOverlapHit> m_TouchBuffer;
    dynamic_array<Collider*> m_Colliders;
};
