/*
 * Applies curl noise to a particle range, on the calling thread or spread over jobs.
 * ScheduleNoiseJobs turns the quality, octave and axis settings into template arguments, one
 * dispatcher after another, so the kernel's inner loops carry no tests for them. RunNoiseJobs cuts
 * the range, fills one record per job and waits for the jobs before its scratch memory goes away.
 * Jobs share the module and the buffer without locks: they only read the module, and each writes
 * just the particles of its own block. The kernel adds to velocity, rotation and noise sum but
 * overwrites the noise sample.
 */
#include "Modules/ParticleSystem/Modules/NoiseJobs.h"
#include <algorithm>
#include <emmintrin.h>
#include "Modules/ParticleSystem/Modules/LocalCurveEvaluation.h"
#include "Modules/ParticleSystem/Modules/NoiseDerivatives.h"
#include "Modules/ParticleSystem/Modules/NoiseModule.h"
#include "Modules/ParticleSystem/Modules/ParticleModuleKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
constexpr uint64_t kNoiseParticlesPerJob = 500;
// Scratch arrays up to this size (plus alignment) stay on the caller's stack.
constexpr size_t kNoiseStackScratch = 1999;
// 31 records of 64 bytes plus 15 bytes of alignment make exactly 1999, the stack limit above; a
// 32nd record would pass it.
constexpr int kNoiseStackRecords = 31;
constexpr int kNoiseStackEntries = 124;

template <int Dimensions, bool Octaves>
NoiseDerivatives SampleNoise(const float coordinates[][4], const float f[4], int octaves, const float scale[4],
                             const float multiplier[4])
{
    // Only the branch for the template arguments is compiled, so with a single octave the octave
    // count, scale and multiplier go unused.
    if constexpr (Octaves)
        return SampleNoiseOctaves<Dimensions>(coordinates, f, octaves, scale, multiplier);
    else if constexpr (Dimensions == 1)
        return NoiseDerivative1D(coordinates, f);
    else if constexpr (Dimensions == 2)
        return NoiseDerivative2D(coordinates, f);
    else
        return NoiseDerivative3D(coordinates, f);
}

// The live lanes of a group of four from p; lanes past them read as 0 and are never written.
inline __m128 LoadLanes(const float* p, size_t lanes)
{
    if (lanes == 4)
        return _mm_loadu_ps(p);
    // Copying just the live lanes avoids reading beyond the end of the particle array, where a
    // short last group may stop.
    alignas(16) float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::copy(p, p + lanes, v);
    return _mm_load_ps(v);
}

inline void StoreLanes(float* p, __m128 v, size_t lanes)
{
    if (lanes == 4)
        return _mm_storeu_ps(p, v);
    alignas(16) float out[4];
    _mm_store_ps(out, v);
    std::copy(out, out + lanes, p);
}

// A plain read, add and write back, with no atomicity: two jobs must not share a particle.
inline void AddLanes(float* p, __m128 v, size_t lanes)
{
    StoreLanes(p, _mm_add_ps(LoadLanes(p, lanes), v), lanes);
}

