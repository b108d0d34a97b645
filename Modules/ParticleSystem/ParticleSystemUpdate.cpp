// One frame of a particle system's simulation: sub-steps, the cycle time, emission, and for each
// sub-step the passes over the live particles (velocity, ageing and integration with removal of
// the dead, the post pass).
#include <algorithm>
#include <bit>
#include <cmath>
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticleClock.h"
#include "Modules/ParticleSystem/ParticleSubEmitters.h"
#include "Modules/ParticleSystem/ParticleSystemEmissionState.h"
#include "Modules/ParticleSystem/ParticleUpdateJob.h"
#include "Modules/ParticleSystem/ParticleUpdateManager.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/IRaycast.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
// Ages are capped just above 100 % so that a dead particle is recognised however large the step.
const float kAgeCapDead = std::bit_cast<float>(0x42C80001u);   // 100.00000762939453
// The largest float below 100. Death is tested as age > 100, so a particle capped here stays at
// the very end of its life without being removed.
const float kAgeCapHeld = std::bit_cast<float>(0x42C7FFFFu);   // 99.99999237060547
} // namespace

// Creates the job with the time values it will need, so that Update can work from the job and not
// ask the time manager again. Without a time manager the clock is 0 and the default steps apply.
// The memory comes from kMemTempJobAlloc and goes back through Destroy.
ParticleUpdateJob* ParticleUpdateJob::Create(ParticleSystem& system, int32_t flags, float deltaTime)
{
    ParticleUpdateJob* job = TEVRA_NEW_ALIGNED(ParticleUpdateJob, kMemTempJobAlloc, 8)();
    job->system = &system;
    job->readOnlyState = &system.GetReadOnlyState();
    job->runtimeState = &system.GetRuntimeState();
    job->flags = flags;
    job->deltaTime = deltaTime;
    const TimeManager* time = GetTimeManagerPtr();
    job->now = time != nullptr ? time->GetCurTime() : 0.0;
    job->fixedStep = time != nullptr ? time->GetFixedDeltaTime() : TimeManager::kDefaultFixedTimestep;
    job->maxParticleStep =
        time != nullptr ? time->GetMaximumParticleDeltaTime() : TimeManager::kDefaultMaximumParticleTimestep;
    job->worldPlaying = IsWorldPlayingThisFrame();
    return job;
}

void ParticleUpdateJob::Destroy(ParticleUpdateJob* job)
{
    if (job == nullptr)
        return;
    // The entries are a raw block copied in by PrepareSubEmitters, so they are freed as memory,
    // with the same label, and no destructors run.
    if (job->subEmitters != nullptr)
        TEVRA_FREE(kMemTempJobAlloc, job->subEmitters);
    ReleaseForceRecords(*job);
    ReleaseCollisionPlanes(*job);
    TEVRA_DELETE(job, kMemTempJobAlloc);
}

// Creates and prepares a job in one go. Ownership passes to the caller; UpdateJob destroys the job
// once it has run.
ParticleUpdateJob* ParticleSystem::CreateUpdateJob(ParticleSystem& system, int32_t flags, float step)
{
    ParticleUpdateJob* job = ParticleUpdateJob::Create(system, flags, step);
    system.PrepareUpdate(*job);
    return job;
}

// Gathers what the enabled modules need from outside the system before the simulation starts. It
// must run before Update, which relies on the rigidbody motion, forces, planes and sub-emitter
// lists collected here.
void ParticleSystem::PrepareUpdate(ParticleUpdateJob& job)
{
    UpdateRigidbodyVelocity();
    // The shape's mesh data and texture are made current here, on the main thread, and held until
    // the job is synchronised.
    if (m_Modules.shape.enabled)
        m_Modules.shape.PrepareEmission(this);
    if (m_Modules.externalForces.enabled)
        m_Modules.externalForces.CollectForces(job);
    if (m_Modules.collision.enabled)
        m_Modules.collision.PrepareStep(job, *this);
    if (m_Modules.trigger.enabled)
        m_Modules.trigger.PrepareStep(job);
    if (m_Modules.sub.enabled)
        PrepareSubEmitters(job);
    if (m_Modules.lights.enabled)
    {
        m_Modules.lights.RefreshTemplate();
        // A system may have no renderer; its lights are then set up as for particles that are not
        // meshes.
        const ParticleSystemRenderer* renderer = GetParticleRendererOf(*this);
        m_Modules.lights.SetMeshParticles(renderer != nullptr && renderer->GetRenderMode() == kParticleRenderMesh);
    }
}

