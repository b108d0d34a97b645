// New particles: slots granted under the particle limit, start values, start speed, the advance
// over the part of the step after each particle's birth, and their placement behind the live
// ones (with the ring-buffer replacement); and the script-facing emit operations.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/ParticleSubEmitters.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleUpdateJob.h"
#include "Runtime/Math/Color.h"

namespace
{
// Rounds up to a multiple of four: 5 gives 8, while 8 stays 8. The four-lane loops below rely on
// new particles starting and ending on such a boundary.
size_t RoundUp4(size_t n)
{
    return (n + 3) & ~size_t(3);
}

uint32_t PackColor(const ColorRGBA32& c)
{
    // The bytes are copied as they lie in memory, so the channel order of the packed value follows
    // ColorRGBA32. ScaleColor treats the four bytes alike and does not depend on that order.
    uint32_t packed = 0;
    std::memcpy(&packed, &c, sizeof(packed));
    return packed;
}

// Each channel of c times the override's channel m / 255, rounded (255 keeps c).
uint32_t ScaleColor(uint32_t c, uint32_t m)
{
    if (m == 0xFFFFFFFFu)
        return c;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        // Adding 128 and folding in x >> 8 divides by 255 with rounding, without a real division.
        // For channels 200 and 128, x is 25728, and (25728 + 100) >> 8 gives 100, where 200 * 128
        // / 255 is 100.39. Two channels of 255 give 255 again.
        const uint32_t x = ((c >> shift) & 0xFFu) * ((m >> shift) & 0xFFu) + 128u;
        out |= (((x + (x >> 8)) >> 8) & 0xFFu) << shift;
    }
    return out;
}

