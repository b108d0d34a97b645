/*
 * Converts query hits into engine records while the query is still running. Each collector lends
 * its base class a scratch buffer; the query fills it and passes each batch to processTouches,
 * whose result says whether more batches are wanted. The hits have to be copied out during that
 * call, because the buffer serves the next batch too.
 */
#include "Modules/Physics/QueryHitCollectors.h"
#include "Modules/Physics/CastFilter.h"
#include "Modules/Physics/Collider.h"
#include "Platform/PhysicsKit/PxCollisionMeshes.h"
#include "Platform/PhysicsKit/PxShape.h"

RaycastHit ConvertRaycastHit(const physx::PxRaycastHit& hit)
{
    RaycastHit result;
    const Collider* collider = ColliderOfShape(hit.shape);
    result.collider = collider != nullptr ? collider->GetInstanceID() : 0;
    result.point = Vector3f(hit.position.x, hit.position.y, hit.position.z);
    result.normal = Vector3f(hit.normal.x, hit.normal.y, hit.normal.z);
    // All bits set means no source triangle. It stays that way for other shape types, for hits
    // without a face and for a face index beyond the mesh's triangle count.
    result.faceID = 0xFFFFFFFFu;
    if (hit.shape != nullptr && hit.shape->getGeometryType() == physx::PxGeometryType::eTRIANGLEMESH &&
        hit.faceIndex != 0xFFFFFFFFu)
    {
        const physx::PxTriangleMesh& mesh = *hit.shape->getGeometry().triangleMesh().triangleMesh;
        if (hit.faceIndex < mesh.getNbTriangles())
            result.faceID = mesh.getTrianglesRemap()[hit.faceIndex];
    }
    result.distance = hit.distance;
    result.uv = Vector2f(hit.u, hit.v);
    return result;
}

RaycastCallback::RaycastCallback()
    : physx::PxRaycastCallback(nullptr, kQueryTouchBatch),
      m_TouchBuffer(kQueryTouchBatch, kMemTempAlloc),
      m_Hits(kMemTempAlloc)
{
    // The base is constructed before m_TouchBuffer, so it starts with a null buffer and receives
    // the pointer here. Resizing the buffer later would leave that pointer dangling.
    touches = m_TouchBuffer.data();
    m_Hits.reserve(kQueryTouchBatch);
}

bool RaycastCallback::processTouches(const physx::PxRaycastHit* buffer, uint32_t count)
{
    m_Hits.reserve(m_Hits.size() + count);
    for (uint32_t i = 0; i < count; ++i)
    {
        RaycastHit converted = ConvertRaycastHit(buffer[i]);
        m_Hits.push_back(converted);
    }
    return true;
}

RaycastCallbackNonAlloc::RaycastCallbackNonAlloc(RaycastHit* buffer, int32_t capacity)
    : physx::PxRaycastCallback(nullptr, kQueryTouchBatch),
      m_TouchBuffer(kQueryTouchBatch, kMemTempAlloc),
      m_Results(buffer),
      m_Capacity(capacity)
{
    touches = m_TouchBuffer.data();
}

bool RaycastCallbackNonAlloc::processTouches(const physx::PxRaycastHit* buffer, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // Tested before the write, so a capacity of zero stores nothing. With capacity 2 and a
        // batch of 3, two hits are stored and the third ends the query.
        if (m_Count >= m_Capacity)
            return false;
        m_Results[m_Count++] = ConvertRaycastHit(buffer[i]);
    }
    return true;
}

OverlapCallback::OverlapCallback()
    : physx::PxOverlapCallback(nullptr, kQueryTouchBatch),
      m_TouchBuffer(kQueryTouchBatch, kMemTempAlloc),
      m_Colliders(kMemTempAlloc)
{
    touches = m_TouchBuffer.data();
    m_Colliders.reserve(kQueryTouchBatch);
}

bool OverlapCallback::processTouches(const physx::PxOverlapHit* buffer, uint32_t count)
{
    m_Colliders.reserve(m_Colliders.size() + count);
    for (uint32_t i = 0; i < count; ++i)
        m_Colliders.push_back(ColliderOfShape(buffer[i].shape));
    return true;
}
