// The closed-form (procedural) update: instead of stepping particles, the sub-steps record
// emission batches and age them, and every particle is then rebuilt from its batch in one
// analytic placement (start values, the shape's position and direction, start speed and gravity
// over its age, then the integrals of the rotation, velocity and force modules). Used by the
// fast-forward of a restarting Simulate (prewarm) of systems whose settings allow it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Modules/ParticleSystem/Modules/ForceModule.h"
#include "Modules/ParticleSystem/Modules/RotationModule.h"
#include "Modules/ParticleSystem/Modules/VelocityModule.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleUpdateJob.h"
#include "Runtime/Math/Color.h"

namespace
{
// What the placement needs of each particle a batch wrote: its age in seconds and the
// normalised cycle time of its emission.
struct ProceduralBirth
{
    float age;
    float normalisedTime;
};

uint32_t PackProceduralColor(const ColorRGBA32& c)
{
    uint32_t packed = 0;
    std::memcpy(&packed, &c, sizeof(packed));
    return packed;
}

// The particles of one batch at the write index, four at a time: lifetime first (a group whose
// particles would all be dead by now is skipped after that draw, unless keepDead asks for every
// group, as the shape's emission over the batch does), then seed, sizes, rotations and colour.
// The batch never adds more than its count. Returns whether any particle written is alive.
bool StartValuesBatchKernel(InitialModule& initial, float duration, ParticleBuffer& buffer,
                            const Matrix4x4f& emitter, const Vector3f& emitterVelocity, const EmissionBatch& batch,
                            bool keepDead, size_t& writeIndex, dynamic_array<ProceduralBirth>& births)
{
    bool batchAlive = false;
    Vector3f forward = emitter.GetAxisZ();
    const float lengthSquared = Dot(forward, forward);
    forward = lengthSquared > 1e-30f ? forward / std::sqrt(lengthSquared) : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f origin = emitter.GetPosition();
    const float t = duration > 0.0f ? batch.time / duration : 0.0f;
    SimdRandom& random = initial.random;
    int64_t remaining = batch.count;
    for (uint64_t group = 0; remaining > 0; group += 4, remaining -= 4)
    {
        float r[4];
        random.GetFloat(r);
        float lifetime[4], extra[4];
        bool anyAlive = false;
        for (int k = 0; k < 4; ++k)
        {
            const uint64_t lane = group + static_cast<uint64_t>(k);
            extra[k] = lane < batch.spreadCount ? batch.interval * (batch.offset + static_cast<float>(lane)) : 0.0f;
            lifetime[k] = std::max(initial.startLifetime.Evaluate(t, r[k]), 0.000001f);
            anyAlive = anyAlive || lifetime[k] - batch.age - extra[k] > 0.0f;
        }
        batchAlive = batchAlive || anyAlive;
        if (!anyAlive && !keepDead)
            continue;
        uint32_t seeds[4];
        random.Get(seeds);
        const size_t lanes = static_cast<size_t>(std::min<int64_t>(4, remaining));
        float size[4], sy[4], sz[4], rz[4], rx[4] = {}, ry[4] = {}, sign[4];
        random.GetFloat(r);
        for (int k = 0; k < 4; ++k)
            size[k] = sy[k] = sz[k] = std::max(initial.startSize.Evaluate(t, r[k]), 0.0f);
        if (buffer.has3DSize && initial.size3D)
        {
            random.GetFloat(r);
            for (int k = 0; k < 4; ++k)
                sy[k] = std::max(initial.startSizeY.Evaluate(t, r[k]), 0.0f);
            random.GetFloat(r);
            for (int k = 0; k < 4; ++k)
                sz[k] = std::max(initial.startSizeZ.Evaluate(t, r[k]), 0.0f);
        }
        random.GetFloat(r);
        for (int k = 0; k < 4; ++k)
        {
            sign[k] = ParticleRandom01(seeds[k] + 0xFF2BB1A4u) > initial.randomizeRotationDirection ? 1.0f : -1.0f;
            rz[k] = initial.startRotation.Evaluate(t, r[k]) * sign[k];
        }
        if (buffer.has3DRotation && initial.rotation3D)
        {
            random.GetFloat(r);
            for (int k = 0; k < 4; ++k)
                rx[k] = initial.startRotationX.Evaluate(t, r[k]) * sign[k];
            random.GetFloat(r);
            for (int k = 0; k < 4; ++k)
                ry[k] = initial.startRotationY.Evaluate(t, r[k]) * sign[k];
        }
        float colorR[4];
        random.GetFloat(colorR);
        for (size_t k = 0; k < lanes; ++k)
        {
            const size_t i = writeIndex + k;
            buffer.randomSeed[i] = seeds[k];
            for (int axis = 0; axis < 3; ++axis)
            {
                buffer.position[axis][i] = (&origin.x)[axis];
                buffer.velocity[axis][i] = (&forward.x)[axis];
                buffer.animatedVelocity[axis][i] = 0.0f;
            }
            const float left = lifetime[k] - batch.age - extra[k];
            buffer.invStartLifetime[i] = 1.0f / lifetime[k];
            buffer.agePercent[i] = std::max(1.0f - left / lifetime[k], 0.0f) * 100.0f;
            buffer.startSize[0][i] = size[k];
            if (buffer.hasSize)
                buffer.size[0][i] = size[k];
            if (buffer.has3DSize)
            {
                buffer.startSize[1][i] = sy[k];
                buffer.startSize[2][i] = sz[k];
                if (buffer.hasSize)
                {
                    buffer.size[1][i] = sy[k];
                    buffer.size[2][i] = sz[k];
                }
            }
            buffer.rotation[2][i] = rz[k];
            if (buffer.has3DRotation)
            {
                buffer.rotation[0][i] = rx[k];
                buffer.rotation[1][i] = ry[k];
            }
            if (buffer.hasRotationalSpeed)
                for (int axis = buffer.has3DRotation ? 0 : 2; axis < 3; ++axis)
                    buffer.rotationalSpeed[axis][i] = 0.0f;
            if (buffer.hasEmitterVelocity)
                for (int axis = 0; axis < 3; ++axis)
                    buffer.emitterVelocity[axis][i] = (&emitterVelocity.x)[axis];
            if (buffer.hasNoiseSum)
                for (int axis = 0; axis < 3; ++axis)
                    buffer.noiseSum[axis][i] = 0.0f;
            if (buffer.hasNoiseSample)
                for (int axis = 0; axis < 3; ++axis)
                    buffer.noiseSample[axis][i] = 0.0f;
            if (buffer.hasSpeedModifier)
                buffer.speedModifier[i] = 1.0f;
            if (buffer.hasAxisOfRotation)
            {
                buffer.axisOfRotation[0][i] = 0.0f;
                buffer.axisOfRotation[1][i] = 0.0f;
                buffer.axisOfRotation[2][i] = 1.0f;
            }
            for (int a = 0; a < buffer.emitAccumulatorCount; ++a)
                buffer.emitAccumulator[a][i] = 0.0f;
            buffer.color[i] = PackProceduralColor(initial.startColor.Evaluate(t, colorR[k]));
            births.push_back(ProceduralBirth{batch.age + extra[k], t});
        }
        writeIndex += lanes;
    }
    return batchAlive;
}

// The shape's positions and directions for the batch just written from start to the write
// index, as that batch's sub-step emitted them: its loop positions and the spread of its rate
// particles over the step; the new particles' velocities become the shape's directions.
void ShapeBatchEmission(ParticleSystem& system, ParticleBuffer& buffer, const EmissionBatch& batch, size_t start,
                        size_t writeIndex)
{
    ShapeModule& shape = system.GetModules().shape;
    const float saved[4] = {shape.arcPositionStart, shape.arcPositionEnd, shape.radiusPositionStart,
                            shape.radiusPositionEnd};
    shape.arcPositionStart = batch.arcPositionStart;
    shape.arcPositionEnd = batch.arcPositionEnd;
    shape.radiusPositionStart = batch.radiusPositionStart;
    shape.radiusPositionEnd = batch.radiusPositionEnd;
    // The shape reads and writes whole groups up to the buffer's count: the batch alone is in it.
    const size_t count = buffer.GetParticleCount();
    buffer.Resize(writeIndex);
    const ParticleEmitTiming timing{batch.spreadCount > 0 ? batch.spacing : 0.0f, batch.offset};
    // The closed form runs in local space only: the emitter matrix is the identity.
    ShapeModule::Emit(shape, system.GetReadOnlyState(), system.GetRuntimeState(), buffer, timing,
                      Matrix3x3f::identity, start, true, writeIndex - start);
    buffer.Resize(count);
    shape.arcPositionStart = saved[0];
    shape.arcPositionEnd = saved[1];
    shape.radiusPositionStart = saved[2];
    shape.radiusPositionEnd = saved[3];
}
} // namespace

