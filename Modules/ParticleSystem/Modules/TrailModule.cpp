/*
 * Keeps a ring of timed positions for particles that leave trails and drops points that outlive
 * the trail lifetime. TrailPointKernel does this on a clock held in the module, within limits that
 * Transfer has clamped, and asks GetTrailLifetime how long a particle's points last. Transfer does
 * not touch recorded points: it raises resetPending when the mode or space changes, and the next
 * TrailPointKernel call empties the rings before it records anything.
 */
#include "Modules/ParticleSystem/Modules/TrailModule.h"
#include <algorithm>
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/ParticleRuntimeState.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Modules/ParticleSystem/ParticleUpdateJob.h"

namespace
{
// Transfers the curve first and then holds both scalars to 0..1, so a stored 1.5 loads as 1.
// RebuildOptimized comes last because it has to see the final scalars.
template <class TransferFunction>
void TransferTrailCurve01(MinMaxCurve& curve, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(curve, name);
    curve.scalar = particle_clamp::Within(curve.scalar, 0.0f, 1.0f);
    curve.minScalar = particle_clamp::Within(curve.minScalar, 0.0f, 1.0f);
    curve.RebuildOptimized();
}
} // namespace

TrailModule::TrailModule(MemLabelId label)
    : lifetime(label), colorOverLifetime(label), widthOverTrail(label), colorOverTrail(label)
{
    SetDefaults();
}

void TrailModule::SetDefaults()
{
    enabled = false;
    mode = 0;
    ratio = 1.0f;
    lifetime.Reset(kMinMaxStateScalar, 1.0f);
    minVertexDistance = 0.2f;
    textureMode = 0;
    ribbonCount = 1;
    shadowBias = 0.5f;
    worldSpace = false;
    dieWithParticles = true;
    sizeAffectsWidth = true;
    sizeAffectsLifetime = false;
    inheritParticleColor = true;
    generateLightingData = false;
    splitSubEmitterRibbons = false;
    attachRibbonsToTransform = false;
    colorOverLifetime.Reset(kMinMaxGradientColor);
    widthOverTrail.Reset(kMinMaxStateScalar, 1.0f);
    colorOverTrail.Reset(kMinMaxGradientColor);
    resetPending = false;
    trailClock = 0.0f;
}

template <class TransferFunction>
void TrailModule::Transfer(TransferFunction& transfer)
{
    // Taken before the transfer for the comparison at the end. Writing leaves values that are
    // already in range unchanged and so asks for no reset.
    const int32_t oldMode = mode;
    const bool oldWorldSpace = worldSpace;
    TransferEnabled(transfer);
    transfer.Transfer(mode, "mode");
    // Any stored number folds onto the two modes: 5 becomes 1 and -3 becomes 0.
    mode = mode > 0 ? 1 : 0;
    TransferFloat01(ratio, transfer, "ratio");
    TransferTrailCurve01(lifetime, transfer, "lifetime");
    TransferFloatNonNegative(minVertexDistance, transfer, "minVertexDistance");
    transfer.Transfer(textureMode, "textureMode");
    textureMode = std::clamp<int32_t>(textureMode, 0, 3);
    TransferIntPositive(ribbonCount, transfer, "ribbonCount");
    TransferFloatNonNegative(shadowBias, transfer, "shadowBias");
    transfer.Transfer(worldSpace, "worldSpace");
    transfer.Transfer(dieWithParticles, "dieWithParticles");
    transfer.Transfer(sizeAffectsWidth, "sizeAffectsWidth");
    transfer.Transfer(sizeAffectsLifetime, "sizeAffectsLifetime");
    transfer.Transfer(inheritParticleColor, "inheritParticleColor");
    transfer.Transfer(generateLightingData, "generateLightingData");
    transfer.Transfer(splitSubEmitterRibbons, "splitSubEmitterRibbons");
    transfer.Transfer(attachRibbonsToTransform, "attachRibbonsToTransform");
    transfer.Align();
    transfer.Transfer(colorOverLifetime, "colorOverLifetime");
    TransferMinMaxCurveNonNegative(widthOverTrail, transfer, "widthOverTrail");
    transfer.Transfer(colorOverTrail, "colorOverTrail");
    if (mode != oldMode || worldSpace != oldWorldSpace)
        resetPending = true;
}

