/*
 * Defines the status bits, the packing of 64-bit polygon references and the fixed-size records
 * that tile blocks are made of. The block records are read directly from memory, so their field
 * order and widths are the data format, and the asserts hold their sizes. References combine a
 * tile slot or link tag with an index and a salt, and the helpers build them and take them apart
 * without checking ranges.
 */
#pragma once
// Status words, polygon references and the records of the navigation mesh: the tile data format
// (used in place), tile slots, polygon links and off-mesh links.
#include <cstdint>
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

typedef uint32_t NavMeshStatus;
// The high bits give the outcome and the low 24 bits the details, joined with a bitwise or. A
// failure caused by a bad parameter is 0x80000008.
enum : NavMeshStatus
{
    kNavMeshFailure = 0x80000000u,
    kNavMeshSuccess = 0x40000000u,
    kNavMeshInProgress = 0x20000000u,
    kNavMeshStatusDetailMask = 0x00FFFFFFu,
    kNavMeshWrongMagic = 0x1,
    kNavMeshWrongVersion = 0x2,
    kNavMeshOutOfMemory = 0x4,
    kNavMeshInvalidParam = 0x8,
    kNavMeshBufferTooSmall = 0x10,
    kNavMeshOutOfNodes = 0x20,
    kNavMeshPartialResult = 0x40,
};

inline bool NavMeshStatusFailed(NavMeshStatus status)
{
    return (status & kNavMeshFailure) != 0;
}
inline bool NavMeshStatusSucceed(NavMeshStatus status)
{
    return (status & kNavMeshSuccess) != 0;
}
inline bool NavMeshStatusInProgress(NavMeshStatus status)
{
    return (status & kNavMeshInProgress) != 0;
}
// True when at least one of the given bits is set, so passing several details asks for any of
// them, not all.
inline bool NavMeshStatusDetail(NavMeshStatus status, NavMeshStatus detail)
{
    return (status & detail) != 0;
}

// Polygon (kind 0) or off-mesh link (kind 1) reference; 0 names nothing.
//   bits 0-15 polygon or link index, 16-19 kind, 20-47 tile slot (all ones for links), 48-63 salt
typedef uint64_t PolygonRef;

namespace PolygonRefs
{
constexpr uint64_t kTileMask = 0xFFFFFFF00000ull;
// All ones in the tile bits plus kind 1, ready to be combined with an index and a salt.
constexpr uint64_t kOffMeshTag = 0xFFFFFFF10000ull;
// One below all ones, the slot value reserved for links, so no tile shares it.
constexpr uint32_t kMaxTileIndex = 0xFFFFFFEu;

// The tile index must not exceed kMaxTileIndex, or its upper bits run into the salt. Only the low
// 16 bits of the salt survive the shift. Tile 3 with salt 2 gives 0x0002000000300000.
inline PolygonRef MakeTileBase(uint32_t tileIndex, uint32_t salt)
{
    return (uint64_t(tileIndex) << 20) | (uint64_t(salt) << 48);
}
// The polygon index must fit 16 bits; a larger one would change the kind bits. Tile 0, salt 0 and
// polygon 0 would give 0, the reference that names nothing, so salts need to be nonzero in their
// low 16 bits.
inline PolygonRef MakePolygon(uint32_t tileIndex, uint32_t salt, uint32_t polygon)
{
    return MakeTileBase(tileIndex, salt) | polygon;
}
// Index 7 with salt 1 gives 0x0001FFFFFFF10007.
inline PolygonRef MakeOffMeshLink(uint32_t index, uint32_t salt)
{
    return (uint64_t(salt) << 48) | kOffMeshTag | index;
}
// Looks at the kind bits alone, so it says nothing about whether the link still exists.
inline bool IsOffMeshLink(PolygonRef ref)
{
    return (ref & 0xF0000) == 0x10000;
}
inline uint32_t Index(PolygonRef ref)
{
    return uint32_t(ref & 0xFFFF);
}
inline uint32_t TileIndex(PolygonRef ref)
{
    return uint32_t((ref >> 20) & 0xFFFFFFF);
}
inline uint32_t Salt(PolygonRef ref)
{
    return uint32_t(ref >> 48);
}
// Ignores salt, kind and index. Any two off-mesh links compare as the same tile, since their tile
// bits are all ones.
inline bool SameTile(PolygonRef a, PolygonRef b)
{
    return ((a ^ b) & kTileMask) == 0;
}
} // namespace PolygonRefs

