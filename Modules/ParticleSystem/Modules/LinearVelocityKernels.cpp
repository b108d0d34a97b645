/*
 * Evaluates the three velocity curves chunk by chunk, turns the result by the matrix and adds it
 * to the particles. LinearVelocityKernel changes only the animated velocity;
 * NewParticleVelocityKernel also moves the position by the curves' integral. Both draw with the
 * same key, so a particle follows the same curve blend at birth and afterwards.
 */
#include "Modules/ParticleSystem/Modules/LinearVelocityKernels.h"
#include "Modules/ParticleSystem/Modules/VelocityModule.h"

namespace
{
// The integral over normalised age from 0 to t of a curve whose closed form cannot be built
// (more segments than the integrator takes): Simpson's rule over 16 intervals.
void IntegrateNumerically(const MinMaxCurve& curve, const ParticleChunk& chunk, const float* r, float* out)
{
    // Fills the padded lanes too, as the closed form is asked to do; the callers write back only
    // chunk.count of them.
    for (size_t i = 0; i < chunk.padded; ++i)
    {
        const float t = ParticleNormalizedTime(chunk.age[i]);
        const int n = 16;
        const float h = t / n;
        float sum = curve.Evaluate(0.0f, r[i]) + curve.Evaluate(t, r[i]);
        // Odd points weigh 4, even ones 2 and the two ends 1, together 48. A constant curve of 3
        // at t = 0.8 gives h = 0.05 and 48 * 3 * 0.05 / 3 = 2.4, which is 3 * 0.8. At t = 0 the
        // result is 0.
        for (int k = 1; k < n; ++k)
            sum += (k & 1 ? 4.0f : 2.0f) * curve.Evaluate(h * static_cast<float>(k), r[i]);
        out[i] = sum * h / 3.0f;
    }
}
} // namespace

void LinearVelocityKernel(const VelocityModule& module, ParticleBuffer& buffer, size_t first, size_t end,
                          const ModuleMatrix3x3& t)
{
    const MinMaxCurve* curves[3] = {&module.x, &module.y, &module.z};
    ForEachParticleChunk(buffer, first, end, [&](const ParticleChunk& chunk) {
        alignas(16) float r[3][kParticleChunk], v[3][kParticleChunk];
        // One random value per axis, so x, y and z blend independently between their limits.
        chunk.Draws(kParticleKeyLinearVelocity, 3, r);
        for (int a = 0; a < 3; ++a)
            chunk.EvaluateWith(*curves[a], r[a], v[a]);
        for (size_t i = 0; i < chunk.count; ++i)
        {
            const size_t p = chunk.first + i;
            const Vector3f add = MultiplyColumns(t, v[0][i], v[1][i], v[2][i]);
            buffer.animatedVelocity[0][p] += add.x;
            buffer.animatedVelocity[1][p] += add.y;
            buffer.animatedVelocity[2][p] += add.z;
        }
    });
}

void NewParticleVelocityKernel(const VelocityModule& module, ParticleBuffer& buffer, size_t first, size_t end,
                               const ModuleMatrix3x3& t)
{
    const MinMaxCurve* curves[3] = {&module.x, &module.y, &module.z};
    ForEachParticleChunk(buffer, first, end, [&](const ParticleChunk& chunk) {
        alignas(16) float r[3][kParticleChunk], v[3][kParticleChunk], d[3][kParticleChunk];
        chunk.Draws(kParticleKeyLinearVelocity, 3, r);
        for (int a = 0; a < 3; ++a)
        {
            chunk.EvaluateWith(*curves[a], r[a], v[a]);
            // The same random value as the velocity, so a start offset lies along the velocity.
            if (!IntegrateCurveKernel(*curves[a], chunk.Inputs(), 0, chunk.padded, r[a], false, d[a]))
                IntegrateNumerically(*curves[a], chunk, r[a], d[a]);
        }
        for (size_t i = 0; i < chunk.count; ++i)
        {
            const size_t p = chunk.first + i;
            // From normalised age to seconds.
            const float inv = chunk.invLifetime[i];
            // Dividing by the inverse lifetime multiplies by the lifetime: an integral of 0.1 at
            // an inverse of 0.25, a lifetime of 4 seconds, becomes a distance of 0.4.
            const Vector3f move = MultiplyColumns(t, d[0][i] / inv, d[1][i] / inv, d[2][i] / inv);
            const Vector3f add = MultiplyColumns(t, v[0][i], v[1][i], v[2][i]);
            for (int a = 0; a < 3; ++a)
            {
                // Indexing from the address of x relies on Vector3f storing x, y and z as
                // consecutive floats.
                buffer.position[a][p] += (&move.x)[a];
                buffer.animatedVelocity[a][p] += (&add.x)[a];
            }
        }
    });
}
