/*
 * Culls the spheres of the listed culling groups in parallel jobs, then lets the groups that
 * target the camera report what changed. CullAndSendEvents drives this: ScheduleCullingJobs copies
 * each group into a record and numbers the spheres of the groups as one sequence, CullingGroupJob
 * takes one slice of that sequence, and CullingGroupProcessRange writes the state bytes straight
 * into the groups' arrays. The jobs hold raw pointers into the groups, so no group may change or
 * go until the fence is synced. Events therefore start after the wait.
 */
#include "Runtime/Camera/Culling/CullingGroupManager.h"
#include <algorithm>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Culling/CullingGroup.h"
#include "Runtime/Camera/Culling/Intersection.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
CullingGroupManager* s_CullingGroupManager = nullptr;

void CreateCullingGroupManager(void*)
{
    s_CullingGroupManager = TEVRA_NEW(CullingGroupManager, kMemCulling)();
}

void DestroyCullingGroupManager(void*)
{
    TEVRA_DELETE(s_CullingGroupManager, kMemCulling);
    // Reset so that GetCullingGroupManager returns null from now on, which RunCameraCull tests
    // before it uses the manager.
    s_CullingGroupManager = nullptr;
}

StaticCallbackNode s_CullingGroupManagerNode(&CreateCullingGroupManager, &DestroyCullingGroupManager,
                                             kStaticCallbackOrderDefault);

constexpr int kCullingGroupSpheresPerJob = 256;
constexpr int kCullingGroupMaxJobs = 16;
// Rounded up: 10 planes need (10 + 3) / 4 = 3 groups of four.
constexpr int kCullingGroupMaxPlaneGroups = (kMaxCullingPlanes + 3) / 4;

// One group as the jobs see it. The pointers refer to the group's own arrays, while the origin is
// a copy.
struct CullingGroupJobRecord
{
    const float* spheres;
    uint8_t* states;
    int sphereCount;
    int jobType;
    Vector3f origin;
    const Vector4f* bands;
    int bandCount;
    bool forceInvisible;
    int firstSphere; // in the sequence of every group's spheres
};

struct CullingGroupJobData
{
    PlaneGroup planeGroups[kCullingGroupMaxPlaneGroups];
    int planeCount;
    int totalSpheres;
    int spheresPerJob;
    dynamic_array<CullingGroupJobRecord> records{kMemTempJobAlloc};
};

// Intersects this job's slice with each record. With groups of 100 and 200 spheres and 150 per
// job, job 1 covers 150 to 299: it skips the first group and takes the second from local sphere
// 50. Slices do not overlap, so two jobs do not write the same state byte.
void CullingGroupJob(void* userData, unsigned int jobIndex)
{
    const CullingGroupJobData& data = *static_cast<const CullingGroupJobData*>(userData);
    const int begin = static_cast<int>(jobIndex) * data.spheresPerJob;
    const int end = std::min(data.totalSpheres, begin + data.spheresPerJob);
    for (const CullingGroupJobRecord& record : data.records)
    {
        const int from = std::max(begin, record.firstSphere);
        const int to = std::min(end, record.firstSphere + record.sphereCount);
        // Also drops records without spheres, whose sphere pointer may be null.
        if (from >= to)
            continue;
        const int local = from - record.firstSphere;
        CullingGroupProcessRange(record.spheres + 4 * local, record.states + local, to - from, record.jobType,
                                 record.origin, record.bands, record.bandCount, record.forceInvisible,
                                 data.planeGroups, data.planeCount);
    }
}

// Frees the data once it has been handed to the scheduler; ScheduleCullingJobs deletes it itself
// when it schedules nothing.
void CullingGroupJobCleanup(void* userData)
{
    CullingGroupJobData* data = static_cast<CullingGroupJobData*>(userData);
    TEVRA_DELETE(data, kMemTempJobAlloc);
}
} // namespace

CullingGroupManager* GetCullingGroupManager()
{
    return s_CullingGroupManager;
}

CullingGroupManager::CullingGroupManager() : m_Groups(kMemDynamicArray) {}

// A group may be listed once only, because it stores a single index.
void CullingGroupManager::AddCulling(CullingGroup* group)
{
    group->m_ManagerIndex = static_cast<int32_t>(m_Groups.size());
    m_Groups.push_back(group);
}

void CullingGroupManager::RemoveCulling(CullingGroup* group)
{
    const int32_t index = group->m_ManagerIndex;
    // The pointer is compared too, since an index within range does not prove that this group sits
    // there.
    FAIL_IF(index < 0 || static_cast<size_t>(index) >= m_Groups.size() || m_Groups[static_cast<size_t>(index)] != group,
            "A culling group that is not listed cannot be removed");
    CullingGroup* last = m_Groups.back();
    m_Groups[static_cast<size_t>(index)] = last;
    last->m_ManagerIndex = index;
    m_Groups.pop_back();
    // Must follow the write to the last group's index: when the removed group is itself the last,
    // both lines set the same field and -1 has to win.
    group->m_ManagerIndex = -1;
}

// With 3 workers, 1000 spheres give min(8, 4, 16) = 4 jobs and 10000 give min(8, 40, 16) = 8. A
// positive total gives at least one job, so the caller can divide by the result.
int CullingGroupJobCount(int totalSpheres, int workerCount)
{
    if (totalSpheres <= 0)
        return 0;
    if (workerCount <= 0)
        return 1;
    const int bySpheres = (totalSpheres + kCullingGroupSpheresPerJob - 1) / kCullingGroupSpheresPerJob;
    return std::max(1, std::min({2 * workerCount + 2, bySpheres, kCullingGroupMaxJobs}));
}

