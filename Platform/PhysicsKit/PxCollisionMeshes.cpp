/*
 * Keeps collision meshes as counted objects and moves them to and from a checksummed byte format.
 * Writing gathers a mesh's arrays into a payload and puts a header in front; reading checks the
 * header, the payload and then the values before a mesh object is built, so a bad stream yields
 * null and a report. Triangle meshes also build a Bullet shape that points into their own arrays.
 * Objects join a live count for their type on construction and leave it on destruction, which the
 * last release() triggers.
 */
#include "Platform/PhysicsKit/PxCollisionMeshes.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include "Platform/PhysicsKit/KitServices.h"
#include "Platform/PhysicsKit/PxStreams.h"

namespace physx
{
namespace
{
// Indexed directly by the concrete type's value, which must therefore stay below 4. Atomic steps
// keep the counts right when several threads create or destroy meshes.
std::atomic<uint32_t> s_LiveMeshes[4];

// Cooked form, little-endian:
//   "TVCK", format version (u16), kind (u16: 1 convex, 2 triangle), vertex count (u32),
//   triangle count (u32; a hull's polygon count for convex meshes), FNV-1a checksum of the payload (u32); then the payload: the vertices
//   (3 floats each), and for triangle meshes the indices (3 u32 per triangle) and the remap
//   table (one u32 per triangle).
constexpr char kMagic[4] = {'T', 'V', 'C', 'K'};
// The reader accepts exactly this value, so a change to the layout needs a new number to keep old
// data from being misread.
constexpr uint16_t kFormatVersion = 1;
// 4 + 2 + 2 + 4 + 4 + 4 bytes; it must match both the pushes in WriteCooked and the offsets in
// ReadCooked.
constexpr uint32_t kHeaderSize = 20;
constexpr uint32_t kMaxConvexVertices = 255;
// Applies to vertices and triangles separately. At both limits the payload is 2^24 * (12 + 16) =
// 469762048 bytes, which still fits the 32-bit sizes used for writing.
constexpr uint32_t kMaxTriangleMeshElements = 1u << 24;

// The multiplication wraps modulo 2^32 by design. Constants and step order are part of the format:
// altering either makes existing data fail its check.
uint32_t Checksum(const uint8_t* bytes, size_t count)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

// Shifting instead of copying memory fixes the byte order on any host: 300 becomes 44, 1, 0, 0.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t GetU32(const uint8_t* bytes)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 128 or more would not
    // fit after moving up 24 bits.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void PutFloat(std::vector<uint8_t>& out, float value)
{
    // Copies the bit pattern, so the value survives a round trip exactly and no pointer of another
    // type is used to read it.
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutU32(out, bits);
}

float GetFloat(const uint8_t* bytes)
{
    const uint32_t bits = GetU32(bytes);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

bool WriteCooked(uint16_t kind, const std::vector<PxVec3>& vertices, uint32_t secondCount,
                 const std::vector<uint32_t>& indices, const std::vector<uint32_t>& remap, PxOutputStream& stream)
{
    // The payload is built first because the header carries its checksum.
    std::vector<uint8_t> payload;
    payload.reserve(vertices.size() * 12 + indices.size() * 4 + remap.size() * 4);
    for (const PxVec3& v : vertices)
    {
        PutFloat(payload, v.x);
        PutFloat(payload, v.y);
        PutFloat(payload, v.z);
    }
    for (uint32_t index : indices)
        PutU32(payload, index);
    for (uint32_t entry : remap)
        PutU32(payload, entry);

    std::vector<uint8_t> header(kMagic, kMagic + 4);
    header.push_back(static_cast<uint8_t>(kFormatVersion));
    header.push_back(static_cast<uint8_t>(kFormatVersion >> 8));
    header.push_back(static_cast<uint8_t>(kind));
    header.push_back(static_cast<uint8_t>(kind >> 8));
    PutU32(header, static_cast<uint32_t>(vertices.size()));
    PutU32(header, secondCount);
    PutU32(header, Checksum(payload.data(), payload.size()));
    const uint32_t payloadSize = static_cast<uint32_t>(payload.size());
    // A short write counts as failure. The header goes out first, so a false result can leave part
    // of the data in the stream.
    return stream.write(header.data(), kHeaderSize) == kHeaderSize &&
           (payloadSize == 0 || stream.write(payload.data(), payloadSize) == payloadSize);
}

// The checked contents of a cooked stream.
struct CookedMesh
{
    std::vector<PxVec3> vertices;
    std::vector<uint32_t> indices;
    std::vector<uint32_t> remap;
    uint32_t polygonCount = 0;
};

// Reads `count` bytes in steps, so that a count from altered bytes never allocates more than
// the stream actually holds (plus one step).
bool ReadExactly(PxInputStream& stream, std::vector<uint8_t>& out, size_t count)
{
    constexpr size_t kStep = 64 * 1024;
    out.clear();
    while (out.size() < count)
    {
        // For 150000 bytes the steps are 65536, 65536 and 18928. A read that delivers less than
        // its step ends the whole call with false.
        const size_t chunk = std::min(kStep, count - out.size());
        const size_t start = out.size();
        out.resize(start + chunk);
        const uint32_t got = stream.read(out.data() + start, static_cast<uint32_t>(chunk));
        if (got != chunk)
            return false;
    }
    return true;
}

// Fills `mesh` only as far as the checks succeed, so its contents count only when the result is
// true.
bool ReadCooked(PxInputStream& stream, uint16_t expectedKind, CookedMesh& mesh)
{
    const char* what = expectedKind == 1 ? "convex" : "triangle";
    uint8_t header[kHeaderSize];
    if (stream.read(header, kHeaderSize) != kHeaderSize)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "Cooked %s mesh: the data is truncated (no complete header)",
                      what);
        return false;
    }
    if (std::memcmp(header, kMagic, 4) != 0)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "Cooked %s mesh: the data is not cooked mesh data", what);
        return false;
    }
    const uint16_t version = static_cast<uint16_t>(header[4] | header[5] << 8);
    const uint16_t kind = static_cast<uint16_t>(header[6] | header[7] << 8);
    if (version != kFormatVersion)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "Cooked %s mesh: format version %u is not supported (%u is)",
                      what, version, kFormatVersion);
        return false;
    }
    if (kind != expectedKind)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "Cooked %s mesh: the data holds a mesh of another kind (%u)",
                      what, kind);
        return false;
    }
    const uint32_t vertexCount = GetU32(header + 8);
    uint32_t triangleCount = GetU32(header + 12);
    const uint32_t checksum = GetU32(header + 16);
    // Runs before the counts are used for sizes. For convex data the second count is the polygon
    // count, for which zero is accepted.
    const bool countsValid = expectedKind == 1
                                 ? vertexCount >= 4 && vertexCount <= kMaxConvexVertices && triangleCount <= kMaxConvexVertices
                                 : vertexCount >= 3 && vertexCount <= kMaxTriangleMeshElements &&
                                       triangleCount >= 1 && triangleCount <= kMaxTriangleMeshElements;
    if (!countsValid)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER,
                      "Cooked %s mesh: %u vertices and %u triangles are outside the format's limits", what,
                      vertexCount, triangleCount);
        return false;
    }
    if (expectedKind == 1)
    {
        // The polygon count has no data of its own in the payload. Zeroing triangleCount makes the
        // size below cover vertices alone and leaves indices and remap empty.
        mesh.polygonCount = triangleCount;
        triangleCount = 0;
    }
    // A triangle takes 16 bytes: three indices and one remap entry. 4 vertices and 2 triangles
    // need 48 + 32 = 80.
    const size_t payloadSize = size_t(vertexCount) * 12 + size_t(triangleCount) * 16;
    std::vector<uint8_t> payload;
    if (!ReadExactly(stream, payload, payloadSize))
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "Cooked %s mesh: the data is truncated (%zu payload bytes expected)",
                      what, payloadSize);
        return false;
    }
    if (Checksum(payload.data(), payload.size()) != checksum)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "Cooked %s mesh: the data is corrupt (checksum mismatch)", what);
        return false;
    }
    const uint8_t* cursor = payload.data();
    mesh.vertices.resize(vertexCount);
    for (PxVec3& v : mesh.vertices)
    {
        v = PxVec3(GetFloat(cursor), GetFloat(cursor + 4), GetFloat(cursor + 8));
        cursor += 12;
        // A matching checksum only shows the bytes are as written, not that they are usable
        // numbers.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        {
            PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "Cooked %s mesh: a vertex is not finite", what);
            return false;
        }
    }
    mesh.indices.resize(size_t(triangleCount) * 3);
    for (uint32_t& index : mesh.indices)
    {
        index = GetU32(cursor);
        cursor += 4;
        // Bullet later reads vertices through these indices from a raw pointer, so each must be in
        // range before a mesh is built.
        if (index >= vertexCount)
        {
            PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "Cooked %s mesh: triangle index %u is outside %u vertices",
                          what, index, vertexCount);
            return false;
        }
    }
    mesh.remap.resize(triangleCount);
    for (uint32_t& entry : mesh.remap)
    {
        entry = GetU32(cursor);
        cursor += 4;
    }
    return true;
}
} // namespace

