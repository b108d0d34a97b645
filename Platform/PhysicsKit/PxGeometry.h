#pragma once
// Shape geometries: boxes by half extents and spheres by radius.
#include "Platform/PhysicsKit/PxMath.h"

namespace physx
{
struct PxGeometryType
{
    enum Enum : int
    {
        eSPHERE = 0,
        ePLANE = 1,
        eCAPSULE = 2,
        eBOX = 3,
        eCONVEXMESH = 4,
        eTRIANGLEMESH = 5,
        eHEIGHTFIELD = 6,
        eINVALID = -1,
    };
};

class PxGeometry
{
public:
    PxGeometryType::Enum getType() const { return mType; }

protected:
    explicit PxGeometry(PxGeometryType::Enum type) : mType(type) {}
    PxGeometryType::Enum mType;
};

class PxBoxGeometry : public PxGeometry
{
public:
    PxBoxGeometry() : PxGeometry(PxGeometryType::eBOX) {}
    explicit PxBoxGeometry(const PxVec3& halfExtents_) : PxGeometry(PxGeometryType::eBOX), halfExtents(halfExtents_) {}
    // Every half extent finite and greater than zero.
    bool isValid() const;
    PxVec3 halfExtents;
};

class PxSphereGeometry : public PxGeometry
{
public:
    PxSphereGeometry() : PxGeometry(PxGeometryType::eSPHERE) {}
    explicit PxSphereGeometry(float radius_) : PxGeometry(PxGeometryType::eSPHERE), radius(radius_) {}
    bool isValid() const;
    float radius = 0.0f;
};

// One geometry of any kind by value.
class PxGeometryHolder
{
public:
    PxGeometryHolder() = default;
    explicit PxGeometryHolder(const PxGeometry& geometry) { storeAny(geometry); }
    PxGeometryType::Enum getType() const { return m_Type; }
    const PxBoxGeometry& box() const { return m_Box; }
    const PxSphereGeometry& sphere() const { return m_Sphere; }
    // False (and nothing stored) for kinds this kit cannot hold or invalid values.
    bool storeAny(const PxGeometry& geometry);

private:
    PxGeometryType::Enum m_Type = PxGeometryType::eINVALID;
    PxBoxGeometry m_Box;
    PxSphereGeometry m_Sphere;
};
} // namespace physx