// One kernel variant over the job's particles, four at a time: the chunk's curves first (each
// kind chosen once per chunk), then the samples and the curl, the remap, and the application.
template <int Dimensions, bool Octaves, bool SeparateAxes>
void NoiseKernel(void* data)
{
    const NoiseJobData& job = *static_cast<const NoiseJobData*>(data);
    const NoiseModule& m = *job.module;
    ParticleBuffer& p = *job.particles;
    if (job.first >= job.end)
        return;

    // The floor keeps the reciprocal finite: a frequency of 0 gives f = 0.000001 and invF =
    // 1000000.
    const float f = std::max(m.frequency, 0.000001f);
    const float invF = 1.0f / f;
    // The samplers' derivatives carry a factor of f, so dividing by f makes the push independent
    // of the frequency. At f = 0.5 damping doubles the sample; without it, a higher frequency also
    // pushes harder.
    const __m128 damp = _mm_set1_ps(m.damping ? invF : 1.0f);
    const __m128 remapScale = _mm_set1_ps(invF * 0.5f);
    const __m128 remapRange = _mm_set1_ps(f + f);
    const __m128 offsets[3] = {_mm_set1_ps(job.sampleOffsets[0] * 100.0f), _mm_set1_ps(job.sampleOffsets[1] * 100.0f),
                               _mm_set1_ps(job.sampleOffsets[2] * 100.0f)};
    const __m128 scroll = _mm_set1_ps(m.scrollOffset);
    const __m128 hundred = _mm_set1_ps(100.0f);
    const float fLanes[4] = {f, f, f, f};
    const float scaleLanes[4] = {m.octaveScale, m.octaveScale, m.octaveScale, m.octaveScale};
    const float multiplierLanes[4] = {m.octaveMultiplier, m.octaveMultiplier, m.octaveMultiplier,
                                      m.octaveMultiplier};
    // One step per lane: particle j of each group of four moves by deltaTimes[j], which is why
    // jobs must start on whole groups counted from the range's start.
    const __m128 dt = _mm_loadu_ps(job.deltaTimes);
    // pi / 360: half a degree per unit and second.
    const __m128 rotScale = _mm_mul_ps(dt, _mm_set1_ps(0.0087266462f));
    // With a zero scalar the rotation curve is not evaluated and turn stays unset; the same flag
    // guards its later use.
    const bool rotate = m.rotationAmount.scalar != 0.0f;
    const bool remapOn = m.remapEnabled;
    constexpr int kStrengths = SeparateAxes ? 3 : 1;
    const MinMaxCurve* strengthCurves[3] = {&m.strength, &m.strengthY, &m.strengthZ};
    // Without separate axes the three entries point to one curve, yet each axis still has its own
    // cache.
    const MinMaxCurve* remapCurves[3] = {&m.remap, SeparateAxes ? &m.remapY : &m.remap,
                                         SeparateAxes ? &m.remapZ : &m.remap};
    // Caches of this call only: other jobs evaluate the same curves at the same time.
    LocalCurveCaches strengthCaches[3], remapCaches[3], positionCache, rotationCache;

    ForEachParticleChunk(p, job.first, job.end, [&](const ParticleChunk& chunk) {
        alignas(16) float strength[kStrengths][kParticleChunk];
        if constexpr (SeparateAxes)
        {
            // One call yields three random values per particle, so each axis has a draw of its
            // own.
            alignas(16) float draws[3][kParticleChunk];
            chunk.Draws(kNoiseStrengthKey, 3, draws);
            for (int axis = 0; axis < 3; ++axis)
                chunk.EvaluateWith(*strengthCurves[axis], draws[axis], strength[axis], &strengthCaches[axis]);
        }
        else
            chunk.Evaluate(m.strength, kNoiseStrengthKey, strength[0], &strengthCaches[0]);
        alignas(16) float amount[kParticleChunk], turn[kParticleChunk];
        chunk.Evaluate(m.positionAmount, kNoisePositionKey, amount, &positionCache);
        if (rotate)
            chunk.Evaluate(m.rotationAmount, kNoiseRotationKey, turn, &rotationCache);

        // The curl of the three potentials sampled around each particle: a field without divergence.
        alignas(16) float n[3][kParticleChunk];
        // The loop covers whole groups, while lanes counts the real particles: with 6 in the
        // chunk, the group at 4 has two. The other lanes are computed from position 0 and dropped
        // when the particle arrays are written.
        for (size_t i = 0; i < chunk.padded; i += 4)
        {
            const size_t at = chunk.first + i;
            const size_t lanes = std::min<size_t>(4, chunk.count - i);
            const __m128 x = _mm_add_ps(LoadLanes(p.position[0].data() + at, lanes), offsets[0]);
            const __m128 y = _mm_add_ps(LoadLanes(p.position[1].data() + at, lanes), offsets[1]);
            const __m128 z = _mm_add_ps(LoadLanes(p.position[2].data() + at, lanes), offsets[2]);
            const __m128 x100 = _mm_add_ps(x, hundred);
            // Each row lists first the two axes whose derivatives the curl needs: A gives d/dz and
            // d/dy, B d/dx and d/dz, C d/dy and d/dx. The shift of x by 100 moves B and C to
            // another region of the same noise, so that the three potentials differ.
            __m128 samples[3][3] = {{z, y, x}, {x100, z, y}, {y, x100, z}}; // sample A, B, C; coordinate
            alignas(16) float coordinates[3][3][4];
            for (int s = 0; s < 3; ++s)
            {
                // Scroll goes into the last coordinate the sampler reads: for sample A that is x
                // in three dimensions, y in two and z in one. Added to a later coordinate it would
                // have no effect.
                samples[s][Dimensions - 1] = _mm_add_ps(samples[s][Dimensions - 1], scroll);
                for (int k = 0; k < 3; ++k)
                    _mm_store_ps(coordinates[s][k], samples[s][k]);
            }
            const NoiseDerivatives sa =
                SampleNoise<Dimensions, Octaves>(coordinates[0], fLanes, m.octaves, scaleLanes, multiplierLanes);
            const NoiseDerivatives sb =
                SampleNoise<Dimensions, Octaves>(coordinates[1], fLanes, m.octaves, scaleLanes, multiplierLanes);
            const NoiseDerivatives sc =
                SampleNoise<Dimensions, Octaves>(coordinates[2], fLanes, m.octaves, scaleLanes, multiplierLanes);
            // With the rows above, the three components are dC/dy - dB/dz, dA/dz - dC/dx and dB/dx
            // - dA/dy. Swapping the operands or a row's coordinates alone would break the curl.
            _mm_store_ps(n[0] + i, _mm_sub_ps(_mm_loadu_ps(sc.d0), _mm_loadu_ps(sb.d1)));
            _mm_store_ps(n[1] + i, _mm_sub_ps(_mm_loadu_ps(sa.d0), _mm_loadu_ps(sc.d1)));
            _mm_store_ps(n[2] + i, _mm_sub_ps(_mm_loadu_ps(sb.d0), _mm_loadu_ps(sa.d1)));
        }
        // The curve evaluator takes whole arrays, so the remap runs over the chunk one axis at a
        // time and the application waits for a loop of its own.
        if (remapOn)
            for (int axis = 0; axis < 3; ++axis)
            {
                // The raw range -2f..2f seen as 0..1; the curve's -1..1 read back as -2f..2f. The
                // order of the clamps keeps a NaN sample NaN, as the one-particle form does.
                alignas(16) float u[kParticleChunk];
                for (size_t i = 0; i < chunk.padded; i += 4)
                {
                    // At f = 0.5 a sample of 0.5 becomes 0.5 * 1 * 0.5 + 0.5 = 0.75; the default
                    // remap line gives 0.5 there, and the range 2f = 1 returns the sample
                    // unchanged.
                    const __m128 scaled = _mm_add_ps(
                        _mm_mul_ps(_mm_mul_ps(remapScale, _mm_load_ps(n[axis] + i)), _mm_set1_ps(0.5f)),
                        _mm_set1_ps(0.5f));
                    // _mm_max_ps and _mm_min_ps return their second operand when either is NaN, so
                    // the value being clamped must stand second in both.
                    _mm_store_ps(u + i, _mm_min_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_setzero_ps(), scaled)));
                }
                // u is both the argument and the result, so the clamped samples are gone after
                // this call.
                EvaluateCurveKernelAt(*remapCurves[axis], u, 0, chunk.padded, 1.0f, u, &remapCaches[axis]);
                for (size_t i = 0; i < chunk.padded; i += 4)
                    _mm_store_ps(n[axis] + i, _mm_mul_ps(_mm_load_ps(u + i), remapRange));
            }

        for (size_t i = 0; i < chunk.padded; i += 4)
        {
            const size_t at = chunk.first + i;
            const size_t lanes = std::min<size_t>(4, chunk.count - i);
            __m128 noise[3];
            // The strength index is fixed at 0 when one curve serves all axes, since the array
            // then has a single row.
            for (int axis = 0; axis < 3; ++axis)
                noise[axis] = _mm_mul_ps(_mm_mul_ps(damp, _mm_load_ps(strength[SeparateAxes ? axis : 0] + i)),
                                         _mm_load_ps(n[axis] + i));
            const __m128 a = _mm_load_ps(amount + i);
            // The velocity gets no time step here, unlike the rotation and the noise sum below.
            // The amount scales just this use; the stored noise does not include it.
            for (int axis = 0; axis < 3; ++axis)
                AddLanes(p.animatedVelocity[axis].data() + at, _mm_mul_ps(a, noise[axis]), lanes);
            if (rotate)
            {
                const __m128 k = _mm_mul_ps(rotScale, _mm_load_ps(turn + i));
                // Without 3D rotation only the array at index 2 is touched. A turn of 90 with
                // noise 1 over 0.02 seconds adds about 0.0157 radians.
                for (int axis = p.has3DRotation ? 0 : 2; axis < 3; ++axis)
                    AddLanes(p.rotation[axis].data() + at, _mm_mul_ps(k, noise[axis]), lanes);
            }
            for (int axis = 0; axis < 3; ++axis)
            {
                if (p.hasNoiseSum)
                    AddLanes(p.noiseSum[axis].data() + at, _mm_mul_ps(dt, noise[axis]), lanes);
                // The sample is replaced, not summed: NoiseSizeKernel later scales sizes by this
                // latest value.
                if (p.hasNoiseSample)
                    StoreLanes(p.noiseSample[axis].data() + at, noise[axis], lanes);
            }
        }
    });
}

