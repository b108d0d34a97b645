#pragma once
// Updates every playing particle system once a frame: the begin pass (before the late-update
// scripts' results are drawn) schedules one job per system on the job workers, a sub-emitter's
// job after its parent's; the end pass waits for each job and ends the systems that have
// stopped emitting and have no particle left, running their stop actions.
//
//   GetParticleUpdateManager().BeginUpdateAll();   // "PreLateUpdate/ParticleSystemBeginUpdateAll"
//   GetParticleUpdateManager().EndUpdateAll();     // "PostLateUpdate/ParticleSystemEndUpdateAll"
//
// Main thread only; the lists and the seed generator are never touched by the jobs.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Random.h"

class JobQueue;
class ParticleSystem;
struct ParticleUpdateJob;

class ParticleUpdateManager
{
public:
    explicit ParticleUpdateManager(uint32_t seed);

    void BeginUpdateAll();
    void EndUpdateAll();
    void UpdateAllImmediate();
    void SyncAllSystems();
    // Recomputes the emitter matrices of the listed systems whose transform changed since the
    // last pass, or whose frame is not their own transform, or that start their first update.
    void RefreshChangedTransforms();

    // Schedules this frame's jobs with the time manager's steps times timeFactor.
    void ScheduleUpdates(float timeFactor);
    // The same with the frame's scaled and unscaled steps given.
    void ScheduleUpdatesWithSteps(float dt, float udt);
    void DistributeRaycastBudget();
    // Hands every system's queued pushes on rigidbodies to the physics and empties the lists.
    void ApplyColliderForces();

    // A new random seed for a system.
    uint32_t NextSeed() { return m_Random.Get(); }

    dynamic_array<ParticleSystem*>& GetSystems() { return m_Systems; }
    // Whether this frame's walk refused owner's reference to target (it closes a cycle).
    bool IsRefused(const ParticleSystem* owner, const ParticleSystem* target) const;
    // The queue the jobs go to; null is the process-wide queue (tests choose their worker count).
    void SetJobQueue(JobQueue* queue) { m_Queue = queue; }

    // What the last ScheduleUpdates did, for tests: each job's system and the system whose
    // fence it waited for (null for a root).
    struct ScheduledJob
    {
        ParticleSystem* system;
        ParticleSystem* parent;
        int32_t depth;
    };
    const dynamic_array<ScheduledJob>& GetLastSchedule() const { return m_LastSchedule; }

private:
    // Syncs the system listed at index; false when its finished update took it off the list (a
    // system culled as unseen), the index then holding the next one.
    bool SyncListedAt(size_t index);
    struct JobListEntry
    {
        ParticleSystem* system;
        ParticleUpdateJob* job;
        ParticleSystem* parent;
        int32_t depth;
        // The parent's entry that names this system.
        struct SubEmitterEntry* owner;
    };
    void MarkSubEmitters(ParticleSystem& system, dynamic_array<ParticleSystem*>& path);
    void CollectJobs(ParticleUpdateJob& job, dynamic_array<JobListEntry>& list, dynamic_array<ParticleSystem*>& path,
                     int32_t depth, float dt, float udt);

    struct RefusedReference
    {
        ParticleSystem* owner;
        ParticleSystem* target;
    };

    dynamic_array<ParticleSystem*> m_Systems;
    dynamic_array<ScheduledJob> m_LastSchedule;
    // This frame's walk over the sub-emitter references, and the references it refused.
    dynamic_array<ParticleSystem*> m_Visited;
    dynamic_array<RefusedReference> m_Refused;
    Rand m_Random;
    JobQueue* m_Queue = nullptr;
};

// Shares budget out among systems with the given live counts, in list order: an equal share
// each (no more than its count), then what is left to the systems in order, up to their counts.
void ShareRaycastBudget(int32_t budget, const int32_t* liveCounts, size_t count, int32_t* budgets);

// The one manager, created by the module's start-up (null before and after).
ParticleUpdateManager* GetParticleUpdateManagerPtr();
ParticleUpdateManager& GetParticleUpdateManager();
void CreateParticleUpdateManager();
void DestroyParticleUpdateManager();
