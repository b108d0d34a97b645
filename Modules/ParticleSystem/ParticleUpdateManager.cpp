/*
 * Runs the frame update of the listed particle systems in two halves. The begin half refreshes
 * emitter matrices, finds out which systems are sub-emitters, shares out the raycast budget and
 * schedules a group of jobs per root, where a sub-emitter's job waits on its parent's fence. The
 * end half waits for the jobs and finishes systems that have stopped and hold no particles.
 * Syncing a system may change the list, so those loops go by index and step on only while the slot
 * still holds the same system. The visited and refused lists are rebuilt in every scheduling pass
 * and carry the cycle decisions from marking to job collection.
 */
#include "Modules/ParticleSystem/ParticleUpdateManager.h"
#include <algorithm>
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleTransformInterest.h"
#include "Modules/ParticleSystem/ParticleUpdateJob.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IRaycast.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/RandomSeedBytes.h"

namespace
{
ParticleUpdateManager* s_Manager = nullptr;

template <class List>
bool OnPath(const List& path, const ParticleSystem* system)
{
    return std::find(path.begin(), path.end(), system) != path.end();
}

// A reference that leads back to a system already on the chain is refused; the systems of the
// cycle still update, each once. Reported once per system whose list holds the reference.
void ReportCycle(ParticleSystem& owner, ParticleSystem& target)
{
    ParticleRuntimeState& state = owner.GetRuntimeState();
    if (state.subEmitterCycleReported)
        return;
    state.subEmitterCycleReported = true;
    TEVRA_LOG_WARNING_OBJECT(owner.GetInstanceID(),
                             "Sub-emitter reference to '%s' forms a cycle and is ignored",
                             target.GetGameObjectPtr() != nullptr ? target.GetGameObjectPtr()->GetName() : "");
}
} // namespace

ParticleUpdateManager* GetParticleUpdateManagerPtr()
{
    return s_Manager;
}

// Dereferences without a check, so it may only be called between creation and destruction; other
// callers need the pointer form.
ParticleUpdateManager& GetParticleUpdateManager()
{
    return *s_Manager;
}

void CreateParticleUpdateManager()
{
    if (s_Manager != nullptr)
        return;
    uint32_t seed = 0;
    // Without random bytes the manager still starts, with the fixed seed 0.
    if (!GetRandomSeedBytes(&seed, sizeof(seed)))
        seed = 0;
    s_Manager = TEVRA_NEW_ALIGNED(ParticleUpdateManager, kMemManager, 64)(seed);
}

void DestroyParticleUpdateManager()
{
    if (s_Manager == nullptr)
        return;
    // Running jobs are waited for first, before the systems are detached and the manager is
    // deleted.
    s_Manager->SyncAllSystems();
    ParticleSystem::UnregisterLightsCallback();
    // The systems outlive the manager; index -1 marks them as not listed.
    for (ParticleSystem* system : s_Manager->GetSystems())
        system->managerIndex = -1;
    TEVRA_DELETE(s_Manager, kMemManager);
    s_Manager = nullptr;
}

ParticleUpdateManager::ParticleUpdateManager(uint32_t seed)
    : m_Systems(kMemManager), m_LastSchedule(kMemManager), m_Visited(kMemManager), m_Refused(kMemManager),
      m_Random(seed)
{
    m_Systems.reserve(32);
}

// The refresh comes before scheduling because it syncs the systems it touches; the other way round
// it would wait at once for the jobs just started.
void ParticleUpdateManager::BeginUpdateAll()
{
    RefreshChangedTransforms();
    ScheduleUpdates(1.0f);
}

