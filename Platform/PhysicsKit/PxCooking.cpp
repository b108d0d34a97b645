/*
 * Turns caller-supplied points, triangles and height samples into collision meshes, after checking
 * them and copying them out of their strided arrays. The create and cook methods for one kind of
 * mesh share a builder, BuildHull or BuildTriangles, which fills plain vectors and returns a
 * result code. On success the create path moves the vectors into a new mesh and hands it to the
 * insertion callback, while the cook path writes a temporary mesh to a stream. Height fields have
 * a create path only.
 */
#include "Platform/PhysicsKit/PxCooking.h"
#include <cmath>
#include <cstring>
#include <vector>
#include <LinearMath/btConvexHullComputer.h>
#include "Platform/PhysicsKit/KitServices.h"
#include "Platform/PhysicsKit/PxFoundation.h"

namespace physx
{
namespace
{
bool Finite(const PxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

PxVec3 Sub(const PxVec3& a, const PxVec3& b)
{
    return PxVec3(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The result is perpendicular to both inputs, and its length is the area of their parallelogram:
// (1,0,0) and (0,1,0) give (0,0,1), parallel inputs give zero.
PxVec3 Cross(const PxVec3& a, const PxVec3& b)
{
    return PxVec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Dot(const PxVec3& a, const PxVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The points of a descriptor; false for a missing array, a stride below 12 or a non-finite point.
bool GatherPoints(const PxBoundedData& data, std::vector<PxVec3>& points)
{
    if (data.data == nullptr || data.count == 0 || data.stride < sizeof(PxVec3))
        return false;
    points.resize(data.count);
    const uint8_t* bytes = static_cast<const uint8_t*>(data.data);
    for (uint32_t i = 0; i < data.count; ++i)
    {
        // The copy puts no alignment demand on the caller's array. Widening to size_t keeps the
        // offset from wrapping at 32 bits, as 400,000,000 points of 12 bytes would.
        std::memcpy(&points[i], bytes + size_t(i) * data.stride, sizeof(PxVec3));
        if (!Finite(points[i]))
            return false;
    }
    return true;
}

// True when four of the points span a volume: the farthest point from the first, the point
// making the largest triangle with them, and a point off that triangle's plane. The tolerances
// are relative to the points' extent, so that small meshes cook as well as large ones.
bool SpansVolume(const std::vector<PxVec3>& points)
{
    const PxVec3& a = points[0];
    // Index 0 doubles as "none found": it stays 0 when every point coincides with the first.
    size_t far = 0;
    float farDistance = 0.0f;
    for (size_t i = 1; i < points.size(); ++i)
    {
        const PxVec3 d = Sub(points[i], a);
        if (Dot(d, d) > farDistance)
            farDistance = Dot(d, d), far = i;
    }
    if (far == 0)
        return false;
    const PxVec3 ab = Sub(points[far], a);
    PxVec3 bestNormal;
    float bestArea = 0.0f;
    for (const PxVec3& p : points)
    {
        // The length of n is |ab| times the distance of p from the line through a and b, so the
        // largest one marks the point farthest off that line.
        const PxVec3 n = Cross(ab, Sub(p, a));
        const float area = std::sqrt(Dot(n, n));
        if (area > bestArea)
            bestArea = area, bestNormal = n;
    }
    const float length = std::sqrt(farDistance);
    // Refuses points that lie on one line. With |ab| = 10, farDistance is 100 and the area must
    // exceed 0.0001, which means a point more than 0.00001 off the line.
    if (!(bestArea > 1e-6f * farDistance))
        return false;
    for (const PxVec3& p : points)
    {
        // Dividing by the normal's length gives the signed distance from the plane; points on
        // either side count.
        const float height = Dot(bestNormal, Sub(p, a)) / bestArea;
        if (std::fabs(height) > 1e-6f * length)
            return true;
    }
    return false;
}

// Keeps `limit` of the points, each next one the farthest from those already kept.
std::vector<PxVec3> ReducePoints(const std::vector<PxVec3>& points, size_t limit)
{
    std::vector<PxVec3> kept;
    // Squared distance from each point to its nearest kept point. Only the newest kept point can
    // lower it, so one pass per kept point is enough. For x = 0, 1, 4, 10 and a limit of 3, the
    // kept points are 0, 10 and then 4.
    std::vector<float> nearest(points.size(), INFINITY);
    size_t next = 0;
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i].x < points[next].x)
            next = i;
    while (kept.size() < limit)
    {
        kept.push_back(points[next]);
        float best = -1.0f;
        for (size_t i = 0; i < points.size(); ++i)
        {
            const PxVec3 d = Sub(points[i], kept.back());
            nearest[i] = std::min(nearest[i], Dot(d, d));
            if (nearest[i] > best)
                best = nearest[i], next = i;
        }
        // A best of zero means every point coincides with a kept one, so fewer than the limit may
        // be returned.
        if (!(best > 0.0f))
            break;
    }
    return kept;
}

// Writes hull and polygons only on success; every refusal leaves them as they were.
PxConvexMeshCookingResult::Enum BuildHull(const PxConvexMeshDesc& desc,
                                          std::vector<PxVec3>& hull, uint32_t& polygons)
{
    std::vector<PxVec3> points;
    if ((desc.flags & PxConvexFlag::eCOMPUTE_CONVEX) == 0 || !GatherPoints(desc.points, points))
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER,
                      "Convex cooking: the points are missing, not finite, or the hull is not to be computed");
        return PxConvexMeshCookingResult::eFAILURE;
    }
    if (points.size() < 4 || !SpansVolume(points))
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "Convex cooking: no four points span a volume");
        return PxConvexMeshCookingResult::eZERO_AREA_TEST_FAILED;
    }
    btConvexHullComputer computer;
    // Reads each PxVec3 as consecutive floats starting at x. The two zeros turn off shrinking, so
    // the hull is not pulled inward from the points.
    const auto compute = [&computer](const std::vector<PxVec3>& input) {
        return computer.compute(&input[0].x, sizeof(PxVec3), static_cast<int>(input.size()), 0.0f, 0.0f) >= 0.0f;
    };
    // Clamps to 4..255, since a volume needs four corners: a vertexLimit of 0 becomes 4, 64 stays,
    // 1000 becomes 255.
    const size_t limit = std::max<size_t>(4, std::min<size_t>(desc.vertexLimit, 255));
    if (!compute(points))
        return PxConvexMeshCookingResult::eFAILURE;
    if (static_cast<size_t>(computer.vertices.size()) > limit)
    {
        // The corners are copied out because the second compute replaces the computer's vertices.
        // Starting from hull corners keeps interior points from using up the limit.
        std::vector<PxVec3> corners;
        for (int i = 0; i < computer.vertices.size(); ++i)
            corners.emplace_back(computer.vertices[i].x(), computer.vertices[i].y(), computer.vertices[i].z());
        if (!compute(ReducePoints(corners, limit)))
            return PxConvexMeshCookingResult::eFAILURE;
    }
    // The vertex limit alone does not ensure this. A hull of V vertices can have up to 2V - 4
    // faces: 129 vertices give at most 254, but 130 can give 256.
    if (computer.faces.size() > 255)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "Convex cooking: the hull has %d polygons (at most 255)",
                      computer.faces.size());
        return PxConvexMeshCookingResult::ePOLYGONS_LIMIT_REACHED;
    }
    hull.clear();
    for (int i = 0; i < computer.vertices.size(); ++i)
        hull.emplace_back(computer.vertices[i].x(), computer.vertices[i].y(), computer.vertices[i].z());
    polygons = static_cast<uint32_t>(computer.faces.size());
    return PxConvexMeshCookingResult::eSUCCESS;
}