void ParticleSystem::PrepareSubEmitters(ParticleUpdateJob& job)
{
    // Entries grouped by type, in type order, then by system; unresolved references, inactive
    // systems and the system itself are left out.
    dynamic_array<SubModule::Collected> collected(kMemTempAlloc);
    uint64_t counts[kSubEmitterTypeCount];
    m_Modules.sub.CollectSubEmitters(this, collected, counts);
    dynamic_array<SubEmitterEntry> entries(kMemTempJobAlloc);
    for (const SubModule::Collected& data : collected)
    {
        ParticleSystem& sub = *data.system;
        // A reference that closes a cycle was refused by this frame's walk.
        const ParticleUpdateManager* manager = GetParticleUpdateManagerPtr();
        // Refused entries are skipped before they are counted, so the type counts keep matching
        // the entry list.
        if (manager != nullptr && manager->IsRefused(this, &sub))
            continue;
        // The parent may emit into this system before it has had an update of its own, so its
        // arrays must exist now. With stopEmitting set it emits nothing by itself.
        sub.EnsureArrays();
        sub.m_State.stopEmitting = sub.m_State.settingsDirty = sub.m_State.isSubEmitter = true;
        entries.push_back(SubEmitterEntry{data.properties, data.emitProbability, &sub, nullptr});
        ++job.subEmitterTypeCount[data.type];
    }
    // With no entries the job keeps its null pointer, which Destroy accepts.
    if (entries.empty())
        return;
    job.subEmitterCount = entries.size();
    job.subEmitters = static_cast<SubEmitterEntry*>(
        TEVRA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(SubEmitterEntry) * entries.size(), 16));
    std::copy(entries.begin(), entries.end(), job.subEmitters);
    // Finds where each later type begins in the grouped list; type 0 begins at the list's start.
    // Counts of 2, 1 and 3 put type 1 at entry 2 and type 2 at entry 3. This holds because the
    // entries arrive in type order.
    uint64_t first = job.subEmitterTypeCount[0];
    for (int type = 1; type < kSubEmitterTypeCount; ++type)
    {
        job.subEmittersOfType[type - 1] = job.subEmitters + first;
        first += job.subEmitterTypeCount[type];
    }
    // The particles get one emission accumulator per entry of type 0, up to two: one entry gives
    // 1, and five entries give 2.
    if (job.subEmitterTypeCount[kSubEmitterBirth] > 0)
        m_Particles->SetEmitAccumulatorCount(static_cast<int>(std::min<uint64_t>(job.subEmitterTypeCount[0], 2)));
}

// Entry point of a scheduled job. It owns the job and destroys it after the update, so the pointer
// must not be used afterwards.
void ParticleSystem::UpdateJob(void* data)
{
    ParticleUpdateJob* job = static_cast<ParticleUpdateJob*>(data);
    Update(*job, job->system->frameRaycastBudget);
    ParticleUpdateJob::Destroy(job);
}

// Reads the current time settings and hands them to the overload below. Update calls that overload
// directly with the values stored in its job.
float ParticleSystem::GetMaxSubStep(bool fixed, bool unscaled, float dt)
{
    const TimeManager* time = GetTimeManagerPtr();
    const float fixedStep = time != nullptr ? time->GetFixedDeltaTime() : TimeManager::kDefaultFixedTimestep;
    const float maximum =
        time != nullptr ? time->GetMaximumParticleDeltaTime() : TimeManager::kDefaultMaximumParticleTimestep;
    return GetMaxSubStep(fixed, unscaled, dt, IsWorldPlayingThisFrame(), fixedStep, maximum);
}

float ParticleSystem::GetMaxSubStep(bool fixed, bool, float dt, bool worldPlaying, float fixedStep, float maximum)
{
    // The unscaled fixed step equals the scaled one: the time manager keeps one fixed step.
    if (fixed)
        return worldPlaying ? fixedStep : 0.02f;
    // A long frame is split into equal steps no longer than the maximum. For dt 0.1 and a maximum
    // of 0.03, ceil(3.33) = 4 steps of 0.025. A maximum of zero or less turns the splitting off.
    if (maximum > 0.0f && dt > maximum)
        return dt / std::ceil(dt / maximum);
    return dt;
}

