/*
 * Keeps a shape's geometry, materials, flags, filter data and offsets, together with the Bullet
 * collision shape built from the geometry. The shape holds references on its materials and on the
 * mesh its geometry uses, if there is one. Setters check their input first and leave the shape as
 * it was when they refuse it. A change the simulation must see is passed on: geometry, flags and
 * pose go to the owning actor, filter data to that actor's scene. A shape without an actor just
 * stores the new values.
 */
#include "Platform/PhysicsKit/PxShape.h"
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include "Platform/PhysicsKit/BulletConversions.h"
#include "Platform/PhysicsKit/KitServices.h"
#include "Platform/PhysicsKit/PxCollisionMeshes.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxScene.h"

namespace physx
{
// The material must not be null, since its reference is taken without a check. The mesh reference
// is taken before the Bullet shape is built from the mesh's data.
PxShape::PxShape(const PxGeometryHolder& geometry, PxMaterial* material, PxShapeFlags flags)
    : m_Geometry(geometry), m_Materials(1, material), m_Flags(flags)
{
    material->acquireReference();
    AcquireMesh();
    RebuildBulletShape();
}

PxShape::~PxShape()
{
    // The Bullet shape goes first, because one for a triangle mesh points to the mesh's own Bullet
    // shape.
    DeleteBulletShape();
    ReleaseMesh();
    for (PxMaterial* material : m_Materials)
        material->releaseReference();
}

// The one place that knows which geometry kinds carry a counted mesh. Boxes and spheres give null,
// which makes AcquireMesh and ReleaseMesh do nothing for them. A new mesh kind needs a case here
// or its mesh is not kept alive.
PxBase* PxShape::MeshOf(const PxGeometryHolder& geometry)
{
    switch (geometry.getType())
    {
        case PxGeometryType::eCONVEXMESH: return geometry.convexMesh().convexMesh;
        case PxGeometryType::eTRIANGLEMESH: return geometry.triangleMesh().triangleMesh;
        case PxGeometryType::eHEIGHTFIELD: return geometry.heightField().heightField;
        default: return nullptr;
    }
}

void PxShape::AcquireMesh()
{
    if (PxBase* mesh = MeshOf(m_Geometry))
        mesh->acquireReference();
}

void PxShape::ReleaseMesh()
{
    if (PxBase* mesh = MeshOf(m_Geometry))
        mesh->release();
}

void PxShape::DeleteBulletShape()
{
    // A height field sits in a compound of its own that moves its corner to the shape's origin.
    if (m_BulletShape != nullptr && m_BulletShape->isCompound())
    {
        btCompoundShape* wrapper = static_cast<btCompoundShape*>(m_BulletShape);
        // A Bullet compound does not own its children, so the terrain has to be deleted
        // separately, and while the wrapper can still give its address.
        delete wrapper->getChildShape(0);
    }
    delete m_BulletShape;
    m_BulletShape = nullptr;
    // Cleared only after the terrain is gone, because Bullet reads the heights from this array and
    // keeps no copy.
    m_HeightSamples.clear();
}

void PxShape::RebuildBulletShape()
{
    DeleteBulletShape();
    switch (m_Geometry.getType())
    {
        case PxGeometryType::eBOX: m_BulletShape = new btBoxShape(kit::ToBullet(m_Geometry.box().halfExtents)); break;
        case PxGeometryType::eCONVEXMESH:
        {
            const PxConvexMeshGeometry& convex = m_Geometry.convexMesh();
            // The scale is worked into the points themselves: vertex (1, 2, 3) with scale (2, 1,
            // 1) is added as (2, 2, 3). Passing false to addPoint puts off the bounding box, which
            // is then computed once after the loop instead of once per vertex.
            btConvexHullShape* hull = new btConvexHullShape();
            const PxVec3& s = convex.scale.scale;
            for (uint32_t i = 0; i < convex.convexMesh->getNbVertices(); ++i)
            {
                const PxVec3& v = convex.convexMesh->getVertices()[i];
                hull->addPoint(btVector3(v.x * s.x, v.y * s.y, v.z * s.z), false);
            }
            hull->recalcLocalAabb();
            // Queries meet the hull's own faces, not a rounded skin around them.
            hull->setMargin(0.0f);
            m_BulletShape = hull;
            break;
        }
        case PxGeometryType::eTRIANGLEMESH:
        {
            const PxTriangleMeshGeometry& mesh = m_Geometry.triangleMesh();
            // Only a thin scaling layer is created. The triangles and their tree stay in the
            // mesh's Bullet shape, so shapes with different scales can share them.
            m_BulletShape = new btScaledBvhTriangleMeshShape(mesh.triangleMesh->getBulletShape(),
                                                             kit::ToBullet(mesh.scale.scale));
            break;
        }
        case PxGeometryType::eHEIGHTFIELD:
        {
            const PxHeightFieldGeometry& geometry = m_Geometry.heightField();
            const PxHeightField& field = *geometry.heightField;
            const uint32_t rows = field.getNbRows(), columns = field.getNbColumns();
            // Bullet walks x fastest: rows along x, so the samples go column after column.
            m_HeightSamples.resize(size_t(rows) * columns);
            // With 3 rows and 2 columns, the sample at row 1, column 1 goes to index 1 * 3 + 1 =
            // 4. The heights stay unscaled here; the local scaling below applies heightScale.
            for (uint32_t row = 0; row < rows; ++row)
                for (uint32_t column = 0; column < columns; ++column)
                    m_HeightSamples[size_t(column) * rows + row] = field.getHeight(row, column);
            // The terrain keeps the pointer to m_HeightSamples, so the vector must not be resized
            // while the terrain exists. The 1 after the height range makes y the up axis.
            btHeightfieldTerrainShape* terrain = new btHeightfieldTerrainShape(
                static_cast<int>(rows), static_cast<int>(columns), m_HeightSamples.data(), 1.0f,
                field.getMinHeight(), field.getMaxHeight(), 1, PHY_FLOAT, false);
            terrain->setLocalScaling(btVector3(geometry.rowScale, geometry.heightScale, geometry.columnScale));
            // The child gets the pointer as well as the wrapper, so code that is handed either of
            // them finds this shape.
            terrain->setUserPointer(this);
            // Bullet centres the field on its bounds; the kit's field starts at its first sample.
            const btVector3 centre(0.5f * float(rows - 1) * geometry.rowScale,
                                   0.5f * (field.getMinHeight() + field.getMaxHeight()) * geometry.heightScale,
                                   0.5f * float(columns - 1) * geometry.columnScale);
            // For 5 rows, 3 columns, row scale 2, column scale 1, heights 0 to 10 and height scale
            // 0.5, the centre is (4, 2.5, 1). Bullet's first sample at x = -4, z = -1 then lands
            // on x = 0, z = 0. One child needs no tree inside the compound, hence the false.
            btCompoundShape* wrapper = new btCompoundShape(false, 1);
            wrapper->addChildShape(btTransform(btQuaternion::getIdentity(), centre), terrain);
            m_BulletShape = wrapper;
            break;
        }
        // Any kind without a case of its own is read as a sphere, so a new geometry kind needs one
        // above.
        default: m_BulletShape = new btSphereShape(m_Geometry.sphere().radius); break;
    }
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
    // The kind is fixed when the shape is made; only the values or the mesh within that kind can
    // be replaced.
    if (geometry.getType() != m_Geometry.getType())
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxShape::setGeometry: the geometry kind cannot change");
        return;
    }
    PxGeometryHolder holder;
    // Checked in a separate holder, so invalid geometry leaves the current one in place.
    if (!holder.storeAny(geometry))
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxShape::setGeometry: invalid geometry");
        return;
    }
    ReleaseMesh();
    m_Geometry = holder;
    AcquireMesh();
    RebuildBulletShape();
    ShapeChanged();
}