// The start values of the new particles from first up to the buffer's (padded) count, four at a
// time, each property drawing one step of the module's four-lane random per group.
void StartValuesKernel(InitialModule& initial, ParticleBuffer& buffer, const Matrix4x4f& emitter, size_t first,
                       float normalisedTime)
{
    // The count already includes the padding slots that ReserveNewParticles added, so those
    // receive full start values too. The order of the draws below is part of the result: adding,
    // dropping or moving one changes all values drawn after it for the same generator state.
    const size_t end = buffer.GetParticleCount();
    Vector3f forward = emitter.GetAxisZ();
    const float lengthSquared = Dot(forward, forward);
    // An emitter scaled to nothing has no usable forward axis. The direction then becomes zero
    // instead of a division by zero spreading NaN into the velocities.
    forward = lengthSquared > 1e-30f ? forward / std::sqrt(lengthSquared) : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f origin = emitter.GetPosition();
    // An infinite curveTime means that no shared time was given, and the curves are then read at
    // normalisedTime.
    const SubEmitterOverrides& overrides = initial.overrides;
    // A sub-emitter emission may share one curve time over all its particles.
    const float t = std::isinf(overrides.curveTime) ? normalisedTime : overrides.curveTime;
    SimdRandom& random = initial.random;
    for (size_t group = first; group < end; group += 4)
    {
        const size_t lanes = std::min<size_t>(4, end - group);
        uint32_t seeds[4];
        random.Get(seeds);
        float r[4];
        random.GetFloat(r);
        for (size_t k = 0; k < lanes; ++k)
        {
            const size_t i = group + k;
            buffer.randomSeed[i] = seeds[k];
            for (int axis = 0; axis < 3; ++axis)
            {
                buffer.position[axis][i] = (&origin.x)[axis];
                // Velocity holds just the unit direction at this point. ApplyStartSpeed later
                // multiplies the speed into it, so code running between the two must not take it
                // for a speed.
                buffer.velocity[axis][i] = (&forward.x)[axis];
                buffer.animatedVelocity[axis][i] = 0.0f;
            }
            buffer.agePercent[i] = 0.0f;
            const float lifetime = initial.startLifetime.Evaluate(t, r[k]);
            // The inverse is stored so that ageing is a multiplication: a lifetime of 2 gives 0.5,
            // and a step of 0.1 then adds 0.1 * 100 * 0.5 = 5 percent. The floor of 0.00001 keeps
            // a zero or negative lifetime from dividing by zero or ageing backwards.
            buffer.invStartLifetime[i] = 1.0f / std::max(lifetime * overrides.lifetime, 0.00001f);
        }
        random.GetFloat(r);
        float size[4];
        for (size_t k = 0; k < lanes; ++k)
        {
            size[k] = std::max(initial.startSize.Evaluate(t, r[k]), 0.0f);
            buffer.startSize[0][group + k] = size[k] * overrides.size.x;
            if (buffer.hasSize)
                buffer.size[0][group + k] = buffer.startSize[0][group + k];
        }
        if (buffer.has3DSize)
        {
            // The buffer can have 3D sizes while the settings do not, for example after an emit
            // request enabled them. The y and z sizes then repeat the x size, so the particle
            // stays uniform apart from the overrides.
            float sy[4] = {size[0], size[1], size[2], size[3]}, sz[4] = {size[0], size[1], size[2], size[3]};
            if (initial.size3D)
            {
                random.GetFloat(r);
                for (size_t k = 0; k < lanes; ++k)
                    sy[k] = std::max(initial.startSizeY.Evaluate(t, r[k]), 0.0f);
                random.GetFloat(r);
                for (size_t k = 0; k < lanes; ++k)
                    sz[k] = std::max(initial.startSizeZ.Evaluate(t, r[k]), 0.0f);
            }
            for (size_t k = 0; k < lanes; ++k)
            {
                buffer.startSize[1][group + k] = sy[k] * overrides.size.y;
                buffer.startSize[2][group + k] = sz[k] * overrides.size.z;
                if (buffer.hasSize)
                {
                    buffer.size[1][group + k] = buffer.startSize[1][group + k];
                    buffer.size[2][group + k] = buffer.startSize[2][group + k];
                }
            }
        }
        float sign[4];
        random.GetFloat(r);
        for (size_t k = 0; k < lanes; ++k)
        {
            const size_t i = group + k;
            // The direction comes from the particle's own seed plus a fixed offset and uses no
            // step of the shared generator. With randomizeRotationDirection at 0.25, a d of 0.1
            // turns the angle negative and a d of 0.6 keeps it. The same sign is used for the x
            // and y angles below.
            const float d = ParticleRandom01(seeds[k] + 0xFF2BB1A4u);
            sign[k] = d > initial.randomizeRotationDirection ? 1.0f : -1.0f;
            buffer.rotation[2][i] = (overrides.rotation.z + initial.startRotation.Evaluate(t, r[k])) * sign[k];
        }
        if (buffer.has3DRotation)
        {
            // When rotation3D is off, x and y angles are written as 0 and no random steps are
            // spent on them.
            float rx[4] = {}, ry[4] = {};
            if (initial.rotation3D)
            {
                random.GetFloat(r);
                for (size_t k = 0; k < lanes; ++k)
                    rx[k] = (overrides.rotation.x + initial.startRotationX.Evaluate(t, r[k])) * sign[k];
                random.GetFloat(r);
                for (size_t k = 0; k < lanes; ++k)
                    ry[k] = (overrides.rotation.y + initial.startRotationY.Evaluate(t, r[k])) * sign[k];
            }
            for (size_t k = 0; k < lanes; ++k)
            {
                buffer.rotation[0][group + k] = rx[k];
                buffer.rotation[1][group + k] = ry[k];
            }
        }
        for (size_t k = 0; k < lanes; ++k)
        {
            const size_t i = group + k;
            // The optional arrays are written only when their flag says the buffer carries them.
            // With rotation about one axis, only the z array takes part, hence the start at axis
            // 2.
            if (buffer.hasRotationalSpeed)
                for (int axis = buffer.has3DRotation ? 0 : 2; axis < 3; ++axis)
                    buffer.rotationalSpeed[axis][i] = 0.0f;
            if (buffer.hasEmitterVelocity)
                for (int axis = 0; axis < 3; ++axis)
                    buffer.emitterVelocity[axis][i] = 0.0f;
            if (buffer.hasNoiseSum)
                for (int axis = 0; axis < 3; ++axis)
                    buffer.noiseSum[axis][i] = 0.0f;
            if (buffer.hasNoiseSample)
                for (int axis = 0; axis < 3; ++axis)
                    buffer.noiseSample[axis][i] = 0.0f;
            // This value is a factor on the particle's movement, so its neutral start is 1,
            // whereas the sums and speeds around it start at 0.
            if (buffer.hasSpeedModifier)
                buffer.speedModifier[i] = 1.0f;
            if (buffer.hasAxisOfRotation)
            {
                buffer.axisOfRotation[0][i] = overrides.axisOfRotation.x;
                buffer.axisOfRotation[1][i] = overrides.axisOfRotation.y;
                buffer.axisOfRotation[2][i] = overrides.axisOfRotation.z;
            }
            for (int a = 0; a < buffer.emitAccumulatorCount; ++a)
                buffer.emitAccumulator[a][i] = 0.0f;
            if (buffer.hasParentSeed)
                buffer.parentSeed[i] = overrides.parentSeed;
            if (buffer.hasTriggerBits)
                buffer.triggerBits.Set(i, false);
            if (buffer.hasTrails)
                buffer.trails.EmptySlot(i);
            if (buffer.hasMeshIndex)
                buffer.meshIndex[i] = -1;
        }
        // Colour is the last draw of each group, after the optional size and rotation draws, so
        // switching those on also changes the colours.
        random.GetFloat(r);
        for (size_t k = 0; k < lanes; ++k)
            buffer.color[group + k] = ScaleColor(PackColor(initial.startColor.Evaluate(t, r[k])), overrides.color);
    }
}
} // namespace

