#pragma once
// A shape: one geometry with its pose relative to the actor, its materials, flags and the two
// sets of filter data (simulation and scene queries). A shape belongs to at most one actor, and
// holds a reference to the mesh or height field its geometry names.
#include <cstdint>
#include <vector>
#include "Platform/PhysicsKit/PxFiltering.h"
#include "Platform/PhysicsKit/PxGeometry.h"

class btCollisionShape;

namespace physx
{
class PxBase;
class PxMaterial;
class PxRigidActor;

struct PxShapeFlag
{
    enum Enum : uint8_t
    {
        eSIMULATION_SHAPE = 1,
        eSCENE_QUERY_SHAPE = 2,
        eTRIGGER_SHAPE = 4,
        eVISUALIZATION = 8,
    };
};
typedef uint8_t PxShapeFlags;

class PxShape
{
public:
    PxShape(const PxGeometryHolder& geometry, PxMaterial* material, PxShapeFlags flags);
    ~PxShape();
    PxShape(const PxShape&) = delete;
    PxShape& operator=(const PxShape&) = delete;

    // Refused (with a report, the old geometry kept) for another kind or invalid values.
    void setGeometry(const PxGeometry& geometry);
    const PxGeometryHolder& getGeometry() const { return m_Geometry; }
    PxGeometryType::Enum getGeometryType() const { return m_Geometry.getType(); }
    // An unchanged pose changes nothing; a new one moves the shape within its actor in place.
    void setLocalPose(const PxTransform& pose);
    PxTransform getLocalPose() const { return m_LocalPose; }
    // At least one material, none null; refused otherwise. The shape holds a reference on each.
    void setMaterials(PxMaterial* const* materials, uint16_t count);
    uint16_t getNbMaterials() const { return static_cast<uint16_t>(m_Materials.size()); }
    PxMaterial* getMaterial(uint16_t index) const { return index < m_Materials.size() ? m_Materials[index] : nullptr; }
    void setFlags(PxShapeFlags flags);
    void setFlag(PxShapeFlag::Enum flag, bool value);
    PxShapeFlags getFlags() const { return m_Flags; }
    // A change makes the scene filter the shape's pairs again (from the next step; an unchanged
    // value changes nothing).
    void setSimulationFilterData(const PxFilterData& data);
    // The scene filters the pairs of the shape's actor again, though nothing changed.
    void resetFiltering();
    PxFilterData getSimulationFilterData() const { return m_SimulationFilter; }
    void setQueryFilterData(const PxFilterData& data) { m_QueryFilter = data; }
    PxFilterData getQueryFilterData() const { return m_QueryFilter; }
    // Greater than the rest offset; refused otherwise.
    void setContactOffset(float offset);
    float getContactOffset() const { return m_ContactOffset; }
    void setRestOffset(float offset);
    float getRestOffset() const { return m_RestOffset; }
    PxRigidActor* getActor() const { return m_Actor; }
    // Detaches from its actor, if any, and frees the shape.
    void release();

    void* userData = nullptr;

    // Kit internals.
    btCollisionShape* getBulletShape() const { return m_BulletShape; }
    void setActor(PxRigidActor* actor) { m_Actor = actor; }

private:
    static PxBase* MeshOf(const PxGeometryHolder& geometry);
    void AcquireMesh();
    void ReleaseMesh();
    void DeleteBulletShape();
    void RebuildBulletShape();
    void ShapeChanged();

    PxGeometryHolder m_Geometry;
    PxTransform m_LocalPose;
    std::vector<PxMaterial*> m_Materials;
    PxShapeFlags m_Flags;
    PxFilterData m_SimulationFilter;
    PxFilterData m_QueryFilter;
    float m_ContactOffset = 0.02f;
    float m_RestOffset = 0.0f;
    PxRigidActor* m_Actor = nullptr;
    btCollisionShape* m_BulletShape = nullptr;
    std::vector<float> m_HeightSamples; // a height field's samples in Bullet's order
};
} // namespace physx
