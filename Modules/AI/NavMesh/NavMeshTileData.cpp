/*
 * Computes where each section of a navigation tile block lies, validates a block in native byte
 * order, and reverses the byte order of its header and sections. The layout function is the shared
 * base: both the check and the section swap take their offsets from it and require its end to
 * equal the block size. A block in the other byte order goes through the header swap, then the
 * section swap, then the check. To produce such a block from a native one, the sections must be
 * swapped before the header, because the section swap reads native counts.
 */
#include "Modules/AI/NavMesh/NavMeshTileData.h"
#include <cmath>
#include <cstring>
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Inclusive limit on either side of zero, so tile x and y may run from -16777216 to 16777216.
constexpr int32_t kMaxTileCoordinate = 1 << 24;
// Coordinates beyond this would make the squared distances the queries take overflow (a polygon
// no nearest-polygon query finds) or lose the precision that tells polygons apart.
constexpr float kMaxVertexCoordinate = 1.0e9f;

// Reverses four bytes, so the version 16, 0x00000010, becomes 0x10000000.
uint32_t Swap32(uint32_t v)
{
    return __builtin_bswap32(v);
}

// The count is in elements, not bytes, and zero does nothing. Sizes other than 4 take the 16-bit
// branch, so T has to be a 2-byte or 4-byte type.
template <typename T>
void SwapInPlace(uint8_t* p, int64_t count)
{
    for (int64_t i = 0; i < count; ++i, p += sizeof(T))
    {
        T v;
        // Copying through a local keeps this valid at addresses not aligned for T, which matters
        // because the swap functions do not check alignment.
        std::memcpy(&v, p, sizeof(T));
        if constexpr (sizeof(T) == 4)
            v = __builtin_bswap32(v);
        else
            v = __builtin_bswap16(v);
        std::memcpy(p, &v, sizeof(T));
    }
}

void Swap32InPlace(uint8_t* p, int64_t count)
{
    SwapInPlace<uint32_t>(p, count);
}

void Swap16InPlace(uint8_t* p, int64_t count)
{
    SwapInPlace<uint16_t>(p, count);
}

// Infinities fail too, so passing this test also proves that the value is finite.
bool InRange(float c)
{
    return c >= -kMaxVertexCoordinate && c <= kMaxVertexCoordinate; // false for NaN
}

bool IsVertexInRange(const Vector3f& v)
{
    return InRange(v.x) && InRange(v.y) && InRange(v.z);
}
} // namespace

bool ComputeNavMeshTileLayout(const NavMeshTileHeader& header, NavMeshTileLayout& layout)
{
    // Runs before any offset is written, so a refused header leaves the layout as it was. Without
    // it a negative count could pull a later section back over an earlier one.
    if (header.polyCount < 0 || header.vertCount < 0 || header.detailMeshCount < 0 || header.detailVertCount < 0 ||
        header.detailTriCount < 0 || header.bvNodeCount < 0)
        return false;
    layout.verts = int64_t(sizeof(NavMeshTileHeader));
    // Each offset is the previous one plus that section's bytes. With 4 vertices, 1 polygon, 1
    // detail mesh, no detail vertices, 2 detail triangles and 1 BV node, the offsets are 72, 120,
    // 152, 164, 164 and 180, and the end is 196. An empty section shares its offset with the next.
    layout.polys = layout.verts + int64_t(header.vertCount) * 12;
    layout.detailMeshes = layout.polys + int64_t(header.polyCount) * int64_t(sizeof(NavMeshPolygon));
    layout.detailVerts = layout.detailMeshes + int64_t(header.detailMeshCount) * int64_t(sizeof(DetailMesh));
    layout.detailTris = layout.detailVerts + int64_t(header.detailVertCount) * 12;
    layout.bvTree = layout.detailTris + int64_t(header.detailTriCount) * 8;
    layout.end = layout.bvTree + int64_t(header.bvNodeCount) * int64_t(sizeof(NavMeshBVNode));
    return true;
}