bool ParticleSystem::CanSimulateProcedurally() const
{
    const ParticleSystemModules& m = m_Modules;
    if (m_ReadOnlyState.moveWithTransform != kParticleSystemSimulationSpaceLocal ||
        m_ReadOnlyState.stopAction != kParticleSystemStopActionNone ||
        m.emission.GetEmissionData().rateOverDistance.scalar != 0.0f)
        return false;
    // A ring buffer keeps particles past their lifetime or loops their age until new ones take
    // their slots, which placing each particle by its age alone cannot do.
    if (m_ReadOnlyState.ringBufferMode != 0)
        return false;
    // Modules whose effect depends on the step or on the world.
    if (m.externalForces.enabled || m.clampVelocity.enabled || m.rotationBySpeed.enabled || m.collision.enabled ||
        m.trigger.enabled || m.sub.enabled || m.noise.enabled)
        return false;
    // The closed form makes no lights. Mesh-based shapes emit from data resolved only while an
    // emission is prepared, and their emission bounds come from it: such systems step, so a
    // prewarm shows what playing would.
    if (m.lights.enabled || (m.shape.enabled && m.shape.IsMeshType()))
        return false;
    if (m.initial.gravityModifier.GetMode() != kMinMaxStateScalar || std::isinf(m.initial.startLifetime.scalar))
        return false;
    // Per-particle trails record the path step by step; ribbons only join the particles.
    if (m.trail.enabled && m.trail.mode != 1)
        return false;
    if (m.rotation.enabled &&
        !(m.rotation.curve.IsIntegrable() &&
          (!m.rotation.separateAxes || (m.rotation.x.IsIntegrable() && m.rotation.y.IsIntegrable()))))
        return false;
    if (m.velocity.enabled)
    {
        const VelocityModule& v = m.velocity;
        if (!v.x.IsIntegrable() || !v.y.IsIntegrable() || !v.z.IsIntegrable())
            return false;
        // The orbit and radial push depend on where the particle is at each step; a random
        // pick between two orbit values runs even with the scalars at 0.
        const MinMaxCurveMode orbitalMode = v.orbitalX.GetMode();
        if (v.orbitalX.scalar != 0.0f || v.orbitalY.scalar != 0.0f || v.orbitalZ.scalar != 0.0f ||
            v.radial.scalar != 0.0f || orbitalMode == kMinMaxStateTwoCurves || orbitalMode == kMinMaxStateTwoScalars)
            return false;
        // The speed modifier scales each step's motion, which the integral does not follow.
        if (v.NeedsSpeedModifier())
            return false;
    }
    if (m.force.enabled &&
        (m.force.randomizePerFrame || !m.force.x.IsIntegrable() || !m.force.y.IsIntegrable() ||
         !m.force.z.IsIntegrable()))
        return false;
    return true;
}

