/*
 * Finds the surfaces particles meet in a step, by physics query or from the voxel cache.
 * QueryWorldCollisions sweeps its window of particles in world space, brings the hits back to
 * simulation space and stores them in the cache if there is one. It then calls
 * LookupCachedCollisions for the particles on either side of the window. The order matters: the
 * fresh hits must be in the cache before the others look there. The window start and budget live
 * in the runtime state and are updated on each call.
 */
#include "Modules/ParticleSystem/Modules/WorldCollisions.h"
#include <algorithm>
#include <cmath>
#include "Modules/ParticleSystem/Modules/CollisionVoxelCache.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleRuntimeState.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleUpdateJob.h"
#include "Runtime/BaseClasses/IRaycast.h"

namespace
{
// The distance covered in a step of h, in simulation space. Velocity (1,0,0) plus animated
// velocity (1,0,0), with modifier 0.5 and h of 0.1, gives (0.1,0,0).
Vector3f PathOf(const ParticleBuffer& buffer, size_t i, float h)
{
    Vector3f v(buffer.velocity[0][i] + buffer.animatedVelocity[0][i],
               buffer.velocity[1][i] + buffer.animatedVelocity[1][i],
               buffer.velocity[2][i] + buffer.animatedVelocity[2][i]);
    if (buffer.hasSpeedModifier)
        v = v * buffer.speedModifier[i];
    return v * h;
}

Vector3f PositionOf(const ParticleBuffer& buffer, size_t i)
{
    return Vector3f(buffer.position[0][i], buffer.position[1][i], buffer.position[2][i]);
}
} // namespace

