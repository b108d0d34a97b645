/*
 * Validates shape geometries and stores one of several kinds by value. PxGeometryHolder keeps a
 * member for each kind it supports and a type tag: storeAny checks the input, copies it into the
 * matching member and sets the tag last, and any() follows the tag back to that member. A refused
 * geometry therefore leaves the holder unchanged.
 */
#include "Platform/PhysicsKit/PxGeometry.h"
#include <cmath>

namespace physx
{
bool PxBoxGeometry::isValid() const
{
    // The finite test is needed besides the sign test, because infinity is also greater than zero.
    return std::isfinite(halfExtents.x) && std::isfinite(halfExtents.y) && std::isfinite(halfExtents.z) &&
           halfExtents.x > 0.0f && halfExtents.y > 0.0f && halfExtents.z > 0.0f;
}

bool PxSphereGeometry::isValid() const
{
    return std::isfinite(radius) && radius > 0.0f;
}

namespace
{
// Negative components pass, so a mirroring scale such as (-1, 1, 1) is valid; a zero would flatten
// the mesh.
bool ValidScale(const PxVec3& s)
{
    return std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z) && s.x != 0.0f && s.y != 0.0f &&
           s.z != 0.0f;
}

// Stricter than ValidScale: a height field's factors may not be negative either.
bool ValidFactor(float value)
{
    return std::isfinite(value) && value > 0.0f;
}
} // namespace

bool PxConvexMeshGeometry::isValid() const
{
    return convexMesh != nullptr && ValidScale(scale.scale);
}

bool PxTriangleMeshGeometry::isValid() const
{
    return triangleMesh != nullptr && ValidScale(scale.scale);
}

bool PxHeightFieldGeometry::isValid() const
{
    return heightField != nullptr && ValidFactor(heightScale) && ValidFactor(rowScale) && ValidFactor(columnScale);
}

const PxGeometry& PxGeometryHolder::any() const
{
    switch (m_Type)
    {
        case PxGeometryType::eBOX: return m_Box;
        case PxGeometryType::eCONVEXMESH: return m_Convex;
        case PxGeometryType::eTRIANGLEMESH: return m_Triangles;
        case PxGeometryType::eHEIGHTFIELD: return m_HeightField;
        // An empty holder also lands here and yields the sphere member, whose own type reads
        // eSPHERE; ask the holder's getType() to tell the two apart.
        default: return m_Sphere;
    }
}

bool PxGeometryHolder::storeAny(const PxGeometry& geometry)
{
    // The type tag alone justifies the casts below, so it must match the object's real class.
    switch (geometry.getType())
    {
        case PxGeometryType::eBOX:
        {
            const PxBoxGeometry& box = static_cast<const PxBoxGeometry&>(geometry);
            if (!box.isValid())
                return false;
            m_Box = box;
            break;
        }
        case PxGeometryType::eSPHERE:
        {
            const PxSphereGeometry& sphere = static_cast<const PxSphereGeometry&>(geometry);
            if (!sphere.isValid())
                return false;
            m_Sphere = sphere;
            break;
        }
        case PxGeometryType::eCONVEXMESH:
        {
            const PxConvexMeshGeometry& convex = static_cast<const PxConvexMeshGeometry&>(geometry);
            if (!convex.isValid())
                return false;
            // Copies the mesh pointer, not the mesh, and takes no reference here.
            m_Convex = convex;
            break;
        }
        case PxGeometryType::eTRIANGLEMESH:
        {
            const PxTriangleMeshGeometry& mesh = static_cast<const PxTriangleMeshGeometry&>(geometry);
            if (!mesh.isValid())
                return false;
            m_Triangles = mesh;
            break;
        }
        case PxGeometryType::eHEIGHTFIELD:
        {
            const PxHeightFieldGeometry& field = static_cast<const PxHeightFieldGeometry&>(geometry);
            if (!field.isValid())
                return false;
            m_HeightField = field;
            break;
        }
        // Planes and capsules end here, as does eINVALID.
        default: return false;
    }
    // Members of other kinds keep their old values: after a sphere and then a box, sphere() still
    // returns the old radius, so only the member named by the tag is current.
    m_Type = geometry.getType();
    return true;
}
} // namespace physx
