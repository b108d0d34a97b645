#pragma once
// The noise module's per-particle work and its fan-out: a range of more than 500 particles is cut
// into jobs of at most 500 (whole groups of four apart) that run on the job workers while the
// caller waits, helping; a smaller range runs at once on the calling thread. A particle gets
// the same values whichever job processes it.
#include <cstddef>
#include <cstdint>

class NoiseModule;
class ParticleBuffer;
class ParticleSystemReadOnlyState;

// Random keys of the noise module's uses: the strength takes draws 1 to 3 of the sequence seeded
// with a particle's seed plus its key, the amounts one value each.
constexpr uint32_t kNoiseStrengthKey = 0x3EDCBA94u;
constexpr uint32_t kNoisePositionKey = 0xB77CE39Au;
constexpr uint32_t kNoiseRotationKey = 0xA92BEDCBu;
constexpr uint32_t kNoiseSizeKey = 0x38683AAFu;

// The record of one noise job.
struct alignas(16) NoiseJobData
{
    const NoiseModule* module;
    ParticleBuffer* particles;
    uint64_t first;
    uint64_t end;
    float sampleOffsets[4]; // the system's field offsets in [0, 1], then 0
    float deltaTimes[4];
};
static_assert(sizeof(NoiseJobData) == 64, "a noise job record is 64 bytes");

// How [first, end) is cut: the job count (0 for an empty range) and the block length, a multiple
// of four; job k covers [first + k * block, min(end, first + k * block + block)).
struct NoiseJobLayout
{
    int jobCount;
    uint64_t block;
};
NoiseJobLayout CalculateNoiseJobLayout(uint64_t first, uint64_t end);

// Runs the kernel variant the module's quality, octaves and axis mode select over [first, end);
// returns the number of jobs it ran (1: on the calling thread).
int ScheduleNoiseJobs(const NoiseModule& module, ParticleBuffer& buffer, const ParticleSystemReadOnlyState& settings,
                      size_t first, size_t end, const float dt[4]);