void ParticleSystem::Update(ParticleUpdateJob& job, int32_t budget)
{
    ParticleSystem& system = *job.system;
    ParticleRuntimeState& state = system.m_State;
    const ParticleSystemReadOnlyState& settings = system.m_ReadOnlyState;
    ParticleBuffer& buffer = *system.m_Particles;

    // The ray budget is rounded up to a multiple of four, and a negative one counts as zero: 5
    // becomes 8, 4 stays 4, and -1 becomes 0.
    state.raycastBudget = static_cast<uint64_t>((std::max(budget, 0) + 3) & ~3);
    if (state.firstUpdate)
    {
        // On the first update there is no earlier position. Starting from the current one gives
        // the emitter zero velocity instead of a jump from an old value.
        state.previousPosition = state.emitterToSimulation.GetPosition();
        state.firstUpdate = false;
    }
    const float dt = job.deltaTime;
    // For a step close to zero the division would blow up, so the last emitter velocity is kept.
    if (dt > 0.0001f)
    {
        const Vector3f p = state.emitterToSimulation.GetPosition();
        // On a rigidbody the emitter moves with the body's velocity plus its motion relative to
        // the body.
        state.emitterVelocity =
            state.hasRigidbody ? ((state.rigidbodyPreviousPosition - state.previousPosition) -
                                  (state.rigidbodyPosition - p)) / dt + state.rigidbodyVelocity
                               : (p - state.previousPosition) / dt;
    }

    // Cleared before the early return below, so an update too short to simulate does not leave the
    // previous update's events behind.
    buffer.collisionEvents.clear();
    system.EnsureArrays();
    const float scaled = dt * std::max(settings.simulationSpeed, 0.0f);
    const float step = GetMaxSubStep((job.flags & kParticleUpdateFixedSteps) != 0, settings.useUnscaledTime, scaled,
                                     job.worldPlaying, job.fixedStep, job.maxParticleStep);
    // Written as a negated comparison so that a NaN step also returns. A system that is not
    // playing gets a step of 0 from UpdateImmediate and stops here.
    if (!(step >= 0.00001f))
        return;

    state.accumulatedTime += scaled;
    const EmissionModule& emissionModule = system.m_Modules.emission;
    const ParticleSystemEmissionData& emission = emissionModule.GetEmissionData();
    if (!state.stopEmitting && emissionModule.enabled && emission.rateOverDistance.scalar > 0.0f)
    {
        // Emitted before the sub-steps of this update, so that they take part in them.
        const float length = settings.lengthInSec;
        // The cycle time this update will reach. With a length of 5 and a sum of 6, a looping
        // system wraps to 1 and a non-looping one stays at 5.
        const float end = settings.looping ? std::fmod(state.accumulatedTime + state.time, length)
                                           : std::min(length, state.accumulatedTime + state.time);
        const uint64_t n = EmitOverDistance(state.emission, emission, state.emitterVelocity, end, scaled, length);
        EmitParticles(job, buffer, n, n, end, scaled, 0.0f);
    }
    StepTime(job, buffer, step);
    if ((job.flags & kParticleUpdateProcedural) != 0)
        ProceduralUpdate(job, buffer);
    // The bounds are computed last, from the positions that the sub-steps have left.
    system.UpdateBounds(system.hasRendererBounds ? &system.rendererBounds : nullptr);
}