void QueryWorldCollisions(CollisionCandidates& candidates, const ParticleUpdateJob& job, const ParticleBuffer& buffer,
                          const CollisionStepParams& params, size_t first, size_t end, const float dt[4])
{
    ParticleRuntimeState& state = *job.runtimeState;
    const bool world = job.readOnlyState->moveWithTransform == kParticleSystemSimulationSpaceWorld;
    size_t start = first, stop = end;
    const size_t w = static_cast<size_t>(params.windowStart);
    const size_t b = static_cast<size_t>(params.budget);
    if (params.cache != nullptr)
    {
        start = w;
        stop = std::min(w + b, end);
    }
    state.raycastWindowStart = w + b;
    const size_t spent = stop - start;
    // What is left of the budget is rounded up to whole groups of four: a budget of 10 with 6
    // spent leaves 4, and with 5 spent leaves 8. An exhausted budget becomes 0.
    state.raycastBudget = b > spent ? ((b - spent + 3) & ~size_t(3)) : 0;

    if (stop > start && params.raycast != nullptr)
    {
        dynamic_array<ParticleCollisionGroup> groups(kMemTempJobAlloc);
        groups.resize_initialized((stop - start + 3) / 4);
        const float lookAhead = std::max(params.voxelSize, 4.0f * params.voxelSize);
        for (size_t i = start; i < stop; ++i)
        {
            ParticleCollisionGroup& group = groups[(i - start) / 4];
            const size_t lane = (i - start) & 3;
            const Vector3f p = PositionOf(buffer, i);
            // The stored position is the end of this step's path, so the sweep starts one path
            // length behind it, using the step of the particle's own lane.
            Vector3f s = p - PathOf(buffer, i, dt[i & 3]);
            Vector3f e = p;
            if (params.cache != nullptr)
            {
                const Vector3f d = p - s;
                const float lengthSquared = Dot(d, d);
                // A particle that did not move has no direction. The zero vector avoids a division
                // by zero and leaves its sweep without look-ahead.
                const Vector3f dir = lengthSquared > 1e-30f ? d / std::sqrt(lengthSquared) : Vector3f(0.0f, 0.0f, 0.0f);
                // With a cache the sweep reaches further than the step, so surfaces still ahead of
                // the particle are stored too.
                e = p + dir * lookAhead;
            }
            if (!world)
            {
                s = state.simulationToWorld.MultiplyPoint3(s);
                e = state.simulationToWorld.MultiplyPoint3(e);
            }
            group.index[lane] = static_cast<int32_t>(i);
            group.startX[lane] = s.x;
            group.startY[lane] = s.y;
            group.startZ[lane] = s.z;
            group.endX[lane] = e.x;
            group.endY[lane] = e.y;
            group.endZ[lane] = e.z;
            group.radius[lane] = ParticleCollisionSize(buffer, i) * params.radiusFactor;
        }
        // Lanes past the window copy its last group's first lane and carry the index stop, which
        // the physics ignores.
        ParticleCollisionGroup& last = groups.back();
        // Six particles make two groups, and lanes 2 and 3 of the second are filled here. A
        // remainder of 0 means the last group is full and the loop does not run.
        for (size_t lane = (stop - start) & 3; lane != 0 && lane < 4; ++lane)
        {
            last.index[lane] = static_cast<int32_t>(stop);
            last.startX[lane] = last.startX[0];
            last.startY[lane] = last.startY[0];
            last.startZ[lane] = last.startZ[0];
            last.endX[lane] = last.endX[0];
            last.endY[lane] = last.endY[0];
            last.endZ[lane] = last.endZ[0];
            last.radius[lane] = last.radius[0];
        }
        // Query lanes of one group follow the window's start, so the time steps are rotated to
        // match them.
        float steps[4];
        // With start at 6, lane 0 holds particle 6, so the steps become dt[2], dt[3], dt[0],
        // dt[1].
        for (size_t lane = 0; lane < 4; ++lane)
            steps[lane] = dt[(start + lane) & 3];
        // The list may already hold candidates from earlier calls; only those added from this
        // index on are converted and cached.
        const size_t before = candidates.size();
        params.raycast->BatchIntersect(params.sceneHandle, steps, groups, static_cast<uint32_t>(stop), params.query,
                                       candidates, state.raycastBatch);
        for (size_t c = before; c < candidates.size(); ++c)
        {
            CollisionCandidate& candidate = candidates[c];
            if (!world)
            {
                // Position and normal are converted before they are cached, so a later lookup can
                // use them as they are. The matrix may scale, hence the new normalisation. Start
                // and direction stay in world space, which is also how lookups form their key.
                candidate.position = state.worldToSimulation.MultiplyPoint3(candidate.position);
                Vector3f n = state.worldToSimulation.MultiplyVector3(candidate.normal);
                const float lengthSquared = Dot(n, n);
                candidate.normal = lengthSquared > 1e-30f ? n / std::sqrt(lengthSquared) : Vector3f(0.0f, 0.0f, 1.0f);
            }
            if (params.cache != nullptr)
                params.cache->Insert(candidate.start, candidate.direction, params.voxelSize,
                                     CollisionVoxelRecord{candidate.normal, candidate.position,
                                                          candidate.colliderInstanceID, candidate.bodyInstanceID});
        }
    }
    if (params.cache != nullptr)
    {
        if (start > first)
            LookupCachedCollisions(candidates, job, buffer, params, first, start, dt);
        if (end > stop)
            LookupCachedCollisions(candidates, job, buffer, params, stop, end, dt);
    }
}

// Requires a non-null params.cache, which the caller above checks. The key is the step's path in
// world space, without look-ahead, while the record's normal and point are in simulation space
// already. A particle without a record adds no candidate.
void LookupCachedCollisions(CollisionCandidates& candidates, const ParticleUpdateJob& job,
                            const ParticleBuffer& buffer, const CollisionStepParams& params, size_t from, size_t to,
                            const float dt[4])
{
    const ParticleRuntimeState& state = *job.runtimeState;
    const bool world = job.readOnlyState->moveWithTransform == kParticleSystemSimulationSpaceWorld;
    for (size_t i = from; i < to; ++i)
    {
        Vector3f p = PositionOf(buffer, i);
        Vector3f s = p - PathOf(buffer, i, dt[i & 3]);
        if (!world)
        {
            s = state.simulationToWorld.MultiplyPoint3(s);
            p = state.simulationToWorld.MultiplyPoint3(p);
        }
        const Vector3f direction = p - s;
        if (const CollisionVoxelRecord* record = params.cache->Lookup(s, direction, params.voxelSize))
            candidates.push_back(CollisionCandidate{static_cast<int32_t>(i), s, direction, record->normal,
                                                    record->point, record->colliderInstanceID,
                                                    record->componentInstanceID});
    }
}
