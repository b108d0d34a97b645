/*
 * Turns an event of one parent particle into new particles of another system. EmitFromSubEmitter
 * rolls an entry's probability, brings the particle's place and motion to world space and works
 * out how many particles are due. It packs these with the inherited properties into a request for
 * ParticleSystem::EmitFromParent, which starts the particles in the sub-emitter's buffer and steps
 * them through the time already elapsed. The emission state belongs to the caller: birth emission
 * advances it from step to step, while a death gets a fresh one.
 */
#include "Modules/ParticleSystem/ParticleSubEmitters.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Modules/ParticleSystem/EmissionModule.h"
#include "Modules/ParticleSystem/Modules/SizeBySpeedModule.h"
#include "Modules/ParticleSystem/Modules/SizeModule.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleUpdateJob.h"
#include "Runtime/Math/Quaternion.h"

// Birth entries have a pointer of their own and the per-type array begins at type 1, so type 2
// reads subEmittersOfType[1]. A type other than birth must therefore be at least 1.
const SubEmitterEntry* SubEmittersOfType(const ParticleUpdateJob& job, int type)
{
    return type == kSubEmitterBirth ? job.subEmitters : job.subEmittersOfType[type - 1];
}

ParticleSystemEmissionState MakeSubEmitterEventState(const ParticleRuntimeState& parent, uint32_t particleSeed)
{
    ParticleSystemEmissionState state;
    state.spacing = 0.0f;
    state.carry = 0.0f;
    // The sum wraps as a 32-bit value. The same parent word and particle seed give the same seed
    // again, so a replay repeats the event.
    state.random.SetSeed(parent.emission.random.x + particleSeed);
    return state;
}

// Writes just the overrides whose flag is set and leaves the others at their defaults. The values
// are taken at the moment of the event and do not follow the parent afterwards.
void ApplyInheritedProperties(SubEmitterOverrides& overrides, int32_t flags, const ParticleSystemParticle& particle,
                              const ParticleSystem& parent, float d)
{
    const ParticleBuffer& buffer = parent.GetParticleBuffer();
    const ParticleSystemModules& modules = parent.GetModules();
    // The parent particle's colour and size as drawn: its own, through the parent's colour and
    // size modules over lifetime and by speed.
    if ((flags & kSubEmitterInheritColor) != 0)
    {
        ColorRGBA32 color;
        std::memcpy(&color, &particle.color, sizeof color);
        if (modules.color.enabled)
            modules.color.UpdateSingle(particle, color);
        if (modules.colorBySpeed.enabled)
            modules.colorBySpeed.EvaluateParticle(particle, color);
        std::memcpy(&overrides.color, &color, sizeof color);
    }
    if ((flags & kSubEmitterInheritSize) != 0)
    {
        Vector3f size = particle.startSize;
        // Without the 3D arrays x alone carries the size. It is spread to y and z before the
        // modules run, so that they scale a full vector: 2 becomes (2, 2, 2).
        if (!buffer.has3DSize)
            size.y = size.z = size.x;
        if (modules.size.enabled)
            SizeParticleKernel(modules.size, particle, size);
        if (modules.sizeBySpeed.enabled)
            SizeBySpeedParticleKernel(modules.sizeBySpeed, particle, size);
        overrides.size = size;
    }
    if ((flags & kSubEmitterInheritRotation) != 0)
    {
        overrides.rotation = buffer.has3DRotation ? particle.rotation : Vector3f(0.0f, 0.0f, particle.rotation.z);
        overrides.axisOfRotation = buffer.hasAxisOfRotation ? particle.axisOfRotation : Vector3f(0.0f, 0.0f, 1.0f);
    }
    if ((flags & kSubEmitterInheritLifetime) != 0)
        overrides.lifetime = particle.lifetime;
    if ((flags & kSubEmitterInheritDuration) != 0)
        overrides.curveTime = d;
}