NavMeshStatus CheckNavMeshTileData(const uint8_t* data, int32_t dataSize)
{
    // The cast keeps the comparison signed. Against a plain sizeof, a negative dataSize would turn
    // into a huge unsigned value and pass.
    FAIL_IF_V(data == nullptr || dataSize < int32_t(sizeof(NavMeshTileHeader)), kNavMeshFailure,
              "Navigation tile data of %d bytes is shorter than its header", dataSize);
    // The sections are read through typed pointers below. Each section's size is a multiple of 4,
    // so an aligned block start aligns them all.
    FAIL_IF_V(reinterpret_cast<uintptr_t>(data) % 4 != 0, kNavMeshFailure | kNavMeshInvalidParam,
              "Navigation tile data is not 4-byte aligned");
    NavMeshTileHeader header;
    std::memcpy(&header, data, sizeof(header));
    // A block still in the other byte order stops here, before any of its counts are used.
    FAIL_IF_V(header.magic != kNavMeshTileMagic, kNavMeshFailure | kNavMeshWrongMagic,
              "Navigation tile data has the wrong magic 0x%08X", header.magic);
    FAIL_IF_V(header.version != kNavMeshTileVersion, kNavMeshFailure | kNavMeshWrongVersion,
              "Navigation tile data has version %u, expected %u", header.version, kNavMeshTileVersion);
    NavMeshTileLayout layout;
    FAIL_IF_V(!ComputeNavMeshTileLayout(header, layout), kNavMeshFailure,
              "Navigation tile (%d, %d) has a negative section count", header.x, header.y);
    // Has to come before any section is read: from here on, each offset plus its count is known to
    // stay inside the block. Extra trailing bytes are refused as well.
    FAIL_IF_V(layout.end != int64_t(dataSize), kNavMeshFailure,
              "Navigation tile (%d, %d): its sections end at %lld bytes, the data has %d", header.x, header.y,
              static_cast<long long>(layout.end), dataSize);
    FAIL_IF_V(header.x < -kMaxTileCoordinate || header.x > kMaxTileCoordinate || header.y < -kMaxTileCoordinate ||
                  header.y > kMaxTileCoordinate,
              kNavMeshFailure | kNavMeshInvalidParam, "Navigation tile coordinates (%d, %d) are out of range", header.x,
              header.y);
    FAIL_IF_V(header.polyCount > 0xFFFF || header.vertCount > 0xFFFF, kNavMeshFailure | kNavMeshInvalidParam,
              "Navigation tile (%d, %d) has more polygons or vertices than 16-bit indices reach", header.x, header.y);
    // The polygon loop below uses one index for both arrays, which needs equal counts.
    FAIL_IF_V(header.detailMeshCount != header.polyCount, kNavMeshFailure | kNavMeshInvalidParam,
              "Navigation tile (%d, %d) has %d detail meshes for %d polygons", header.x, header.y,
              header.detailMeshCount, header.polyCount);
    // Equal minimum and maximum are accepted, so a tile may be flat along an axis.
    for (int axis = 0; axis < 3; ++axis)
    {
        const float lo = header.bmin[axis], hi = header.bmax[axis];
        FAIL_IF_V(!InRange(lo) || !InRange(hi) || lo > hi, kNavMeshFailure | kNavMeshInvalidParam,
                  "Navigation tile (%d, %d) has invalid bounds (not finite, beyond 1e9 or inverted)", header.x,
                  header.y);
    }
    // Without BV nodes the factor is not looked at, so such a tile may carry any value there.
    if (header.bvNodeCount > 0)
    {
        const float q = header.bvQuantFactor;
        FAIL_IF_V(!std::isfinite(q) || q <= 0.0f, kNavMeshFailure | kNavMeshInvalidParam,
                  "Navigation tile (%d, %d) has an invalid BV quantisation factor", header.x, header.y);
        // An extent of 100 with a factor of 10 gives 1000 and passes, while 10000 gives 100000 and
        // is refused. The negated comparison also refuses a product that is not a number, and an
        // overflow to infinity fails it too.
        for (int axis = 0; axis < 3; ++axis)
            FAIL_IF_V(!((header.bmax[axis] - header.bmin[axis]) * q <= 65534.0f), kNavMeshFailure | kNavMeshInvalidParam,
                      "Navigation tile (%d, %d): its bounds do not fit the BV quantisation", header.x, header.y);
    }

    // The layout counts 12 bytes per vertex, so this view depends on Vector3f being exactly three
    // packed floats.
    const Vector3f* verts = reinterpret_cast<const Vector3f*>(data + layout.verts);
    for (int32_t i = 0; i < header.vertCount; ++i)
        FAIL_IF_V(!IsVertexInRange(verts[i]), kNavMeshFailure | kNavMeshInvalidParam,
                  "Navigation tile (%d, %d): vertex %d is not finite or beyond 1e9", header.x, header.y, i);
    const Vector3f* detailVerts = reinterpret_cast<const Vector3f*>(data + layout.detailVerts);
    for (int32_t i = 0; i < header.detailVertCount; ++i)
        FAIL_IF_V(!IsVertexInRange(detailVerts[i]), kNavMeshFailure | kNavMeshInvalidParam,
                  "Navigation tile (%d, %d): detail vertex %d is not finite or beyond 1e9", header.x, header.y, i);

    const NavMeshPolygon* polys = reinterpret_cast<const NavMeshPolygon*>(data + layout.polys);
    const DetailMesh* detailMeshes = reinterpret_cast<const DetailMesh*>(data + layout.detailMeshes);
    const uint16_t* detailTris = reinterpret_cast<const uint16_t*>(data + layout.detailTris);
    for (int32_t p = 0; p < header.polyCount; ++p)
    {
        const NavMeshPolygon& poly = polys[p];
        // Must precede the edge loop, since vertCount bounds the reads from the six-entry verts
        // and neis arrays.
        FAIL_IF_V(poly.vertCount < 3 || poly.vertCount > kNavMeshMaxVertsPerPoly, kNavMeshFailure | kNavMeshInvalidParam,
                  "Navigation tile (%d, %d): polygon %d has %u vertices (3 to %d)", header.x, header.y, p,
                  poly.vertCount, kNavMeshMaxVertsPerPoly);
        FAIL_IF_V(poly.area >= kNavMeshAreaCount, kNavMeshFailure | kNavMeshInvalidParam,
                  "Navigation tile (%d, %d): polygon %d has area %u (0 to 31)", header.x, header.y, p, poly.area);
        for (int e = 0; e < poly.vertCount; ++e)
        {
            // Only the first vertCount entries are examined; the contents of unused slots do not
            // matter.
            FAIL_IF_V(poly.verts[e] >= header.vertCount, kNavMeshFailure | kNavMeshInvalidParam,
                      "Navigation tile (%d, %d): polygon %d names vertex %u of %d", header.x, header.y, p,
                      poly.verts[e], header.vertCount);
            const uint16_t code = poly.neis[e];
            // With the border bit set, the low 15 bits must be 0 to 7, so 0x8000 to 0x8007 pass.
            // Without it the limit includes polyCount itself: in a tile of 10 polygons, codes 0 to
            // 10 pass, unlike vertex indices, which must stay below their count.
            if (code & kNavMeshBorderEdge)
                FAIL_IF_V((code & 0x7FFF) > 7, kNavMeshFailure | kNavMeshInvalidParam,
                          "Navigation tile (%d, %d): polygon %d has the bad border code 0x%04X", header.x, header.y, p,
                          code);
            else
                FAIL_IF_V(code > header.polyCount, kNavMeshFailure | kNavMeshInvalidParam,
                          "Navigation tile (%d, %d): polygon %d names neighbour %u of %d polygons", header.x,
                          header.y, p, code, header.polyCount);
        }
        const DetailMesh& detail = detailMeshes[p];
        // The sums are made in 64 bits, because a 32-bit base near its maximum plus a count could
        // wrap to a small number and pass.
        FAIL_IF_V(int64_t(detail.vertBase) + detail.vertCount > header.detailVertCount ||
                      int64_t(detail.triBase) + detail.triCount > header.detailTriCount,
                  kNavMeshFailure | kNavMeshInvalidParam,
                  "Navigation tile (%d, %d): the detail mesh of polygon %d runs past the detail arrays", header.x,
                  header.y, p);
        for (uint32_t t = 0; t < detail.triCount; ++t)
        {
            // A triangle takes four 16-bit values, of which the first three are vertex indices.
            // They share one range over the polygon's own vertices and its detail vertices: 4
            // polygon vertices and 2 detail vertices allow 0 to 5.
            const uint16_t* tri = detailTris + (int64_t(detail.triBase) + t) * 4;
            for (int k = 0; k < 3; ++k)
                FAIL_IF_V(tri[k] >= poly.vertCount + detail.vertCount, kNavMeshFailure | kNavMeshInvalidParam,
                          "Navigation tile (%d, %d): a detail triangle of polygon %d names vertex %u of %d", header.x,
                          header.y, p, tri[k], poly.vertCount + detail.vertCount);
        }
    }

    const NavMeshBVNode* nodes = reinterpret_cast<const NavMeshBVNode*>(data + layout.bvTree);
    for (int32_t n = 0; n < header.bvNodeCount; ++n)
    {
        const int32_t index = nodes[n].i;
        // A value of zero or more names a polygon. A negative one is a forward skip of that many
        // nodes, and it may land exactly on the end: node 2 with -3 reaches 5, which is fine in a
        // tree of 5 nodes. INT32_MIN is refused because its negation does not fit 32 bits.
        if (index >= 0)
            FAIL_IF_V(index >= header.polyCount, kNavMeshFailure | kNavMeshInvalidParam,
                      "Navigation tile (%d, %d): BV leaf %d names polygon %d of %d", header.x, header.y, n, index,
                      header.polyCount);
        else
            FAIL_IF_V(index == INT32_MIN || int64_t(n) - index > header.bvNodeCount, kNavMeshFailure | kNavMeshInvalidParam,
                      "Navigation tile (%d, %d): BV node %d escapes past the tree", header.x, header.y, n);
    }
    return kNavMeshSuccess;
}

