/*
 * Orders a renderer's particles for drawing by packing each one's sort key and index into a 64-bit
 * entry and sorting on the key's bits. Mode 1 keys by distance from the camera, and other non-zero
 * modes by remaining life. The result stays in the scratch's sortOrder, where IndexAt looks up the
 * k-th particle drawn.
 */
#include "Modules/ParticleSystem/ParticleSorting.h"
#include <algorithm>
#include <bit>
#include <cmath>
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleFrameParams.h"
#include "Modules/ParticleSystem/ParticleRenderScratch.h"
#include "Runtime/Math/Matrix3x3.h"

void GetCameraPositionInParticleSpace(const ParticleFrameParams& frame, float out[3])
{
    // This product takes particle space to view space, where the camera is the origin, so the
    // inverse's translation is the camera in particle space. A singular matrix leaves the output
    // at zero.
    const Matrix4x4f w = frame.viewMatrix * frame.particleToWorld;
    Matrix4x4f inverse;
    out[0] = out[1] = out[2] = 0.0f;
    if (!w.Invert_Full(inverse))
        return;
    const Vector3f c = inverse.GetPosition();
    out[0] = c.x;
    out[1] = c.y;
    out[2] = c.z;
}

void SortParticles(const ParticleFrameParams& frame, const ParticleBuffer& p, uint32_t sortMode,
                   ParticleRenderScratch& scratch)
{
    const size_t count = std::min(scratch.count, p.GetParticleCount());
    uint64_t* entries = scratch.sortOrder;
    if (entries == nullptr || sortMode == 0 || count == 0)
        return;
    // The comparators look only at the key half, so particles with equal keys end up in no
    // particular order.
    auto put = [&](size_t i, float key) { entries[i] = uint64_t(uint32_t(i)) | (uint64_t(std::bit_cast<uint32_t>(key)) << 32); };
    if (sortMode == 1)
    {
        float c[3];
        GetCameraPositionInParticleSpace(frame, c);
        if ((frame.flags & kParticleFrameOrthographic) == 0)
        {
            for (size_t i = 0; i < count; ++i)
            {
                const float dx = p.position[0][i] - c[0], dy = p.position[1][i] - c[1], dz = p.position[2][i] - c[2];
                // The squared distance orders like the distance and saves a root. Distances 2 and
                // 3 give -4 and -9, and -9 has the larger bit pattern, so the farther particle is
                // drawn first.
                put(i, -(dx * dx + dy * dy + dz * dz));
            }
        }
        else
        {
            const Matrix4x4f w = frame.viewMatrix * frame.particleToWorld;
            // The third row gives the direction in particle space along which view depth changes;
            // normalising it makes the keys lengths in particle units.
            Vector3f d(w.Get(2, 0), w.Get(2, 1), w.Get(2, 2));
            const float lengthSquared = Dot(d, d);
            d = lengthSquared > 1e-30f ? d / std::sqrt(lengthSquared) : Vector3f(0.0f, 0.0f, 1.0f);
            const float base = frame.nearClip - (d.x * c[0] + d.y * c[1] + d.z * c[2]);
            for (size_t i = 0; i < count; ++i)
            {
                // Capping the key just below zero keeps it negative, as the unsigned comparison
                // needs.
                const float k = base + d.x * p.position[0][i] + d.y * p.position[1][i] + d.z * p.position[2][i];
                // A minimum that ignores a NaN operand.
                put(i, k < -0.000001f ? k : -0.000001f);
            }
        }
    }
    else
    {
        // Grows with the life left: agePercent 25 and invStartLifetime 0.5 give 75 / 0.5 = 150.
        // Mode 3 sorts the smallest key first, other modes the largest.
        for (size_t i = 0; i < count; ++i)
            put(i, std::max(100.0f - p.agePercent[i], 0.0f) / p.invStartLifetime[i]);
    }
    // Keys compare as unsigned patterns: distance keys are all negative, so the largest pattern
    // is the farthest particle; age keys are not negative, so patterns follow their values.
    if (sortMode == 3)
        std::sort(entries, entries + count, [](uint64_t a, uint64_t b) { return (a >> 32) < (b >> 32); });
    else
        std::sort(entries, entries + count, [](uint64_t a, uint64_t b) { return (a >> 32) > (b >> 32); });
    // Fills the last group of four by repeating the final entry, so its spare slots still name a
    // real particle. The early return on a zero count keeps count - 1 in range.
    for (size_t i = count; i < scratch.count4; ++i)
        entries[i] = entries[count - 1];
}
