#pragma once
// Force over lifetime: accelerates particles by a force vector whose components follow curves of
// the particle's normalised age, given in local or world space. With randomizePerFrame the
// picks between two constants or curves come from the module's own generator, new every step;
// otherwise from the particle's seed, fixed for its life.
#include <cstddef>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/RandomSimd.h"
#include "Runtime/Math/Vector3.h"

class ParticleBuffer;
class ParticleSystemReadOnlyState;
struct ParticleRuntimeState;

class ForceModule : public ParticleSystemModule
{
public:
    explicit ForceModule(MemLabelId label = kMemParticles);
    void SetDefaults() override;

    static const char* GetTypeString() { return "ForceModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Called with the system's seed whenever the simulation restarts.
    void ResetSeed(uint32_t seed) { random.SetSeed(seed); }

    // The box of displacement the force can cause over a lifetime of seconds, in simulation
    // space (worldToSimulation turns a world-space force's box; its translation plays no part).
    void CalculateBoundsExpansion(Vector3f& outMin, Vector3f& outMax, const Matrix4x4f& worldToSimulation,
                                  float seconds) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace = false;
    bool randomizePerFrame = false;
    // Advanced three steps per group of four particles while randomizePerFrame is set.
    SimdRandom random;
};

// velocity += dt * (M . F) for [first, end), dt[i & 3] the particle's step.
void ForceKernel(ForceModule& module, const ParticleSystemReadOnlyState& settings, const ParticleRuntimeState& state,
                 ParticleBuffer& buffer, size_t first, size_t end, const float dt[4]);
// The closed-form update: velocity += M . (L * I), position += M . (L^2 * II) for every particle.
void ForceIntegralKernel(const ForceModule& module, const ParticleSystemReadOnlyState& settings,
                         const ParticleRuntimeState& state, ParticleBuffer& buffer);
