#pragma once
// Shape geometries: boxes by half extents, spheres by radius, and convex meshes, triangle
// meshes and height fields by reference to a cooked mesh with their scales.
#include "Platform/PhysicsKit/PxMath.h"

namespace physx
{
class PxConvexMesh;
class PxHeightField;
class PxTriangleMesh;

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

struct PxMeshScale
{
    PxMeshScale() = default;
    explicit PxMeshScale(const PxVec3& scale_) : scale(scale_) {}
    PxVec3 scale{1.0f, 1.0f, 1.0f};
};

class PxConvexMeshGeometry : public PxGeometry
{
public:
    PxConvexMeshGeometry() : PxGeometry(PxGeometryType::eCONVEXMESH) {}
    explicit PxConvexMeshGeometry(PxConvexMesh* mesh, const PxMeshScale& scale_ = PxMeshScale())
        : PxGeometry(PxGeometryType::eCONVEXMESH), scale(scale_), convexMesh(mesh)
    {
    }
    // A mesh and a finite, non-zero scale.
    bool isValid() const;
    PxMeshScale scale;
    PxConvexMesh* convexMesh = nullptr;
};

class PxTriangleMeshGeometry : public PxGeometry
{
public:
    PxTriangleMeshGeometry() : PxGeometry(PxGeometryType::eTRIANGLEMESH) {}
    explicit PxTriangleMeshGeometry(PxTriangleMesh* mesh, const PxMeshScale& scale_ = PxMeshScale())
        : PxGeometry(PxGeometryType::eTRIANGLEMESH), scale(scale_), triangleMesh(mesh)
    {
    }
    bool isValid() const;
    PxMeshScale scale;
    PxTriangleMesh* triangleMesh = nullptr;
};

// Sample (row, column) of the field lies at (row * rowScale, height * heightScale,
// column * columnScale) in the shape's space.
class PxHeightFieldGeometry : public PxGeometry
{
public:
    PxHeightFieldGeometry() : PxGeometry(PxGeometryType::eHEIGHTFIELD) {}
    PxHeightFieldGeometry(PxHeightField* field, float heightScale_, float rowScale_, float columnScale_)
        : PxGeometry(PxGeometryType::eHEIGHTFIELD),
          heightField(field),
          heightScale(heightScale_),
          rowScale(rowScale_),
          columnScale(columnScale_)
    {
    }
    bool isValid() const;
    PxHeightField* heightField = nullptr;
    float heightScale = 1.0f;
    float rowScale = 1.0f;
    float columnScale = 1.0f;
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
    const PxConvexMeshGeometry& convexMesh() const { return m_Convex; }
    const PxTriangleMeshGeometry& triangleMesh() const { return m_Triangles; }
    const PxHeightFieldGeometry& heightField() const { return m_HeightField; }
    const PxGeometry& any() const;
    // False (and nothing stored) for kinds this kit cannot hold or invalid values.
    bool storeAny(const PxGeometry& geometry);

private:
    PxGeometryType::Enum m_Type = PxGeometryType::eINVALID;
    PxBoxGeometry m_Box;
    PxSphereGeometry m_Sphere;
    PxConvexMeshGeometry m_Convex;
    PxTriangleMeshGeometry m_Triangles;
    PxHeightFieldGeometry m_HeightField;
};
} // namespace physx
