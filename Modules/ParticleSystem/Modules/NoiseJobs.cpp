#include "Modules/ParticleSystem/Modules/NoiseJobs.h"
#include <algorithm>
#include "Modules/ParticleSystem/Modules/LocalCurveEvaluation.h"
#include "Modules/ParticleSystem/Modules/NoiseDerivatives.h"
#include "Modules/ParticleSystem/Modules/NoiseModule.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
constexpr uint32_t kNoiseStrengthKey = 0x3EDCBA94u;
constexpr uint32_t kNoisePositionKey = 0xB77CE39Au;
constexpr uint32_t kNoiseRotationKey = 0xA92BEDCBu;
constexpr uint64_t kNoiseParticlesPerJob = 500;
// Scratch arrays up to this size (plus alignment) stay on the caller's stack.
constexpr size_t kNoiseStackScratch = 1999;
constexpr int kNoiseStackRecords = 31;
constexpr int kNoiseStackEntries = 124;

template <int Dimensions, bool Octaves>
NoiseDerivatives SampleNoise(const float coordinates[][4], const float f[4], int octaves, const float scale[4],
                             const float multiplier[4])
{
    if constexpr (Octaves)
        return SampleNoiseOctaves<Dimensions>(coordinates, f, octaves, scale, multiplier);
    else if constexpr (Dimensions == 1)
        return NoiseDerivative1D(coordinates, f);
    else if constexpr (Dimensions == 2)
        return NoiseDerivative2D(coordinates, f);
    else
        return NoiseDerivative3D(coordinates, f);
}

