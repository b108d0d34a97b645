/*
 * Makes, loads and releases a mesh's two collision objects through the physics interface. A null
 * pointer means "not made yet", so both creation paths fill empty fields and leave existing
 * objects alone, and release sets the fields back to null. Changes to the mesh are recorded in a
 * flag rather than acted on here.
 */
#include "Runtime/Graphics/Mesh/CollisionMeshData.h"

#include "Platform/PhysicsKit/PxCollisionMeshes.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// Simulation-speed hint, cleaning on, no welding.
constexpr int32_t kCollisionCookingOptions = 14;

// The convex flag must match the type the caller casts to, because the static_cast on the returned
// base pointer checks nothing at run time.
physx::PxBase* CreateFromMesh(IPhysics& physics, const Mesh& mesh, bool convex)
{
    return physics.CreateCollisionMesh(mesh, convex, kCollisionCookingOptions, Matrix4x4f::identity, 0);
}
} // namespace

void CollisionMeshData::CreateIfNeeded(const Mesh& mesh)
{
    IPhysics* physics = GetPhysicsInterface();
    if (physics == nullptr)
        return;
    const int32_t usage = mesh.GetMeshUsageFlags();
    // The two usage bits are tested separately, so a mesh with both set gets both objects.
    if ((usage & kMeshUsageTriangleCollision) != 0 && m_TriangleMesh == nullptr)
        m_TriangleMesh = static_cast<physx::PxTriangleMesh*>(CreateFromMesh(*physics, mesh, false));
    if ((usage & kMeshUsageConvexCollision) != 0 && m_ConvexMesh == nullptr)
        m_ConvexMesh = static_cast<physx::PxConvexMesh*>(CreateFromMesh(*physics, mesh, true));
}

void CollisionMeshData::MarkDirty()
{
    // With no object built yet there is nothing that could be out of date, so the flag stays as it
    // was.
    if (m_ConvexMesh != nullptr || m_TriangleMesh != nullptr)
        m_Dirty = true;
}

void CollisionMeshData::Release()
{
    if (m_TriangleMesh == nullptr && m_ConvexMesh == nullptr)
        return;
    // Kit meshes exist only through a physics interface, which outlives every mesh.
    IPhysics* physics = GetPhysicsInterface();
    if (m_TriangleMesh != nullptr)
    {
        if (physics != nullptr)
            physics->ReleaseTriangleMesh(*m_TriangleMesh);
        // Nulled even without an interface, so a repeated call, such as the destructor's, returns
        // early.
        m_TriangleMesh = nullptr;
    }
    if (m_ConvexMesh != nullptr)
    {
        if (physics != nullptr)
            physics->ReleaseConvexMesh(*m_ConvexMesh);
        m_ConvexMesh = nullptr;
    }
}

void CollisionMeshData::CreateFromCookedData(const uint8_t* convex, uint32_t convexSize, const uint8_t* triangles,
                                             uint32_t triangleSize)
{
    IPhysics* physics = GetPhysicsInterface();
    if (physics == nullptr)
        return;
    // The size alone decides whether there are bytes to read; the pointer is not tested.
    if (convexSize != 0 && m_ConvexMesh == nullptr)
        m_ConvexMesh = static_cast<physx::PxConvexMesh*>(physics->CreateMeshFromCookedData(true, convex, convexSize));
    if (triangleSize != 0 && m_TriangleMesh == nullptr)
        m_TriangleMesh =
            static_cast<physx::PxTriangleMesh*>(physics->CreateMeshFromCookedData(false, triangles, triangleSize));
}