// Grants room for up to n particles and returns the padded index where they start; n is cut to
// what was granted and old receives the previous count. With 5 live, 6 wanted and a limit of 10, n
// becomes 5, the start is 8 and the buffer grows to 16. Slots 5 to 7 are a gap that
// PlaceNewParticles closes, so the two calls belong together.
size_t ParticleSystem::ReserveNewParticles(ParticleSystem& system, ParticleBuffer& buffer, size_t& n, size_t& old)
{
    const size_t a = buffer.GetParticleCount();
    const size_t maxParticles = static_cast<size_t>(std::max(system.m_Modules.initial.maxNumParticles, 0));
    size_t limit = a + n;
    if (system.m_ReadOnlyState.ringBufferMode == 0)
    {
        // A full system grants nothing and leaves the buffer's size alone, so the returned index
        // may lie past its end and callers must test n before writing there. Leaving early also
        // keeps the unsigned limit - a below from wrapping around. In the ring-buffer modes the
        // limit is not applied here but when the particles are placed.
        if (a >= maxParticles)
        {
            n = 0;
            old = a;
            return RoundUp4(a);
        }
        limit = std::min(maxParticles, a + n);
    }
    n = std::min(limit - a, n);
    const size_t size = RoundUp4(a) + RoundUp4(n);
    // Capacity is requested in steps of 32, so a size of 16 reserves 32 and a size of 40 reserves
    // 64. Small emissions therefore do not ask for a new capacity each time.
    buffer.Reserve((size + 31) & ~size_t(31));
    buffer.Resize(size);
    old = a;
    return RoundUp4(a);
}

// Runs one emission from reservation to placement. The first rateCount particles are spread over
// the step and the rest count as bursts; time is the step's end, so time - dt is its start.
void ParticleSystem::EmitParticles(ParticleUpdateJob& job, ParticleBuffer& buffer, uint64_t rateCount, uint64_t count,
                                   float time, float dt, float stepsRemaining)
{
    if (count == 0)
        return;
    ParticleSystem& system = *job.system;
    ParticleRuntimeState& state = system.m_State;
    const ParticleSystemReadOnlyState& settings = system.m_ReadOnlyState;
    size_t n = static_cast<size_t>(std::min<uint64_t>(count, 1u << 30));
    size_t old = 0;
    const size_t start = ReserveNewParticles(system, buffer, n, old);
    if (n > 0)
    {
        const float length = settings.lengthInSec;
        const bool notLocal = settings.moveWithTransform != kParticleSystemSimulationSpaceLocal;
        // In local space the emitter is the origin of the simulation, so particles start from the
        // identity matrix and without emitter motion. In the other spaces they start from the
        // emitter's current place.
        const Matrix4x4f& transform = notLocal ? state.emitterToSimulation : Matrix4x4f::identity;
        const Vector3f velocity = notLocal ? state.emitterVelocity : Vector3f(0.0f, 0.0f, 0.0f);
        StartParticles(job, state.emission, notLocal, velocity, transform, buffer, start, (time - dt) / length, dt,
                       stepsRemaining, time / length, rateCount, n);
    }
    // Placement runs even when n is 0: it sets the buffer back to the old count plus n, which
    // drops the padding and, if no particle survived its birth, all the new slots.
    PlaceNewParticles(job, buffer, start, old, n, system.m_Modules.initial.maxNumParticles);
}

