#pragma once
// Collision meshes from mesh data, through the module's cooking object: convex hulls (at most
// 255 vertices) and triangle meshes made directly, cooked into bytes, or read back from cooked
// bytes. The cooking object's parameters are changed for one call only and restored on every
// path. Main thread only (the cooking object is shared).
//
// Cooking options (bit set):
//   0x02  favour simulation speed (without it: cooking speed)
//   0x04  the kit cleans the mesh (drops degenerate triangles)
//   0x08  vertices are not welded before cooking
// Transform options: non-zero moves the positions by the transform before cooking; 0x04 also
// flips the triangles' winding.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3.h"

namespace physx
{
class PxBase;
}
class Matrix4x4f;
class Mesh;

enum CollisionMeshCookingOptions
{
    kCookingFavourSimulationSpeed = 0x02,
    kCookingCleanMesh = 0x04,
    kCookingNoWelding = 0x08,
};

// The mesh's positions (its own space) and the triangles of all its sub-meshes; unless bit 0 of
// `options` is set, vertices at equal positions are welded and `remap` maps old vertices to new.
// False with no message for a mesh without vertices; false with an error naming the mesh (and
// the object a mesh instance was made for) when its vertex bytes are no longer on the CPU.
bool ExtractDataFromMesh(const Mesh& mesh, dynamic_array<Vector3f>& positions,
                         dynamic_array<uint32_t>& indices, dynamic_array<uint32_t>& remap, int options);

// The kit mesh (a PxConvexMesh or PxTriangleMesh), or null; this path logs nothing of its own.
physx::PxBase* CreateCollisionMesh(const Mesh& mesh, bool convex, int cookingOptions,
                                   const Matrix4x4f& transform, int transformOptions);

// The cooked bytes in `bytes`, or `bytes` emptied on failure; a failed hull logs which test it
// failed, naming the mesh.
void CookCollisionMesh(const Mesh& mesh, bool convex, dynamic_array<uint8_t>& bytes);

// The kit mesh read from cooked bytes (not copied), or null when the kit refuses them (it logs
// why).
physx::PxBase* CreateMeshFromCookedData(bool convex, const void* bytes, uint32_t size);
