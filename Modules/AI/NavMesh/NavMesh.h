#pragma once
// The walkable surface as tiles of convex polygons. Tile data blocks are used in place; the mesh
// adds tile slots with salts, links between polygons (inside a tile and across tile borders),
// off-mesh links and, per surface, a grid map from tile coordinates to slots. Every polygon and
// off-mesh link is named by a PolygonRef that goes stale when its tile or link goes away.
//
// Main thread only. Jobs that read the mesh register their fences (AddFence); every change waits
// for them first.
#include <cstdint>
#include <map>
#include <vector>
#include "Modules/AI/NavMesh/FreeList.h"
#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Modules/AI/Public/NavMeshBuildSettings.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobTypes.h"

template <>
struct FreeListTraits<NavMeshTile>
{
    static int32_t& Next(NavMeshTile& tile) { return tile.next; }
    static void Init(NavMeshTile& tile) { tile.salt = 1; }
};
template <>
struct FreeListTraits<PolygonLink>
{
    static int32_t& Next(PolygonLink& link) { return link.next; }
    static void Init(PolygonLink&) {}
};
template <>
struct FreeListTraits<OffMeshLink>
{
    static int32_t& Next(OffMeshLink& link) { return link.next; }
    static void Init(OffMeshLink& link);
};

// Receives the polygons of a polygon query, at most 32 of one tile per call.
class NavMeshProcessCallback
{
public:
    virtual ~NavMeshProcessCallback() = default;
    virtual void ProcessPolygons(const NavMeshTile& tile, const PolygonRef* refs, const NavMeshPolygon* const* polys,
                                 int count) = 0;
};

struct NavMeshSurfaceTile
{
    int32_t x;
    int32_t y;
    int32_t slot;
};

struct SurfaceRecord
{
    NavMeshBuildSettings settings;
    Vector3f worldMin{__builtin_huge_valf(), __builtin_huge_valf(), __builtin_huge_valf()};
    Vector3f worldMax{-__builtin_huge_valf(), -__builtin_huge_valf(), -__builtin_huge_valf()};
    Quaternionf rotation{0, 0, 0, 1};
    Vector3f position{0, 0, 0};
    std::vector<NavMeshSurfaceTile> tiles; // sorted by x, then y

    int32_t FindTile(int32_t x, int32_t y) const;
    void SetTile(int32_t x, int32_t y, int32_t slot);
    void EraseTile(int32_t x, int32_t y);
};

class NavMesh
{
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Tiles. The data must stay where it is while the tile is in the mesh; with kTileFreeData in
    // flags the mesh owns it (freed with label AI) once it is added.
    NavMeshStatus AddTile(uint8_t* data, int32_t dataSize, int32_t flags, int32_t surfaceId, PolygonRef* outRef);
    NavMeshStatus RemoveTile(PolygonRef ref, int32_t surfaceId, uint8_t** outData, int32_t* outDataSize);

    // References.
    NavMeshStatus ResolvePolyRef(PolygonRef ref, const NavMeshTile** outTile, const NavMeshPolygon** outPoly) const;
    NavMeshStatus GetTileAndPolyByRefForEdit(PolygonRef ref, NavMeshTile** outTile, NavMeshPolygon** outPoly);
    bool IsPolyRefAlive(PolygonRef ref) const;
    const NavMeshTile* TileOfRef(PolygonRef ref) const;
    PolygonRef GetTileBase(const NavMeshTile& tile) const;
    const NavMeshTile* GetTile(int32_t slot) const;
    int32_t GetTileCapacity() const { return m_Tiles.Capacity(); }

    // Links of a polygon or off-mesh link: walk them with GetLink(link->next) until null.
    const PolygonLink* GetFirstLink(PolygonRef ref) const;
    const PolygonLink* GetLink(int32_t index) const;
    uint32_t PolyFlags(PolygonRef ref) const;
    uint8_t PolyArea(PolygonRef ref) const;
    void GetPolyFlagsAndArea(PolygonRef ref, uint32_t* outFlags, uint8_t* outArea) const;
    // Vertex count; tile-space vertices and, per edge, up to maxPerEdge neighbour polygons.
    int GetPolyGeometry(PolygonRef ref, Vector3f* outVertices, PolygonRef* outNeighbours, int maxPerEdge) const;

    // Surfaces.
    int32_t AddSurface(int32_t tileCountHint, const NavMeshBuildSettings& settings, const Vector3f& position,
                       const Quaternionf& rotation);
    bool RemoveSurface(int32_t surfaceId);
    void SetSurfaceSettings(int32_t surfaceId, const NavMeshBuildSettings& settings);
    NavMeshStatus GetSurfaceTransform(int32_t surfaceId, Vector3f* outPosition, Quaternionf* outRotation) const;
    const SurfaceRecord* GetSurface(int32_t surfaceId) const;

