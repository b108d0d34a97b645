#include "Platform/PhysicsKit/PxGeometry.h"
#include <cmath>

namespace physx
{
bool PxBoxGeometry::isValid() const
{
    return std::isfinite(halfExtents.x) && std::isfinite(halfExtents.y) && std::isfinite(halfExtents.z) &&
           halfExtents.x > 0.0f && halfExtents.y > 0.0f && halfExtents.z > 0.0f;
}

bool PxSphereGeometry::isValid() const
{
    return std::isfinite(radius) && radius > 0.0f;
}

bool PxGeometryHolder::storeAny(const PxGeometry& geometry)
{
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
        default: return false;
    }
    m_Type = geometry.getType();
    return true;
}
} // namespace physx