void ParticleSystem::StepTime(ParticleUpdateJob& job, ParticleBuffer& buffer, float step)
{
    ParticleSystem& system = *job.system;
    ParticleRuntimeState& state = system.m_State;
    const ParticleSystemReadOnlyState& settings = system.m_ReadOnlyState;
    const EmissionModule& emissionModule = system.m_Modules.emission;
    const bool fixed = (job.flags & kParticleUpdateFixedSteps) != 0;
    // The closed-form update only records and ages emission batches here.
    const bool procedural = (job.flags & kParticleUpdateProcedural) != 0;
    // With fixed steps only whole steps are simulated and the rest waits for the next update: 0.05
    // seconds at a step of 0.02 gives two steps and leaves about 0.01. Otherwise the time is used
    // up to within a microsecond.
    const float threshold = fixed ? step : 0.000001f;
    // The cycle time at the start of this call. The start delay is consumed below only if the
    // cycle had not begun by then.
    const float startTime = state.time;
    float previous = step;
    if (state.accumulatedTime >= threshold)
    {
        float h = step;
        do
        {
            h = std::min(state.accumulatedTime, step);
            // With 12 seconds left, a length of 5 and a step of 0.02, h becomes 1 and takes the
            // time down to 10. It stays 1 down to 5, because the previous step is above 0.2, and
            // from there the steps are 0.02 again.
            if ((job.flags & kParticleUpdateNoCatchUp) == 0)
            {
                // Long catch-ups take larger steps until at most five seconds remain.
                if (state.accumulatedTime > 10.0f)
                    h = previous > 1.0f ? previous : std::min(settings.lengthInSec, 1.0f);
                else if (state.accumulatedTime > 5.0f)
                    h = previous > 0.2f ? previous : std::min(settings.lengthInSec, 0.2f);
            }
            previous = h;
            // A step as long as the cycle can bring a looping system's time back to where it
            // started. The small offset keeps the two ends of the emission interval apart.
            const float from = h < settings.lengthInSec ? state.time : state.time + 0.000001f;
            // The cycle time moves only by the part of the step after the start delay. A delay of
            // 0.3 in a step of 0.5 advances it by 0.2. The delay is still the value from before
            // this step, since it is consumed further down.
            if (state.startDelayRemaining < h)
                state.AdvanceTime(settings, h - state.startDelayRemaining);
            if (!settings.looping && state.time >= settings.lengthInSec && !state.stopEmitting)
            {
                // The cycle is over: emission ends and the particles live on.
                state.needRestart = state.stopEmitting = true;
                state.stopTime = job.now;
                // With no live particles and no queued batches nothing remains to simulate, so the
                // system is cleared at once. Batches count too, because in the closed-form update
                // the particles do not exist yet.
                if (buffer.GetParticleCount() == 0 && state.emissionQueue.empty())
                    system.ClearSelf();
            }
            if (system.m_Modules.shape.enabled)
                ShapeModule::AdvanceParameterPositions(system.m_Modules.shape, settings, state, h);
            if (procedural)
                for (EmissionBatch& batch : state.emissionQueue)
                    batch.age += h;
            else
                UpdateParticles(job, buffer, 0, buffer.GetParticleCount(), nullptr, h);
            // Emission follows the update of the existing particles, so the new ones are not moved
            // and aged a second time by the same step.
            if (!state.stopEmitting)
            {
                float t = h;
                if (startTime == 0.0f)
                    ConsumeStartDelay(state.startDelayRemaining, t);
                if (t > 0.0f && emissionModule.enabled)
                {
                    uint64_t rateCount = 0;
                    const int64_t n = EmitOverTime(state.emission, rateCount, emissionModule.GetEmissionData(), from,
                                                   state.time, settings.lengthInSec);
                    // A burst curve that dips below zero takes particles away from the step's
                    // total; a total below zero emits nothing.
                    const uint64_t count = n > 0 ? static_cast<uint64_t>(n) : 0;
                    // How many more steps of this size follow the current one. With 0.06 seconds
                    // left and h at 0.02, it is 3 - 1 = 2.
                    const float remaining = std::max(state.accumulatedTime / h - 1.0f, 0.0f);
                    // The part that comes from the rate may not exceed the total. If the rate
                    // gives 3 and a negative burst lowers the total to 1, the rate part passed on
                    // is 1.
                    if (procedural)
                        QueueEmission(system, std::min(rateCount, count), count, state.time, t);
                    else
                        EmitParticles(job, buffer, std::min(rateCount, count), count, state.time, t, remaining);
                }
            }
            state.accumulatedTime -= h;
            // Force fields are chosen by the bounds, so they follow the particles between steps.
            if (!procedural && state.accumulatedTime >= h && system.m_Modules.externalForces.enabled)
                system.UpdateBounds();
        } while (state.accumulatedTime >= (fixed ? h : 0.000001f));
    }
}

// Runs the three passes of one sub-step, in an order they depend on: velocities first, then ages
// and positions, then the passes that read the moved particles. The middle pass takes end by
// reference and lowers it when particles are removed, so PostPass gets the shortened range.
void ParticleSystem::UpdateParticles(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t first, size_t end,
                                     size_t* count, float dt)
{
    const float steps[4] = {dt, dt, dt, dt};
    VelocityPass(job, buffer, first, end, steps);
    UpdateAgesAndPositions(job, buffer, first, end, steps, count);
    PostPass(job, buffer, first, end, steps);
}

void ParticleSystem::PostPass(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t first, size_t end,
                              const float dt[4])
{
    end = std::min(end, buffer.GetParticleCount());
    // The size pass comes after the trails, unless collisions or triggers read sizes first.
    const bool sizesFirst = job.system->NeedsSizesDuringStep();
    // Sizes are computed once per sub-step, either here or after the trails, under opposite
    // conditions.
    if (sizesFirst)
        UpdateSizes(*job.system, buffer, first, end);
    ParticleSystemModules& modules = job.system->m_Modules;
    if (modules.collision.enabled)
        CollisionModule::Update(job, buffer, first, end, dt);
    if (modules.trigger.enabled)
        TriggerModule::Update(job, buffer, first, end, dt);
    if (modules.lights.enabled)
        modules.lights.UpdateLights(*job.system, buffer, first, end);
    // The count is read again here, in case the passes above have changed it; a stale end would
    // let the trail and size passes run past the live particles.
    end = std::min(end, buffer.GetParticleCount());
    // When points are no longer recorded, rings left from earlier are emptied so that old trails
    // do not stay.
    if (modules.trail.RecordsPoints())
        TrailPointKernel(modules.trail, job, buffer, first, end, dt);
    else if (buffer.hasTrails)
        EmptyTrailRings(buffer);
    if (!sizesFirst)
        UpdateSizes(*job.system, buffer, first, end);
    // Birth sub-emitters come last, when the parents' positions and sizes for this step are
    // settled.
    if (modules.sub.enabled)
        EmitBirthSubEmitters(job, buffer, first, end, dt);
}