PxBase::PxBase(PxConcreteType::Enum type) : m_Type(type)
{
    ++s_LiveMeshes[type];
}

PxBase::~PxBase()
{
    --s_LiveMeshes[m_Type];
}

void PxBase::release()
{
    // Only the call that brings the count to zero goes on; the object must then have come from
    // kit::New, as its memory returns to the kit's allocator.
    if (--m_References != 0)
        return;
    // Single inheritance: the object starts where its PxBase does.
    this->~PxBase();
    kit::Deallocate(this);
}

uint32_t PxGetNbLiveMeshes(PxConcreteType::Enum type)
{
    return s_LiveMeshes[type].load();
}

PxConvexMesh::PxConvexMesh(std::vector<PxVec3> vertices, uint32_t polygonCount)
    : PxBase(PxConcreteType::eCONVEX_MESH), m_Vertices(std::move(vertices)), m_PolygonCount(polygonCount)
{
}

PxTriangleMesh::PxTriangleMesh(std::vector<PxVec3> vertices, std::vector<uint32_t> indices, std::vector<uint32_t> remap)
    : PxBase(PxConcreteType::eTRIANGLE_MESH),
      m_Vertices(std::move(vertices)),
      m_Indices(std::move(indices)),
      m_Remap(std::move(remap))
{
    // Bullet keeps these pointers instead of copying the data, so m_Vertices and m_Indices must
    // not be resized or replaced while the shape lives. The members are used here because the
    // parameters have already been moved from.
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(m_Indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m_Indices.data());
    part.m_triangleIndexStride = 3 * sizeof(uint32_t);
    part.m_numVertices = static_cast<int>(m_Vertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(m_Vertices.data());
    part.m_vertexStride = sizeof(PxVec3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    m_BulletArray = new btTriangleIndexVertexArray();
    m_BulletArray->addIndexedMesh(part, PHY_INTEGER);
    m_BulletShape = new btBvhTriangleMeshShape(m_BulletArray, true, true);
}

PxTriangleMesh::~PxTriangleMesh()
{
    // The shape refers to the array, so it goes first. The vectors both point into are destroyed
    // only after this body ends.
    delete m_BulletShape;
    delete m_BulletArray;
}

PxHeightField::PxHeightField(uint32_t rows, uint32_t columns, std::vector<float> heights)
    : PxBase(PxConcreteType::eHEIGHTFIELD), m_Rows(rows), m_Columns(columns), m_Heights(std::move(heights))
{
    // With no heights there is no element to dereference, and the minimum and maximum are left
    // untouched here. Heights 2, -1, 5 give -1 and 5.
    if (!m_Heights.empty())
    {
        const auto [low, high] = std::minmax_element(m_Heights.begin(), m_Heights.end());
        m_MinHeight = *low;
        m_MaxHeight = *high;
    }
}

bool WriteCookedConvexMesh(const PxConvexMesh& mesh, PxOutputStream& stream)
{
    return WriteCooked(1, std::vector<PxVec3>(mesh.getVertices(), mesh.getVertices() + mesh.getNbVertices()),
                       mesh.getNbPolygons(), {}, {}, stream);
}

bool WriteCookedTriangleMesh(const PxTriangleMesh& mesh, PxOutputStream& stream)
{
    // Scales the copied ranges: three indices but one remap entry per triangle, the proportions
    // ReadCooked expects.
    const uint32_t triangles = mesh.getNbTriangles();
    return WriteCooked(2, std::vector<PxVec3>(mesh.getVertices(), mesh.getVertices() + mesh.getNbVertices()), triangles,
                       std::vector<uint32_t>(mesh.getTriangles(), mesh.getTriangles() + triangles * 3),
                       std::vector<uint32_t>(mesh.getTrianglesRemap(), mesh.getTrianglesRemap() + triangles), stream);
}

PxConvexMesh* ReadCookedConvexMesh(PxInputStream& stream)
{
    CookedMesh cooked;
    if (!ReadCooked(stream, 1, cooked))
        return nullptr;
    // Moving hands over the checked arrays without a copy. The caller gets the object and gives it
    // up through release().
    return kit::New<PxConvexMesh>(std::move(cooked.vertices), cooked.polygonCount);
}

PxTriangleMesh* ReadCookedTriangleMesh(PxInputStream& stream)
{
    CookedMesh cooked;
    if (!ReadCooked(stream, 2, cooked))
        return nullptr;
    return kit::New<PxTriangleMesh>(std::move(cooked.vertices), std::move(cooked.indices), std::move(cooked.remap));
}
} // namespace physx