// Evaluates the curve at the particle's present age, so the limit for all its points can shift as
// it grows older. The random draw comes from the seed and stays the same from step to step.
float TrailModule::GetTrailLifetime(const ParticleBuffer& buffer, size_t i) const
{
    const float a = buffer.agePercent[i] * 0.01f;
    const float r = ParticleRandom01(buffer.randomSeed[i] + 0x34BBAB1Bu);
    float v = lifetime.Evaluate(a, r);
    if (sizeAffectsLifetime)
    {
        // With separate axes the largest one counts: a size of (1, 3, 2) makes the trail last
        // three times as long.
        const ParticleFloatArray* size = buffer.hasSize ? buffer.size : buffer.startSize;
        v *= buffer.has3DSize ? std::max({size[0][i], size[1][i], size[2][i]}) : size[0][i];
    }
    // Dividing by the inverse start lifetime turns the fraction into seconds: 0.5 with an inverse
    // of 0.25 (a life of 4 s) gives 2 s.
    return v / buffer.invStartLifetime[i];
}

void EmptyTrailRings(ParticleBuffer& buffer)
{
    ParticleTrails& trails = buffer.trails;
    if (trails.GetRingSize() == 0)
        return;
    // Goes over the capacity and not the particle count, so slots without a particle are emptied
    // too.
    for (uint64_t slot = 0; slot < trails.GetCapacity(); ++slot)
        trails.EmptySlot(slot);
}

void TrailPointKernel(TrailModule& module, const ParticleUpdateJob& job, ParticleBuffer& buffer, size_t first,
                      size_t end, const float dt[4])
{
    if (!buffer.hasTrails)
        buffer.EnableTrails();
    ParticleTrails& trails = buffer.trails;
    if (trails.GetCapacity() < buffer.GetCapacity())
        trails.Resize(buffer.GetCapacity(), -1);
    if (module.resetPending)
    {
        EmptyTrailRings(buffer);
        module.resetPending = false;
    }
    // Each call moves the clock on by the first lane's step, and all points added in the call
    // carry that one time. Splitting a step over several calls would advance it several times.
    module.trailClock += dt[0];
    const float clock = module.trailClock;
    const bool toWorld =
        module.worldSpace && job.readOnlyState->moveWithTransform != kParticleSystemSimulationSpaceWorld;
    const float minDistanceSquared = module.minVertexDistance * module.minVertexDistance;
    for (size_t i = first; i < end && i < trails.GetCapacity(); ++i)
    {
        uint64_t ring = trails.GetRingSize();
        if (trails.count[i] > 0)
        {
            // Expiry comes ahead of the ratio, age and distance tests, whose continue statements
            // would otherwise leave old points on particles that add no new ones.
            const float lifetime = module.GetTrailLifetime(buffer, i);
            // The oldest point stays until the one after it has expired too.
            while (trails.count[i] >= 2 &&
                   clock > lifetime + trails.points[i * ring + (trails.start[i] + 1) % ring].time)
            {
                // start wraps round the ring: with 8 places, 7 is followed by 0.
                trails.start[i] = (trails.start[i] + 1) % ring;
                --trails.count[i];
            }
            if (trails.count[i] == 1 && clock > lifetime + trails.points[i * ring + trails.start[i]].time)
                trails.EmptySlot(i);
        }
        // A draw of 0 would pass the <= test below, so a ratio of 0 needs its own exit.
        if (module.ratio == 0.0f)
            continue;
        // The draw depends only on the seed, so a particle keeps its choice for life. A draw of
        // exactly 1 still passes at ratio 1.
        if (!(ParticleRandom01(buffer.randomSeed[i] + 0x8ABFF360u) <= module.ratio) || !(buffer.agePercent[i] < 100.0f))
            continue;
        Vector3f p(buffer.position[0][i], buffer.position[1][i], buffer.position[2][i]);
        if (toWorld)
            p = job.runtimeState->simulationToWorld.MultiplyPoint3(p);
        if (trails.count[i] > 0)
        {
            const ParticleTrailPoint& newest = trails.points[i * ring + trails.head[i]];
            const Vector3f d(p.x - newest.x, p.y - newest.y, p.z - newest.z);
            // The comparison is strict, so a resting particle adds no point even with a minimum
            // distance of 0. At 0.2 the squared limit is 0.04, and a move of 0.3 (0.09) is
            // recorded.
            if (!(Dot(d, d) > minDistanceSquared))
                continue;
        }
        if (trails.count[i] == ring)
        {
            // A full ring doubles instead of overwriting its oldest point. The size is read again
            // because it is both the stride of points and the modulus below.
            trails.Resize(trails.GetCapacity(), static_cast<int64_t>(ring * 2));
            ring = trails.GetRingSize();
        }
        // head moves before the write, so it names the newest point, the one the distance test
        // reads in the next step.
        trails.head[i] = (trails.head[i] + 1) % ring;
        trails.points[i * ring + trails.head[i]] = ParticleTrailPoint{p.x, p.y, p.z, clock};
        ++trails.count[i];
    }
}

PARTICLE_INSTANTIATE_TRANSFER(TrailModule)