// Works in two passes: the first takes the transforms reported as changed, the second walks the
// list for systems that such a report does not cover.
void ParticleUpdateManager::RefreshChangedTransforms()
{
    // Systems whose transform moved since the last pass, and those whose frame is not their own
    // transform (a custom space moves with another one) or that are about to start.
    const ParticleTransformInterests& interests = GetParticleTransformInterests();
    if (interests.trs >= 0 && HasTransformChangeDispatch())
    {
        dynamic_array<TransformAccess> changed(kMemTempAlloc);
        GetTransformChangeDispatch().GetChangedTransforms(interests.trs, changed);
        for (const TransformAccess& access : changed)
        {
            Transform* transform = access.hierarchy != nullptr ? access.hierarchy->transforms[access.index] : nullptr;
            ParticleSystem* system = transform != nullptr ? transform->QueryComponent<ParticleSystem>() : nullptr;
            if (system == nullptr || system->managerIndex < 0)
                continue;
            // The system's job is ended before its matrices are rewritten on the main thread.
            ParticleSystem::SyncJobs(*system, false);
            system->UpdateEmitterMatrices();
        }
    }
    for (size_t i = 0; i < m_Systems.size();)
    {
        ParticleSystem* system = m_Systems[i];
        const ParticleRuntimeState& state = system->GetRuntimeState();
        // A system in its own frame, past its first update and with no renderer refresh pending,
        // was already served by the first pass if it moved, so its job is not waited for here.
        if (system->ResolveEmitterTransform() == ParticleSystem::kEmitterFrameOwn && !state.firstUpdate &&
            !state.rendererRefreshPending)
        {
            ++i;
            continue;
        }
        if (SyncListedAt(i))
            ++i;
        system->UpdateEmitterMatrices();
    }
}

// Returns false when the sync took the system off the list or put another one at the index. The
// caller then looks at the same index again instead of stepping over the system that moved in.
bool ParticleUpdateManager::SyncListedAt(size_t index)
{
    ParticleSystem* system = m_Systems[index];
    ParticleSystem::SyncJobs(*system, false);
    return index < m_Systems.size() && m_Systems[index] == system;
}

void ParticleUpdateManager::EndUpdateAll()
{
    for (size_t i = 0; i < m_Systems.size();)
    {
        ParticleSystem& system = *m_Systems[i];
        if (!SyncListedAt(i))
            continue;
        if (system.GetParticleCount() == 0 && system.GetRuntimeState().stopEmitting)
        {
            // Ends it and takes it off the list: the same index holds the next system.
            system.FinishStopped();
            // If the system is still listed after finishing, the index must move on, or the loop
            // would meet the same system again.
            if (i < m_Systems.size() && m_Systems[i] == &system)
                ++i;
            continue;
        }
        ++i;
    }
}

// Both halves run back to back, so the listed systems' jobs have ended when this returns.
void ParticleUpdateManager::UpdateAllImmediate()
{
    BeginUpdateAll();
    EndUpdateAll();
}

void ParticleUpdateManager::SyncAllSystems()
{
    for (size_t i = 0; i < m_Systems.size();)
        if (SyncListedAt(i))
            ++i;
}

// Path holds the chain from the walk's start down to this system, while m_Visited holds what any
// walk of this pass has reached. A system can be visited without being on the path, when two
// parents share it; that is no cycle.
void ParticleUpdateManager::MarkSubEmitters(ParticleSystem& system, dynamic_array<ParticleSystem*>& path)
{
    // Depth first, each system once: a reference to a system still on the walk's path closes a
    // cycle and is refused for this frame, so that the rest of the chain stays a tree of jobs.
    m_Visited.push_back(&system);
    const SubModule& sub = system.GetModules().sub;
    if (!sub.enabled)
        return;
    ParticleSystem* children[64];
    // At most 64 sub-emitters of one system are looked at.
    const int n = sub.GetSubEmitters(&system, children, 64);
    path.push_back(&system);
    for (int i = 0; i < n; ++i)
    {
        ParticleSystem& child = *children[i];
        // This test must come before the visited test, because a system on the path is also
        // visited and the cycle would go unnoticed. With A naming B and B naming A, a walk from A
        // refuses B's reference and leaves A unflagged, so A remains a root and B runs below it.
        if (OnPath(path, &child))
        {
            m_Refused.push_back(RefusedReference{&system, &child});
            ReportCycle(system, child);
            continue;
        }
        ParticleRuntimeState& state = child.GetRuntimeState();
        // The flags are set even if the child was visited before. If B is listed ahead of A and A
        // names B, B is walked first as if it were a root, and only this line takes it out of the
        // roots.
        state.stopEmitting = state.settingsDirty = state.isSubEmitter = true;
        if (!OnPath(m_Visited, &child))
            MarkSubEmitters(child, path);
    }
    path.pop_back();
}