// Copies every point, used or not, so that source indices stay valid without renumbering. The
// output vectors may be partly filled on failure, so callers use them only on success.
PxTriangleMeshCookingResult::Enum BuildTriangles(const PxCookingParams& params, const PxTriangleMeshDesc& desc,
                                                 std::vector<PxVec3>& points, std::vector<uint32_t>& indices,
                                                 std::vector<uint32_t>& remap)
{
    const bool shortIndices = (desc.flags & PxMeshFlag::e16_BIT_INDICES) != 0;
    const uint32_t indexSize = shortIndices ? 2 : 4;
    if (!GatherPoints(desc.points, points) || desc.triangles.data == nullptr || desc.triangles.count == 0 ||
        desc.triangles.stride < 3 * indexSize)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER,
                      "Triangle cooking: the points or triangles are missing, or a point is not finite");
        return PxTriangleMeshCookingResult::eFAILURE;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(desc.triangles.data);
    // The flag switches cleaning off, so default parameters clean.
    const bool clean = (params.meshPreprocessParams & PxMeshPreprocessingFlag::eDISABLE_CLEAN_MESH) == 0;
    indices.clear();
    remap.clear();
    for (uint32_t t = 0; t < desc.triangles.count; ++t)
    {
        uint32_t corner[3];
        for (int c = 0; c < 3; ++c)
        {
            const uint8_t* at = bytes + size_t(t) * desc.triangles.stride + c * indexSize;
            if (shortIndices)
            {
                uint16_t value;
                std::memcpy(&value, at, 2);
                corner[c] = value;
            }
            else
                std::memcpy(&corner[c], at, 4);
            // Must come before the area test, which looks the points up by these indices. One bad
            // index refuses the whole mesh, even in a triangle that cleaning would drop.
            if (corner[c] >= points.size())
            {
                PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER,
                              "Triangle cooking: triangle %u names vertex %u of %zu", t, corner[c], points.size());
                return PxTriangleMeshCookingResult::eFAILURE;
            }
        }
        // Swapping two corners reverses the winding, and with it the direction of the normal.
        if ((desc.flags & PxMeshFlag::eFLIPNORMALS) != 0)
            std::swap(corner[1], corner[2]);
        if (clean)
        {
            // Distinct indices can still name coincident or collinear points, hence the area test
            // beside the index comparisons. It has no tolerance: thin triangles stay as long as
            // the computed value is above zero.
            const PxVec3 n = Cross(Sub(points[corner[1]], points[corner[0]]), Sub(points[corner[2]], points[corner[0]]));
            if (corner[0] == corner[1] || corner[1] == corner[2] || corner[0] == corner[2] || !(Dot(n, n) > 0.0f))
                continue;
        }
        indices.insert(indices.end(), corner, corner + 3);
        // Keeps one entry per three indices: if triangle 1 of 0, 1, 2 is dropped, remap holds 0,
        // 2.
        remap.push_back(t);
    }
    if (indices.empty())
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "Triangle cooking: every triangle is degenerate");
        return PxTriangleMeshCookingResult::eFAILURE;
    }
    return PxTriangleMeshCookingResult::eSUCCESS;
}

