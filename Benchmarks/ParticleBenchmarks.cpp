// The module curve kernels over 100,000 particles against a plain scalar loop computing the same
// values (the one-particle evaluation with its random value, particle by particle), for each kind
// of curve: constant, two constants, one and two polynomials, and the general curve (four keys).
#include <benchmark/benchmark.h>
#include <cstdint>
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

void BM_CurveKernel(benchmark::State& state, int kind)
{
    Particles& p = SharedParticles();
    const MinMaxCurve curve = MakeCurve(kind);
    const ParticleCurveInputs inputs = p.Inputs();
    for (auto _ : state)
    {
        EvaluateCurveKernel(curve, inputs, 0, kParticleCount, kParticleKeySize, p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticleCount);
}

void BM_ScalarLoop(benchmark::State& state, int kind)
{
    Particles& p = SharedParticles();
    const MinMaxCurve curve = MakeCurve(kind);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticleCount; ++i)
            p.out[i] = curve.Evaluate(p.age[i] * 0.01f, ParticleRandom01(p.seed[i] + kParticleKeySize));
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
