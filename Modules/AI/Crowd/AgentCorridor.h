#pragma once
// Where an agent is on the navigation mesh and which polygons lead to its target: the path
// corridor that the crowd's phases set, drag along with the agent, shortcut, repair and jump
// over off-mesh links. Every search goes through a query the caller passes in, so the same code
// runs on the main thread and in jobs.
#include <cstdint>
#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Runtime/Containers/DynamicArray.h"

class NavMesh;
class NavMeshQuery;
struct QueryFilter;

class AgentCorridor
{
public:
    enum Flags : uint8_t
    {
        kPathValid = 1 << 0,
        kPathPartial = 1 << 1,
        kCheckRequested = 1 << 2,
    };

    explicit AgentCorridor(const NavMesh* mesh = nullptr);

    void Reset(PolygonRef polygon, const Vector3f& point);
    void ResetNone();
    NavMeshStatus SetPath(const Vector3f& endPoint, const NavMeshQuery& query, const PolygonRef* polygons, int count,
                          bool partial);
    void FollowPosition(const Vector3f& newPoint, NavMeshQuery& query, const QueryFilter& filter);
    NavMeshStatus ComputeCorners(Vector3f* outPoints, uint8_t* outFlags, PolygonRef* outPolygons, int* outCount,
                                 int maximum, const NavMeshQuery& query) const;
    float PathLength(const Vector3f& from, int cornerCount, const uint8_t* cornerFlags, const Vector3f* cornerPoints) const;
    float DistanceToEnd(const Vector3f& agentPosition, int cornerCount, const uint8_t* cornerFlags,
                        const Vector3f* cornerPoints, float limit) const;
    void SnapToTarget();
    void ShortcutByRay(const Vector3f& nextCorner, const NavMeshQuery& query, const QueryFilter& filter);
    bool JumpOverLink(PolygonRef link, const Vector3f& agentPoint, Vector3f* outStart, Vector3f* outEnd,
                      const NavMeshQuery& query);
    bool SpliceShortcut(const PolygonRef* visited, int count);
    bool SpliceMoved(const PolygonRef* visited, int count);

    const Vector3f& GetPosition() const { return m_Position; }
    const Vector3f& GetTarget() const { return m_Target; }
    const PolygonRef* GetPath() const { return m_Path.data(); }
    int GetPathCount() const { return int(m_Path.size()); }
    size_t GetPathCapacity() const { return m_Path.capacity(); }
    PolygonRef GetFirstPolygon() const { return m_Path.empty() ? 0 : m_Path[0]; }
    PolygonRef GetLastPolygon() const { return m_Path.empty() ? 0 : m_Path[m_Path.size() - 1]; }
    uint8_t GetFlags() const { return m_Flags; }
    uint32_t GetMeshStamp() const { return m_MeshStamp; }
    // A path found by a search that ran out of nodes is checked again at the next chance.
    void ClearMeshStamp() { m_MeshStamp = 0; }
    // The stamp of the mesh the path was planned against (0: unknown).
    void SetMeshStamp(uint32_t stamp) { m_MeshStamp = stamp; }
    void SetFlag(Flags flag, bool on) { m_Flags = on ? uint8_t(m_Flags | flag) : uint8_t(m_Flags & ~flag); }
    // A new target within the corridor's last polygon.
    void MoveTarget(const Vector3f& target) { m_Target = target; }

private:
    uint32_t CurrentStamp() const;
    // Index in the path and in the visited list of the furthest polygon they share.
    bool FindFurthestCommon(const PolygonRef* visited, int count, int& outPathIndex, int& outVisitedIndex) const;
    // After a move into a polygon the path does not pass through next (an agent pushed across
    // the row boundary its path runs along), the spliced path leads back through the polygon
    // just left, and the first corner falls behind the agent. When the first polygon borders one
    // a little further along the path, the polygons between them are dropped.
    void SkipBacktrack(const NavMeshQuery& query);
    // The furthest path index in [from, to] whose polygon shares an edge with polygon; -1 if none.
    int FurthestBordering(PolygonRef polygon, int from, int to, const NavMesh& mesh) const;
    // Path = head (in order or reversed) followed by the path from keepFrom on.
    void ReplaceHead(const PolygonRef* head, int headCount, bool reversed, int keepFrom);

    Vector3f m_Position{0, 0, 0};
    Vector3f m_Target{0, 0, 0};
    dynamic_array<PolygonRef> m_Path;
    uint8_t m_Flags = 0;
    uint32_t m_MeshStamp = 0;
    const NavMesh* m_Mesh;
};
