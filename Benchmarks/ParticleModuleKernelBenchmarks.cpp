// The velocity-limit module's four-lane kernel over 100,000 particles against the same rules
// computed particle by particle (the peer), for the magnitude limit, the limit per axis in world
// space and drag by size and speed; and the noise module's four-lane kernels against its rules
// particle by particle, for the default field and for a two-dimensional field of three octaves
// with a strength per axis, remap and rotation. Before anything is timed, both sides run once over
// the same particles and must give the same velocities (and, for noise, rotations and noise
// arrays) to the bit; the ratios follow the timings. The noise kernels run as the engine runs
// them, in jobs of 500 on the calling thread (no job workers here).
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "Modules/ParticleSystem/Modules/ClampVelocitySetup.h"
#include "Modules/ParticleSystem/Modules/NoiseJobs.h"
#include "Modules/ParticleSystem/Modules/ParticleModuleKernels.h"
#include "Modules/ParticleSystem/Modules/Tests/NoiseParticleReference.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleRuntimeState.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"

namespace
{
// A multiple of four, so the four-lane kernels get 25000 full groups and no partial one at the
// end.
constexpr size_t kParticleCount = 100000;

// s moved towards the limit by the share f when above it.
inline float ClampTowardsLimit(float s, float limit, float f)
{
    // Written as a negated comparison so that a NaN speed or limit also returns s unchanged.
    if (!(s > limit))
        return s;
    // With s = 5, limit = 2 and f = 0.6 the result is 5 + 0.6 * (2 - 5) = 3.2. A share of 1 or
    // more returns the limit itself, so the speed never overshoots below it.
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

// The peer: the velocity limit and drag particle by particle, with the same arithmetic.
void ScalarClampVelocity(const ClampVelocityModule& module, const ParticleSystemReadOnlyState& settings,
                         const ParticleRuntimeState& state, ParticleBuffer& buffer, size_t first, size_t end,
                         const float dt[4])
{
    // Derives once per call what the loops share: which of the two steps run, the dampening share
    // for each of the four time steps, and the matrices into and out of the space of the limits.
    const ClampVelocitySetup setup(module, settings, state, dt);
    if (!setup.limit && !setup.dragOn)
        return;
    ForEachParticleChunk(buffer, first, end, [&](const ParticleChunk& chunk) {
        alignas(16) float limits[3][kParticleChunk];
        if (setup.limit)
        {
            // Fills a whole chunk of limits at once, indexed from the start of the chunk, while
            // the buffer is indexed by p. The magnitude branch reads only the first row.
            EvaluateClampVelocityLimits(module, chunk, limits);
            for (size_t i = 0; i < chunk.count; ++i)
            {
                const size_t p = chunk.first + i;
                // share and dt hold four entries, chosen by the distance from first and not by the
                // absolute index: with first = 0, particle 6 uses entry 2.
                const float f = setup.share[(p - first) & 3];
                Vector3f v = TotalVelocity(buffer, p);
                if (module.separateAxis)
                {
                    // The limits apply along the axes of another space, so the velocity is turned
                    // into it here and turned back after all three components are clamped.
                    if (setup.turn)
                        v = MultiplyColumns(setup.toLimit, v.x, v.y, v.z);
                    for (int a = 0; a < 3; ++a)
                    {
                        float& c = (&v.x)[a];
                        const float s = ClampTowardsLimit(std::fabs(c), limits[a][i], f);
                        // The clamp works on the absolute value, so the sign is put back here: -5
                        // with limit 2 and share 0.6 becomes -3.2. A zero of either sign comes out
                        // as positive zero, which matters to a comparison of bits.
                        c = c > 0.0f ? s : (c < 0.0f ? -s : 0.0f);
                    }
                    if (setup.turn)
                        v = MultiplyColumns(setup.toSimulation, v.x, v.y, v.z);
                }
                else
                {
                    const float lengthSquared = Dot(v, v);
                    const float s = std::sqrt(lengthSquared);
                    // A velocity this close to zero gets a zero direction instead of a division by
                    // a vanishing length, so the particle ends at rest.
                    const Vector3f direction = lengthSquared > 1e-30f ? v / s : Vector3f(0.0f, 0.0f, 0.0f);
                    v = direction * ClampTowardsLimit(s, limits[0][i], f);
                }
                SetTotalVelocity(buffer, p, v);
            }
        }
        // Drag follows the limit within the same chunk and reads the total velocity again, so it
        // slows the speed that the limit has already reduced.
        if (setup.dragOn)
        {
            alignas(16) float d[kParticleChunk];
            chunk.Evaluate(module.drag, kParticleKeyDrag, d);
            // Uses the current size when the buffer keeps one and the start size otherwise; only
            // the first axis counts.
            const ParticleFloatArray& sizes = buffer.hasSize ? buffer.size[0] : buffer.startSize[0];
            for (size_t i = 0; i < chunk.count; ++i)
            {
                const size_t p = chunk.first + i;
                const Vector3f v = TotalVelocity(buffer, p);
                const float s = std::sqrt(Dot(v, v));
                float amount = d[i];
                if (module.multiplyDragByParticleSize)
                {
                    // The area of a circle with the size as its diameter: a size of 2 gives half =
                    // 1 and multiplies the drag by about 3.14.
                    const float half = sizes[p] * 0.5f;
                    amount *= 3.14159265f * half * half;
                }
                if (module.multiplyDragByParticleVelocity)
                    amount *= s * s;
                // Stops at zero so that strong drag cannot reverse the motion: speed 1 with a step
                // of 1/30 and an amount of 60 would give 1 - 2 = -1, and becomes 0.
                const float speed = std::max(s - dt[(p - first) & 3] * amount, 0.0f);
                // Dividing before multiplying is part of the result: v * (speed / s) can round
                // differently, and SameVelocities compares bits.
                SetTotalVelocity(buffer, p, s > 1e-15f ? v / s * speed : Vector3f(0.0f, 0.0f, 0.0f));
            }
        }
    });
}

// The values index kCaseNames and select the settings in MakeModule; kCaseCount must stay last, as
// it sizes the array and bounds the loops in main.
enum Case
{
    kMagnitude,
    kPerAxisInWorld,
    kDrag,
    kCaseCount
};
// Each name must equal the one given to BENCHMARK_CAPTURE for its case, because PrintRatio builds
// its lookup key from it; a mismatch drops the ratio line without an error.
const char* const kCaseNames[kCaseCount] = {"Magnitude", "PerAxisInWorld", "Drag"};

ClampVelocityModule MakeModule(int c)
{
    ClampVelocityModule module;
    module.enabled = true;
    // Returns before any limit is configured, so this case differs from a default module only in
    // its drag, which ranges between 0.1 and 0.4.
    if (c == kDrag)
    {
        module.drag.Reset(kMinMaxStateTwoScalars, 0.4f);
        module.drag.minScalar = 0.1f;
        return module;
    }
    module.dampen = 0.6f;
    module.magnitude.Reset(kMinMaxStateTwoScalars, 3.0f);
    module.magnitude.minScalar = 1.0f;
    if (c == kPerAxisInWorld)
    {
        // A different limit on each axis makes a mixed-up axis show in the comparison.
        module.separateAxis = module.inWorldSpace = true;
        module.x.Reset(kMinMaxStateScalar, 1.0f);
        module.y.Reset(kMinMaxStateScalar, 2.0f);
        module.z.Reset(kMinMaxStateScalar, 3.0f);
    }
    return module;
}

// One system's particles with random velocities, ages and sizes, simulated in local space and
// turned, so that the per-axis limit in world space turns every velocity there and back.
struct System
{
    ParticleBuffer buffer;
    ParticleSystemReadOnlyState settings;
    ParticleRuntimeState state{kMemParticles};

    System()
    {
        // Rounds the capacity up to a multiple of 32; 100000 is already 3125 * 32 and stays
        // unchanged, but another count would gain padding.
        buffer.Reserve((kParticleCount + 31) & ~size_t(31));
        buffer.Resize(kParticleCount);
        buffer.EnableSize();
        // The fixed seed makes every System identical, which lets SameVelocities build one for
        // each side instead of copying. The order of the draws below is part of that data.
        Rand rand(4321);
        for (size_t i = 0; i < kParticleCount; ++i)
        {
            for (int a = 0; a < 3; ++a)
            {
                // A draw of 0.75 gives 0.75 * 12 - 6 = 3. The spread leaves particles on both
                // sides of the limits, so both branches of ClampTowardsLimit are exercised.
                buffer.velocity[a][i] = rand.GetFloat() * 12.0f - 6.0f;
                buffer.animatedVelocity[a][i] = rand.GetFloat() - 0.5f;
            }
            buffer.agePercent[i] = rand.GetFloat() * 100.0f;
            buffer.invStartLifetime[i] = 0.5f;
            buffer.randomSeed[i] = rand.Get();
            buffer.size[0][i] = buffer.startSize[0][i] = 0.2f + rand.GetFloat();
        }
        settings.moveWithTransform = kParticleSystemSimulationSpaceLocal;
        state.simulationToWorld.SetTR(Vector3f(1, 2, 3), Quaternionf(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)));
        // Has to follow SetTR, since the inverse is computed from the matrix set there.
        InvertAffineMatrix(state.simulationToWorld, state.worldToSimulation);
    }
};

// One time step per lane. They are not all equal, so a kernel that paired a particle with the
// wrong lane's step could give different velocities and fail the check.
const float kSteps[4] = {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 45.0f, 1.0f / 30.0f};

// Both sides over fresh copies of the same particles: the velocities must agree to the bit.
bool SameVelocities(int c)
{
    const ClampVelocityModule module = MakeModule(c);
    // Both sides update their buffer in place, so each needs its own.
    System kernel, peer;
    ClampVelocityKernel(module, kernel.settings, kernel.state, kernel.buffer, 0, kParticleCount, kSteps);
    ScalarClampVelocity(module, peer.settings, peer.state, peer.buffer, 0, kParticleCount, kSteps);
    // Compares the stored velocity arrays only. memcmp is stricter than ==, as it tells -0 from
    // +0.
    for (int a = 0; a < 3; ++a)
        if (std::memcmp(kernel.buffer.velocity[a].data(), peer.buffer.velocity[a].data(),
                        kParticleCount * sizeof(float)) != 0)
            return false;
    return true;
}

// Times step over all the particles, once per iteration.
template <class Step>
void TimeOverParticles(benchmark::State& run, Step&& step)
{
    for (auto _ : run)
    {
        step();
        // Makes the compiler treat the written arrays as observed, so the stores of each iteration
        // have to be carried out.
        benchmark::ClobberMemory();
    }
    run.SetItemsProcessed(run.iterations() * kParticleCount);
}

void BM_ClampVelocityKernel(benchmark::State& run, int c)
{
    // Built once, outside the timed loop. Each iteration goes on from the velocities the previous
    // one left, in the same way for the kernel and the scalar loop.
    System s;
    const ClampVelocityModule module = MakeModule(c);
    TimeOverParticles(run,
                      [&] { ClampVelocityKernel(module, s.settings, s.state, s.buffer, 0, kParticleCount, kSteps); });
}

void BM_ClampVelocityScalarLoop(benchmark::State& run, int c)
{
    System s;
    const ClampVelocityModule module = MakeModule(c);
    TimeOverParticles(run,
                      [&] { ScalarClampVelocity(module, s.settings, s.state, s.buffer, 0, kParticleCount, kSteps); });
}

BENCHMARK_CAPTURE(BM_ClampVelocityKernel, Magnitude, kMagnitude);
BENCHMARK_CAPTURE(BM_ClampVelocityScalarLoop, Magnitude, kMagnitude);
BENCHMARK_CAPTURE(BM_ClampVelocityKernel, PerAxisInWorld, kPerAxisInWorld);
BENCHMARK_CAPTURE(BM_ClampVelocityScalarLoop, PerAxisInWorld, kPerAxisInWorld);
BENCHMARK_CAPTURE(BM_ClampVelocityKernel, Drag, kDrag);
BENCHMARK_CAPTURE(BM_ClampVelocityScalarLoop, Drag, kDrag);

enum NoiseCase
{
    kNoiseDefault,
    kNoiseSeparateOctavesRemap,
    kNoiseCaseCount
};
// Bound to the capture names below in the same way as kCaseNames.
const char* const kNoiseCaseNames[kNoiseCaseCount] = {"NoiseDefault", "NoiseSeparateOctavesRemap"};

NoiseModule MakeNoiseModule(int c)
{
    NoiseModule module;
    module.enabled = true;
    // The default case keeps every setting of a new module except enabled.
    if (c == kNoiseSeparateOctavesRemap)
    {
        module.quality = 1;
        module.octaves = 3;
        module.separateAxes = true;
        module.remapEnabled = true;
        // The axes get different curve kinds and scales, so this one case covers several ways of
        // evaluating a strength.
        noise_reference::SetCurveKind(module.strength, 3, 1.5f);
        noise_reference::SetCurveKind(module.strengthY, 1, 2.0f);
        noise_reference::SetCurveKind(module.strengthZ, 2, 0.5f);
        noise_reference::SetCurveKind(module.rotationAmount, 1, 3.0f);
    }
    return module;
}

struct NoiseSystem
{
    ParticleBuffer buffer;
    ParticleSystemReadOnlyState settings;