// One kernel variant over the job's particles, four at a time.
template <int Dimensions, bool Octaves, bool SeparateAxes>
void NoiseKernel(void* data)
{
    const NoiseJobData& job = *static_cast<const NoiseJobData*>(data);
    const NoiseModule& m = *job.module;
    ParticleBuffer& p = *job.particles;
    if (job.first >= job.end)
        return;

    const float f = std::max(m.frequency, 0.000001f);
    const float invF = 1.0f / f;
    const float damp = m.damping ? invF : 1.0f;
    const float remapScale = invF * 0.5f;
    const float offsets[3] = {job.sampleOffsets[0] * 100.0f, job.sampleOffsets[1] * 100.0f,
                              job.sampleOffsets[2] * 100.0f};
    const float scroll = m.scrollOffset;
    const float fLanes[4] = {f, f, f, f};
    const float scaleLanes[4] = {m.octaveScale, m.octaveScale, m.octaveScale, m.octaveScale};
    const float multiplierLanes[4] = {m.octaveMultiplier, m.octaveMultiplier, m.octaveMultiplier,
                                      m.octaveMultiplier};
    const bool rotate = m.rotationAmount.scalar != 0.0f;
    const bool remapOn = m.remapEnabled;
    const MinMaxCurve* strengthCurves[3] = {&m.strength, SeparateAxes ? &m.strengthY : &m.strength,
                                            SeparateAxes ? &m.strengthZ : &m.strength};
    const MinMaxCurve* remapCurves[3] = {&m.remap, SeparateAxes ? &m.remapY : &m.remap,
                                         SeparateAxes ? &m.remapZ : &m.remap};
    // Caches of this call only: other jobs evaluate the same curves at the same time.
    LocalCurveCaches strengthCaches[3], remapCaches[3], positionCache, rotationCache;

    for (uint64_t group = job.first; group < job.end; group += 4)
    {
        const int lanes = static_cast<int>(std::min<uint64_t>(4, job.end - group));
        float coordinates[3][3][4] = {}; // sample A, B, C; coordinate; lane
        float strength[3][4] = {};
        float t[4] = {};
        for (int lane = 0; lane < lanes; ++lane)
        {
            const size_t i = group + lane;
            const uint32_t seed = p.randomSeed[i];
            t[lane] = p.agePercent[i] * 0.01f;
            for (int axis = 0; axis < 3; ++axis)
            {
                if (SeparateAxes || axis == 0)
                    strength[axis][lane] =
                        damp * EvaluateWithLocalCaches(*strengthCurves[axis], t[lane],
                                                       ParticleSeedRandom(seed, kNoiseStrengthKey, axis + 1),
                                                       strengthCaches[axis]);
                else
                    strength[axis][lane] = strength[0][lane];
            }
            const float x = p.position[0][i] + offsets[0];
            const float y = p.position[1][i] + offsets[1];
            const float z = p.position[2][i] + offsets[2];
            const float a[3] = {z, y, x};
            const float b[3] = {x + 100.0f, z, y};
            const float c[3] = {y, x + 100.0f, z};
            for (int k = 0; k < 3; ++k)
            {
                coordinates[0][k][lane] = a[k];
                coordinates[1][k][lane] = b[k];
                coordinates[2][k][lane] = c[k];
            }
            for (int s = 0; s < 3; ++s)
                coordinates[s][Dimensions - 1][lane] += scroll;
        }
        const NoiseDerivatives sa =
            SampleNoise<Dimensions, Octaves>(coordinates[0], fLanes, m.octaves, scaleLanes, multiplierLanes);
        const NoiseDerivatives sb =
            SampleNoise<Dimensions, Octaves>(coordinates[1], fLanes, m.octaves, scaleLanes, multiplierLanes);
        const NoiseDerivatives sc =
            SampleNoise<Dimensions, Octaves>(coordinates[2], fLanes, m.octaves, scaleLanes, multiplierLanes);
        for (int lane = 0; lane < lanes; ++lane)
        {
            const size_t i = group + lane;
            const uint32_t seed = p.randomSeed[i];
            // The curl of the three potentials: a field without divergence.
            float n[3] = {sc.d0[lane] - sb.d1[lane], sa.d0[lane] - sc.d1[lane], sb.d0[lane] - sa.d1[lane]};
            if (remapOn)
                for (int axis = 0; axis < 3; ++axis)
                {
                    const float u = std::min(std::max((remapScale * n[axis]) * 0.5f + 0.5f, 0.0f), 1.0f);
                    n[axis] = EvaluateWithLocalCaches(*remapCurves[axis], u, 1.0f, remapCaches[axis]) * (f + f);
                }
            const float noise[3] = {strength[0][lane] * n[0], strength[1][lane] * n[1], strength[2][lane] * n[2]};
            const float amount = EvaluateWithLocalCaches(m.positionAmount, t[lane],
                                                         ParticleRandom01(seed + kNoisePositionKey), positionCache);
            for (int axis = 0; axis < 3; ++axis)
                p.animatedVelocity[axis][i] += amount * noise[axis];
            if (rotate)
            {
                const float q = EvaluateWithLocalCaches(m.rotationAmount, t[lane],
                                                        ParticleRandom01(seed + kNoiseRotationKey), rotationCache);
                // pi / 360: half a degree per unit and second.
                const float k = job.deltaTimes[lane] * 0.0087266462f * q;
                if (p.has3DRotation)
                    for (int axis = 0; axis < 3; ++axis)
                        p.rotation[axis][i] += k * noise[axis];
                else
                    p.rotation[2][i] += k * noise[2];
            }
            if (p.hasNoiseSum)
                for (int axis = 0; axis < 3; ++axis)
                    p.noiseSum[axis][i] += job.deltaTimes[lane] * noise[axis];
            if (p.hasNoiseSample)
                for (int axis = 0; axis < 3; ++axis)
                    p.noiseSample[axis][i] = noise[axis];
        }
    }
}

// A scratch array on the stack when small, else from temporary memory, freed with the call.
template <class T, int StackCount>
class NoiseScratch
{
public:
    explicit NoiseScratch(int count)
    {
        if (count <= StackCount && sizeof(T) * count + alignof(T) - 1 <= kNoiseStackScratch)
            m_Data = m_Stack;
        else
            m_Data = static_cast<T*>(TEVRA_MALLOC_ALIGNED(kMemTempAlloc, sizeof(T) * count, alignof(T)));
    }
    ~NoiseScratch()
    {
        if (m_Data != m_Stack)
            TEVRA_FREE(kMemTempAlloc, m_Data);
    }
    NoiseScratch(const NoiseScratch&) = delete;
    NoiseScratch& operator=(const NoiseScratch&) = delete;
    T* Get() { return m_Data; }

private:
    T m_Stack[StackCount];
    T* m_Data;
};

