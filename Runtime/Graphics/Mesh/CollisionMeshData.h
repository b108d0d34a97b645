#pragma once
// The kit collision meshes a mesh keeps: a convex hull and a triangle mesh, each made on demand
// through the physics interface (or read from cooked bytes on loading) and released with the
// mesh. Without a physics interface nothing is made and nothing needs releasing.
#include <cstdint>

class Mesh;
namespace physx
{
class PxConvexMesh;
class PxTriangleMesh;
} // namespace physx

// Collision usage bits of a mesh's usage flags.
enum
{
    kMeshUsageConvexCollision = 0x08,
    kMeshUsageTriangleCollision = 0x10,
};

class CollisionMeshData
{
public:
    CollisionMeshData() = default;
    ~CollisionMeshData() { Release(); }
    CollisionMeshData(const CollisionMeshData&) = delete;
    CollisionMeshData& operator=(const CollisionMeshData&) = delete;

    // Makes the kit meshes the mesh's collision usage bits ask for and that do not exist yet.
    void CreateIfNeeded(const Mesh& mesh);
    // Records that the mesh changed under existing kit meshes.
    void MarkDirty();
    void Release();
    // Reads the cooked bytes of the stored mesh; empty arrays leave the field as it is. Bytes the
    // kit refuses leave it null.
    void CreateFromCookedData(const uint8_t* convex, uint32_t convexSize, const uint8_t* triangles,
                              uint32_t triangleSize);

    physx::PxConvexMesh* GetConvexMesh() const { return m_ConvexMesh; }
    physx::PxTriangleMesh* GetTriangleMesh() const { return m_TriangleMesh; }
    bool IsDirty() const { return m_Dirty; }

private:
    // Two words the record keeps, unused here and zeroed.
    [[maybe_unused]] uint64_t m_Reserved[2] = {0, 0};
    physx::PxConvexMesh* m_ConvexMesh = nullptr;
    physx::PxTriangleMesh* m_TriangleMesh = nullptr;
    bool m_Dirty = false;
};