bool ParticleSystem::NeedsSizesDuringStep() const
{
    // The velocity-limit drag, light range and trail lifetime terms read the sizes of the
    // previous pass; collisions and triggers need this step's.
    return m_Modules.collision.enabled || m_Modules.trigger.enabled;
}

// Builds the velocities of one step. Gravity adds to the lasting velocity, the per-step parts are
// reset, and then the modules run in a fixed order in which later ones see the results of earlier
// ones.
void ParticleSystem::VelocityPass(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t first, size_t end,
                                  const float dt[4], bool newParticles)
{
    if (first >= end)
        return;
    // The gravity kernel opens every velocity pass.
    ParticleSystem& system = *job.system;
    ParticleSystemModules& modules = system.m_Modules;
    const InitialModule& initial = modules.initial;
    const ParticleRuntimeState& state = system.m_State;
    const ParticleSystemReadOnlyState& settings = system.m_ReadOnlyState;
    const Vector3f g = initial.GetGravity();
    const float t = settings.lengthInSec > 0.0f ? state.time / settings.lengthInSec : 0.0f;
    const bool world = settings.moveWithTransform == kParticleSystemSimulationSpaceWorld;
    // Gravity is a world direction. In a system that does not simulate in world space it is turned
    // into the system's space, as a vector, so the system's position has no effect on it.
    const Vector3f local = world ? g : state.worldToSimulation.MultiplyVector3(g);
    const MinMaxCurve& modifier = initial.gravityModifier;
    // With two curves or two constants the factor differs per particle; in the other modes it is
    // evaluated once for the whole range.
    const bool perParticle = modifier.GetMode() == kMinMaxStateTwoCurves || modifier.GetMode() == kMinMaxStateTwoScalars;
    if (perParticle || Dot(g, g) > 1e-8f)
    {
        const float constant = perParticle ? 0.0f : modifier.Evaluate(t, 0.0f);
        for (size_t i = first; i < end; ++i)
        {
            // The random value comes from the particle's own seed, so a particle keeps the same
            // place between the two limits from step to step.
            const float m = perParticle ? modifier.Evaluate(t, ParticleRandom01(buffer.randomSeed[i] + 0xE2B7C3C3u))
                                        : constant;
            // The four steps are assigned by position in the range: with first at 8, particle 8
            // takes dt[0], particle 11 dt[3] and particle 12 dt[0] again.
            const float k = m * dt[(i - first) & 3];
            buffer.velocity[0][i] += local.x * k;
            buffer.velocity[1][i] += local.y * k;
            buffer.velocity[2][i] += local.z * k;
        }
    }
    // Animated velocity is rebuilt in each step. Were it not cleared, the modules' shares would
    // pile up, whereas the plain velocity is meant to carry over.
    for (int axis = 0; axis < 3; ++axis)
        std::fill(buffer.animatedVelocity[axis].begin() + first, buffer.animatedVelocity[axis].begin() + end, 0.0f);
    // The angular speed of this step is what the rotation modules add to it.
    if (buffer.hasRotationalSpeed && (modules.rotation.enabled || modules.rotationBySpeed.enabled))
        for (int axis = buffer.has3DRotation ? 0 : 2; axis < 3; ++axis)
            std::fill(buffer.rotationalSpeed[axis].begin() + first, buffer.rotationalSpeed[axis].begin() + end, 0.0f);

    // The modules in their order.
    if (modules.externalForces.enabled)
        modules.externalForces.Update(job, buffer, first, end, dt);
    const float direction = initial.randomizeRotationDirection;
    if (modules.rotation.enabled)
        RotationKernel(modules.rotation, buffer, direction, first, end);
    if (modules.velocity.enabled)
        modules.velocity.Update(settings, state, buffer, first, end, dt, newParticles);
    if (modules.noise.enabled)
        modules.noise.Update(settings, buffer, first, end, dt, !newParticles, state.time);
    if (modules.inheritVelocity.enabled)
        InheritVelocityKernel(modules.inheritVelocity, settings, state, buffer, first, end);
    if (modules.force.enabled)
        ForceKernel(modules.force, settings, state, buffer, first, end, dt);
    // The limit runs after velocity, noise, inherited velocity and force, so that it acts on what
    // they have added. Rotation by speed follows it and so works with the limited speed.
    if (modules.clampVelocity.enabled)
        ClampVelocityKernel(modules.clampVelocity, settings, state, buffer, first, end, dt);
    if (modules.rotationBySpeed.enabled)
        RotationBySpeedKernel(modules.rotationBySpeed, buffer, direction, first, end);
    if (modules.customData.enabled)
        CustomDataKernel(modules.customData, buffer, first, end);
}