// Matches the exact pair: a target refused for one owner can still be emitted into by another.
bool ParticleUpdateManager::IsRefused(const ParticleSystem* owner, const ParticleSystem* target) const
{
    for (const RefusedReference& refused : m_Refused)
        if (refused.owner == owner && refused.target == target)
            return true;
    return false;
}

// Splits the budget in two rounds: an equal share capped by each live count, then the rest in list
// order. A budget of 10 over counts 2, 9 and 3 gives a share of 3, so 2, 3 and 3 with 2 left; the
// second system takes those and ends with 5. When the budget is smaller than n the share is 0 and
// the first systems take it all.
void ShareRaycastBudget(int32_t budget, const int32_t* liveCounts, size_t n, int32_t* budgets)
{
    if (n == 0)
        return;
    const int32_t share = std::max(budget / static_cast<int32_t>(n), 0);
    int32_t remaining = budget;
    for (size_t i = 0; i < n; ++i)
    {
        budgets[i] = std::min(share, liveCounts[i]);
        remaining = std::max(remaining - budgets[i], 0);
    }
    for (size_t i = 0; i < n; ++i)
    {
        const int32_t extra = std::min(liveCounts[i] - budgets[i], remaining);
        budgets[i] += extra;
        remaining -= extra;
    }
}

// Reads particle counts, so the jobs of the listed systems must have ended before it runs.
void ParticleUpdateManager::DistributeRaycastBudget()
{
    dynamic_array<ParticleSystem*> shared(kMemTempAlloc);
    for (ParticleSystem* system : m_Systems)
    {
        const CollisionModule& collision = system->GetModules().collision;
        if (collision.quality != system->cachedCollisionQuality)
        {
            system->cachedCollisionQuality = collision.quality;
            // With interval 4 the countdown starts at 4 and falls by one a frame, so a system just
            // switched to low quality first queries on the fifth frame, then again on the tenth.
            // Other qualities hold it at 0 and query each frame.
            system->collisionInterval = system->collisionCountdown = collision.quality == kParticleCollisionLow ? 4 : 0;
        }
        // Systems that do not query this frame keep this 0 instead of last frame's budget.
        system->frameRaycastBudget = 0;
        const GameObject* gameObject = system->GetGameObjectPtr();
        if (collision.enabled && collision.IsWorld() && system->collisionCountdown == 0 && gameObject != nullptr &&
            gameObject->IsActive())
        {
            // High quality gets one query per particle outside the shared budget; the other
            // qualities compete for it below.
            if (collision.quality == kParticleCollisionHigh)
                system->frameRaycastBudget = system->GetParticleCount();
            else
                shared.push_back(system);
        }
        // Low quality queries on one frame in five.
        system->collisionCountdown =
            system->collisionCountdown != 0 ? system->collisionCountdown - 1 : system->collisionInterval;
    }
    if (shared.empty())
        return;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings the total is 0, and the sharing systems get no queries.
    const int32_t total = quality != nullptr ? quality->GetCurrent().particleRaycastBudget : 0;
    dynamic_array<int32_t> counts(kMemTempAlloc), budgets(kMemTempAlloc);
    for (ParticleSystem* system : shared)
        counts.push_back(system->GetParticleCount());
    budgets.resize_initialized(shared.size(), 0);
    ShareRaycastBudget(total, counts.data(), shared.size(), budgets.data());
    for (size_t i = 0; i < shared.size(); ++i)
        shared[i]->frameRaycastBudget = budgets[i];
}