    // Fences of jobs that read the mesh.
    void AddFence(const JobFence& fence);
    void SyncFences();
    void PurgeCompletedFences();

    // Polygon queries.
    void VisitPolygonsInBox(int32_t agentTypeId, const Vector3f& centre, const Vector3f& extents,
                            NavMeshProcessCallback& callback) const;
    PolygonRef FindNearestPoly(int32_t agentTypeId, const Vector3f& centre, const Vector3f& extents,
                               Vector3f* outNearest) const;
    // outIntervals holds (tmin, tmax) pairs.
    void FindPolygonsOverlappingSegment(int32_t agentTypeId, const Vector3f& start, const Vector3f& end, float height,
                                        PolygonRef* outRefs, float* outIntervals, int* outCount, int maxCount) const;
    // Closest point to pos (tile space) on the polygon's detail surface.
    Vector3f ClosestPointOnDetail(const NavMeshTile& tile, int polyIndex, const Vector3f& pos) const;

    // Off-mesh links.
    PolygonRef AddOffMeshLink(const OffMeshLinkParams& params, float searchRadius, float searchHeight);
    NavMeshStatus RemoveOffMeshLink(PolygonRef ref);
    NavMeshStatus SetOffMeshLinkCostModifier(PolygonRef ref, float cost);
    NavMeshStatus SetOffMeshLinkFlags(PolygonRef ref, uint32_t flags);
    NavMeshStatus GetOffMeshLinkUserId(PolygonRef ref, uint32_t* outUserId) const;
    OffMeshLink* GetOffMeshLink(PolygonRef ref);
    const OffMeshLink* GetOffMeshLinkConst(PolygonRef ref) const;
    const OffMeshLink* GetFirstOffMeshLink() const;
    const OffMeshLink* GetNextOffMeshLink(const OffMeshLink& link) const;
    NavMeshStatus GetOffMeshLinkEndPoints(PolygonRef prevRef, PolygonRef linkRef, Vector3f* outStart,
                                          Vector3f* outEnd) const;
    NavMeshStatus GetOffMeshLinkTraversalPoints(PolygonRef prevRef, PolygonRef linkRef, PolygonRef nextRef,
                                                const Vector3f& agentPos, Vector3f* outStart, Vector3f* outEnd) const;
    uint32_t GetChangeStamp() const { return m_ChangeStamp; }

    // Removes the first link from owner (polygon or off-mesh link) to target.
    void RemoveLink(PolygonRef owner, PolygonRef target);

private:
    SurfaceRecord& GetOrCreateSurface(int32_t surfaceId);
    int32_t* LinkHead(PolygonRef owner);
    void PushLink(PolygonRef owner, PolygonRef target, uint8_t edge, uint8_t side, uint8_t bmin, uint8_t bmax);
    void LinkInternalEdges(NavMeshTile& tile);
    void LinkBorderEdges(NavMeshTile& tile, const NavMeshTile& target, int side, float tolerance);
    void UnlinkTile(NavMeshTile& tile, uint32_t slot);
    NavMeshStatus GetEdgeProfile(const NavMeshTile& tile, int poly, int edge, Vector3f* outPoints, int& outCount,
                                 int maxPoints) const;
    int FindBorderPolysAcross(const Vector3f* profile, int count, const NavMeshTile& target, int side,
                              PolygonRef* outRefs, float* outIntervals, int maxResults, float tolerance) const;
    void ConnectOffMeshLink(int32_t index, float searchRadius, float searchHeight);
    void UnconnectOffMeshLink(int32_t index);
    void ConnectOffMeshLinksToTile(const NavMeshTile& tile, const SurfaceRecord& surface);
    void RemoveOffMeshLinksOfTile(uint32_t slot);
    bool IsLiveOffMeshRef(PolygonRef ref) const;
    void BumpChangeStamp();
    void ClearOffMeshEnd(PolygonRef linkRef, int end);

    std::map<int32_t, SurfaceRecord> m_Surfaces;
    FreeList<NavMeshTile> m_Tiles;
    FreeList<PolygonLink> m_Links;
    FreeList<OffMeshLink> m_OffMeshLinks;
    int32_t m_FirstOffMeshLink = -1;
    uint32_t m_ChangeStamp = 1;
    dynamic_array<JobFence> m_Fences;
};
