#pragma once
// Collision meshes: convex hulls, triangle meshes and height fields. Cooking makes them (or
// their cooked bytes, which the physics object reads back); shapes refer to them through their
// geometry and keep a reference, so a mesh lives until its creator and every shape let go.
#include <cstdint>
#include <vector>
#include "Platform/PhysicsKit/PxMath.h"

class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

namespace physx
{
struct PxConcreteType
{
    enum Enum : uint16_t
    {
        eCONVEX_MESH = 1,
        eTRIANGLE_MESH = 2,
        eHEIGHTFIELD = 3,
    };
};

// A kit object shared by reference count.
class PxBase
{
public:
    PxBase(const PxBase&) = delete;
    PxBase& operator=(const PxBase&) = delete;
    PxConcreteType::Enum getConcreteType() const { return m_Type; }
    // Drops one reference; the last one frees the object.
    void release();
    void acquireReference() { ++m_References; }
    uint32_t getReferenceCount() const { return m_References; }

protected:
    explicit PxBase(PxConcreteType::Enum type);
    virtual ~PxBase();

private:
    PxConcreteType::Enum m_Type;
    uint32_t m_References = 1;
};

class PxConvexMesh : public PxBase
{
public:
    PxConvexMesh(std::vector<PxVec3> vertices, uint32_t polygonCount);
    uint32_t getNbVertices() const { return static_cast<uint32_t>(m_Vertices.size()); }
    const PxVec3* getVertices() const { return m_Vertices.data(); }
    uint32_t getNbPolygons() const { return m_PolygonCount; }

private:
    std::vector<PxVec3> m_Vertices;
    uint32_t m_PolygonCount;
};

class PxTriangleMesh : public PxBase
{
public:
    // `remap[i]` is the index of triangle i in the source mesh.
    PxTriangleMesh(std::vector<PxVec3> vertices, std::vector<uint32_t> indices, std::vector<uint32_t> remap);
    ~PxTriangleMesh() override;
    uint32_t getNbVertices() const { return static_cast<uint32_t>(m_Vertices.size()); }
    const PxVec3* getVertices() const { return m_Vertices.data(); }
    uint32_t getNbTriangles() const { return static_cast<uint32_t>(m_Indices.size() / 3); }
    const uint32_t* getTriangles() const { return m_Indices.data(); }
    const uint32_t* getTrianglesRemap() const { return m_Remap.data(); }

    // Kit internals: the mesh's bounding-volume tree, shared by every shape.
    btBvhTriangleMeshShape* getBulletShape() const { return m_BulletShape; }

private:
    std::vector<PxVec3> m_Vertices;
    std::vector<uint32_t> m_Indices;
    std::vector<uint32_t> m_Remap;
    btTriangleIndexVertexArray* m_BulletArray = nullptr;
    btBvhTriangleMeshShape* m_BulletShape = nullptr;
};

struct PxHeightFieldSample
{
    int16_t height = 0;
    uint8_t materialIndex0 = 0;
    uint8_t materialIndex1 = 0;
};

// Rows run along x, columns along z; sample (row, column) lies at (row, height, column) before
// the geometry's scales.
class PxHeightField : public PxBase
{
public:
    PxHeightField(uint32_t rows, uint32_t columns, std::vector<float> heights);
    uint32_t getNbRows() const { return m_Rows; }
    uint32_t getNbColumns() const { return m_Columns; }
    float getHeight(uint32_t row, uint32_t column) const { return m_Heights[row * m_Columns + column]; }
    const float* getHeights() const { return m_Heights.data(); }
    float getMinHeight() const { return m_MinHeight; }
    float getMaxHeight() const { return m_MaxHeight; }

private:
    uint32_t m_Rows;
    uint32_t m_Columns;
    std::vector<float> m_Heights;
    float m_MinHeight = 0.0f;
    float m_MaxHeight = 0.0f;
};

// The physics object's way of taking in what cooking makes directly.
class PxPhysicsInsertionCallback
{
public:
    virtual ~PxPhysicsInsertionCallback() {}
    virtual void insert(PxBase& object) = 0;
};

// The kit's cooked form of convex and triangle meshes. Reading refuses (with a report) bytes
// that are not cooked data of the asked kind, of another format version, truncated or altered.
class PxInputStream;
class PxOutputStream;
bool WriteCookedConvexMesh(const PxConvexMesh& mesh, PxOutputStream& stream);
bool WriteCookedTriangleMesh(const PxTriangleMesh& mesh, PxOutputStream& stream);
PxConvexMesh* ReadCookedConvexMesh(PxInputStream& stream);
PxTriangleMesh* ReadCookedTriangleMesh(PxInputStream& stream);
} // namespace physx

namespace physx
{
// How many meshes of the kind are alive (not yet freed by their last release).
uint32_t PxGetNbLiveMeshes(PxConcreteType::Enum type);
} // namespace physx