// Gives the reserved slots their start values and carries each particle from its birth to the end
// of the step. The start values must come first, because the shape, the speed and the later passes
// work on the positions, directions and seeds they write.
void ParticleSystem::StartParticles(ParticleUpdateJob& job, ParticleSystemEmissionState& emission, bool notLocal,
                                    const Vector3f& emitterVelocity, const Matrix4x4f& emitterTransform,
                                    ParticleBuffer& buffer, size_t start, float t0, float dt, float stepsRemaining,
                                    float t1, uint64_t rateCount, size_t& n)
{
    ParticleSystem& system = *job.system;
    const size_t end = buffer.GetParticleCount();
    StartValuesKernel(system.m_Modules.initial, buffer, emitterTransform, start, t1);
    if (system.m_Modules.shape.enabled)
    {
        // Rate particles are spread over the step; a burst's all leave at its end.
        const ParticleEmitTiming timing{rateCount > 0 ? emission.spacing : 0.0f, emission.carry};
        // The shape runs after the start values, which put every particle at the emitter, and
        // before ApplyStartSpeed, which scales the directions left in velocity.
        ShapeModule::Emit(system.m_Modules.shape, system.m_ReadOnlyState, system.m_State, buffer, timing,
                          Matrix3x3f(notLocal ? emitterTransform : Matrix4x4f::identity), start, true, n);
    }
    if (system.m_Modules.lights.enabled)
        system.m_Modules.lights.FlagNewParticles(buffer, start, n);
    const float speed = system.m_ReadOnlyState.simulationSpeed;
    for (size_t group = start; group < end; group += 4)
    {
        float h[4], u[4], fraction[4];
        for (size_t k = 0; k < 4; ++k)
        {
            const size_t lane = group - start + k;
            // The share of the step between the particle's birth and the step's end.
            const float c = lane < rateCount ? emission.spacing * (emission.carry + static_cast<float>(lane)) : 0.0f;
            // With a spacing of 0.25 and a carry of 0.5, lanes 0, 1 and 2 get 0.125, 0.375 and
            // 0.625 of the step, so the first lane is the youngest. A burst's 0 is raised to
            // 0.000001, and nothing is older than the whole step.
            fraction[k] = std::clamp(c, 0.000001f, 1.0f);
            h[k] = dt * fraction[k];
            // The normalised system time at the particle's birth: a fraction of 1 gives the step's
            // start t0, a fraction near 0 its end t1. The clamp covers a step that reaches back
            // before time 0.
            u[k] = std::clamp(t1 + fraction[k] * (t0 - t1), 0.0f, 1.0f);
        }
        const size_t groupEnd = std::min(group + 4, end);
        ApplyStartSpeed(system, buffer, group, groupEnd, emitterVelocity, u, true, notLocal);
        // e leaves out the padding behind the n new particles. Passes with lasting effects, such
        // as trail points, collisions and sub-emitters, stop at e, while plain arithmetic runs on
        // to groupEnd.
        const size_t e = std::min(start + n, group + 4);
        // The velocity pass comes before the movement below, so its result already counts for the
        // part of the step the particle has lived, given by h instead of the full dt.
        VelocityPass(job, buffer, group, e, h, true);
        ParticleSystemModules& modules = system.m_Modules;
        if (modules.trail.RecordsPoints())
        {
            // The first trail point, where the particle is born.
            const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            TrailPointKernel(modules.trail, job, buffer, group, e, zero);
        }
        for (size_t i = group; i < groupEnd; ++i)
        {
            const size_t k = i - group;
            // The particle starts where the emitter was at its birth; a step of 0 (Emit) has no
            // motion to undo.
            if (dt > 0.0f && speed > 0.0f)
            {
                // Dividing dt by the simulation speed turns it back into unscaled time, and
                // stepsRemaining adds the whole steps still to come. With dt 0.02, speed 2, one
                // step remaining and a fraction of 0.5, back is 0.01 * 1.5 = 0.015, so an emitter
                // moving at 10 units puts the particle 0.15 behind.
                const float back = (dt / speed) * (stepsRemaining + fraction[k]);
                buffer.position[0][i] -= emitterVelocity.x * back;
                buffer.position[1][i] -= emitterVelocity.y * back;
                buffer.position[2][i] -= emitterVelocity.z * back;
            }
            // The cap lies just above 100 on purpose: an outlived particle still passes the test
            // for more than 100 percent that removes it below.
            buffer.agePercent[i] = std::min(buffer.agePercent[i] + h[k] * 100.0f * buffer.invStartLifetime[i], 100.00001f);
            // The speed modifier slows or speeds the movement only; age and rotation advance by
            // the plain h.
            const float factor = buffer.hasSpeedModifier ? buffer.speedModifier[i] * h[k] : h[k];
            for (int axis = 0; axis < 3; ++axis)
                buffer.position[axis][i] += (buffer.velocity[axis][i] + buffer.animatedVelocity[axis][i]) * factor;
            if (buffer.hasRotationalSpeed)
                for (int axis = buffer.has3DRotation ? 0 : 2; axis < 3; ++axis)
                    buffer.rotation[axis][i] += buffer.rotationalSpeed[axis][i] * h[k];
        }
        // Collisions are handled once the particle has moved, and birth sub-emitters after that.
        if (modules.collision.enabled)
            CollisionModule::Update(job, buffer, group, e, h);
        if (modules.sub.enabled)
            EmitBirthSubEmitters(job, buffer, group, std::min(e, buffer.GetParticleCount()), h);
    }
    // The velocity module's linear term of the new particles: its integral over their age.
    if (system.m_Modules.velocity.enabled)
        system.m_Modules.velocity.UpdateNewParticles(system.m_ReadOnlyState, system.m_State, buffer, start,
                                                     std::min(start + n, end));
    // Particles born already dead (their share of the step outlasts their lifetime).
    size_t live = buffer.GetParticleCount();
    // A lifetime of 0.01 with 0.02 of the step behind it would be at 200 percent, is held just
    // above 100 and dies here. The index does not advance after a kill, because slot i may then
    // hold another particle that has not been tested.
    for (size_t i = start; i < live;)
    {
        if (buffer.agePercent[i] > 100.0f)
        {
            KillParticleWithSubEmitters(job, buffer, i, live);
            buffer.Resize(live);
            if (n > 0)
                --n;
            continue;
        }
        ++i;
    }
    // Sizes are updated last, once the removals have settled which particle sits in which slot.
    UpdateSizes(system, buffer, start, std::min(start + n, buffer.GetParticleCount()));
}