template <class Code>
void SetResult(Code* result, Code value)
{
    if (result != nullptr)
        *result = value;
}
} // namespace

// The object must come from kit::New, as PxCreateCooking's does, and is gone after this call.
void PxCooking::release()
{
    kit::Delete(this);
}

// The new mesh starts with one reference, which the caller gives up with release().
PxConvexMesh* PxCooking::createConvexMesh(const PxConvexMeshDesc& desc, PxPhysicsInsertionCallback& insertion,
                                          PxConvexMeshCookingResult::Enum* result) const
{
    std::vector<PxVec3> hull;
    uint32_t polygons = 0;
    const PxConvexMeshCookingResult::Enum code = BuildHull(desc, hull, polygons);
    SetResult(result, code);
    if (code != PxConvexMeshCookingResult::eSUCCESS)
        return nullptr;
    PxConvexMesh* mesh = kit::New<PxConvexMesh>(std::move(hull), polygons);
    insertion.insert(*mesh);
    return mesh;
}

bool PxCooking::cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream,
                               PxConvexMeshCookingResult::Enum* result) const
{
    std::vector<PxVec3> hull;
    uint32_t polygons = 0;
    PxConvexMeshCookingResult::Enum code = BuildHull(desc, hull, polygons);
    if (code == PxConvexMeshCookingResult::eSUCCESS)
    {
        // This mesh lives on the stack only for the write, so it must not be released or kept by
        // reference.
        PxConvexMesh mesh(std::move(hull), polygons);
        if (!WriteCookedConvexMesh(mesh, stream))
            code = PxConvexMeshCookingResult::eFAILURE;
    }
    // Set after the write, so that a failed write reaches the caller as eFAILURE although the hull
    // was built.
    SetResult(result, code);
    return code == PxConvexMeshCookingResult::eSUCCESS;
}