void ParticleUpdateManager::ApplyColliderForces()
{
    IRaycast* raycast = GetRaycastInterface();
    for (ParticleSystem* system : m_Systems)
    {
        dynamic_array<ParticleColliderForce>& batch = system->GetRuntimeState().raycastBatch;
        if (batch.empty())
            continue;
        // No two-dimensional physics is installed: its pushes have nowhere to go.
        if (raycast != nullptr && system->GetModules().collision.collisionMode == kParticleCollision3D)
            raycast->BatchAddForceAtPosition(batch);
        // Cleared even when nothing was applied, so that old pushes do not pile up or reach the
        // physics in a later frame.
        batch.clear();
    }
}

// Appends the records for the sub-emitters below job, depth first. A record is listed before its
// own sub-emitters are walked, so a parent stands ahead of them in the list, as scheduling needs.
// Depth is the distance from the root, whose direct sub-emitters have 1.
void ParticleUpdateManager::CollectJobs(ParticleUpdateJob& job, dynamic_array<JobListEntry>& list,
                                        dynamic_array<ParticleSystem*>& path, int32_t depth, float dt, float udt)
{
    path.push_back(job.system);
    for (uint64_t e = 0; e < job.subEmitterCount; ++e)
    {
        SubEmitterEntry& entry = job.subEmitters[e];
        ParticleSystem& x = *entry.system;
        // Follows the refusals made while marking; the path test also stops a walk that would
        // return to a system on its own chain.
        if (IsRefused(job.system, &x) || OnPath(path, &x))
            continue;
        bool skip = false;
        // The deepest place wins. If a root names X and A, and A names X too, X is first listed at
        // depth 1 and then replaced at depth 2, so its job waits for A's, which in turn waits for
        // the root's.
        for (JobListEntry& listed : list)
        {
            if (listed.system != &x)
                continue;
            if (listed.depth >= depth)
            {
                // Named again (another type): this entry emits through the same job record.
                skip = true;
                entry.job = listed.job;
            }
            else if (listed.job != nullptr)
            {
                // Scheduled deeper instead; the parent that named it no longer emits into it
                // through its job record.
                ParticleUpdateJob::Destroy(listed.job);
                listed.job = nullptr;
                if (listed.owner != nullptr)
                    listed.owner->job = nullptr;
            }
            break;
        }
        if (skip)
            continue;
        const ParticleSystemReadOnlyState& settings = x.GetReadOnlyState();
        // The sub-emitter's own settings choose between scaled and unscaled time, whatever its
        // parent uses. One that is not playing still gets a job, with a step of 0.
        const float step = x.GetRuntimeState().playState == kParticlePlayStatePlaying
                               ? (settings.useUnscaledTime ? udt : dt)
                               : 0.0f;
        ParticleUpdateJob* created = ParticleSystem::CreateUpdateJob(x, job.flags, step);
        list.push_back(JobListEntry{&x, created, job.system, depth, &entry});
        entry.job = created;
        CollectJobs(*created, list, path, depth + 1, dt, udt);
    }
    path.pop_back();
}

void ParticleUpdateManager::ScheduleUpdates(float timeFactor)
{
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager both steps are 0, and the jobs are scheduled all the same.
    const float dt = (time != nullptr ? time->GetDeltaTime() : 0.0f) * timeFactor;
    const float udt = (time != nullptr ? time->GetUnscaledDeltaTime() : 0.0f) * timeFactor;
    ScheduleUpdatesWithSteps(dt, udt);
}

