#pragma once
// The crowd's one path search in flight: it runs a few A* iterations per frame on its own query
// for the agent at the head of the request queue and holds the result until it is fetched. A
// finished result nobody fetches is dropped on the third update after it finished.
#include <cstdint>
#include <vector>
#include "Modules/AI/Crowd/PathQueryInfo.h"
#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Modules/AI/NavMesh/QueryFilter.h"

class NavMesh;
class NavMeshQuery;

class PathRequest
{
public:
    PathRequest() = default;
    ~PathRequest();
    PathRequest(const PathRequest&) = delete;
    PathRequest& operator=(const PathRequest&) = delete;

    bool Init(int granularity, int maxNodes, const NavMesh* mesh);
    // The request ID, 0 when a request is already running.
    uint32_t Start(PolygonRef startRef, PolygonRef endRef, const Vector3f& startPosition, const Vector3f& endPosition,
                   const QueryFilter& filter, bool record = false);
    void Update(int maxIterations, int* outIterationsUsed);
    NavMeshStatus Fetch(uint32_t requestId, PolygonRef* buffer, int* outCount, Vector3f* outEndPosition,
                        uint32_t* outStamp, PathQueryInfo::Holder* outInfo, int capacity);
    // Drops the running or finished request.
    void Cancel();

    uint32_t GetRequestId() const { return m_RequestId; }
    NavMeshStatus GetStatus() const { return m_Status; }
    int GetPathCount() const { return m_PathCount; }
    // The mesh stamp read when the search started; 0 makes the result count as stale.
    void ClearMeshStamp() { m_MeshStamp = 0; }

private:
    uint32_t m_RequestId = 0;
    Vector3f m_StartPosition{0, 0, 0};
    Vector3f m_EndPosition{0, 0, 0};
    PolygonRef m_StartRef = 0;
    PolygonRef m_EndRef = 0;
    std::vector<PolygonRef> m_Path;
    int m_PathCount = 0;
    NavMeshStatus m_Status = 0;
    int m_Ticks = 0;
    uint32_t m_MeshStamp = 0;
    QueryFilter m_Filter;
    bool m_Record = false;
    PathQueryInfo::Holder m_Info;
    uint32_t m_NextRequestId = 1;
    int m_Granularity = 32;
    NavMeshQuery* m_Query = nullptr;
};