// The size pass: size over lifetime, size by speed, then the noise's size term.
void ParticleSystem::UpdateSizes(ParticleSystem& system, ParticleBuffer& buffer, size_t first, size_t end)
{
    const ParticleSystemModules& modules = system.m_Modules;
    end = std::min(end, buffer.GetParticleCount());
    if (first >= end)
        return;
    // Tells the later kernels whether an earlier one has written sizes in this pass, so that they
    // can build on them.
    bool written = false;
    if (modules.size.enabled)
    {
        SizeKernel(modules.size, buffer, first, end);
        written = true;
    }
    if (modules.sizeBySpeed.enabled)
    {
        SizeBySpeedKernel(modules.sizeBySpeed, buffer, first, end, written);
        written = true;
    }
    if (modules.noise.enabled)
        NoiseSizeKernel(modules.noise, buffer, written, first, end);
}

// Ages and moves the range, removes the dead according to the ring buffer mode, and then turns the
// survivors. The end is lowered to the live count for the caller.
void ParticleSystem::UpdateAgesAndPositions(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t first,
                                            size_t& end, const float dt[4], size_t* count)
{
    ParticleSystem& system = *job.system;
    const ParticleSystemReadOnlyState& settings = system.m_ReadOnlyState;
    const int32_t ringMode = settings.ringBufferMode;
    // Mode 1 holds particles just below 100 percent, so they do not count as dead and no removal
    // follows. The other modes let the age pass 100.
    const float cap = ringMode == 1 ? kAgeCapHeld : kAgeCapDead;
    const size_t maxParticles = static_cast<size_t>(std::max(system.m_Modules.initial.maxNumParticles, 0));
    const float loopFrom = settings.ringBufferLoopRange.x * 100.0f, loopTo = settings.ringBufferLoopRange.y * 100.0f;
    const bool holdDead = system.m_Modules.trail.HoldsDeadParticles();
    for (size_t i = first; i < end; ++i)
    {
        const float h = dt[(i - first) & 3];
        // Age is a percentage of the lifetime. With a lifetime of 5 seconds (inverse 0.2), a step
        // of 0.02 adds 0.02 * 100 * 0.2 = 0.4.
        float age = buffer.agePercent[i] + h * 100.0f * buffer.invStartLifetime[i];
        // In mode 2 the particles within the maximum count cycle through the loop range. For a
        // range of 0.25 to 0.75, an age of 76 goes back by 50 to 26.
        if (ringMode == 2 && i < maxParticles && age >= loopTo)
            age -= loopTo - loopFrom;
        buffer.agePercent[i] = std::min(age, cap);
        // A dead particle kept for its trail stays where it died.
        if (holdDead && buffer.agePercent[i] > 100.0f)
            for (int axis = 0; axis < 3; ++axis)
                buffer.velocity[axis][i] = buffer.animatedVelocity[axis][i] = 0.0f;
        // The speed modifier scales the distance moved in this step and leaves the stored velocity
        // unchanged.
        const float factor = buffer.hasSpeedModifier ? buffer.speedModifier[i] * h : h;
        for (int axis = 0; axis < 3; ++axis)
            buffer.position[axis][i] += (buffer.velocity[axis][i] + buffer.animatedVelocity[axis][i]) * factor;
    }
    // Mode 0 may remove any dead particle in the range. Mode 2 looks just at those beyond the
    // maximum, starting at a whole group of four: for a maximum of 10 it starts at 8, and
    // KillDeadParticles then passes over 8 and 9 itself.
    if (ringMode == 0)
        KillDeadParticles(job, buffer, first, end, count);
    else if (ringMode == 2)
        KillDeadParticles(job, buffer, std::max(first, maxParticles & ~size_t(3)), end, count);
    end = std::min(end, buffer.GetParticleCount());
    if (buffer.hasRotationalSpeed)
    {
        const int axes = buffer.has3DRotation ? 3 : 1;
        for (size_t i = first; i < end; ++i)
        {
            const float h = dt[(i - first) & 3];
            for (int a = 0; a < axes; ++a)
            {
                // The order is z, x, y (a = 0, 1, 2 gives axis 2, 0, 1), so that with a single
                // axis the loop handles z alone.
                const int axis = a == 0 ? 2 : a - 1;
                buffer.rotation[axis][i] += buffer.rotationalSpeed[axis][i] * h;
            }
        }
    }
}

