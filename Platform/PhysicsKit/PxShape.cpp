#include "Platform/PhysicsKit/PxShape.h"
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include "Platform/PhysicsKit/BulletConversions.h"
#include "Platform/PhysicsKit/KitServices.h"
#include "Platform/PhysicsKit/PxRigidActor.h"

namespace physx
{
PxShape::PxShape(const PxGeometryHolder& geometry, PxMaterial* material, PxShapeFlags flags)
    : m_Geometry(geometry), m_Materials(1, material), m_Flags(flags)
{
    RebuildBulletShape();
}

PxShape::~PxShape()
{
    delete m_BulletShape;
}

void PxShape::RebuildBulletShape()
{
    delete m_BulletShape;
    m_BulletShape = nullptr;
    if (m_Geometry.getType() == PxGeometryType::eBOX)
        m_BulletShape = new btBoxShape(kit::ToBullet(m_Geometry.box().halfExtents));
    else
        m_BulletShape = new btSphereShape(m_Geometry.sphere().radius);
    m_BulletShape->setUserPointer(this);
    // The kit's contact offset is the distance at which contacts start; Bullet calls it margin
    // only for convex hulls, and boxes and spheres keep theirs inside the shape.
}

void PxShape::ShapeChanged()
{
    if (m_Actor != nullptr)
        m_Actor->shapesChanged();
}

void PxShape::setGeometry(const PxGeometry& geometry)
{
    if (geometry.getType() != m_Geometry.getType())
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxShape::setGeometry: the geometry kind cannot change");
        return;
    }
    PxGeometryHolder holder;
    if (!holder.storeAny(geometry))
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxShape::setGeometry: invalid geometry");
        return;
    }
    m_Geometry = holder;
    RebuildBulletShape();
    ShapeChanged();
}

void PxShape::setLocalPose(const PxTransform& pose)
{
    m_LocalPose = pose;
    ShapeChanged();
}

void PxShape::setMaterials(PxMaterial* const* materials, uint16_t count)
{
    if (materials == nullptr || count == 0)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxShape::setMaterials: at least one material is needed");
        return;
    }
    for (uint16_t i = 0; i < count; ++i)
    {
        if (materials[i] == nullptr)
        {
            PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxShape::setMaterials: material %u is null", i);
            return;
        }
    }
    m_Materials.assign(materials, materials + count);
}

void PxShape::setFlags(PxShapeFlags flags)
{
    // A trigger never takes part in the simulation's contacts.
    if ((flags & PxShapeFlag::eTRIGGER_SHAPE) != 0 && (flags & PxShapeFlag::eSIMULATION_SHAPE) != 0)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER,
                      "PxShape::setFlags: a shape cannot be a trigger and a simulation shape at once");
        return;
    }
    m_Flags = flags;
    ShapeChanged();
}

void PxShape::setFlag(PxShapeFlag::Enum flag, bool value)
{
    setFlags(value ? static_cast<PxShapeFlags>(m_Flags | flag) : static_cast<PxShapeFlags>(m_Flags & ~flag));
}

void PxShape::setContactOffset(float offset)
{
    if (!(offset > m_RestOffset))
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER,
                      "PxShape::setContactOffset: the contact offset must exceed the rest offset");
        return;
    }
    m_ContactOffset = offset;
}

void PxShape::setRestOffset(float offset)
{
    if (!(offset < m_ContactOffset))
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER,
                      "PxShape::setRestOffset: the rest offset must be below the contact offset");
        return;
    }
    m_RestOffset = offset;
}

void PxShape::release()
{
    if (m_Actor != nullptr)
    {
        m_Actor->detachShape(*this);
        return;
    }
    kit::Delete(this);
}

PxTransform PxShapeExt::getGlobalPose(const PxShape& shape, const PxRigidActor& actor)
{
    return kit::FromBullet(kit::ToBullet(actor.getGlobalPose()) * kit::ToBullet(shape.getLocalPose()));
}

PxBounds3 PxShapeExt::getWorldBounds(const PxShape& shape, const PxTransform& pose, float inflation)
{
    // A box turned by the pose reaches |R| times its half extents along the world axes.
    btVector3 half(0.0f, 0.0f, 0.0f);
    if (shape.getGeometryType() == PxGeometryType::eBOX)
    {
        const btMatrix3x3 basis = kit::ToBullet(pose).getBasis().absolute();
        half = basis * kit::ToBullet(shape.getGeometry().box().halfExtents);
    }
    else
    {
        const float radius = shape.getGeometry().sphere().radius;
        half = btVector3(radius, radius, radius);
    }
    half *= inflation;
    const btVector3 centre = kit::ToBullet(pose.p);
    PxBounds3 bounds;
    bounds.minimum = kit::FromBullet(centre - half);
    bounds.maximum = kit::FromBullet(centre + half);
    return bounds;
}

PxBounds3 PxShapeExt::getWorldBounds(const PxShape& shape, const PxRigidActor& actor, float inflation)
{
    return getWorldBounds(shape, getGlobalPose(shape, actor), inflation);
}
} // namespace physx