// Turns the directions in velocity into velocities, so it must run just once per new particle. It
// takes at most four particles at a time, with u holding one curve time per lane.
void ParticleSystem::ApplyStartSpeed(ParticleSystem& system, ParticleBuffer& buffer, size_t first, size_t end,
                                     const Vector3f& emitterVelocity, const float* u, bool applySpeed, bool notLocal)
{
    if (applySpeed)
    {
        const MinMaxCurve& speed = system.m_Modules.initial.startSpeed;
        for (size_t i = first; i < end; ++i)
        {
            // The speed's random value derives from the particle's seed and does not advance the
            // shared generator. A negative speed sends the particle backwards along its direction.
            const float s = speed.Evaluate(u[(i - first) & 3], ParticleRandom01(buffer.randomSeed[i] + 0x96AA4DE3u));
            for (int axis = 0; axis < 3; ++axis)
                buffer.velocity[axis][i] *= s;
        }
    }
    // A system's own emissions inherit the emitter's motion unless it simulates in local space.
    const InheritVelocityModule& inherit = system.m_Modules.inheritVelocity;
    // Inheritance follows the scaling, so the start speed does not multiply the inherited part. It
    // also applies when applySpeed is false and the velocity came from the request.
    if (inherit.enabled && notLocal)
        InheritVelocityAtBirth(inherit, buffer, first, end, emitterVelocity, u);
}

// Closes the gap between the old count a and the padded start s, then applies the ring-buffer
// mode. Callers pass the s, a and n that ReserveNewParticles produced, with n lowered by any
// deaths since.
void ParticleSystem::PlaceNewParticles(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t s, size_t a, size_t n,
                                       int32_t maxParticles)
{
    ParticleSystem& system = *job.system;
    if (s != a)
    {
        // Only the last new particles move, at most three, since order does not matter here. With
        // a 5, s 8 and n 6, slots 11 to 13 go to 5 to 7 and the count becomes 11; with n 2, slots
        // 8 and 9 go to 5 and 6.
        const size_t moved = std::min(n, s - a);
        const size_t from = s + n - moved;
        const size_t to = std::min(buffer.GetParticleCount(), s + n);
        for (size_t i = from, slot = a; i < to; ++i, ++slot)
            buffer.CopyParticle(slot, i);
    }
    buffer.Resize(a + n);
    const int32_t mode = system.m_ReadOnlyState.ringBufferMode;
    const size_t m = static_cast<size_t>(std::max(maxParticles, 0));
    // Without a ring buffer the limit was already applied when the slots were reserved. With one,
    // replacement begins only when the count exceeds the limit.
    if (mode == 0 || buffer.GetParticleCount() <= m)
        return;
    int32_t& ring = system.m_State.ringIndex;
    if (mode == 1)
    {
        // A limit of 0 leaves no slot to replace and would make the modulo below divide by zero,
        // so every particle dies here with its death sub-emitters.
        if (m == 0)
        {
            for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
                TriggerDeathSubEmitters(job, buffer, i);
            ring = 0;
            buffer.Resize(0);
            return;
        }
        for (size_t i = m; i < buffer.GetParticleCount(); ++i)
        {
            // The death sub-emitters must fire before the copy, while the slot still holds the
            // replaced particle. With a limit of 100, a count of 103 and ring at 98, slots 98, 99
            // and 0 are replaced and ring ends at 1, where the next emission goes on.
            TriggerDeathSubEmitters(job, buffer, static_cast<size_t>(ring));
            buffer.CopyParticle(static_cast<size_t>(ring), i);
            ring = static_cast<int32_t>((static_cast<size_t>(ring) + 1) % m);
        }
        buffer.Resize(m);
        return;
    }
    if (m == 0)
    {
        ring = 0;
        return;
    }
    // In the remaining mode the new particles swap places with those at the ring position, so the
    // replaced ones end up behind and stay in the buffer. The swap needs one spare slot past the
    // end, which is why the buffer grows by one and shrinks again afterwards.
    const size_t oldEnd = buffer.GetParticleCount();
    const size_t scratch = oldEnd;
    buffer.Reserve((oldEnd + 1 + 31) & ~size_t(31));
    buffer.Resize(oldEnd + 1);
    for (size_t i = a; i < oldEnd; ++i)
    {
        buffer.CopyParticle(scratch, i);
        buffer.CopyParticle(i, static_cast<size_t>(ring));
        buffer.CopyParticle(static_cast<size_t>(ring), scratch);
        ring = static_cast<int32_t>((static_cast<size_t>(ring) + 1) % m);
    }
    buffer.Resize(oldEnd);
}

