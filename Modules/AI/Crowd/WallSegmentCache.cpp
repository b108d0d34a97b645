/*
 * Gathers the mesh edges near an agent that it may not cross and keeps the nearest in order.
 * Update asks the query for the polygons around the position, drops edges that are passable or out
 * of range, and passes the rest to Insert, which maintains the order. The stored centre, polygon
 * and range tell a caller what the walls were gathered for.
 */
#include "Modules/AI/Crowd/WallSegmentCache.h"
#include <algorithm>
#include <cfloat>
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"

namespace
{
constexpr int kMaxLocalPolygons = 16;
constexpr int kMaxWallsPerPolygon = 18;

float SqrDistanceToSegment2D(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float lengthSq = dx * dx + dz * dz;
    float t = lengthSq > 0.0f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / lengthSq : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float x = a.x + dx * t - p.x;
    const float z = a.z + dz * t - p.z;
    return x * x + z * z;
}
} // namespace

void WallSegmentCache::Reset()
{
    m_Centre = Vector3f(FLT_MAX, FLT_MAX, FLT_MAX);
    m_Polygon = 0;
    m_Range = 0.0f;
    m_Count = 0;
}

bool WallSegmentCache::IsEmpty() const
{
    // The FLT_MAX centre means that nothing was gathered. A gathering that found no walls has a
    // real centre and does not count as empty.
    return m_Centre.x == FLT_MAX && m_Centre.y == FLT_MAX;
}

void WallSegmentCache::Insert(const Vector3f& start, const Vector3f& end, float distance)
{
    int at = m_Count;
    if (m_Count == 0 || distance >= m_Segments[m_Count - 1].distance)
    {
        if (m_Count >= kMaxSegments)
            return;
    }
    else
    {
        at = 0;
        while (at < m_Count && m_Segments[at].distance < distance)
            ++at;
        // In a full cache the shift starts at the last slot, so the farthest entry is overwritten.
        // With distances 1, 4 and 9, a new 5 moves 9 to slot 3 and lands in slot 2.
        const int last = std::min(m_Count, kMaxSegments - 1);
        for (int i = last; i > at; --i)
            m_Segments[i] = m_Segments[i - 1];
    }
    m_Segments[at] = Segment{start, end, distance};
    m_Count = std::min(m_Count + 1, kMaxSegments);
}

void WallSegmentCache::Update(PolygonRef polygon, const Vector3f& position, NavMeshQuery& query,
                              const QueryFilter& filter, float range)
{
    if (polygon == 0)
    {
        Reset();
        return;
    }
    m_Centre = position;
    m_Polygon = polygon;
    m_Range = range;
    m_Count = 0;

    PolygonRef local[kMaxLocalPolygons];
    int localCount = 0;
    query.CollectLocalPolys(polygon, position, filter, local, nullptr, &localCount, kMaxLocalPolygons, range);
    const NavMesh* mesh = query.GetMesh();
    if (mesh == nullptr)
        return;
    // The distances compared and stored below are squared, which saves a root per edge.
    const float rangeSq = range * range;
    for (int i = 0; i < localCount; ++i)
    {
        Vector3f segments[kMaxWallsPerPolygon * 2];
        PolygonRef neighbours[kMaxWallsPerPolygon];
        int count = 0;
        query.CollectPolyWalls(local[i], filter, segments, neighbours, &count, kMaxWallsPerPolygon);
        for (int k = 0; k < count; ++k)
        {
            // A wall is an edge nobody may cross: no neighbour, or one the filter refuses.
            if (neighbours[k] != 0 && filter.Passes(mesh->PolyFlags(neighbours[k])))
                continue;
            // The query gives world-space segments already, tile transform included.
            const Vector3f& a = segments[k * 2];
            const Vector3f& b = segments[k * 2 + 1];
            const float distance = SqrDistanceToSegment2D(position, a, b);
            if (distance > rangeSq)
                continue;
            Insert(a, b, distance);
        }
    }
}
