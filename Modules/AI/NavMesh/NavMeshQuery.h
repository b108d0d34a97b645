#pragma once
// Questions about one navigation mesh: paths between polygons by an A* search that can run in
// slices over several frames, nearest points and heights on polygons, portals between
// neighbours, ray casts along the surface, movement along it, local neighbourhoods, walls and
// the corner path of a polygon path. A query owns its node pools and open list, so it belongs to
// one thread at a time and runs one sliced search at a time; it only reads the mesh.
#include <cstdint>
#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Modules/AI/NavMesh/QueryFilter.h"

class NavMesh;
struct NavMeshNode;
class NavMeshNodePool;
class NavMeshNodeQueue;

struct RaycastResult
{
    float t = 0.0f; // fraction of the segment travelled; 1 when the end was reached
    Vector3f normal{0, 0, 0};
    float pathCost = 0.0f;
    PolygonRef lastPolygon = 0;
    PolygonRef hitPolygon = 0;
};

// Flags of the points of a corner path.
enum NavMeshCornerFlags : uint8_t
{
    kCornerStart = 1,
    kCornerEnd = 2,
    kCornerOffMeshLink = 4,
};

class NavMeshQuery
{
public:
    NavMeshQuery();
    ~NavMeshQuery();
    NavMeshQuery(const NavMeshQuery&) = delete;
    NavMeshQuery& operator=(const NavMeshQuery&) = delete;

    // Keeps the mesh; a tiny pool of 64 nodes for the local walks and, with maxNodes above 0
    // (at most 65535), the main pool and open list of path searches.
    NavMeshStatus Init(const NavMesh* mesh, int32_t maxNodes);
    const NavMesh* GetMesh() const { return m_Mesh; }
    const NavMeshNodePool* GetMainPool() const { return m_NodePool; }

    // Sliced path search. The filter is kept by pointer until the search ends.
    NavMeshStatus BeginPathSearch(PolygonRef startRef, PolygonRef endRef, const Vector3f& startPos, const Vector3f& endPos,
                                  const QueryFilter* filter);
    NavMeshStatus StepPathSearch(int maxIterations, int* outDoneIterations);
    NavMeshStatus FinishPathSearch(int* outPathCount);
    NavMeshStatus FinishPartialPathSearch(int* outPathCount, const PolygonRef* existingPath, int existingCount);
    NavMeshStatus GetPath(PolygonRef* outRefs, int* outCount, int maxCount);

    NavMeshStatus SharedEdgePoints(PolygonRef from, PolygonRef to, Vector3f* outLeft, Vector3f* outRight) const;
    float GetCost(const QueryFilter& filter, PolygonRef ref) const;
    NavMeshStatus NearestPointOnPoly(PolygonRef ref, const Vector3f& pos, Vector3f* outClosest) const;
    NavMeshStatus NearestPointOnPolyBoundary(PolygonRef ref, const Vector3f& pos, Vector3f* outClosest) const;
    NavMeshStatus PolyHeightAt(PolygonRef ref, const Vector3f& pos, float* outHeight) const;
    NavMeshStatus ProjectToPoly(Vector3f* outPos, PolygonRef ref, const Vector3f& pos) const;
    NavMeshStatus GetUpAxis(PolygonRef ref, Vector3f* outUp) const;

    // Walks over the mesh.
    NavMeshStatus FindNearestPoly(const Vector3f& centre, const Vector3f& extents, const QueryFilter& filter,
                                  PolygonRef* outRef, Vector3f* outPoint) const;
    NavMeshStatus Raycast(PolygonRef startRef, const Vector3f& startPos, const Vector3f& endPos, const QueryFilter& filter,
                          RaycastResult* outHit, PolygonRef* outPath, int* outPathCount, int maxPath) const;
    NavMeshStatus MoveAlongMesh(PolygonRef startRef, const Vector3f& startPos, const Vector3f& endPos,
                                const QueryFilter& filter, Vector3f* outResultPos, PolygonRef* outVisited,
                                int* outVisitedCount, int maxVisited);
    NavMeshStatus CollectLocalPolys(PolygonRef startRef, const Vector3f& centre, const QueryFilter& filter,
                                    PolygonRef* outRefs, PolygonRef* outParents, int* outCount, int maxResult,
                                    float radius);
    // outSegments holds two points per segment.
    NavMeshStatus CollectPolyWalls(PolygonRef ref, const QueryFilter& filter, Vector3f* outSegments,
                                   PolygonRef* outSegmentRefs, int* outCount, int maxSegments) const;
    NavMeshStatus FindPathCorners(const Vector3f& startPos, const Vector3f& endPos, const PolygonRef* path, int pathSize,
                                  Vector3f* outPoints, uint8_t* outFlags, PolygonRef* outRefs, int* outCount,
                                  int maxPoints) const;

private:
    void ClearSearch();
    // BoundaryPoint of a resolved polygon.
    static void PolygonBoundaryPoint(const NavMeshTile& tile, const NavMeshPolygon& poly, const Vector3f& pos,
                                     Vector3f& outClosest, bool* outInside);
    // The portal of a polygon's link to another polygon, in world space; false for an edge the
    // polygon does not have.
    static bool PolygonPortal(const NavMeshTile& tile, const NavMeshPolygon& poly, const PolygonLink& link,
                              Vector3f& outLeft, Vector3f& outRight);
    // Closest point on the polygon's outline (pos itself when inside), in world space.
    NavMeshStatus BoundaryPoint(PolygonRef ref, const Vector3f& pos, Vector3f& outClosest, bool* outInside) const;
    bool OffMeshEndPoint(const OffMeshLink& link, int end, const Vector3f& pos, Vector3f& outPoint) const;
    uint32_t ReversePathFrom(NavMeshNode* node);
    // The finishes' common start: true with the result when the search failed or had one polygon.
    bool FinishSettled(int* outPathCount, NavMeshStatus& outResult);
    NavMeshStatus FinishFrom(NavMeshNode* node, int* outPathCount);

    const NavMesh* m_Mesh = nullptr;
    // The sliced search.
    NavMeshStatus m_Status = 0;
    NavMeshNode* m_LastBestNode = nullptr;
    NavMeshNode* m_PathHead = nullptr;
    float m_LastBestHeuristic = 0.0f;
    PolygonRef m_StartRef = 0;
    PolygonRef m_EndRef = 0;
    Vector3f m_StartPos{0, 0, 0};
    Vector3f m_EndPos{0, 0, 0};
    const QueryFilter* m_Filter = nullptr;

    QueryFilter m_DefaultFilter;
    NavMeshNodePool* m_TinyNodePool = nullptr;
    NavMeshNodePool* m_NodePool = nullptr;
    NavMeshNodeQueue* m_OpenList = nullptr;
};
