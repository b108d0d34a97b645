/*
 * Runs one path search at a time, spread over several updates, on a query the class owns. Start
 * only stores the inputs; Update begins the search, steps it and copies the finished path into
 * m_Path. Fetch hands the result to the holder of the matching id and frees the slot. A nonzero
 * m_RequestId marks the slot as taken, and an m_Status of 0 means the search has not begun.
 */
#include "Modules/AI/Crowd/PathRequest.h"
#include <algorithm>
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"

PathRequest::~PathRequest()
{
    delete m_Query;
}

bool PathRequest::Init(int granularity, int maxNodes, const NavMesh* mesh)
{
    delete m_Query;
    m_Query = new NavMeshQuery();
    if (NavMeshStatusFailed(m_Query->Init(mesh, maxNodes)))
    {
        delete m_Query;
        m_Query = nullptr;
        return false;
    }
    m_Granularity = std::max(granularity, 1);
    m_RequestId = 0;
    m_Status = 0;
    m_Path.resize(size_t(m_Granularity));
    return true;
}

uint32_t PathRequest::Start(PolygonRef startRef, PolygonRef endRef, const Vector3f& startPosition,
                            const Vector3f& endPosition, const QueryFilter& filter, bool record)
{
    if (m_RequestId != 0)
        return 0;
    m_RequestId = m_NextRequestId;
    // Id 0 stands for no request, so the counter steps over it: at 0xFFFFFFFF, adding 2 wraps to
    // 1.
    m_NextRequestId += (m_NextRequestId + 1 == 0) ? 2 : 1;
    m_StartPosition = startPosition;
    m_EndPosition = endPosition;
    m_StartRef = startRef;
    m_EndRef = endRef;
    m_Status = 0;
    m_PathCount = 0;
    m_Ticks = 0;
    m_Filter = filter;
    m_Record = record;
    m_Info.reset();
    return m_RequestId;
}

void PathRequest::Cancel()
{
    m_RequestId = 0;
    m_Status = 0;
}

void PathRequest::Update(int maxIterations, int* outIterationsUsed)
{
    if (m_RequestId == 0 || m_Query == nullptr)
        return;
    if ((m_Status & (kNavMeshSuccess | kNavMeshFailure)) != 0)
    {
        if (m_Ticks++ >= 2)
            Cancel();
        return;
    }
    int remaining = maxIterations;
    if (m_Status == 0)
    {
        // The filter passed on is the member copy, whose address stays good after the argument
        // given to Start is gone.
        m_Status = m_Query->BeginPathSearch(m_StartRef, m_EndRef, m_StartPosition, m_EndPosition, &m_Filter);
        const NavMesh* mesh = m_Query->GetMesh();
        m_MeshStamp = mesh != nullptr ? mesh->GetChangeStamp() : 0;
    }
    if (NavMeshStatusInProgress(m_Status))
    {
        int done = 0;
        m_Status = m_Query->StepPathSearch(maxIterations, &done);
        remaining = maxIterations - done;
    }
    if (NavMeshStatusSucceed(m_Status))
    {
        // Saved first because the calls below overwrite m_Status, and Fetch later tests a detail
        // bit.
        const NavMeshStatus details = m_Status & kNavMeshStatusDetailMask;
        int count = 0;
        m_Status = m_Query->FinishPathSearch(&count);
        if (NavMeshStatusSucceed(m_Status))
        {
            // Grows in whole blocks and does not shrink: 33 polygons at a granularity of 32 make
            // room for 64.
            if (m_Path.size() < size_t(count))
                m_Path.resize(size_t((count + m_Granularity - 1) / m_Granularity * m_Granularity));
            m_Status = m_Query->GetPath(m_Path.data(), &m_PathCount, int(m_Path.size()));
        }
        m_Status |= details;
        if (m_Record)
            PathQueryInfo::Set(m_Info, m_StartRef, m_EndRef, m_StartPosition, m_EndPosition, *m_Query);
    }
    if (outIterationsUsed != nullptr)
        *outIterationsUsed = maxIterations - remaining;
}

NavMeshStatus PathRequest::Fetch(uint32_t requestId, PolygonRef* buffer, int* outCount, Vector3f* outEndPosition,
                                 uint32_t* outStamp, PathQueryInfo::Holder* outInfo, int capacity)
{
    // The return value tells whether the id matched, not how the search ended.
    if (requestId == 0 || requestId != m_RequestId)
        return kNavMeshFailure;
    // Taken before Cancel zeroes it. The stamp below becomes 0 when the search ran out of nodes,
    // so that its path counts as stale.
    const NavMeshStatus status = m_Status;
    Cancel();
    const int count = std::min(m_PathCount, capacity);
    std::copy(m_Path.begin(), m_Path.begin() + std::max(count, 0), buffer);
    *outCount = count;
    *outEndPosition = m_EndPosition;
    *outStamp = NavMeshStatusDetail(status, kNavMeshOutOfNodes) ? 0 : m_MeshStamp;
    if (outInfo != nullptr)
        PathQueryInfo::Copy(*outInfo, m_Info);
    m_Info.reset();
    return kNavMeshSuccess;
}