void ParticleUpdateManager::ScheduleUpdatesWithSteps(float dt, float udt)
{
    const TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : 0.0;

    // The last pass's jobs must end before the main thread rewrites the states they work on. The
    // sub-emitter flag is cleared for the whole list before any walk sets it again.
    for (size_t i = 0; i < m_Systems.size();)
        if (SyncListedAt(i))
            m_Systems[i++]->GetRuntimeState().isSubEmitter = false;
    dynamic_array<ParticleSystem*> path(kMemTempAlloc);
    m_Visited.clear();
    m_Refused.clear();
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (!OnPath(m_Visited, m_Systems[i]))
            MarkSubEmitters(*m_Systems[i], path);
    dynamic_array<ParticleSystem*> roots(kMemTempAlloc);
    // Roots can only be picked after the last walk, since a system late in the list may flag an
    // earlier one.
    for (ParticleSystem* system : m_Systems)
        if (!system->GetRuntimeState().isSubEmitter)
            roots.push_back(system);
    DistributeRaycastBudget();

    m_LastSchedule.clear();
    const int32_t flags = IsWorldPlayingThisFrame() ? 0 : kParticleUpdateFixedSteps;
    JobBatch batch(0, 100, m_Queue);
    dynamic_array<JobListEntry> list(kMemTempAlloc);
    dynamic_array<ParticleSystem*> physicsJobs(kMemTempAlloc);
    for (ParticleSystem* root : roots)
    {
        const ParticleRuntimeState& state = root->GetRuntimeState();
        const float step = state.playState == kParticlePlayStatePlaying
                               ? (root->GetReadOnlyState().useUnscaledTime ? udt : dt)
                               : 0.0f;
        list.clear();
        list.push_back(JobListEntry{root, ParticleSystem::CreateUpdateJob(*root, flags, step), nullptr, 0, nullptr});
        // The job record is passed rather than its list element, because the list can move its
        // elements as it grows during the walk.
        CollectJobs(*list[0].job, list, path, 1, dt, udt);
        for (size_t i = 0; i < list.size(); ++i)
        {
            JobListEntry& entry = list[i];
            // A system that was listed again further down left an empty entry here.
            if (entry.job == nullptr)
                continue;
            ParticleSystem& system = *entry.system;
            // Entry 0 is the root; the others are sub-emitters, which are started here if needed
            // and kept from emitting on their own account.
            if (i > 0)
            {
                system.EnsureStarted();
                system.GetRuntimeState().stopEmitting = true;
                system.GetRuntimeState().stopTime = now;
            }
            for (uint64_t e = 0; e < entry.job->subEmitterCount; ++e)
            {
                ParticleSystem& sub = *entry.job->subEmitters[e].system;
                if (sub.jobPending)
                {
                    TEVRA_LOG_ERROR_OBJECT(system.GetInstanceID(),
                                           "Sub-emitters must be children of the system that spawns them");
                    sub.jobPending = false;
                    SyncFence(sub.updateFence);
                }
            }
            // Queries of the physics scene run in these jobs: they end before this pass does, so
            // the scene does not change under them.
            const CollisionModule& collision = system.GetModules().collision;
            if (system.GetModules().trigger.enabled || (collision.enabled && collision.IsWorld()))
                physicsJobs.push_back(&system);
            system.jobPending = true;
            // The parent's fence is already set, because the parent stands earlier in the list. A
            // root has no parent and gets an empty fence, so it waits for nothing.
            const JobFence dependency = entry.parent != nullptr ? entry.parent->updateFence : JobFence();
            batch.ScheduleJob(system.updateFence, &ParticleSystem::UpdateJob, entry.job, dependency);
            m_LastSchedule.push_back(ScheduledJob{&system, entry.parent, entry.depth});
        }
    }
    // The batch must be kicked before the loop below waits on jobs that belong to it.
    batch.Kick(true);
    for (ParticleSystem* system : physicsJobs)
        ParticleSystem::SyncJobs(*system, false);
    // Runs after the physics jobs have ended, as it reads and empties the batches of pushes on the
    // main thread.
    ApplyColliderForces();
}