void EmitFromSubEmitter(ParticleSystemEmissionState& state, ParticleUpdateJob& job, const ParticleBuffer& buffer,
                        int type, uint64_t entryIndex, size_t i, float a, float b, float c, float d, float e)
{
    const SubEmitterEntry* entries = SubEmittersOfType(job, type);
    if (entries == nullptr || entryIndex >= job.subEmitterTypeCount[type])
        return;
    const SubEmitterEntry& entry = entries[entryIndex];
    // Tested on its own because the roll below rejects only values above the probability: a roll
    // of exactly 0 would pass a probability of 0.
    if (entry.emitProbability == 0.0f)
        return;
    const uint32_t seed = buffer.randomSeed[i];
    // The roll depends on the particle's seed and not on the entry or the time. A particle that
    // fails for an entry fails at each later step too, and two entries of equal probability pass
    // or fail together.
    if (ParticleRandom01(seed + 1520730008u) > entry.emitProbability)
        return;
    Vector3f position(buffer.position[0][i], buffer.position[1][i], buffer.position[2][i]);
    Vector3f velocity(buffer.velocity[0][i] + buffer.animatedVelocity[0][i],
                      buffer.velocity[1][i] + buffer.animatedVelocity[1][i],
                      buffer.velocity[2][i] + buffer.animatedVelocity[2][i]);
    // The buffer holds simulation-space values unless the system simulates in world space, and the
    // request promises world space. The velocity goes through the vector form, which leaves out
    // the translation.
    if (job.readOnlyState->moveWithTransform != kParticleSystemSimulationSpaceWorld)
    {
        const Matrix4x4f& m = job.runtimeState->simulationToWorld;
        position = m.MultiplyPoint3(position);
        velocity = m.MultiplyVector3(velocity);
    }
    ParticleSystem& sub = *entry.system;
    const EmissionModule& emission = sub.GetModules().emission;
    const ParticleSystemEmissionData& data = emission.GetEmissionData();
    uint64_t distanceCount = 0, rateCount = 0, total = 0;
    ParticleSystemEmissionState distanceState = state;
    if (type == kSubEmitterBirth)
    {
        distanceCount = EmitOverDistance(state, data, velocity, b, b - a, e);
        // The copy is taken between the two calls: the distance emission starts from the state
        // before EmitOverTime moves it on, the time emission from the state after.
        distanceState = state;
        const int64_t n = EmitOverTime(state, rateCount, data, a, b, e);
        total = n > 0 ? static_cast<uint64_t>(n) : 0;
    }
    else if (data.m_BurstCount > 0)
    {
        // An event other than birth uses the first burst and ignores the rest. A negative count
        // becomes 0 before the unsigned conversion, where it would turn into a huge number.
        const int32_t n = BurstParticleCount(state, data.m_Bursts[0], d);
        total = n > 0 ? static_cast<uint64_t>(n) : 0;
    }
    if (distanceCount == 0 && total == 0 && rateCount == 0)
        return;
    SubEmitterOverrides overrides;
    if (entry.inheritFlags != 0)
    {
        ParticleSystemParticle record;
        buffer.ReadRecords(&record, 1, i);
        ApplyInheritedProperties(overrides, entry.inheritFlags, record, *job.system, d);
    }
    overrides.parentSeed = seed;
    SubEmitterEmitRequest request{&distanceState, position, velocity, overrides, distanceCount, distanceCount,
                                  b - a, c, d, job.runtimeState->accumulatedTime};
    // The request is used twice, first for the particles due by distance and then, with state and
    // counts replaced, for those due by time. A count of 0 returns at once in EmitFromParent.
    if (type == kSubEmitterBirth)
        ParticleSystem::EmitFromParent(sub, entry.job, request);
    request.state = &state;
    request.count = total;
    request.spreadCount = rateCount;
    ParticleSystem::EmitFromParent(sub, entry.job, request);
}