PxTriangleMesh* PxCooking::createTriangleMesh(const PxTriangleMeshDesc& desc, PxPhysicsInsertionCallback& insertion,
                                              PxTriangleMeshCookingResult::Enum* result) const
{
    std::vector<PxVec3> points;
    std::vector<uint32_t> indices, remap;
    const PxTriangleMeshCookingResult::Enum code = BuildTriangles(m_Params, desc, points, indices, remap);
    SetResult(result, code);
    if (code != PxTriangleMeshCookingResult::eSUCCESS)
        return nullptr;
    // The moves hand over the vectors' storage without copying; the local vectors must not be read
    // afterwards.
    PxTriangleMesh* mesh = kit::New<PxTriangleMesh>(std::move(points), std::move(indices), std::move(remap));
    insertion.insert(*mesh);
    return mesh;
}

bool PxCooking::cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream,
                                 PxTriangleMeshCookingResult::Enum* result) const
{
    std::vector<PxVec3> points;
    std::vector<uint32_t> indices, remap;
    PxTriangleMeshCookingResult::Enum code = BuildTriangles(m_Params, desc, points, indices, remap);
    if (code == PxTriangleMeshCookingResult::eSUCCESS)
    {
        PxTriangleMesh mesh(std::move(points), std::move(indices), std::move(remap));
        if (!WriteCookedTriangleMesh(mesh, stream))
            code = PxTriangleMeshCookingResult::eFAILURE;
    }
    SetResult(result, code);
    return code == PxTriangleMeshCookingResult::eSUCCESS;
}

PxHeightField* PxCooking::createHeightField(const PxHeightFieldDesc& desc, PxPhysicsInsertionCallback& insertion) const
{
    // The 64-bit product cannot wrap: 65536 x 65536 would be 0 in 32 bits and slip under the cap.
    // The cap of 2^24 samples just admits 4096 x 4096.
    const uint64_t count = uint64_t(desc.nbRows) * desc.nbColumns;
    if (desc.nbRows < 2 || desc.nbColumns < 2 || count > (1u << 24) || desc.samples.data == nullptr ||
        desc.samples.stride < sizeof(PxHeightFieldSample))
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER,
                      "PxCooking::createHeightField: %u x %u samples (at least 2 x 2) or the sample data are not valid",
                      desc.nbRows, desc.nbColumns);
        return nullptr;
    }
    std::vector<float> heights(count);
    const uint8_t* bytes = static_cast<const uint8_t*>(desc.samples.data);
    for (uint64_t i = 0; i < count; ++i)
    {
        PxHeightFieldSample sample;
        std::memcpy(&sample, bytes + i * desc.samples.stride, sizeof(sample));
        // Stores the raw 16-bit height as a float, unscaled, and leaves the material indices
        // behind. With 3 columns, sample 5 is row 1, column 2, the order getHeight expects.
        heights[i] = sample.height;
    }
    PxHeightField* field = kit::New<PxHeightField>(desc.nbRows, desc.nbColumns, std::move(heights));
    insertion.insert(*field);
    return field;
}

// The foundation is compared by address with the current one. The parameters are copied into the
// object, so later changes go through setParams.
PxCooking* PxCreateCooking(uint32_t version, PxFoundation& foundation, const PxCookingParams& params)
{
    if (PxGetFoundationPtr() != &foundation)
        return nullptr;
    if (version != PX_PHYSICS_VERSION)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxCreateCooking: version 0x%08x is not this kit's", version);
        return nullptr;
    }
    return kit::New<PxCooking>(params);
}
} // namespace physx