void ParticleSystem::ProceduralUpdate(ParticleUpdateJob& job, ParticleBuffer& buffer)
{
    ParticleSystem& system = *job.system;
    ParticleRuntimeState& state = system.m_State;
    const ParticleSystemReadOnlyState& settings = system.m_ReadOnlyState;
    dynamic_array<EmissionBatch>& queue = state.emissionQueue;
    if (queue.empty())
        return;
    InitialModule& initial = system.m_Modules.initial;
    const bool world = settings.moveWithTransform == kParticleSystemSimulationSpaceWorld;
    const Vector3f gravity = initial.GetGravity() * initial.gravityModifier.scalar;
    const Vector3f g = world ? gravity : state.worldToSimulation.MultiplyVector3(gravity);
    const bool notLocal = settings.moveWithTransform != kParticleSystemSimulationSpaceLocal;
    const Matrix4x4f& emitter = notLocal ? state.emitterToSimulation : Matrix4x4f::identity;
    const Vector3f emitterVelocity = notLocal ? state.emitterVelocity : Vector3f(0.0f, 0.0f, 0.0f);

    int64_t total = 0;
    for (const EmissionBatch& batch : queue)
        total += std::max(batch.count, 0);
    const size_t count = static_cast<size_t>(total);
    // Room for the last group's padding lanes as well.
    buffer.Reserve((count + 34) & ~size_t(31));
    buffer.Resize(count);

    dynamic_array<ProceduralBirth> births(kMemTempJobAlloc);
    births.reserve(count);
    // Whether each batch, or any after it, still holds a live particle.
    dynamic_array<uint8_t> aliveFrom(kMemTempJobAlloc);
    aliveFrom.resize_initialized(queue.size(), static_cast<uint8_t>(0));
    const bool shaped = system.m_Modules.shape.enabled;
    size_t writeIndex = 0;
    for (size_t b = 0; b < queue.size(); ++b)
    {
        const EmissionBatch& batch = queue[b];
        const size_t start = writeIndex;
        // With a shape every group is written, dead or not, so that the shape's emission sees the
        // whole batch in order (its spread modes place particles by their index in the batch).
        aliveFrom[b] = StartValuesBatchKernel(initial, settings.lengthInSec, buffer, emitter, emitterVelocity, batch,
                                              shaped, writeIndex, births)
                           ? 1
                           : 0;
        if (shaped && writeIndex > start)
            ShapeBatchEmission(system, buffer, batch, start, writeIndex);
    }
    for (size_t b = queue.size(); b-- > 1;)
        aliveFrom[b - 1] = aliveFrom[b - 1] | aliveFrom[b];
    buffer.Resize(writeIndex);
    // Batches with no live particle and none after them are spent: every particle they could
    // still hold is dead. Walked from the end, so that a batch moved in was already looked at.
    for (size_t i = queue.size(); i-- > 0;)
    {
        if (aliveFrom[i] != 0)
            continue;
        queue[i] = queue.back();
        queue.resize_uninitialized(queue.size() - 1);
    }

    // Start speed along the emission direction and gravity over each particle's age.
    const MinMaxCurve& speed = initial.startSpeed;
    for (size_t i = 0; i < writeIndex; ++i)
    {
        const ProceduralBirth& birth = births[i];
        const float s = speed.Evaluate(birth.normalisedTime, ParticleRandom01(buffer.randomSeed[i] + 0x96AA4DE3u));
        const float a = birth.age;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float u = s * buffer.velocity[axis][i];
            const float ga = (&g.x)[axis] * a;
            buffer.position[axis][i] += 0.5f * ga * a + a * u;
            buffer.velocity[axis][i] = ga + u;
        }
    }

    // The dead go, as in the step's removal: lanes 3 down to 0, a group looked at again after a
    // removal moved the last particle into it.
    size_t live = buffer.GetParticleCount();
    for (size_t group = 0; group < live;)
    {
        bool removed = false;
        for (int lane = 3; lane >= 0; --lane)
        {
            const size_t i = group + static_cast<size_t>(lane);
            if (i >= live || !(buffer.agePercent[i] > 100.0f))
                continue;
            --live;
            if (i != live)
                buffer.CopyParticle(i, live);
            removed = true;
        }
        if (!removed)
            group += 4;
    }
    buffer.Resize(live);
    // The modules' closed forms over each particle's whole age.
    ParticleSystemModules& modules = system.m_Modules;
    if (modules.rotation.enabled)
        RotationIntegralKernel(modules.rotation, buffer, initial.randomizeRotationDirection);
    if (modules.velocity.enabled)
        modules.velocity.UpdateNewParticles(settings, state, buffer, 0, live);
    if (modules.force.enabled)
        ForceIntegralKernel(modules.force, settings, state, buffer);
    UpdateSizes(system, buffer, 0, live);
}