// Records an emission as batches instead of creating particles. Of the n particles, k come from
// the rate and the others from bursts; h is the length of the sub-step.
void ParticleSystem::QueueEmission(ParticleSystem& system, uint64_t k, uint64_t n, float t, float h)
{
    if (n == 0)
        return;
    ParticleRuntimeState& state = system.m_State;
    int64_t queued = 0;
    for (const EmissionBatch& batch : state.emissionQueue)
        queued += batch.count;
    const int64_t count = static_cast<int64_t>(std::min<uint64_t>(n, 1u << 30));
    // The limit counts what is already queued: with a maximum of 100 and 95 queued, a request for
    // 10 is allowed 5. If the queue already exceeds the limit, the result is negative and nothing
    // is added.
    const int64_t allowed =
        system.m_ReadOnlyState.ringBufferMode == 0
            ? std::min<int64_t>(count + queued, std::max(system.m_Modules.initial.maxNumParticles, 0)) - queued
            : count;
    if (allowed <= 0)
        return;
    const int64_t dropped = count - allowed;
    const int64_t rate = static_cast<int64_t>(std::min<uint64_t>(k, 1u << 30));
    // Rate particles are dropped first. If 5 of 10 are dropped and 8 of the 10 were from the rate,
    // 3 rate particles and both burst particles remain.
    const int64_t kept = dropped < rate ? rate - dropped : 0;
    // Spacing is a share of the sub-step, so multiplying by h gives the time between two births.
    const float carry = state.emission.carry, spacing = state.emission.spacing, interval = spacing * h;
    const ShapeModule& shape = system.m_Modules.shape;
    // Bursts leave at the end of the sub-step, as the steps start them: their batch is new.
    EmissionBatch batch{t, 0.0f, carry, interval, static_cast<int32_t>(allowed - kept), 0, spacing,
                        shape.arcPositionStart, shape.arcPositionEnd, shape.radiusPositionStart,
                        shape.radiusPositionEnd};
    if (allowed - kept > 0)
        state.emissionQueue.push_back(batch);
    if (kept > 0)
    {
        // The same record serves for the rate particles, with only the counts changed. A
        // spreadCount equal to the count spreads them all over the sub-step, while the burst batch
        // keeps 0.
        batch.count = static_cast<int32_t>(kept);
        batch.spreadCount = static_cast<uint64_t>(kept);
        state.emissionQueue.push_back(batch);
    }
}

void ParticleSystem::Emit(int count)
{
    if (count <= 0)
        return;
    // Jobs work on the same buffer and runtime state through their pointers, so they are
    // synchronised before anything here is read or changed.
    SyncJobs(*this, false);
    EnsureStarted();
    EnsureArrays();
    ParticleRuntimeState& state = m_State;
    // UpdateEmitterMatrices overwrites these values with the emitter's current ones, which this
    // emission needs. They are kept and put back afterwards, so that an Emit between two updates
    // does not disturb what the next update finds.
    const Matrix4x4f simulationToWorld = state.simulationToWorld, worldToSimulation = state.worldToSimulation;
    const Matrix3x3f rotation = state.emitterRotationMatrix;
    const Vector3f hierarchyScale = state.hierarchyScale, emitterScale = state.emitterScale;
    UpdateEmitterMatrices();
    ParticleUpdateJob job;
    job.system = this;
    job.readOnlyState = &m_ReadOnlyState;
    job.runtimeState = &m_State;
    m_Modules.shape.PrepareEmission(this);
    // A rate count of 0 and a step of 0 make every particle a burst particle born right now: it is
    // not aged or moved, and its curves are read at the current time. The shape's emission data
    // must be prepared before this call and released after it.
    EmitParticles(job, *m_Particles, 0, static_cast<uint64_t>(count), state.time, 0.0f, 0.0f);
    m_Modules.shape.ReleaseEmissionData();
    state.simulationToWorld = simulationToWorld;
    state.worldToSimulation = worldToSimulation;
    state.emitterRotationMatrix = rotation;
    state.hierarchyScale = hierarchyScale;
    state.emitterScale = emitterScale;
    if (!IsPlaying())
        UpdateBounds();
}