void CullingGroupProcessRange(const float* spheres, uint8_t* states, int count, int jobType, const Vector3f& origin,
                              const Vector4f* bands, int bandCount, bool forceInvisibleBeyondLastBand,
                              const PlaneGroup* planeGroups, int planeCount)
{
    if ((jobType & kCullingGroupJobDistanceBands) != 0)
    {
        for (int i = 0; i < count; ++i)
        {
            const float* s = spheres + 4 * i;
            const float dx = s[0] - origin.x, dy = s[1] - origin.y, dz = s[2] - origin.z;
            // Squared distance less squared radius, compared with the thresholds without a square
            // root. Distance 10 and radius 6 give 100 - 36 = 64; with thresholds 25, 64 and 400
            // only the first is exceeded, so the band is 1.
            const float measure = dx * dx + dy * dy + dz * dz - s[3] * s[3];
            int band = 0;
            // A threshold equal to the measure does not count.
            for (int b = 0; b < bandCount; ++b)
                band += measure > bands[b].x ? 1 : 0;
            // Replaces the whole byte, so the visibility step has to come after this one. For a
            // group that targets another camera this also drops the old visible bit.
            states[i] = static_cast<uint8_t>(band & kCullingGroupBandMask);
        }
    }
    if ((jobType & kCullingGroupJobVisibility) != 0)
    {
        for (int i = 0; i < count; ++i)
        {
            const float* s = spheres + 4 * i;
            const Sphere sphere{Vector3f(s[0], s[1], s[2]), s[3]};
            if (IntersectSpherePlanesSoA(sphere, planeGroups, planeCount))
                states[i] |= kCullingGroupVisibleBit;
            else
                states[i] &= static_cast<uint8_t>(~kCullingGroupVisibleBit);
        }
    }
    else if (jobType == kCullingGroupJobClearVisibility)
    {
        for (int i = 0; i < count; ++i)
            states[i] &= static_cast<uint8_t>(~kCullingGroupVisibleBit);
    }
    // Band numbers run from 0 to bandCount, so with 3 bands a value of 3 means beyond the last.
    // The flag must stay false for a group without bands, where every sphere would satisfy 0 >= 0.
    if (forceInvisibleBeyondLastBand)
        for (int i = 0; i < count; ++i)
            if ((states[i] & kCullingGroupBandMask) >= bandCount)
                states[i] &= static_cast<uint8_t>(~kCullingGroupVisibleBit);
}

void CullingGroupManager::ScheduleCullingJobs(const SceneCullingParameters& parameters, int32_t cameraInstanceID,
                                              const VisibilityOutput&, JobFence dependency, JobFence& done)
{
    if (m_Groups.empty())
        return;
    CullingGroupJobData* data = TEVRA_NEW(CullingGroupJobData, kMemTempJobAlloc)();
    data->planeCount = std::min(parameters.cullingPlaneCount, static_cast<int>(kMaxCullingPlanes));
    TransposePlanesToGroupsOfFour(parameters.cullingPlanes, data->planeCount, data->planeGroups);
    int total = 0;
    for (CullingGroup* group : m_Groups)
    {
        CullingGroupJobRecord record = {};
        const bool hasBands = !group->m_DistanceBands.empty();
        record.jobType = hasBands ? kCullingGroupJobBandsThenVisibility : kCullingGroupJobVisibility;
        // Masks out the visibility bit: 3 becomes 2 (bands only) and 1 becomes 0 (clear the
        // visible bits).
        if (group->m_TargetCamera != cameraInstanceID)
            record.jobType &= kCullingGroupJobDistanceBands;
        if (hasBands)
        {
            record.origin = group->GetDistanceOrigin();
            record.bands = group->m_DistanceBands.data();
            record.bandCount = static_cast<int>(group->m_DistanceBands.size());
            record.forceInvisible = !group->m_KeepBeyondLastBandVisible;
        }
        record.spheres = group->m_Spheres;
        record.states = group->m_States.data();
        record.sphereCount = group->m_Spheres != nullptr ? group->m_SphereCount : 0;
        record.firstSphere = total;
        total += record.sphereCount;
        data->records.push_back(record);
    }
    // No job will run the cleanup, so the data is freed here. Going on would also divide by a job
    // count of 0.
    if (total == 0)
    {
        TEVRA_DELETE(data, kMemTempJobAlloc);
        return;
    }
    const int jobs = CullingGroupJobCount(total, GetJobQueueThreadCount());
    data->totalSpheres = total;
    // Rounded up so that the slices cover every sphere: 1001 spheres in 4 jobs give 251 each and
    // 248 for the last.
    data->spheresPerJob = (total + jobs - 1) / jobs;
    ScheduleJobForEachDepends(done, &CullingGroupJob, data, static_cast<unsigned int>(jobs), &CullingGroupJobCleanup,
                              dependency, 1);
}

void CullingGroupManager::CullAndSendEvents(const SceneCullingParameters& parameters, int32_t cameraInstanceID,
                                            const VisibilityOutput& visibility, JobFence dependency)
{
    JobFence done;
    ScheduleCullingJobs(parameters, cameraInstanceID, visibility, dependency, done);
    // The events below may destroy groups whose arrays the jobs read and write, so the jobs have
    // to be finished first.
    SyncFence(done);
    for (size_t i = 0; i < m_Groups.size(); ++i)
    {
        CullingGroup* group = m_Groups[i];
        if (group->m_TargetCamera != cameraInstanceID)
            continue;
        group->SendVisibleStateChanges();
        // The events may have destroyed the group (the last one then sits in its place).
        if (i < m_Groups.size() && m_Groups[i] == group)
            group->SendRemainingStateChanges();
    }
}