void PxShape::setLocalPose(const PxTransform& pose)
{
    if (pose == m_LocalPose)
        return;
    // The Bullet shape is built without the local pose, so only the actor's placement of it has to
    // change and nothing is rebuilt here.
    m_LocalPose = pose;
    if (m_Actor != nullptr)
        m_Actor->shapePoseChanged(*this);
}

void PxShape::setMaterials(PxMaterial* const* materials, uint16_t count)
{
    if (materials == nullptr || count == 0)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxShape::setMaterials: at least one material is needed");
        return;
    }
    // The whole list is checked before any reference is touched, so a null in the last place still
    // leaves the old materials intact.
    for (uint16_t i = 0; i < count; ++i)
    {
        if (materials[i] == nullptr)
        {
            PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxShape::setMaterials: material %u is null", i);
            return;
        }
    }
    // The new ones first: a material in both lists must not reach zero on the way.
    for (uint16_t i = 0; i < count; ++i)
        materials[i]->acquireReference();
    // References are counted per entry: a material listed twice is acquired twice, and is released
    // twice when the list is replaced.
    for (PxMaterial* material : m_Materials)
        material->releaseReference();
    m_Materials.assign(materials, materials + count);
}

void PxShape::setSimulationFilterData(const PxFilterData& data)
{
    // Filtering again wakes a resting body, so setting equal data must not get that far.
    if (data == m_SimulationFilter)
        return;
    m_SimulationFilter = data;
    resetFiltering();
}

void PxShape::resetFiltering()
{
    // Pairs exist only inside a scene, so without one there is nothing to filter again.
    if (m_Actor != nullptr && m_Actor->getScene() != nullptr)
        m_Actor->getScene()->resetFiltering(*m_Actor);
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
    // Goes through setFlags, so the trigger rule holds for single flags too. To turn a simulation
    // shape into a trigger, clear eSIMULATION_SHAPE first; setting eTRIGGER_SHAPE while it is
    // still on is refused.
    setFlags(value ? static_cast<PxShapeFlags>(m_Flags | flag) : static_cast<PxShapeFlags>(m_Flags & ~flag));
}

void PxShape::setContactOffset(float offset)
{
    // Written as a negation so that NaN is refused along with equal and smaller values. The order
    // of calls matters when both offsets change: going from rest 0.01 and contact 0.02 to 0.03 and
    // 0.05, the contact offset must be raised first, because a rest offset of 0.03 is refused
    // against 0.02. When lowering both, start with the rest offset.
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
        // For an attached shape the rest is left to the actor, and no member is touched after this
        // call.
        m_Actor->detachShape(*this);
        return;
    }
    kit::Delete(this);
}
} // namespace physx
