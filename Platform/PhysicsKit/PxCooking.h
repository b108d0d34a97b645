#pragma once
// The cooking object, which turns mesh data into collision meshes: directly (handed to the
// physics object through its insertion callback) or into cooked bytes that the physics object
// reads back. Made at start-up with parameters derived from the tolerance scale.
//
//   PxConvexMeshDesc desc;                 // points, eCOMPUTE_CONVEX, vertexLimit 255
//   PxConvexMesh* hull = cooking->createConvexMesh(desc, physics->getPhysicsInsertionCallback());
#include <cstdint>
#include "Platform/PhysicsKit/PxCollisionMeshes.h"
#include "Platform/PhysicsKit/PxPhysics.h"

namespace physx
{
class PxOutputStream;

struct PxMeshPreprocessingFlag
{
    enum Enum : uint32_t
    {
        eWELD_VERTICES = 1,
        eDISABLE_CLEAN_MESH = 2,
        eDISABLE_ACTIVE_EDGES_PRECOMPUTE = 4,
        eFORCE_32BIT_INDICES = 8,
    };
};

struct PxMeshCookingHint
{
    enum Enum : int
    {
        eSIM_PERFORMANCE = 0,
        eCOOKING_PERFORMANCE = 1,
    };
};

struct PxConvexMeshCookingType
{
    enum Enum : int
    {
        eINFLATION_INCREMENTAL_HULL = 0,
        eQUICKHULL = 1,
    };
};

struct PxCookingParams
{
    explicit PxCookingParams(const PxTolerancesScale& scale_) : scale(scale_) {}
    int targetPlatform = 1;
    float skinWidth = 0.025f;
    float areaTestEpsilon = 0.06f * 0.06f; // kept for the host; the hull tests use tolerances relative to the mesh
    float planeTolerance = 0.0007f;
    PxConvexMeshCookingType::Enum convexMeshCookingType = PxConvexMeshCookingType::eQUICKHULL;
    bool suppressTriangleMeshRemapTable = false;
    bool buildTriangleAdjacencies = false;
    bool buildGPUData = false;
    PxTolerancesScale scale;
    uint32_t meshPreprocessParams = 0;
    PxMeshCookingHint::Enum meshCookingHint = PxMeshCookingHint::eSIM_PERFORMANCE;
    float meshSizePerformanceTradeOff = 0.55f;
    float meshWeldTolerance = 0.0f;
    int midphaseDesc = 2;
    uint32_t gaussMapLimit = 32;
};

struct PxBoundedData
{
    uint32_t count = 0;
    uint32_t stride = 0;
    const void* data = nullptr;
};

struct PxConvexFlag
{
    enum Enum : uint16_t
    {
        e16_BIT_INDICES = 1,
        eCOMPUTE_CONVEX = 2,
    };
};

// Points whose hull is computed (eCOMPUTE_CONVEX; ready-made polygons are not taken).
struct PxConvexMeshDesc
{
    PxBoundedData points;
    PxBoundedData polygons;
    PxBoundedData indices;
    uint16_t flags = 0;
    uint16_t vertexLimit = 255;
    uint16_t quantizedCount = 255;
};

struct PxMeshFlag
{
    enum Enum : uint16_t
    {
        eFLIPNORMALS = 1,
        e16_BIT_INDICES = 2,
    };
};

// Points and triangles of three 32-bit indices (16-bit with e16_BIT_INDICES).
struct PxTriangleMeshDesc
{
    PxBoundedData points;
    PxBoundedData triangles;
    uint16_t flags = 0;
};

// nbRows x nbColumns samples, row after row.
struct PxHeightFieldDesc
{
    uint32_t nbRows = 0;
    uint32_t nbColumns = 0;
    PxBoundedData samples;
};

struct PxConvexMeshCookingResult
{
    enum Enum : int
    {
        eSUCCESS = 0,
        // No four points that span a volume (every triangle of them has zero area).
        eZERO_AREA_TEST_FAILED = 1,
        // The hull has more than 255 polygons.
        ePOLYGONS_LIMIT_REACHED = 2,
        eFAILURE = 3,
    };
};

struct PxTriangleMeshCookingResult
{
    enum Enum : int
    {
        eSUCCESS = 0,
        eLARGE_TRIANGLE = 1,
        eFAILURE = 2,
    };
};

class PxCooking
{
public:
    explicit PxCooking(const PxCookingParams& params) : m_Params(params) {}
    PxCooking(const PxCooking&) = delete;
    PxCooking& operator=(const PxCooking&) = delete;
    const PxCookingParams& getParams() const { return m_Params; }
    void setParams(const PxCookingParams& params) { m_Params = params; }
    void release();

    // The hull of the points, at most vertexLimit of them kept. Refused (null or false, with the
    // result code and a report): fewer than four points spanning a volume, non-finite points,
    // a bad stride, more than 255 polygons.
    PxConvexMesh* createConvexMesh(const PxConvexMeshDesc& desc, PxPhysicsInsertionCallback& insertion,
                                   PxConvexMeshCookingResult::Enum* result = nullptr) const;
    bool cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream,
                        PxConvexMeshCookingResult::Enum* result = nullptr) const;
    // Refused: no triangles, an index outside the points, non-finite points, a bad stride, and
    // (while cleaning is on) a mesh whose every triangle is degenerate. Cleaning drops
    // degenerate triangles; the remap table names each kept triangle's source index.
    PxTriangleMesh* createTriangleMesh(const PxTriangleMeshDesc& desc, PxPhysicsInsertionCallback& insertion,
                                       PxTriangleMeshCookingResult::Enum* result = nullptr) const;
    bool cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream,
                          PxTriangleMeshCookingResult::Enum* result = nullptr) const;
    // Refused: fewer than 2 rows or columns, no samples, a bad stride.
    PxHeightField* createHeightField(const PxHeightFieldDesc& desc, PxPhysicsInsertionCallback& insertion) const;

private:
    PxCookingParams m_Params;
};

// Null with a report when there is no foundation or the version is not this kit's.
PxCooking* PxCreateCooking(uint32_t version, PxFoundation& foundation, const PxCookingParams& params);
} // namespace physx
