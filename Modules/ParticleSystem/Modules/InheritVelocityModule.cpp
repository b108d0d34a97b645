/*
 * Adds a share of the emitter's velocity to particles, either once at birth or in each velocity
 * pass. In the initial mode the curve's kind decides which: a constant share goes straight into
 * the velocity at birth, while a curve has the emitter's velocity stored per particle and read
 * back by the kernel. NeedsEmitterVelocity makes that choice for both functions, so a particle
 * never receives its share twice. The current mode does nothing at birth.
 */
#include "Modules/ParticleSystem/Modules/InheritVelocityModule.h"
#include "Modules/ParticleSystem/Modules/ParticleModuleKernels.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleRuntimeState.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"

InheritVelocityModule::InheritVelocityModule(MemLabelId label) : m_Curve(label)
{
    SetDefaults();
}

void InheritVelocityModule::SetDefaults()
{
    enabled = false;
    m_Mode = kInheritVelocityInitial;
    m_Curve.Reset(kMinMaxStateScalar, 0.0f);
}

// Only a share that changes with age needs the birth velocity later on; constants are used up at
// birth and need no storage.
bool InheritVelocityModule::NeedsEmitterVelocity() const
{
    const MinMaxCurveMode mode = m_Curve.GetMode();
    return m_Mode == kInheritVelocityInitial && (mode == kMinMaxStateCurve || mode == kMinMaxStateTwoCurves);
}

template <class TransferFunction>
void InheritVelocityModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    // Folds any stored number into the two known modes: 7 becomes 1 and -3 becomes 0. The kernels
    // compare for equality and rely on this.
    m_Mode = m_Mode > 0 ? kInheritVelocityCurrent : kInheritVelocityInitial;
    TransferMinMaxCurveSymmetric(m_Curve, transfer, "m_Curve");
}

PARTICLE_INSTANTIATE_TRANSFER(InheritVelocityModule)

void InheritVelocityKernel(const InheritVelocityModule& module, const ParticleSystemReadOnlyState& settings,
                           const ParticleRuntimeState& state, ParticleBuffer& buffer, size_t first, size_t end)
{
    if (settings.moveWithTransform != kParticleSystemSimulationSpaceWorld)
        return;
    const bool current = module.m_Mode == kInheritVelocityCurrent;
    // The constant shares of mode 0 were given at birth.
    if (!current && !module.NeedsEmitterVelocity())
        return;
    // Without the per-particle array there is nothing to read, so the pass leaves the particles
    // alone.
    if (!current && !buffer.hasEmitterVelocity)
        return;
    const Vector3f emitter = state.emitterVelocity;
    ForEachParticleChunk(buffer, first, end, [&](const ParticleChunk& chunk) {
        alignas(16) float v[kParticleChunk];
        chunk.Evaluate(module.m_Curve, kParticleKeyInheritVelocity, v);
        for (size_t i = 0; i < chunk.count; ++i)
        {
            const size_t p = chunk.first + i;
            for (int axis = 0; axis < 3; ++axis)
            {
                // The current mode gives every particle the same source, the stored one gives each
                // its own; both go into the animated velocity, not the velocity that birth
                // changes.
                const float source = current ? (&emitter.x)[axis] : buffer.emitterVelocity[axis][p];
                buffer.animatedVelocity[axis][p] += source * v[i];
            }
        }
    });
}

void InheritVelocityAtBirth(const InheritVelocityModule& module, ParticleBuffer& buffer, size_t first, size_t end,
                            const Vector3f& emitterVelocity, const float* t)
{
    if (module.m_Mode != kInheritVelocityInitial)
        return;
    if (module.NeedsEmitterVelocity())
    {
        if (!buffer.hasEmitterVelocity)
            return;
        for (size_t p = first; p < end; ++p)
            for (int axis = 0; axis < 3; ++axis)
                buffer.emitterVelocity[axis][p] = (&emitterVelocity.x)[axis];
        return;
    }
    for (size_t p = first; p < end; ++p)
    {
        // The pick between two constants uses the particle's seed with the same key as the kernel,
        // so it is repeatable for a given seed.
        const float share = module.m_Curve.Evaluate(
            t[(p - first) & 3], ParticleRandom01(buffer.randomSeed[p] + kParticleKeyInheritVelocity));
        for (int axis = 0; axis < 3; ++axis)
            buffer.velocity[axis][p] += (&emitterVelocity.x)[axis] * share;
    }
}