void ParticleSystem::EmitParticlesExternal(const ParticleEmitParams& params, int count)
{
    if (count <= 0)
        return;
    SyncJobs(*this, false);
    ParticleRuntimeState& state = m_State;
    // Particles with requested values need not follow the settings, so bounds derived from the
    // settings alone could miss them. With this flag set, UpdateBounds measures the particles
    // themselves.
    state.settingsDirty = true;
    EnsureStarted();
    EnsureArrays();
    UpdateEmitterMatrices();
    ParticleBuffer& buffer = *m_Particles;
    const ParticleSystemParticle& given = params.particle;
    // Optional arrays are enabled before slots are reserved and records written, so that the
    // requested values have somewhere to go.
    if (given.rotationalSpeed.x != 0.0f || given.rotationalSpeed.y != 0.0f || given.rotationalSpeed.z != 0.0f)
        buffer.EnableRotationalSpeed();
    if (given.flags & kParticleFlag3DRotation)
    {
        buffer.Enable3DRotation();
        // Notes in the runtime state that a request, and not the settings, brought in 3D rotation;
        // the size flag below does the same.
        state.external3DRotation = true;
    }
    if (given.flags & kParticleFlag3DSize)
    {
        buffer.Enable3DSize();
        state.external3DSize = true;
    }
    if (given.flags & kParticleFlagMeshIndex)
        buffer.EnableMeshIndex();
    if (given.axisOfRotation.x != 0.0f || given.axisOfRotation.y != 0.0f || given.axisOfRotation.z != 0.0f)
        buffer.EnableAxisOfRotation();

    const bool world = m_ReadOnlyState.moveWithTransform == kParticleSystemSimulationSpaceWorld;
    const Matrix4x4f& emitter = world ? state.emitterToSimulation : Matrix4x4f::identity;
    InitialModule& initial = m_Modules.initial;
    const float t = m_ReadOnlyState.lengthInSec > 0.0f ? state.time / m_ReadOnlyState.lengthInSec : 0.0f;
    dynamic_array<ParticleSystemParticle> records(kMemTempAlloc);
    // The number of records is a multiple of four because draw fills whole groups: a count of 5
    // makes 8 records. They are made before the particle limit is applied, so fewer of them may be
    // used.
    records.resize_initialized(RoundUp4(static_cast<size_t>(count)), given);
    // What the request does not give comes from the settings, property by property.
    for (ParticleSystemParticle& record : records)
    {
        record.emitterVelocity = world ? state.emitterVelocity : Vector3f(0.0f, 0.0f, 0.0f);
        if (!params.positionSet)
            record.position = emitter.GetPosition();
        // As in the start values, this is only a direction, and the later ApplyStartSpeed call
        // multiplies the speed into it. A requested velocity is left unscaled there.
        if (!params.velocitySet)
            record.velocity = emitter.GetAxisZ();
        if (!params.axisOfRotationSet && buffer.hasAxisOfRotation)
            record.axisOfRotation = Vector3f(0.0f, 0.0f, 1.0f);
        if (!params.rotationalSpeedSet)
            record.rotationalSpeed = Vector3f(0.0f, 0.0f, 0.0f);
        if (!params.meshIndexSet)
            record.meshIndex = -1;
    }
    float r[4];
    // Applies one random step to each group of four records. A property given by the request skips
    // its draw, so the values of the properties after it change as well.
    auto draw = [&](auto&& apply) {
        for (size_t group = 0; group < records.size(); group += 4)
        {
            initial.random.GetFloat(r);
            for (size_t k = 0; k < 4; ++k)
                apply(records[group + k], r[k]);
        }
    };
    if (!params.rotationSet)
    {
        if (buffer.has3DRotation)
        {
            draw([&](ParticleSystemParticle& p, float v) { p.rotation.x = initial.startRotationX.Evaluate(t, v); });
            draw([&](ParticleSystemParticle& p, float v) { p.rotation.y = initial.startRotationY.Evaluate(t, v); });
        }
        else
            for (ParticleSystemParticle& p : records)
                p.rotation.x = p.rotation.y = 0.0f;
        draw([&](ParticleSystemParticle& p, float v) { p.rotation.z = initial.startRotation.Evaluate(t, v); });
    }
    if (!params.startSizeSet)
    {
        draw([&](ParticleSystemParticle& p, float v) { p.startSize.x = initial.startSize.Evaluate(t, v); });
        if (buffer.has3DSize)
        {
            draw([&](ParticleSystemParticle& p, float v) { p.startSize.y = initial.startSizeY.Evaluate(t, v); });
            draw([&](ParticleSystemParticle& p, float v) { p.startSize.z = initial.startSizeZ.Evaluate(t, v); });
        }
        else
            for (ParticleSystemParticle& p : records)
                p.startSize.y = p.startSize.z = p.startSize.x;
    }
    if (!params.startColorSet)
        draw([&](ParticleSystemParticle& p, float v) { p.color = PackColor(initial.startColor.Evaluate(t, v)); });
    if (!params.randomSeedSet)
    {
        for (size_t group = 0; group < records.size(); group += 4)
        {
            uint32_t seeds[4];
            initial.random.Get(seeds);
            for (size_t k = 0; k < 4; ++k)
                records[group + k].randomSeed = seeds[k];
        }
    }
    // A requested start lifetime also becomes the remaining lifetime, so the particle begins at
    // age 0.
    if (params.startLifetimeSet)
        for (ParticleSystemParticle& p : records)
            p.lifetime = p.startLifetime;
    else
        draw([&](ParticleSystemParticle& p, float v) {
            p.startLifetime = p.lifetime = std::max(initial.startLifetime.Evaluate(t, v), 0.00001f);
        });
    for (ParticleSystemParticle& p : records)
    {
        // A start lifetime of 0 (or below) from the request would divide by zero in the buffer.
        p.startLifetime = std::max(p.startLifetime, 0.00001f);
        // More time left than the start lifetime would amount to a negative age.
        p.lifetime = std::min(p.lifetime, p.startLifetime);
        // This maximum only grows here, and UpdateBounds uses it as the least size margin, so
        // particles larger than the settings allow still fit in the box.
        state.maxExternalSize = std::max({state.maxExternalSize, p.startSize.x, p.startSize.y, p.startSize.z});
    }
    size_t n = static_cast<size_t>(count), old = 0;
    const size_t start = ReserveNewParticles(*this, buffer, n, old);
    if (n > 0)
    {
        buffer.WriteRecords(records.data(), n, start);
        // The padding slots take the first record, so the four-lane passes that follow read real
        // values there.
        for (size_t i = start + n; i < buffer.GetParticleCount(); ++i)
            buffer.WriteRecords(records.data(), 1, i);
        ShapeModule& shape = m_Modules.shape;
        if (shape.enabled && (!params.positionSet || params.applyShapeToPosition))
        {
            shape.PrepareEmission(this);
            // A velocity the request gives is kept; the shape only moves such particles.
            ShapeModule::Emit(shape, m_ReadOnlyState, state, buffer, ParticleEmitTiming{}, Matrix3x3f(emitter), start,
                              !params.axisOfRotationSet, n);
            shape.ReleaseEmissionData();
            // The shape may overwrite the velocities, so the requested ones are written back.
            // Padding slots take the last granted record through the clamped index.
            if (params.velocitySet)
                for (size_t i = start; i < buffer.GetParticleCount(); ++i)
                    for (int axis = 0; axis < 3; ++axis)
                        buffer.velocity[axis][i] = (&records[std::min(i - start, n - 1)].velocity.x)[axis];
        }
        if (m_Modules.lights.enabled)
            m_Modules.lights.FlagNewParticles(buffer, start, n);
        float u[4];
        std::fill(u, u + 4, t);
        for (size_t group = start; group < buffer.GetParticleCount(); group += 4)
            ApplyStartSpeed(*this, buffer, group, std::min(group + 4, buffer.GetParticleCount()), state.emitterVelocity,
                            u, !params.velocitySet, world);
    }
    ParticleUpdateJob job;
    job.system = this;
    job.readOnlyState = &m_ReadOnlyState;
    job.runtimeState = &m_State;
    // This also runs when nothing was granted, to set the buffer back to its old count.
    PlaceNewParticles(job, buffer, start, old, n, initial.maxNumParticles);
    if (!IsPlaying())
        UpdateBounds();
}