bool NavMeshHeaderSwapEndian(uint8_t* data, int32_t dataSize)
{
    if (data == nullptr || dataSize < int32_t(sizeof(NavMeshTileHeader)))
        return false;
    uint32_t magic, version;
    std::memcpy(&magic, data, 4);
    std::memcpy(&version, data + 4, 4);
    // Magic and version must agree on the byte order; a block with one native and one swapped is
    // refused.
    const bool native = magic == kNavMeshTileMagic && version == kNavMeshTileVersion;
    const bool foreign = magic == Swap32(kNavMeshTileMagic) && version == Swap32(kNavMeshTileVersion);
    if (!native && !foreign)
        return false;
    Swap32InPlace(data, sizeof(NavMeshTileHeader) / 4);
    return true;
}

// Nothing in the block records the order of its sections, so a second call reverses the first.
bool NavMeshDataSwapEndian(uint8_t* data, int32_t dataSize)
{
    if (data == nullptr || dataSize < int32_t(sizeof(NavMeshTileHeader)))
        return false;
    NavMeshTileHeader header;
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != kNavMeshTileMagic || header.version != kNavMeshTileVersion)
        return false;
    NavMeshTileLayout layout;
    if (!ComputeNavMeshTileLayout(header, layout) || layout.end != int64_t(dataSize))
        return false;
    // Floats are swapped as plain 32-bit words, three to a vertex.
    Swap32InPlace(data + layout.verts, int64_t(header.vertCount) * 3);
    for (int32_t p = 0; p < header.polyCount; ++p)
    {
        uint8_t* poly = data + layout.polys + int64_t(p) * int64_t(sizeof(NavMeshPolygon));
        // The 12 values are verts and neis, 24 bytes together, followed by the flags word. The
        // last four bytes are single-byte fields and stay as they are.
        Swap16InPlace(poly, 12);
        Swap32InPlace(poly + 24, 1);
    }
    for (int32_t d = 0; d < header.detailMeshCount; ++d)
    {
        uint8_t* detail = data + layout.detailMeshes + int64_t(d) * int64_t(sizeof(DetailMesh));
        // The two 32-bit bases come first, then the two 16-bit counts at byte 8.
        Swap32InPlace(detail, 2);
        Swap16InPlace(detail + 8, 2);
    }
    Swap32InPlace(data + layout.detailVerts, int64_t(header.detailVertCount) * 3);
    Swap16InPlace(data + layout.detailTris, int64_t(header.detailTriCount) * 4);
    for (int32_t n = 0; n < header.bvNodeCount; ++n)
    {
        uint8_t* node = data + layout.bvTree + int64_t(n) * int64_t(sizeof(NavMeshBVNode));
        // Six 16-bit bounds fill the first 12 bytes, and the signed index follows as one word.
        Swap16InPlace(node, 6);
        Swap32InPlace(node + 12, 1);
    }
    return true;
}
