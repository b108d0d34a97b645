#pragma once
// The walls around one agent: up to 8 boundary segments of the mesh near where the cache was
// last gathered, nearest first. Kept between frames and gathered again only when the agent has
// moved on or onto another polygon.
#include "Modules/AI/NavMesh/NavMeshTypes.h"

class NavMeshQuery;
struct QueryFilter;

class WallSegmentCache
{
public:
    static constexpr int kMaxSegments = 8;
    struct Segment
    {
        Vector3f start;
        Vector3f end;
        float distance; // squared, in x and z, from the centre
    };

    void Reset();
    void Update(PolygonRef polygon, const Vector3f& position, NavMeshQuery& query, const QueryFilter& filter,
                float range);
    // Inserts by distance: at the end when no nearer than the last, else before the first entry
    // at least as far; the farthest falls off a full cache.
    void Insert(const Vector3f& start, const Vector3f& end, float distance);

    bool IsEmpty() const;
    const Vector3f& GetCentre() const { return m_Centre; }
    PolygonRef GetPolygon() const { return m_Polygon; }
    float GetRange() const { return m_Range; }
    int GetSegmentCount() const { return m_Count; }
    const Segment& GetSegment(int i) const { return m_Segments[i]; }

private:
    Vector3f m_Centre{__FLT_MAX__, __FLT_MAX__, __FLT_MAX__};
    PolygonRef m_Polygon = 0;
    float m_Range = 0.0f;
    Segment m_Segments[kMaxSegments];
    int m_Count = 0;
};
