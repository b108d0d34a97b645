#pragma once
// The physics object: makes scenes, materials, actors and shapes, and keeps the material list
// (in creation order; the first entry is the material shapes fall back on). One exists at a
// time, made over the foundation.
//
//   PxPhysics* physics = PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale(), false, nullptr);
//   PxInitExtensions(*physics, nullptr);
#include <cstdint>
#include <vector>
#include "Platform/PhysicsKit/PxMath.h"
#include "Platform/PhysicsKit/PxShape.h"

namespace physx
{
class PxFoundation;
class PxConvexMesh;
class PxGeometry;
class PxInputStream;
class PxMaterial;
class PxPhysicsInsertionCallback;
class PxTriangleMesh;
class PxPvd;
class PxRigidDynamic;
class PxRigidStatic;
class PxScene;
struct PxSceneDesc;

constexpr uint32_t PX_PHYSICS_VERSION = 0x03040200;

struct PxTolerancesScale
{
    float length = 1.0f;
    float mass = 1000.0f;
    float speed = 10.0f;
};

class PxPhysics
{
public:
    PxPhysics(PxFoundation& foundation, const PxTolerancesScale& scale);
    PxPhysics(const PxPhysics&) = delete;
    PxPhysics& operator=(const PxPhysics&) = delete;

    const PxTolerancesScale& getTolerancesScale() const { return m_Scale; }
    PxFoundation& getFoundation() { return m_Foundation; }

    // Null with a report when the descriptor is not valid.
    PxScene* createScene(const PxSceneDesc& desc);
    PxMaterial* createMaterial(float staticFriction, float dynamicFriction, float restitution);
    uint32_t getNbMaterials() const { return static_cast<uint32_t>(m_Materials.size()); }
    uint32_t getMaterials(PxMaterial** buffer, uint32_t bufferSize, uint32_t startIndex = 0) const;
    PxRigidStatic* createRigidStatic(const PxTransform& pose);
    PxRigidDynamic* createRigidDynamic(const PxTransform& pose);
    // Null with a report for a null material or an invalid geometry.
    PxShape* createShape(const PxGeometry& geometry, const PxMaterial* material, bool isExclusive = false,
                         PxShapeFlags flags = PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE);
    // Meshes from cooked bytes; null with a report when the bytes are not a cooked mesh of
    // that kind (truncated, altered, another format version).
    PxConvexMesh* createConvexMesh(PxInputStream& stream);
    PxTriangleMesh* createTriangleMesh(PxInputStream& stream);
    // What cooking hands directly made meshes and height fields to.
    PxPhysicsInsertionCallback& getPhysicsInsertionCallback();
    // Every scene, actor and material made by this object must be released before.
    void release();

    // Kit internals.
    void removeMaterial(PxMaterial* material);

private:
    PxFoundation& m_Foundation;
    PxTolerancesScale m_Scale;
    std::vector<PxMaterial*> m_Materials;
};

// Null with a report when there is no foundation, the version is not this kit's, or a physics
// object already exists. `pvd` is the visual debugger (null: none).
PxPhysics* PxCreatePhysics(uint32_t version, PxFoundation& foundation, const PxTolerancesScale& scale,
                           bool trackOutstandingAllocations, PxPvd* pvd);
// The physics object, or null.
PxPhysics* PxGetPhysicsPtr();

// The extensions library (default serialisation and helpers); true when it is ready.
bool PxInitExtensions(PxPhysics& physics, PxPvd* pvd);
void PxCloseExtensions();
bool PxAreExtensionsInitialized();
} // namespace physx
