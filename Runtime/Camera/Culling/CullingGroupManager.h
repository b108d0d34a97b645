#pragma once
// The list of live culling groups and their part of every camera cull: the groups' spheres are
// tested as parallel jobs (visibility against the camera's culling planes for the groups that
// target the camera, distance bands for every group with bands, visible bits cleared for the
// others), then each group that targets the camera reports its changes, in list order.
//
//   GetCullingGroupManager()->CullAndSendEvents(parameters, camera.GetInstanceID(),
//                                               results.visibilityOutput, results.occlusionFence);
//
// Main thread only; one manager from start-up to shutdown.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class CullingGroup;
struct PlaneGroup;
struct SceneCullingParameters;
struct VisibilityOutput;

class CullingGroupManager
{
public:
    CullingGroupManager();

    // Appends the group and stores its position.
    void AddCulling(CullingGroup* group);
    // The last group takes the removed one's position; the removed one's index becomes -1.
    void RemoveCulling(CullingGroup* group);
    const dynamic_array<CullingGroup*>& GetGroups() const { return m_Groups; }

    // Schedules the group jobs after the dependency, waits for them, then lets every group that
    // targets the camera send its visible and then its remaining changes. A group destroyed by
    // its own events sends nothing more; the list is read again after each group.
    void CullAndSendEvents(const SceneCullingParameters& parameters, int32_t cameraInstanceID,
                           const VisibilityOutput& visibility, JobFence dependency);
    // Nothing when no group is listed or none has spheres.
    void ScheduleCullingJobs(const SceneCullingParameters& parameters, int32_t cameraInstanceID,
                             const VisibilityOutput& visibility, JobFence dependency, JobFence& done);

private:
    dynamic_array<CullingGroup*> m_Groups;
};

// Null before start-up and after shutdown.
CullingGroupManager* GetCullingGroupManager();

// The work split: jobs = min(2 x workers + 2, ceil(spheres / 256), 16), 1 without workers.
int CullingGroupJobCount(int totalSpheres, int workerCount);
enum CullingGroupJobType : int
{
    kCullingGroupJobClearVisibility = 0,
    kCullingGroupJobVisibility = 1,
    kCullingGroupJobDistanceBands = 2,
    kCullingGroupJobBandsThenVisibility = 3,
};
// One sphere range's states: bands (when the group has some), then visibility (for the target
// camera) or cleared visible bits, then the beyond-the-last-band rule. Spheres are x, y, z, r.
void CullingGroupProcessRange(const float* spheres, uint8_t* states, int count, int jobType, const Vector3f& origin,
                              const Vector4f* bands, int bandCount, bool forceInvisibleBeyondLastBand,
                              const PlaneGroup* planeGroups, int planeCount);
