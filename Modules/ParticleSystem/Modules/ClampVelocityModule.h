#pragma once
// Limit velocity over lifetime: pulls a particle's speed (or each velocity component) towards a
// limit when it is above it, by a share of the excess per 1/30 second, and applies a drag that
// removes speed every step. Writes only the velocity; the animated velocity is left as it was.
#include <cstddef>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"

class ParticleBuffer;
class ParticleSystemReadOnlyState;
struct ParticleRuntimeState;

class ClampVelocityModule : public ParticleSystemModule
{
public:
    explicit ClampVelocityModule(MemLabelId label = kMemParticles);
    void SetDefaults() override;

    static const char* GetTypeString() { return "ClampVelocityModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    MinMaxCurve x; // per-axis limits, with separateAxis
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve magnitude; // the speed limit, without separateAxis
    MinMaxCurve drag;
    bool inWorldSpace = false; // per-axis limits in world space
    bool separateAxis = false;
    bool multiplyDragByParticleSize = true;
    bool multiplyDragByParticleVelocity = true;
    float dampen = 0.0f; // 0..1; 0 switches the limit off
};

void ClampVelocityKernel(const ClampVelocityModule& module, const ParticleSystemReadOnlyState& settings,
                         const ParticleRuntimeState& state, ParticleBuffer& buffer, size_t first, size_t end,
                         const float dt[4]);

constexpr uint32_t kParticleKeyClampVelocity = 0x13371337u;
constexpr uint32_t kParticleKeyDrag = 0xA6790296u;