void TriggerDeathSubEmitters(ParticleUpdateJob& job, const ParticleBuffer& buffer, size_t i)
{
    const uint64_t n = job.subEmitterTypeCount[kSubEmitterDeath];
    for (uint64_t entry = 0; entry < n; ++entry)
    {
        // Made anew for each entry, so one entry's random draws do not shift those of the next.
        ParticleSystemEmissionState state = MakeSubEmitterEventState(*job.runtimeState, buffer.randomSeed[i]);
        EmitFromSubEmitter(state, job, buffer, kSubEmitterDeath, entry, i, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
    }
}

void KillParticleWithSubEmitters(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t i, size_t& live)
{
    // The death emission reads slot i, so it must come before the slot is overwritten. With live 5
    // and i 2, live drops to 4 and particle 4 moves into slot 2; a caller walking forward has to
    // look at slot 2 again. When i is the last particle nothing is copied.
    TriggerDeathSubEmitters(job, buffer, i);
    --live;
    if (i != live)
        buffer.CopyParticle(i, live);
}

void ParticleSystem::EmitFromParent(ParticleSystem& sub, ParticleUpdateJob* subJob, const SubEmitterEmitRequest& r)
{
    if (r.count == 0)
        return;
    // The sub-emitter's own record of this frame when it has one; otherwise one for this
    // emission, with the frame's values of the record being stepped (no main-thread reads here).
    ParticleUpdateJob local;
    local.system = &sub;
    local.readOnlyState = &sub.m_ReadOnlyState;
    local.runtimeState = &sub.m_State;
    local.deltaTime = r.deltaTime;
    if (subJob != nullptr)
    {
        local.now = subJob->now;
        local.fixedStep = subJob->fixedStep;
        local.maxParticleStep = subJob->maxParticleStep;
        local.worldPlaying = subJob->worldPlaying;
    }
    ParticleUpdateJob& context = subJob != nullptr ? *subJob : local;
    const ParticleSystemReadOnlyState& settings = sub.m_ReadOnlyState;
    ParticleRuntimeState& state = sub.m_State;
    // Particles whose lifetime is already used up by the elapsed time are not made: 3 s against a
    // lifetime of 2 emits nothing.
    if (context.worldPlaying && r.parentTime >= sub.m_Modules.initial.startLifetime.scalar)
        return;

    Vector3f dir(0.0f, 0.0f, 0.0f);
    const float speed = Magnitude(r.velocity);
    if (speed > 0.00001f)
        dir = r.velocity / speed;
    // Blends the up vector away from the direction: a direction along z gets up (0, 1, 0), one
    // along y gets (0, 0, 1). A near-zero speed or a failed look rotation leaves the identity.
    const float along = std::fabs(dir.z);
    const Vector3f up = Vector3f(0.0f, 1.0f, 0.0f) * along + Vector3f(0.0f, 0.0f, 1.0f) * (1.0f - along);
    Matrix3x3f look = Matrix3x3f::identity;
    if (speed > 0.00001f && !LookRotationToMatrix(dir, up, look))
        look = Matrix3x3f::identity;
    Matrix4x4f transform(look * state.emitterRotationMatrix);
    transform.SetPosition(r.position);
    Vector3f velocity = r.velocity;
    if (settings.moveWithTransform != kParticleSystemSimulationSpaceWorld)
    {
        transform = state.worldToSimulation * transform;
        velocity = state.worldToSimulation.MultiplyVector3(velocity);
    }
    // Scales the three axis columns after the change of space and leaves the position column
    // alone. The indexing relies on x, y and z lying next to each other.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            transform.Get(row, column) *= (&state.emitterScale.x)[column];

    const bool fixed = (context.flags & kParticleUpdateFixedSteps) != 0;
    float v = GetMaxSubStep(fixed, settings.useUnscaledTime, r.parentTime, context.worldPlaying, context.fixedStep,
                            context.maxParticleStep);
    if ((context.flags & kParticleUpdateNoCatchUp) == 0)
    {
        // Long catch-ups take coarser steps to bound their cost: 12 s at a step of 0.03 s would
        // need 400 updates, at 1 s it needs 12. A cycle shorter than the coarse step limits it.
        if (r.parentTime > 10.0f)
            v = v > 1.0f ? v : std::min(settings.lengthInSec, 1.0f);
        else if (r.parentTime > 5.0f)
            v = v > 0.2f ? v : std::min(settings.lengthInSec, 0.2f);
    }

    ParticleBuffer& buffer = *sub.m_Particles;
    InitialModule& initial = sub.m_Modules.initial;
    // The overrides sit in the shared initial module just while StartParticles runs. They are
    // cleared right after, or the system's own later emission would inherit them.
    initial.overrides = r.overrides;
    size_t count = static_cast<size_t>(std::min<uint64_t>(r.count, 1u << 30));
    size_t old = 0;
    const size_t start = ReserveNewParticles(sub, buffer, count, old);
    if (count > 0)
        StartParticles(context, *r.state, true, velocity, transform, buffer, start, r.c, r.deltaTime, 0.0f, r.d,
                       r.spreadCount, count);
    initial.overrides = SubEmitterOverrides{};
    float remaining = r.parentTime;
    // A step near 0 would keep the loop from ending. Only whole steps are run: 0.25 s at 0.1 s
    // gives two updates and leaves 0.05 s. Count shrinks as particles die, which can end the loop
    // early.
    if (v > 0.0001f)
    {
        while (remaining >= v && buffer.GetParticleCount() > 0 && count > 0)
        {
            UpdateParticles(context, buffer, start, start + count, &count, v);
            remaining -= v;
        }
    }
    PlaceNewParticles(context, buffer, start, old, count, initial.maxNumParticles);
}
