/*
 * Turns a range of particles about an orbit centre, pushes them along the radius and adds the
 * resulting velocity to animatedVelocity. Chunk by chunk, the orbital, offset and radial curves
 * are evaluated into local arrays. A scalar loop then takes each position through b, rotates it
 * with the sines and cosines of OrbitalSinCos and brings the displacement back through a. That
 * displacement is divided by the same step and speed modifier that scaled the turn.
 */
#include "Modules/ParticleSystem/Modules/OrbitalVelocityKernels.h"
#include <bit>
#include <cmath>
#include "Modules/ParticleSystem/Modules/VelocityModule.h"

namespace
{
// The integer nearest to v, by adding and subtracting 2^23 with v's sign.
inline float NearestWholeTurn(float v)
{
    // Floats of magnitude 2^23 and above have no fraction bits, so the addition itself rounds to a
    // whole number; the compiler must not cancel the two operations. Ties go to even: 0.5 gives 0
    // and 1.5 gives 2.
    const float big = std::copysign(8388608.0f, v);
    return (v + big) - big;
}

// P(u) = u((6.283185 + s(-41.34166)) + s^2(81.60182 + s(-76.56862)) + s^4 39.657032), s = u^2.
inline float TurnPolynomial(float u)
{
    const float s = u * u;
    const float s2 = s * s;
    return u * ((std::bit_cast<float>(0x40c90fdau) + s * std::bit_cast<float>(0xc2255ddcu)) +
                s2 * (std::bit_cast<float>(0x42a33422u) + s * std::bit_cast<float>(0xc2992322u)) +
                (s2 * s2) * std::bit_cast<float>(0x421ea0cdu));
}

inline Vector3f ApplyOrbitMatrix(const ModuleMatrix4x3& m, const Vector3f& v, bool translate)
{
    Vector3f out(m.columns[0][0] * v.x + m.columns[1][0] * v.y + m.columns[2][0] * v.z,
                 m.columns[0][1] * v.x + m.columns[1][1] * v.y + m.columns[2][1] * v.z,
                 m.columns[0][2] * v.x + m.columns[1][2] * v.y + m.columns[2][2] * v.z);
    if (translate)
        out += Vector3f(m.columns[3][0], m.columns[3][1], m.columns[3][2]);
    return out;
}
} // namespace

void OrbitalSinCos(float turns, float& sine, float& cosine)
{
    // With d the distance to the nearest whole turn, cos(2 pi d) = sin(2 pi (0.25 - d)), which
    // keeps the polynomial's input within a quarter turn of zero. For 1.25 turns d is 0.25 and the
    // cosine 0.
    cosine = TurnPolynomial(0.25f - std::fabs(turns - NearestWholeTurn(turns)));
    // The sine is the cosine a quarter turn earlier: 1.25 turns become 1.0, d is 0 and the result
    // is about 1.
    const float shifted = turns - 0.25f;
    sine = TurnPolynomial(0.25f - std::fabs(shifted - NearestWholeTurn(shifted)));
}

void OrbitalVelocityKernel(const VelocityModule& module, ParticleBuffer& buffer, size_t first, size_t end,
                           const ModuleMatrix4x3& a, const ModuleMatrix4x3& b, const float dt[4])
{
    const float kTinyStep = std::bit_cast<float>(0x358637bdu);     // 1e-6
    const float kTinySquared = std::bit_cast<float>(0x0da24260u);  // 1e-30
    const float kTinyModifier = std::bit_cast<float>(0x3089705fu); // 1e-9
    const float kTurnsPerRadian = std::bit_cast<float>(0x3e22f983u);
    float invDt[4];
    for (int k = 0; k < 4; ++k)
        invDt[k] = dt[k] > kTinyStep ? 1.0f / dt[k] : 0.0f;
    const MinMaxCurve* orbital[3] = {&module.orbitalX, &module.orbitalY, &module.orbitalZ};
    const MinMaxCurve* offset[3] = {&module.orbitalOffsetX, &module.orbitalOffsetY, &module.orbitalOffsetZ};
    ForEachParticleChunk(buffer, first, end, [&](const ParticleChunk& chunk) {
        alignas(16) float draws[3][kParticleChunk];
        alignas(16) float omega[3][kParticleChunk], centre[3][kParticleChunk], rho[kParticleChunk];
        // Each curve of a group by its own mode (the group's modes may differ in stored data).
        chunk.Draws(kParticleKeyOrbital, 3, draws);
        for (int k = 0; k < 3; ++k)
            chunk.EvaluateWith(*orbital[k], draws[k], omega[k]);
        // This overwrites draws, so the orbital curves must be evaluated before it.
        chunk.Draws(kParticleKeyOrbitalOffset, 3, draws);
        for (int k = 0; k < 3; ++k)
            chunk.EvaluateWith(*offset[k], draws[k], centre[k]);
        chunk.Evaluate(module.radial, kParticleKeyRadial, rho);
        for (size_t i = 0; i < chunk.count; ++i)
        {
            const size_t p = chunk.first + i;
            // The lane counts from first, not from the start of the chunk, to pick the particle's
            // own step out of dt.
            const int lane = static_cast<int>((p - first) & 3);
            const float modifier = buffer.hasSpeedModifier ? buffer.speedModifier[p] : 1.0f;
            const float h = dt[lane] * modifier;
            float sx, cx, sy, cy, sz, cz;
            OrbitalSinCos(h * omega[0][i] * kTurnsPerRadian, sx, cx);
            OrbitalSinCos(h * omega[1][i] * kTurnsPerRadian, sy, cy);
            OrbitalSinCos(h * omega[2][i] * kTurnsPerRadian, sz, cz);
            const Vector3f position(buffer.position[0][p], buffer.position[1][p], buffer.position[2][p]);
            const Vector3f rel = ApplyOrbitMatrix(b, position, true) - Vector3f(centre[0][i], centre[1][i], centre[2][i]);
            // R = Ry * Rx * Rz.
            Vector3f q(
                (cy * cz + sx * sy * sz) * rel.x + (sx * sy * cz - cy * sz) * rel.y + (cx * sy) * rel.z,
                (cx * sz) * rel.x + (cx * cz) * rel.y - sx * rel.z,
                (sx * cy * sz - sy * cz) * rel.x + (sx * cy * cz + sy * sz) * rel.y + (cx * cy) * rel.z);
            const float lengthSquared = Dot(q, q);
            // A particle on the centre has no radial direction and is not pushed. Otherwise the
            // length grows by h * rho: with h 0.02, rho 5 and length 2 the factor is 0.05 and the
            // new length 2.1.
            if (lengthSquared > kTinySquared)
                q += q * (h * rho[i] / std::sqrt(lengthSquared));
            // A displacement is a direction, so a's translation is left out.
            Vector3f v = ApplyOrbitMatrix(a, q - rel, false);
            // A modifier near zero gives no velocity instead of a huge quotient.
            if (buffer.hasSpeedModifier)
                v = std::fabs(modifier) > kTinyModifier ? v / modifier : Vector3f(0.0f, 0.0f, 0.0f);
            v *= invDt[lane];
            buffer.animatedVelocity[0][p] += v.x;
            buffer.animatedVelocity[1][p] += v.y;
            buffer.animatedVelocity[2][p] += v.z;
        }
    });
}