constexpr uint32_t kNavMeshTileMagic = 0x444E4156u;
constexpr uint32_t kNavMeshTileVersion = 16;
constexpr int kNavMeshMaxVertsPerPoly = 6;
constexpr int kNavMeshAreaCount = 32;
constexpr uint16_t kNavMeshBorderEdge = 0x8000;
constexpr uint8_t kNavMeshInternalLinkSide = 0xFF;

// Made up of 32-bit fields only, with no gaps. The header byte swap relies on this and treats it
// as 18 equal words, so a narrower field would break it.
struct NavMeshTileHeader
{
    uint32_t magic;
    uint32_t version;
    int32_t x;
    int32_t y;
    int32_t agentTypeId;
    int32_t polyCount;
    int32_t vertCount;
    int32_t detailMeshCount;
    int32_t detailVertCount;
    int32_t detailTriCount;
    int32_t bvNodeCount;
    float bmin[3];
    float bmax[3];
    // Multiplied by a world-space extent, it gives the extent in the 16-bit units of the BV nodes.
    float bvQuantFactor;
};
static_assert(sizeof(NavMeshTileHeader) == 72, "tile header layout");

// The byte swap addresses these fields by fixed offsets, which the size assert alone does not
// protect if fields are reordered.
struct NavMeshPolygon
{
    uint16_t verts[kNavMeshMaxVertsPerPoly];
    uint16_t neis[kNavMeshMaxVertsPerPoly];
    uint32_t flags;
    uint8_t vertCount;
    uint8_t area;
    uint8_t padding[2];
};
static_assert(sizeof(NavMeshPolygon) == 32, "tile polygon layout");

struct DetailMesh
{
    uint32_t vertBase;
    // Counted in whole triangles of four 16-bit values, so triangle 5 starts at value 20.
    uint32_t triBase;
    uint16_t vertCount;
    uint16_t triCount;
};
static_assert(sizeof(DetailMesh) == 12, "tile detail mesh layout");

struct NavMeshBVNode
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    // Zero or more is the polygon of a leaf; a negative value is the number of nodes to skip
    // forward, negated.
    int32_t i;
};
static_assert(sizeof(NavMeshBVNode) == 16, "tile BV node layout");

// One slot of the tile store. The pointers point into the tile's data block, which stays in place.
struct NavMeshTile
{
    uint32_t surfaceId;
    // Kept in 32 bits here, while a reference carries just the low 16.
    uint32_t salt;
    const NavMeshTileHeader* header;
    int32_t* firstLink;
    NavMeshPolygon* polys;
    const Vector3f* verts;
    const DetailMesh* detailMeshes;
    const Vector3f* detailVerts;
    const uint16_t* detailTris;
    const NavMeshBVNode* bvTree;
    uint8_t* data;
    int32_t dataSize;
    int32_t flags;
    int32_t next;
    Quaternionf rotation;
    Vector3f position;
    uint32_t transformed;
};

enum NavMeshTileFlags
{
    kTileFreeData = 1 << 0,
};

struct PolygonLink
{
    PolygonRef ref;
    int32_t next;
    uint8_t edge;
    uint8_t side;
    uint8_t bmin;
    uint8_t bmax;
};

// What the caller gives to add an off-mesh link.
struct OffMeshLinkParams
{
    Vector3f start{0, 0, 0};
    Vector3f end{0, 0, 0};
    Vector3f up{0, 1, 0};
    float width = 0.0f;
    float costModifier = -1.0f;
    // The default sets bit 0, so a link works in both directions unless the caller clears it.
    uint32_t linkDirection = 1; // bit 0: bidirectional
    uint32_t flags = 1;
    uint16_t area = 0;
    uint16_t reserved = 0;
    uint32_t userID = 0;
    int32_t agentTypeID = 0;
};

struct OffMeshLinkEnd
{
    Vector3f pos;
    Vector3f mapPosition[2]; // segment start and end on the connected polygon
    PolygonRef ref;
};

struct OffMeshLink
{
    int32_t agentTypeID;
    Vector3f bmin;
    Vector3f bmax;
    OffMeshLinkEnd ends[2];
    Vector3f axisX;
    Vector3f axisY;
    Vector3f axisZ;
    float width;
    float costModifier;
    uint32_t linkDirection;
    uint32_t flags;
    uint16_t area;
    uint16_t reserved;
    uint32_t userID;
    int32_t firstLink;
    uint32_t salt;
    int32_t next;
};

// Indices 0 to 65534 all fit the 16-bit index field of a reference.
constexpr int kMaxOffMeshLinks = 65535;