void ParticleSystem::KillDeadParticles(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t first, size_t end,
                                       size_t* count)
{
    const size_t maxParticles = static_cast<size_t>(std::max(job.system->m_Modules.initial.maxNumParticles, 0));
    const bool ringKind = job.system->m_ReadOnlyState.ringBufferMode == 2;
    const bool holdDead = job.system->m_Modules.trail.HoldsDeadParticles();
    size_t live = buffer.GetParticleCount();
    // The start is rounded down to a group of four; lanes before first are skipped in the loop.
    size_t group = first & ~size_t(3);
    while (group < std::min(end, live))
    {
        bool removed = false;
        // Lanes from 3 down to 0, so that a particle moved in from the end is looked at again.
        for (int lane = 3; lane >= 0; --lane)
        {
            const size_t i = group + static_cast<size_t>(lane);
            if (i < first || i >= live || !(buffer.agePercent[i] > 100.0f))
                continue;
            if (ringKind && i < maxParticles)
                continue;
            // A dead particle stays in the buffer while its trail still has points, and is removed
            // in a later pass once they are gone.
            if (holdDead && HasTrailPoints(buffer, i))
                continue;
            KillParticleWithSubEmitters(job, buffer, i, live);
            // The caller's count follows the removals and stops at zero, since an unsigned value
            // would wrap.
            if (count != nullptr && *count > 0)
                --*count;
            removed = true;
        }
        // The group is scanned again after a removal, because the particle moved into the gap may
        // be dead too. Each repeat has removed at least one particle, so the loop ends.
        if (!removed)
            group += 4;
    }
    // The buffer is cut to the live count once, after the scan. Until then live, not the buffer's
    // own count, marks the end.
    buffer.Resize(live);
}

// Runs a whole update on the calling thread: matrices, preparation, simulation, release of the
// shape data, collision pushes and the finishing step. The matrices come first because the
// preparation and the simulation work from them.
void ParticleSystem::UpdateImmediate(ParticleSystem& system, int32_t flags, int32_t budget, float dt)
{
    // A system that is not playing gets a step of zero: the preparation and the finishing step
    // still run, but no time passes.
    ParticleUpdateJob* job = ParticleUpdateJob::Create(
        system, flags, system.m_State.playState == kParticlePlayStatePlaying ? dt : 0.0f);
    system.UpdateEmitterMatrices();
    system.PrepareUpdate(*job);
    Update(*job, budget);
    system.m_Modules.shape.ReleaseEmissionData();
    // The pushes of world collisions reach their bodies as after a scheduled update.
    dynamic_array<ParticleColliderForce>& pushes = system.m_State.raycastBatch;
    if (!pushes.empty())
    {
        IRaycast* raycast = GetRaycastInterface();
        if (raycast != nullptr && system.m_Modules.collision.collisionMode == kParticleCollision3D)
            raycast->BatchAddForceAtPosition(pushes);
        // The pushes are dropped even when none were applied, so that they cannot reach the bodies
        // in a later update.
        pushes.clear();
    }
    system.FinishUpdate();
    ParticleUpdateJob::Destroy(job);
}

void ParticleSystem::Simulate(int32_t flags, float seconds)
{
    if ((flags & 2) == 0)
    {
        // UpdateImmediate gives time only to a playing system, so the state is set before the call
        // and changed to paused at the end.
        m_State.playState = kParticlePlayStatePlaying;
        UpdateImmediate(*this, kParticleUpdateFixedSteps, 0, seconds);
    }
    else
    {
        SeedRandomStates();
        m_State.needRestart = m_State.stopEmitting = true;
        m_State.stopTime = ParticleClockNow();
        ClearSelf();
        PlaySelf(false);
        float t = seconds;
        // The start delay takes its share of the requested time before the window is computed.
        if (m_State.time == 0.0f)
            ConsumeStartDelay(m_State.startDelayRemaining, t);
        float window = 0.0f;
        // With no usable window the system ends up stopped and empty, and the sub-emitters' bounds
        // are still refreshed.
        if (!ComputePrewarmWindow(window, t))
        {
            m_State.needRestart = m_State.stopEmitting = true;
            m_State.stopTime = ParticleClockNow();
            ClearSelf();
            RefreshSubEmitterBounds();
            return;
        }
        // Settings that allow it are fast-forwarded in closed form.
        const int32_t update = m_State.procedural && !m_State.settingsDirty
                                   ? kParticleUpdateFixedSteps | kParticleUpdateProcedural
                                   : kParticleUpdateFixedSteps;
        UpdateImmediate(*this, update, 0, window);
    }
    m_State.playState = kParticlePlayStatePaused;
    m_State.needRestart = false;
    // The system leaves the manager and stays paused, so the simulated state holds until it is
    // played again.
    RemoveFromManager();
    RefreshSubEmitterBounds();
}