template <int Dimensions, bool Octaves, bool SeparateAxes>
int RunNoiseJobs(const NoiseModule& module, ParticleBuffer& buffer, const ParticleSystemReadOnlyState& settings,
                 size_t first, size_t end, const float dt[4])
{
    const NoiseJobLayout layout = CalculateNoiseJobLayout(first, end);
    if (layout.jobCount == 0)
        return 0;
    NoiseScratch<NoiseJobData, kNoiseStackRecords> records(layout.jobCount);
    NoiseScratch<JobDescription, kNoiseStackEntries> list(layout.jobCount);
    // The field's offsets depend only on the system's seed, so every job and update agree.
    const float offsets[4] = {ParticleSeedRandom(settings.randomSeed, 0, 1),
                              ParticleSeedRandom(settings.randomSeed, 0, 2),
                              ParticleSeedRandom(settings.randomSeed, 0, 3), 0.0f};
    for (int k = 0; k < layout.jobCount; ++k)
    {
        NoiseJobData& record = records.Get()[k];
        record.module = &module;
        record.particles = &buffer;
        record.first = first + static_cast<uint64_t>(k) * layout.block;
        record.end = std::min<uint64_t>(end, record.first + layout.block);
        std::copy(offsets, offsets + 4, record.sampleOffsets);
        std::copy(dt, dt + 4, record.deltaTimes);
        list.Get()[k] = JobDescription{&NoiseKernel<Dimensions, Octaves, SeparateAxes>, &record};
    }
    if (layout.jobCount == 1)
    {
        NoiseKernel<Dimensions, Octaves, SeparateAxes>(&records.Get()[0]);
        return 1;
    }
    JobFence fence;
    ScheduleMultipleJobs(fence, list.Get(), static_cast<unsigned int>(layout.jobCount));
    if (fence.HasGroup())
        SyncFence(fence);
    return layout.jobCount;
}

template <int Dimensions, bool Octaves>
int RunNoiseJobsByAxes(const NoiseModule& module, ParticleBuffer& buffer, const ParticleSystemReadOnlyState& settings,
                       size_t first, size_t end, const float dt[4])
{
    return module.separateAxes ? RunNoiseJobs<Dimensions, Octaves, true>(module, buffer, settings, first, end, dt)
                               : RunNoiseJobs<Dimensions, Octaves, false>(module, buffer, settings, first, end, dt);
}

template <int Dimensions>
int RunNoiseJobsByOctaves(const NoiseModule& module, ParticleBuffer& buffer,
                          const ParticleSystemReadOnlyState& settings, size_t first, size_t end, const float dt[4])
{
    return module.octaves >= 2 ? RunNoiseJobsByAxes<Dimensions, true>(module, buffer, settings, first, end, dt)
                               : RunNoiseJobsByAxes<Dimensions, false>(module, buffer, settings, first, end, dt);
}
} // namespace

NoiseJobLayout CalculateNoiseJobLayout(uint64_t first, uint64_t end)
{
    if (end <= first)
        return NoiseJobLayout{0, 0};
    const uint64_t n = end - first;
    const uint64_t jobs = (n + kNoiseParticlesPerJob - 1) / kNoiseParticlesPerJob;
    const uint64_t perJob = (n + jobs - 1) / jobs;
    return NoiseJobLayout{static_cast<int>(jobs), (perJob + 3) & ~uint64_t(3)};
}

int ScheduleNoiseJobs(const NoiseModule& module, ParticleBuffer& buffer, const ParticleSystemReadOnlyState& settings,
                      size_t first, size_t end, const float dt[4])
{
    switch (module.quality)
    {
    case 0: return RunNoiseJobsByOctaves<1>(module, buffer, settings, first, end, dt);
    case 1: return RunNoiseJobsByOctaves<2>(module, buffer, settings, first, end, dt);
    case 2: return RunNoiseJobsByOctaves<3>(module, buffer, settings, first, end, dt);
    default: return 0;
    }
}
