#include "Modules/ParticleSystem/Modules/ClampVelocityModule.h"
#include <algorithm>
#include <cmath>
#include "Modules/ParticleSystem/Modules/ParticleModuleKernels.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"

ClampVelocityModule::ClampVelocityModule(MemLabelId label)
    : x(label), y(label), z(label), magnitude(label), drag(label)
{
    x.Reset(kMinMaxStateScalar, 1.0f);
    y.Reset(kMinMaxStateScalar, 1.0f);
    z.Reset(kMinMaxStateScalar, 1.0f);
    magnitude.Reset(kMinMaxStateScalar, 1.0f);
    drag.Reset(kMinMaxStateScalar, 1.0f);
    SetDefaults();
}

void ClampVelocityModule::SetDefaults()
{
    enabled = false;
    inWorldSpace = separateAxis = false;
    multiplyDragByParticleSize = multiplyDragByParticleVelocity = true;
    dampen = 0.0f;
    drag.Reset(kMinMaxStateScalar, 0.0f);
}

template <class TransferFunction>
void ClampVelocityModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    TransferMinMaxCurveNonNegative(x, transfer, "x");
    TransferMinMaxCurveNonNegative(y, transfer, "y");
    TransferMinMaxCurveNonNegative(z, transfer, "z");
    TransferMinMaxCurveNonNegative(magnitude, transfer, "magnitude");
    // Stored before inWorldSpace, the reverse of the members' order.
    TransferBool(separateAxis, transfer, "separateAxis");
    TransferBool(inWorldSpace, transfer, "inWorldSpace");
    TransferBool(multiplyDragByParticleSize, transfer, "multiplyDragByParticleSize");
    TransferBool(multiplyDragByParticleVelocity, transfer, "multiplyDragByParticleVelocity");
    transfer.Align();
    TransferFloat01(dampen, transfer, "dampen");
    transfer.Transfer(drag, "drag");
    drag.ClampLimited();
}

PARTICLE_INSTANTIATE_TRANSFER(ClampVelocityModule)

namespace
{
// s moved towards the limit by the share f when above it.
inline float ClampTowardsLimit(float s, float limit, float f)
{
    if (!(s > limit))
        return s;
    // A whole share lands on the limit itself, not on s + (limit - s) with its rounding.
    return f >= 1.0f ? limit : s + f * (limit - s);
}

void SetTotalVelocity(ParticleBuffer& buffer, size_t p, const Vector3f& total)
{
    buffer.velocity[0][p] = total.x - buffer.animatedVelocity[0][p];
    buffer.velocity[1][p] = total.y - buffer.animatedVelocity[1][p];
    buffer.velocity[2][p] = total.z - buffer.animatedVelocity[2][p];
}

Vector3f TotalVelocity(const ParticleBuffer& buffer, size_t p)
{
    return Vector3f(buffer.velocity[0][p] + buffer.animatedVelocity[0][p],
                    buffer.velocity[1][p] + buffer.animatedVelocity[1][p],
                    buffer.velocity[2][p] + buffer.animatedVelocity[2][p]);
}
} // namespace

void ClampVelocityKernel(const ClampVelocityModule& module, const ParticleSystemReadOnlyState& settings,
                         const ParticleRuntimeState& state, ParticleBuffer& buffer, size_t first, size_t end,
                         const float dt[4])
{
    // The share of the excess removed in each lane's step: dampen per 1/30 second.
    float share[4];
    for (int k = 0; k < 4; ++k)
        share[k] = 1.0f - std::pow(1.0f - module.dampen, 30.0f * dt[k]);
    const bool limit = module.dampen > 0.0f;
    const bool dragOn = module.drag.scalar != 0.0f;
    if (!limit && !dragOn)
        return;
    const ParticleModuleSpaces spaces(settings, state);
    ModuleMatrix3x3 toSimulation, toLimit;
    const bool turn = module.separateAxis &&
                      ModuleSpace::GetRotationPair(toSimulation, toLimit, spaces.simulationInWorld, module.inWorldSpace,
                                                   spaces.localToWorld, spaces.worldToLocal);
    ForEachParticleChunk(buffer, first, end, [&](const ParticleChunk& chunk) {
        alignas(16) float limits[3][kParticleChunk];
        if (limit)
        {
            if (module.separateAxis)
            {
                alignas(16) float r[3][kParticleChunk];
                chunk.Draws(kParticleKeyClampVelocity, 3, r);
                const MinMaxCurve* axes[3] = {&module.x, &module.y, &module.z};
                for (int a = 0; a < 3; ++a)
                    chunk.EvaluateWith(*axes[a], r[a], limits[a]);
            }
            else
                chunk.Evaluate(module.magnitude, kParticleKeyClampVelocity, limits[0]);
            for (size_t i = 0; i < chunk.count; ++i)
            {
                const size_t p = chunk.first + i;
                const float f = share[(p - first) & 3];
                Vector3f v = TotalVelocity(buffer, p);
                if (module.separateAxis)
                {
                    if (turn)
                        v = MultiplyColumns(toLimit, v.x, v.y, v.z);
                    for (int a = 0; a < 3; ++a)
                    {
                        float& c = (&v.x)[a];
                        const float s = ClampTowardsLimit(std::fabs(c), limits[a][i], f);
                        c = c > 0.0f ? s : (c < 0.0f ? -s : 0.0f);
                    }
                    if (turn)
                        v = MultiplyColumns(toSimulation, v.x, v.y, v.z);
                }
                else
                {
                    const float lengthSquared = Dot(v, v);
                    const float s = std::sqrt(lengthSquared);
                    const Vector3f direction = lengthSquared > 1e-30f ? v / s : Vector3f(0.0f, 0.0f, 0.0f);
                    v = direction * ClampTowardsLimit(s, limits[0][i], f);
                }
                SetTotalVelocity(buffer, p, v);
            }
        }
        if (dragOn)
        {
            alignas(16) float d[kParticleChunk];
            chunk.Evaluate(module.drag, kParticleKeyDrag, d);
            const ParticleFloatArray& sizes = buffer.hasSize ? buffer.size[0] : buffer.startSize[0];
            for (size_t i = 0; i < chunk.count; ++i)
            {
                const size_t p = chunk.first + i;
                const Vector3f v = TotalVelocity(buffer, p);
                const float s = std::sqrt(Dot(v, v));
                float amount = d[i];
                if (module.multiplyDragByParticleSize)
                {
                    const float half = sizes[p] * 0.5f;
                    amount *= 3.14159265f * half * half;
                }
                if (module.multiplyDragByParticleVelocity)
                    amount *= s * s;
                const float speed = std::max(s - dt[(p - first) & 3] * amount, 0.0f);
                SetTotalVelocity(buffer, p, s > 1e-15f ? v / s * speed : Vector3f(0.0f, 0.0f, 0.0f));
            }
        }
    });
}
