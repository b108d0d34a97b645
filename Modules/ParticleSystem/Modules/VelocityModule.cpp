/*
 * Computes velocity over lifetime for ranges of particles and bounds the movement it can cause.
 * Update sets the step's speed modifier and then runs the linear and orbital kernels, skipping
 * those with nothing to add. Newborn particles get their linear velocity from UpdateNewParticles
 * instead. Both passes stop before touching the buffer when the range is empty or CheckModes
 * fails, because they take x's mode as that of all three linear curves.
 */
#include "Modules/ParticleSystem/Modules/VelocityModule.h"
#include "Modules/ParticleSystem/Modules/DisplacementBox.h"
#include <algorithm>
#include <cmath>
#include "Modules/ParticleSystem/Modules/LinearVelocityKernels.h"
#include "Modules/ParticleSystem/Modules/OrbitalVelocityKernels.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Logging/LogAssert.h"

VelocityModule::VelocityModule(MemLabelId label)
    : x(label), y(label), z(label), orbitalX(kMemParticles), orbitalY(kMemParticles), orbitalZ(kMemParticles),
      orbitalOffsetX(kMemParticles), orbitalOffsetY(kMemParticles), orbitalOffsetZ(kMemParticles),
      radial(kMemParticles), speedModifier(label)
{
    // The initialisers pass on memory labels only, so the curves' values come from here. Called in
    // a constructor, the virtual SetDefaults resolves to this class's own version.
    SetDefaults();
}

void VelocityModule::SetDefaults()
{
    enabled = false;
    inWorldSpace = false;
    for (MinMaxCurve* c : {&x, &y, &z, &orbitalX, &orbitalY, &orbitalZ, &orbitalOffsetX, &orbitalOffsetY,
                           &orbitalOffsetZ, &radial})
        c->Reset(kMinMaxStateScalar, 0.0f);
    // The modifier multiplies motion, so its neutral value is 1 where the other curves use 0. With
    // it NeedsSpeedModifier returns false.
    speedModifier.Reset(kMinMaxStateScalar, 1.0f);
}

template <class TransferFunction>
void VelocityModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    TransferMinMaxCurve(x, transfer, "x");
    TransferMinMaxCurve(y, transfer, "y");
    TransferMinMaxCurve(z, transfer, "z");
    TransferMinMaxCurve(orbitalX, transfer, "orbitalX");
    TransferMinMaxCurve(orbitalY, transfer, "orbitalY");
    TransferMinMaxCurve(orbitalZ, transfer, "orbitalZ");
    TransferMinMaxCurve(orbitalOffsetX, transfer, "orbitalOffsetX");
    TransferMinMaxCurve(orbitalOffsetY, transfer, "orbitalOffsetY");
    TransferMinMaxCurve(orbitalOffsetZ, transfer, "orbitalOffsetZ");
    TransferMinMaxCurve(radial, transfer, "radial");
    TransferMinMaxCurve(speedModifier, transfer, "speedModifier");
    TransferBool(inWorldSpace, transfer, "inWorldSpace");
    transfer.Align();
}

PARTICLE_INSTANTIATE_TRANSFER(VelocityModule)

bool VelocityModule::NeedsSpeedModifier() const
{
    // Only a constant of exactly 1 counts as neutral. A curve gives true even if its value is 1
    // throughout.
    return !(speedModifier.GetMode() == kMinMaxStateScalar && speedModifier.scalar == 1.0f);
}

bool VelocityModule::CheckModes() const
{
    if (x.minMaxState == y.minMaxState && x.minMaxState == z.minMaxState)
        return true;
    TEVRA_LOG_ERROR("Particle Velocity curves must all be in the same mode");
    return false;
}

void VelocityModule::Update(const ParticleSystemReadOnlyState& settings, const ParticleRuntimeState& state,
                            ParticleBuffer& buffer, size_t first, size_t end, const float dt[4],
                            bool newParticles) const
{
    if (first >= end || !CheckModes())
        return;
    if (buffer.hasSpeedModifier)
    {
        // Set, not added: the modifier of this step.
        ForEachParticleChunk(buffer, first, end, [&](const ParticleChunk& chunk) {
            // The target pointer is advanced by chunk.first, so results land at the particles' own
            // indices in the buffer.
            chunk.Evaluate(speedModifier, kParticleKeySpeedModifier, buffer.speedModifier.data() + chunk.first);
        });
    }
    const ParticleModuleSpaces spaces(settings, state);
    const MinMaxCurveMode mode = x.GetMode();
    const bool randomMode = mode == kMinMaxStateTwoCurves || mode == kMinMaxStateTwoScalars;
    // A zero scalar on every axis skips the kernel in the single-valued modes. The two-valued
    // modes run regardless, since scalar is just one of their two ends.
    if (!newParticles && (x.scalar != 0.0f || y.scalar != 0.0f || z.scalar != 0.0f || randomMode))
        LinearVelocityKernel(*this, buffer, first, end, spaces.RotationScale(inWorldSpace));
    const MinMaxCurveMode orbitalMode = orbitalX.GetMode();
    if (orbitalX.scalar != 0.0f || orbitalY.scalar != 0.0f || orbitalZ.scalar != 0.0f || radial.scalar != 0.0f ||
        orbitalMode == kMinMaxStateTwoCurves || orbitalMode == kMinMaxStateTwoScalars)
    {
        // The orbit always works in the system's local space.
        ModuleMatrix4x3 a, b;
        // Only the linear pass is withheld from new particles; orbit and radial push run for them
        // here too. The constant false asks for local space whatever inWorldSpace says.
        ModuleSpace::GetTransformPair(a, b, spaces.simulationInWorld, false, spaces.localToWorld,
                                      spaces.worldToLocal);
        OrbitalVelocityKernel(*this, buffer, first, end, a, b, dt);
    }
}

void VelocityModule::UpdateNewParticles(const ParticleSystemReadOnlyState& settings, const ParticleRuntimeState& state,
                                        ParticleBuffer& buffer, size_t first, size_t end) const
{
    if (first >= end || !CheckModes())
        return;
    const ParticleModuleSpaces spaces(settings, state);
    NewParticleVelocityKernel(*this, buffer, first, end, spaces.RotationScale(inWorldSpace));
}

void VelocityModule::GetDisplacementBounds(Vector3f& outMin, Vector3f& outMax, const Matrix4x4f& worldToLocal,
                                           float seconds) const
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    for (int a = 0; a < 3; ++a)
    {
        // The integral range is scaled by seconds: a range of -1 to 2 over 5 seconds gives -5 to
        // 10 on that axis. Indexing from &outMin.x relies on x, y and z lying next to each other.
        const std::pair<float, float> range = curves[a]->CalculateIntegralRange();
        (&outMin.x)[a] = seconds * range.first;
        (&outMax.x)[a] = seconds * range.second;
    }
    if (!inWorldSpace)
        return;
    // World-space curves give a box along the world's axes, so it is turned into local space;
    // local curves are already there.
    TurnDisplacementBox(worldToLocal, outMin, outMax);
}