    NoiseSystem()
    {
        // The same count and seed on every construction give both sides of SameNoise equal
        // particles.
        noise_reference::FillParticles(buffer, kParticleCount, 4321);
        settings.randomSeed = 99;
    }
};

bool SameNoise(int c)
{
    const NoiseModule module = MakeNoiseModule(c);
    NoiseSystem kernel, peer;
    ScheduleNoiseJobs(module, kernel.buffer, kernel.settings, 0, kParticleCount, kSteps);
    noise_reference::ApplyNoise(module, peer.buffer, peer.settings, 0, kParticleCount, kSteps);
    const std::vector<float> a = noise_reference::WrittenArrays(kernel.buffer);
    const std::vector<float> b = noise_reference::WrittenArrays(peer.buffer);
    // The sizes are compared first, so memcmp never reads past the end of the shorter array.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

void BM_NoiseKernel(benchmark::State& run, int c)
{
    NoiseSystem s;
    const NoiseModule module = MakeNoiseModule(c);
    TimeOverParticles(run, [&] { ScheduleNoiseJobs(module, s.buffer, s.settings, 0, kParticleCount, kSteps); });
}

void BM_NoiseScalarLoop(benchmark::State& run, int c)
{
    NoiseSystem s;
    const NoiseModule module = MakeNoiseModule(c);
    TimeOverParticles(run,
                      [&] { noise_reference::ApplyNoise(module, s.buffer, s.settings, 0, kParticleCount, kSteps); });
}

BENCHMARK_CAPTURE(BM_NoiseKernel, NoiseDefault, kNoiseDefault);
BENCHMARK_CAPTURE(BM_NoiseScalarLoop, NoiseDefault, kNoiseDefault);
BENCHMARK_CAPTURE(BM_NoiseKernel, NoiseSeparateOctavesRemap, kNoiseSeparateOctavesRemap);
BENCHMARK_CAPTURE(BM_NoiseScalarLoop, NoiseSeparateOctavesRemap, kNoiseSeparateOctavesRemap);

// Keeps each run's time per iteration for the ratios.
class TimesReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The key is the full benchmark name, such as BM_NoiseKernel/NoiseDefault; a later run
        // with the same name replaces the earlier time.
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        // Hands the runs on to the base class, without which the usual console table would not be
        // printed.
        ConsoleReporter::ReportRuns(runs);
    }
    // The ratio of family's scalar loop to its kernel for one case, when both ran.
    void PrintRatio(const std::string& family, const std::string& name, const char* what) const
    {
        const auto kernel = times.find(family + "Kernel/" + name);
        const auto scalar = times.find(family + "ScalarLoop/" + name);
        // A filter on the command line can leave out either side, and then nothing is printed.
        // With 900 for the scalar loop and 300 for the kernel the ratio is 3.00; the time unit
        // cancels out because both use the same one.
        if (kernel != times.end() && scalar != times.end() && kernel->second > 0.0)
            std::printf("%s: same %s to the bit; the scalar loop takes %.2f times the kernel's time\n", name.c_str(),
                        what, scalar->second / kernel->second);
    }
    std::map<std::string, double> times;
};
} // namespace

