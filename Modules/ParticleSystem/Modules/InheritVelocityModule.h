#pragma once
// Inherit velocity: particles of a system that does not simulate in local space take on a share
// (a curve of their normalised age) of the emitter's velocity: the velocity it had at their
// birth, or its velocity of the current step.
#include <cstddef>
#include <cstdint>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Vector3.h"

class ParticleBuffer;
class ParticleSystemReadOnlyState;
struct ParticleRuntimeState;

enum InheritVelocityMode : int32_t
{
    kInheritVelocityInitial = 0, // the emitter's velocity at birth
    kInheritVelocityCurrent = 1, // the emitter's velocity of each step
};

class InheritVelocityModule : public ParticleSystemModule
{
public:
    explicit InheritVelocityModule(MemLabelId label = kMemParticles);
    void SetDefaults() override;

    static const char* GetTypeString() { return "InheritVelocityModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Mode 0 with a curve keeps each particle's emitter velocity at birth.
    bool NeedsEmitterVelocity() const;

    int32_t m_Mode = kInheritVelocityInitial;
    MinMaxCurve m_Curve;
};

// The velocity pass: animatedVelocity += source * curve(age) for [first, end), in world space.
void InheritVelocityKernel(const InheritVelocityModule& module, const ParticleSystemReadOnlyState& settings,
                           const ParticleRuntimeState& state, ParticleBuffer& buffer, size_t first, size_t end);
// At birth, mode 0: a constant share joins the velocity of the new particles [first, end) now;
// a curve's source is stored as their emitter velocity. t[i & 3] is each one's emission time.
void InheritVelocityAtBirth(const InheritVelocityModule& module, ParticleBuffer& buffer, size_t first, size_t end,
                            const Vector3f& emitterVelocity, const float* t);

constexpr uint32_t kParticleKeyInheritVelocity = 0x0033E627u;