// A scratch array on the stack when small, else from temporary memory, freed with the call.
template <class T, int StackCount>
class NoiseScratch
{
public:
    // The count test protects the stack array's bounds, the byte test its size limit. Heap memory
    // holds no constructed values, so the user must fill each element before reading it.
    explicit NoiseScratch(int count)
    {
        if (count <= StackCount && sizeof(T) * count + alignof(T) - 1 <= kNoiseStackScratch)
            m_Data = m_Stack;
        else
            m_Data = static_cast<T*>(TEVRA_MALLOC_ALIGNED(kMemTempAlloc, sizeof(T) * count, alignof(T)));
    }
    ~NoiseScratch()
    {
        // The pointer itself records who owns the memory; the stack array must never reach the
        // allocator.
        if (m_Data != m_Stack)
            TEVRA_FREE(kMemTempAlloc, m_Data);
    }
    // A copy would point into the other object's stack array or free the same block twice.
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
    // Running jobs read both arrays, so they must live until the fence is synced below.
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
        // The rounded block can overshoot the range, so the last job is cut at end.
        record.end = std::min<uint64_t>(end, record.first + layout.block);
        std::copy(offsets, offsets + 4, record.sampleOffsets);
        std::copy(dt, dt + 4, record.deltaTimes);
        list.Get()[k] = JobDescription{&NoiseKernel<Dimensions, Octaves, SeparateAxes>, &record};
    }
    // A lone job needs neither fence nor scheduler, and list goes unread.
    if (layout.jobCount == 1)
    {
        NoiseKernel<Dimensions, Octaves, SeparateAxes>(&records.Get()[0]);
        return 1;
    }
    JobFence fence;
    ScheduleMultipleJobs(fence, list.Get(), static_cast<unsigned int>(layout.jobCount));
    // Returning before the jobs finish would release the records while they are still in use.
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
    // One octave or fewer takes the plain sampler, since the octave form would return the first
    // sample alone anyway.
    return module.octaves >= 2 ? RunNoiseJobsByAxes<Dimensions, true>(module, buffer, settings, first, end, dt)
                               : RunNoiseJobsByAxes<Dimensions, false>(module, buffer, settings, first, end, dt);
}
} // namespace

// Takes the fewest jobs of at most 500 particles, then evens them out. 501 particles give 2 jobs
// and 251 each, rounded up to a block of 252, so the jobs get 252 and 249. Because 500 is itself a
// multiple of four, rounding never passes it, and the last job is never empty: the range exceeds
// (jobs - 1) * 500.
NoiseJobLayout CalculateNoiseJobLayout(uint64_t first, uint64_t end)
{
    // Also catches first beyond end, whose unsigned difference would otherwise wrap to a huge
    // count.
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
    // Any other quality runs nothing and gives no message here; NoiseModule::Update reports it
    // beforehand.
    default: return 0;
    }
}