int main(int argc, char** argv)
{
    // Comes first because the checks below already build particle buffers and runtime state.
    InitializeMemory();
    // The checks run before the benchmark flags are parsed, so every case is compared even when a
    // filter selects only a few, and a mismatch ends the program with 1 before anything is timed.
    for (int c = 0; c < kCaseCount; ++c)
        if (!SameVelocities(c))
        {
            std::fprintf(stderr, "%s: the kernel and the scalar loop give different velocities\n", kCaseNames[c]);
            return 1;
        }
    for (int c = 0; c < kNoiseCaseCount; ++c)
        if (!SameNoise(c))
        {
            std::fprintf(stderr, "%s: the kernel and the scalar loop give different particles\n", kNoiseCaseNames[c]);
            return 1;
        }
    // Takes the flags it knows out of argv, so that the next check sees only the ones left over.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TimesReporter reporter;
    // Passing the reporter puts it in place of the default console output and fills its times,
    // which the ratios below read.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int c = 0; c < kCaseCount; ++c)
        reporter.PrintRatio("BM_ClampVelocity", kCaseNames[c], "velocities");
    for (int c = 0; c < kNoiseCaseCount; ++c)
        reporter.PrintRatio("BM_Noise", kNoiseCaseNames[c], "particles");
    benchmark::Shutdown();
    return 0;
}
