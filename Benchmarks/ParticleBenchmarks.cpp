// The module curve kernels over 100,000 particles against the plain loop a person would write for
// each kind of curve, computing the same values: the constant stored, two constants blended by the
// particle's random value inline, and the curve kinds (one and two polynomials, the general curve
// of four keys) through the one-particle evaluation, drawing a random value only where two curves
// need one. Before either side is timed both fill their outputs and the two must be the same to
// the bit, else the run is skipped.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <vector>
#include "Modules/ParticleSystem/Modules/ParticleCurveKernels.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
constexpr size_t kParticleCount = 100000;

struct Particles
{
    std::vector<float> age;
    std::vector<uint32_t> seed;
    std::vector<float> invLifetime;
    std::vector<float> out;

    Particles() : age(kParticleCount), seed(kParticleCount), invLifetime(kParticleCount, 0.5f), out(kParticleCount)
    {
        Rand rand(12345);
        for (size_t i = 0; i < kParticleCount; ++i)
        {
            age[i] = rand.GetFloat() * 100.0f;
            seed[i] = rand.Get();
        }
    }
    ParticleCurveInputs Inputs() const { return {age.data(), seed.data(), invLifetime.data()}; }
};

Particles& SharedParticles()
{
    static Particles particles;
    return particles;
}

MinMaxCurve MakeCurve(int kind)
{
    MinMaxCurve curve;
    switch (kind)
    {
    case kParticleCurveConstant:
        curve.Reset(kMinMaxStateScalar, 2.0f);
        break;
    case kParticleCurveTwoConstants:
        curve.Reset(kMinMaxStateTwoScalars, 2.0f);
        curve.minScalar = -1.0f;
        break;
    case kParticleCurveOnePolynomial:
    case kParticleCurveTwoPolynomials:
    {
        curve.Reset(kind == kParticleCurveOnePolynomial ? kMinMaxStateCurve : kMinMaxStateTwoCurves, 3.0f);
        const Keyframe keys[3] = {Keyframe(0, 1), Keyframe(0.4f, 2), Keyframe(1, 0.5f)};
        curve.GetMaxCurve().curve.Assign(keys, keys + 3);
        curve.RebuildOptimized();
        break;
    }
    case kParticleCurveGeneral:
    {
        curve.Reset(kMinMaxStateTwoCurves, 3.0f);
        const Keyframe keys[4] = {Keyframe(0, 1), Keyframe(0.4f, 2), Keyframe(0.7f, -1), Keyframe(1, 0.5f)};
        curve.GetMaxCurve().curve.Assign(keys, keys + 4);
        curve.RebuildOptimized();
        break;
    }
    }
    return curve;
}

void RunKernel(const MinMaxCurve& curve, const Particles& p, float* out)
{
    EvaluateCurveKernel(curve, p.Inputs(), 0, kParticleCount, kParticleKeySize, out);
}

// The plain loop for the curve's kind.
void RunPlainLoop(int kind, const MinMaxCurve& curve, const Particles& p, float* out)
{
    switch (kind)
    {
    case kParticleCurveConstant:
    {
        const float value = curve.scalar;
        for (size_t i = 0; i < kParticleCount; ++i)
            out[i] = value;
        break;
    }
    case kParticleCurveTwoConstants:
    {
        const float lo = curve.minScalar, range = curve.scalar - curve.minScalar;
        for (size_t i = 0; i < kParticleCount; ++i)
            out[i] = lo + ParticleRandom01(p.seed[i] + kParticleKeySize) * range;
        break;
    }
    case kParticleCurveOnePolynomial:
        for (size_t i = 0; i < kParticleCount; ++i)
            out[i] = curve.Evaluate(p.age[i] * 0.01f, 0.0f);
        break;
    default:
        for (size_t i = 0; i < kParticleCount; ++i)
            out[i] = curve.Evaluate(p.age[i] * 0.01f, ParticleRandom01(p.seed[i] + kParticleKeySize));
        break;
    }
}

// Whether the kernel and the plain loop give the same bits for every particle.
bool SidesAgree(int kind, const MinMaxCurve& curve, const Particles& p)
{
    std::vector<float> kernel(kParticleCount + 4), plain(kParticleCount + 4);
    RunKernel(curve, p, kernel.data());
    RunPlainLoop(kind, curve, p, plain.data());
    return std::memcmp(kernel.data(), plain.data(), kParticleCount * sizeof(float)) == 0;
}

void BM_CurveKernel(benchmark::State& state, int kind)
{
    Particles& p = SharedParticles();
    const MinMaxCurve curve = MakeCurve(kind);
    if (!SidesAgree(kind, curve, p))
    {
        state.SkipWithError("the kernel and the plain loop compute different values");
        return;
    }
    for (auto _ : state)
    {
        RunKernel(curve, p, p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticleCount);
}

void BM_ScalarLoop(benchmark::State& state, int kind)
{
    Particles& p = SharedParticles();
    const MinMaxCurve curve = MakeCurve(kind);
    if (!SidesAgree(kind, curve, p))
    {
        state.SkipWithError("the kernel and the plain loop compute different values");
        return;
    }
    for (auto _ : state)
    {
        RunPlainLoop(kind, curve, p, p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticleCount);
}

BENCHMARK_CAPTURE(BM_CurveKernel, Constant, kParticleCurveConstant);
BENCHMARK_CAPTURE(BM_ScalarLoop, Constant, kParticleCurveConstant);
BENCHMARK_CAPTURE(BM_CurveKernel, TwoConstants, kParticleCurveTwoConstants);
BENCHMARK_CAPTURE(BM_ScalarLoop, TwoConstants, kParticleCurveTwoConstants);
BENCHMARK_CAPTURE(BM_CurveKernel, OnePolynomial, kParticleCurveOnePolynomial);
BENCHMARK_CAPTURE(BM_ScalarLoop, OnePolynomial, kParticleCurveOnePolynomial);
BENCHMARK_CAPTURE(BM_CurveKernel, TwoPolynomials, kParticleCurveTwoPolynomials);
BENCHMARK_CAPTURE(BM_ScalarLoop, TwoPolynomials, kParticleCurveTwoPolynomials);
BENCHMARK_CAPTURE(BM_CurveKernel, General, kParticleCurveGeneral);
BENCHMARK_CAPTURE(BM_ScalarLoop, General, kParticleCurveGeneral);
} // namespace

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
