/*
 * Turns the force curves into velocity changes in two ways, and into a bound on the displacement
 * they cause. The stepping kernel draws, evaluates and adds acceleration times the step, chunk by
 * chunk, while the integral kernel adds the whole effect in one go from the curves' integrals.
 * Both take their matrix from the same world-space flag and their seeded picks from the same key.
 * The module's generator is state that the stepping kernel advances, so the order of calls matters
 * when picks are new every step.
 */
#include "Modules/ParticleSystem/Modules/ForceModule.h"
#include "Modules/ParticleSystem/Modules/DisplacementBox.h"
#include <algorithm>
#include <cmath>
#include "Modules/ParticleSystem/Modules/ParticleModuleKernels.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Math/Random.h"

// The generator starts from seed 0 and keeps that sequence until ResetSeed is called.
ForceModule::ForceModule(MemLabelId label) : x(label), y(label), z(label), random(0)
{
    SetDefaults();
}

void ForceModule::SetDefaults()
{
    enabled = false;
    inWorldSpace = false;
    randomizePerFrame = false;
    x.Reset(kMinMaxStateScalar, 0.0f);
    y.Reset(kMinMaxStateScalar, 0.0f);
    z.Reset(kMinMaxStateScalar, 0.0f);
}

// Names and order form the stored layout. The two flags come last, and the alignment after them
// pads the stream for whatever follows.
template <class TransferFunction>
void ForceModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    TransferMinMaxCurve(x, transfer, "x");
    TransferMinMaxCurve(y, transfer, "y");
    TransferMinMaxCurve(z, transfer, "z");
    TransferBool(inWorldSpace, transfer, "inWorldSpace");
    TransferBool(randomizePerFrame, transfer, "randomizePerFrame");
    transfer.Align();
}

PARTICLE_INSTANTIATE_TRANSFER(ForceModule)

void ForceKernel(ForceModule& module, const ParticleSystemReadOnlyState& settings, const ParticleRuntimeState& state,
                 ParticleBuffer& buffer, size_t first, size_t end, const float dt[4])
{
    const ModuleMatrix3x3 m = ParticleModuleSpaces(settings, state).RotationScale(module.inWorldSpace);
    const MinMaxCurve* curves[3] = {&module.x, &module.y, &module.z};
    // Draws and curves are worked out for the padded length of a chunk, but only the first count
    // results are applied, so the spare lanes never reach the buffer.
    ForEachParticleChunk(buffer, first, end, [&](const ParticleChunk& chunk) {
        alignas(16) float r[3][kParticleChunk];
        if (module.randomizePerFrame)
        {
            // Three steps of the generator per group, whatever the curves' modes.
            for (size_t group = 0; group < chunk.padded; group += 4)
                for (int axis = 0; axis < 3; ++axis)
                    module.random.GetFloat(&r[axis][group]);
        }
        else
            chunk.Draws(kParticleKeyForce, 3, r);
        alignas(16) float f[3][kParticleChunk];
        // Each axis by its own mode: a curve is never evaluated in a mode that has not made it.
        for (int axis = 0; axis < 3; ++axis)
            chunk.EvaluateWith(*curves[axis], r[axis], f[axis]);
        for (size_t i = 0; i < chunk.count; ++i)
        {
            const size_t p = chunk.first + i;
            // The step is indexed from first, not from the chunk's start, because dt belongs to
            // the caller's range.
            const float h = dt[(p - first) & 3];
            const Vector3f a = MultiplyColumns(m, f[0][i], f[1][i], f[2][i]);
            buffer.velocity[0][p] += a.x * h;
            buffer.velocity[1][p] += a.y * h;
            buffer.velocity[2][p] += a.z * h;
        }
    });
}

void ForceIntegralKernel(const ForceModule& module, const ParticleSystemReadOnlyState& settings,
                         const ParticleRuntimeState& state, ParticleBuffer& buffer)
{
    const ModuleMatrix3x3 m = ParticleModuleSpaces(settings, state).RotationScale(module.inWorldSpace);
    const MinMaxCurve* curves[3] = {&module.x, &module.y, &module.z};
    ForEachParticleChunk(buffer, 0, buffer.GetParticleCount(), [&](const ParticleChunk& chunk) {
        alignas(16) float r[3][kParticleChunk];
        chunk.Draws(kParticleKeyForce, 3, r);
        alignas(16) float once[3][kParticleChunk], twice[3][kParticleChunk];
        // All six integrals must succeed before anything is written. The return leaves the lambda
        // for this chunk, so its particles keep both velocity and position rather than getting
        // some of the axes.
        for (int axis = 0; axis < 3; ++axis)
            if (!IntegrateCurveKernel(*curves[axis], chunk.Inputs(), 0, chunk.padded, r[axis], false, once[axis]) ||
                !IntegrateCurveKernel(*curves[axis], chunk.Inputs(), 0, chunk.padded, r[axis], true, twice[axis]))
                return; // the closed-form update is refused for such curves
        for (size_t i = 0; i < chunk.count; ++i)
        {
            const size_t p = chunk.first + i;
            const float lifetime = 1.0f / chunk.invLifetime[i];
            // The integrals run over normalised age, so velocity takes one factor of lifetime and
            // position two. A constant force of 2 at age 0.5 of a 3 second life has integrals 1
            // and 0.25, giving 3 and 2.25, the same as 2 * 1.5 and half of 2 * 1.5 * 1.5.
            const Vector3f dv = MultiplyColumns(m, once[0][i], once[1][i], once[2][i]) * lifetime;
            const Vector3f dp = MultiplyColumns(m, twice[0][i], twice[1][i], twice[2][i]) * (lifetime * lifetime);
            for (int axis = 0; axis < 3; ++axis)
            {
                buffer.velocity[axis][p] += (&dv.x)[axis];
                buffer.position[axis][p] += (&dp.x)[axis];
            }
        }
    });
}

// Scales each axis's range of the double integral by the square of the lifetime: an upper end of
// 0.5 over 2 seconds gives 2. A local force's box is returned along the module's own axes, without
// using the matrix.
void ForceModule::CalculateBoundsExpansion(Vector3f& outMin, Vector3f& outMax, const Matrix4x4f& worldToSimulation,
                                           float seconds) const
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    const float squared = seconds * seconds;
    for (int axis = 0; axis < 3; ++axis)
    {
        const std::pair<float, float> range = curves[axis]->CalculateDoubleIntegralRange();
        (&outMin.x)[axis] = squared * range.first;
        (&outMax.x)[axis] = squared * range.second;
    }
    if (!inWorldSpace)
        return;
    TurnDisplacementBox(worldToSimulation, outMin, outMax);
}