void ParticleSystem::EmitParticleExternal(const ParticleSystemParticle& given)
{
    SyncJobs(*this, false);
    ParticleRuntimeState& state = m_State;
    state.settingsDirty = true;
    ParticleSystemParticle record = given;
    record.startLifetime = std::max(record.startLifetime, 0.00001f);
    record.lifetime = std::min(record.lifetime, record.startLifetime);
    state.maxExternalSize = std::max({state.maxExternalSize, record.startSize.x, record.startSize.y, record.startSize.z});
    // The negated comparison rejects a NaN lifetime as well as 0 and below, before the system is
    // started or an array is enabled.
    if (!(record.lifetime > 0.0f))
        return;
    EnsureStarted();
    EnsureArrays();
    ParticleBuffer& buffer = *m_Particles;
    if (record.flags & kParticleFlag3DRotation)
    {
        buffer.Enable3DRotation();
        state.external3DRotation = true;
    }
    if (record.flags & kParticleFlag3DSize)
    {
        buffer.Enable3DSize();
        state.external3DSize = true;
    }
    const size_t a = buffer.GetParticleCount();
    size_t n = 1, old = 0;
    // Called for the limit and the capacity only; its padded start is not used. The particle goes
    // straight behind the live ones, so there is no gap to close. With 5 live, the buffer grows to
    // 12, is cut to 8, has slots 5 to 7 filled and ends at 6.
    ReserveNewParticles(*this, buffer, n, old);
    if (n == 0)
    {
        buffer.Resize(a);
        return;
    }
    const bool world = m_ReadOnlyState.moveWithTransform == kParticleSystemSimulationSpaceWorld;
    record.emitterVelocity = world ? state.emitterVelocity : Vector3f(0.0f, 0.0f, 0.0f);
    buffer.Resize(RoundUp4(a + 1));
    // The record is repeated up to the end of its group of four, so the unused lanes hold real
    // values when the count is cut to a + 1.
    for (size_t i = a; i < buffer.GetParticleCount(); ++i)
    {
        buffer.WriteRecords(&record, 1, i);
        // A record carries no noise: the particle starts without any, as emitted ones do.
        for (int axis = 0; axis < 3; ++axis)
        {
            if (buffer.hasNoiseSum)
                buffer.noiseSum[axis][i] = 0.0f;
            if (buffer.hasNoiseSample)
                buffer.noiseSample[axis][i] = 0.0f;
        }
    }
    if (m_Modules.lights.enabled)
        m_Modules.lights.FlagNewParticles(buffer, a, 1);
    buffer.Resize(a + 1);
    // New particles may lie outside the previous box, so a system that is not playing has its
    // bounds renewed at once.
    if (!IsPlaying())
        UpdateBounds();
}