void ParticleSystem::RefreshSubEmitterBounds()
{
    // The fast-forward may have emitted into the sub-emitters outside their own updates.
    if (!m_Modules.sub.enabled)
        return;
    // At most 64 children are refreshed, and the system itself is skipped.
    ParticleSystem* children[64];
    const int n = m_Modules.sub.GetSubEmitters(this, children, 64);
    for (int i = 0; i < n; ++i)
        if (children[i] != this)
            children[i]->UpdateBounds();
}

void ParticleSystem::Prewarm()
{
    if (m_ReadOnlyState.prewarm && m_ReadOnlyState.looping)
        Simulate(3, 0.0f);
}

// Finds how much time must really be simulated to reach time x, and sets the cycle time to start
// from. Particles born before the window would be dead by its end, so that earlier time need not
// be simulated. It returns false when there is nothing to simulate or the numbers are too large.
bool ParticleSystem::ComputePrewarmWindow(float& window, float x)
{
    const TimeManager* time = GetTimeManagerPtr();
    const float s = time != nullptr ? time->GetFixedDeltaTime() : TimeManager::kDefaultFixedTimestep;
    const float lifetime = CalculateValueRange(m_Modules.initial.startLifetime).second;
    const float length = m_ReadOnlyState.lengthInSec;
    // A non-looping system is over once its length and the longest lifetime have passed: with 5
    // and 3 seconds, nothing is left at time 10.
    if (!m_ReadOnlyState.looping && lifetime + length < x)
        return false;
    const float e = m_Modules.sub.enabled ? GetMaxSubEmitterLifetime(lifetime) : 0.0f;
    const float c = std::max(lifetime, e);
    // The part of x that does not fill a whole fixed step is added to the window, so that the
    // skipped time before it stays in whole steps when the lifetime does.
    const float g = std::fmod(x, s);
    window = c + g;
    float l = x - c - g;
    // Without prewarm nothing exists before time zero, so the window is no longer than x and the
    // start is not negative.
    if (!m_ReadOnlyState.prewarm)
    {
        window = std::min(window, x);
        l = std::max(l, 0.0f);
    }
    // Update multiplies by the simulation speed, so the window is divided by it here: 3 seconds at
    // speed 2 become 1.5. The lower limit avoids a division by zero.
    window = window / std::max(m_ReadOnlyState.simulationSpeed, 0.001f);
    // A negative start is moved up by whole cycles. For x = 0, a lifetime of 3 and a length of 5,
    // l is -3 and o is -3 + 5 * 1 = 2; simulating 3 seconds from there ends at 5, the start of a
    // new cycle.
    const float o = l >= 0.0f ? l : l + length * std::ceil(-l / length);
    m_State.time = std::fmod(o, length);
    // At large values a float can no longer take in a small step: above 1048576 neighbouring
    // floats are 0.125 apart, so adding 0.02 changes nothing.
    if (!(s + o > o && s + (std::fabs(l) + o) > std::fabs(l) + o))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Precision issue while prewarming particle system - 'Duration' or "
                                                "'Start Lifetime' is likely a too large value.");
        return false;
    }
    return true;
}

float ParticleSystem::GetMaxSubEmitterLifetime(float x) const
{
    // Depth first over the sub-emitter chains; a system already on the chain ends it, so that a
    // cycle in the references cannot recurse without end.
    struct Walk
    {
        static float Visit(const ParticleSystem& system, float x, dynamic_array<const ParticleSystem*>& path)
        {
            float m = 0.0f;
            ParticleSystem* children[64];
            const int n = system.m_Modules.sub.GetSubEmitters(&system, children, 64);
            for (int i = 0; i < n; ++i)
            {
                const ParticleSystem* child = children[i];
                if (std::find(path.begin(), path.end(), child) != path.end())
                    continue;
                // Lifetimes add up along a chain, as a child may be born at the end of its
                // parent's life. A system of 2 seconds with a child of 3 and a grandchild of 1
                // gives 5, then 6, and the result is 6.
                const float h = x + CalculateValueRange(child->m_Modules.initial.startLifetime).second;
                path.push_back(child);
                m = std::max({m, h, Visit(*child, h, path)});
                // The child leaves the path again, so it is still counted when another branch
                // reaches it.
                path.pop_back();
            }
            return m;
        }
    };
    dynamic_array<const ParticleSystem*> path(kMemTempAlloc);
    path.push_back(this);
    return Walk::Visit(*this, x, path);
}
