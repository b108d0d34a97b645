// The texture-sheet kernels of the three time modes. Each dispatcher settles, once per call, the
// layout (sprites, whole sheet, single row with its row mode), the kind of every curve it reads
// and the cycle value, and runs one loop specialised for that combination, four particles per
// step; the loops themselves test no setting.
#include <algorithm>
#include <bit>
#include <cmath>
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleRandom.h"

namespace uv_kernels
{
constexpr uint32_t kFrameKey = 0x13740583u;
constexpr uint32_t kStartKey = 0x56B3DBB0u;
constexpr uint32_t kRowKey = 0xAF502044u;
constexpr uint32_t kMeshKey = 0xBC524E5Fu;
const float kPercent = std::bit_cast<float>(0x3C23D70Au); // 0.01

// The five ways a curve setting is evaluated, in the order they are tested.
enum CurveKind
{
    kTwoConstants,
    kConstant,
    kOptimizedTwoCurves,
    kOptimizedCurve,
    kGeneralCurves,
};

CurveKind KindOf(const MinMaxCurve& curve)
{
    if (curve.minMaxState == kMinMaxStateTwoScalars)
        return kTwoConstants;
    if (curve.minMaxState == kMinMaxStateScalar)
        return kConstant;
    if (curve.IsOptimized())
        return curve.minMaxState == kMinMaxStateTwoCurves ? kOptimizedTwoCurves : kOptimizedCurve;
    return kGeneralCurves;
}

// One curve of a kind, with what its evaluation needs copied out of the setting.
template <CurveKind Kind>
struct CurveReader
{
    explicit CurveReader(const MinMaxCurve& curve) : source(curve)
    {
        if constexpr (Kind == kOptimizedTwoCurves || Kind == kOptimizedCurve)
            polynomials.Build(curve);
    }
    static constexpr bool kDrawsRandom = Kind == kTwoConstants || Kind == kOptimizedTwoCurves || Kind == kGeneralCurves;

    float operator()(float t, uint32_t key) const
    {
        if constexpr (Kind == kConstant)
            return source.scalar;
        else if constexpr (Kind == kTwoConstants)
        {
            const float r = ParticleRandom01(key);
            return source.minScalar + r * (source.scalar - source.minScalar);
        }
        else if constexpr (Kind == kOptimizedCurve)
            return EvaluatePolynomial(polynomials.max, t);
        else if constexpr (Kind == kOptimizedTwoCurves)
        {
            const float lo = EvaluatePolynomial(polynomials.min, t);
            const float hi = EvaluatePolynomial(polynomials.max, t);
            return lo + ParticleRandom01(key) * (hi - lo);
        }
        else
        {
            // A curve mode whose curve was never created evaluates as 0, as an empty curve does.
            const OptimizedCurve* max = source.FindMaxCurve();
            const float hi = max != nullptr ? max->curve.Evaluate(t) * source.scalar : 0.0f;
            if (source.minMaxState != kMinMaxStateTwoCurves)
                return hi;
            const OptimizedCurve* min = source.FindMinCurve();
            const float lo = min != nullptr ? min->curve.Evaluate(t) * source.scalar : 0.0f;
            return lo + ParticleRandom01(key) * (hi - lo);
        }
    }

    const MinMaxCurve& source;
    MinMaxPolynomialCurves polynomials;
};

// frac(x), kept in [0, 1): a value that rounds up to 1 shows the last frame, and a value with no
// fraction (infinite or NaN, from absurd rates) shows the first.
inline float Fraction(float x)
{
    const float f = x - std::floor(x);
    if (f >= 0.0f && f < 1.0f)
        return f;
    return f >= 1.0f ? kUVLastFrameValue : 0.0f;
}

// Where a sheet position lands: the whole sheet (and the sprite list) stores it as it is.
struct WholeSheet
{
    float operator()(float f, const ParticleBuffer&, size_t, int32_t) const { return f; }
    void PrepareGroup(const ParticleBuffer&, size_t) {}
};

// A single row: the row's start R and the position inside it, R + f × (E − R).
template <int RowMode>
struct SingleRow
{
    SingleRow(const UVModule& m, int32_t meshCount)
        : tilesY(float(m.tilesY)), q((1.0f / (float(m.tilesX) * float(m.tilesY))) * float(m.tilesX)), n(meshCount)
    {
        const int32_t row = m.rowIndex < 0 ? 0 : std::min(m.rowIndex, m.tilesY - 1);
        fixedStart = std::floor(tilesY * (q * float(row))) * q;
        lastRow = float(m.tilesY - 1);
        inverse = n >= 1 ? 1.0f / float(n) : 0.0f;
    }

    void PrepareGroup(const ParticleBuffer& particles, size_t first)
    {
        if constexpr (RowMode == 2)
            if (n >= 1)
                meshes = GetParticleMeshIndices4(n, particles, first);
    }

    float operator()(float f, const ParticleBuffer& particles, size_t i, int32_t lane) const
    {
        float R = fixedStart;
        if constexpr (RowMode == 1)
        {
            const float r = ParticleRandom01(particles.randomSeed.data()[i] + kRowKey);
            R = std::min(std::floor(tilesY * r), lastRow) * q;
        }
        else if constexpr (RowMode == 2)
            R = n >= 1 ? std::floor(tilesY * (float(meshes[size_t(lane)]) * inverse)) * q : 0.0f;
        const float E = R + q;
        const float value = R + f * (E - R);
        return value < 1.0f ? value : kUVLastFrameValue;
    }

    float tilesY, q;
    int32_t n;
    float fixedStart = 0.0f, lastRow = 0.0f, inverse = 0.0f;
    std::array<int32_t, 4> meshes{};
};

// The time input of each mode, per particle.
template <CurveKind FrameKind>
struct LifetimeInput
{
    explicit LifetimeInput(const MinMaxCurve& frameOverTime) : frame(frameOverTime) {}
    float operator()(const ParticleBuffer& p, size_t i) const
    {
        constexpr bool kReadsAge = FrameKind != kConstant && FrameKind != kTwoConstants;
        const float t = kReadsAge ? p.agePercent.data()[i] * kPercent : 0.0f;
        return frame(t, p.randomSeed.data()[i] + kFrameKey);
    }
    CurveReader<FrameKind> frame;
};

struct SpeedInput
{
    float scale, offset;
    float operator()(const ParticleBuffer& p, size_t i) const
    {
        float squared = 0.0f;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float v = p.velocity[axis].data()[i] + p.animatedVelocity[axis].data()[i];
            squared += v * v;
        }
        const float speed = squared > 0.0f ? std::sqrt(squared) : 0.0f;
        return std::min(std::max(speed * scale + offset, 0.0f), 1.0f);
    }
};

struct FrameRateInput
{
    float operator()(const ParticleBuffer& p, size_t i) const
    {
        return std::max((p.agePercent.data()[i] * kPercent) / p.invStartLifetime.data()[i], 0.0f);
    }
};

// The loop every kernel is: x = S + c × T, its fraction, placed, for whole groups of four.
template <class Input, CurveKind StartKind, class Place>
void RunKernel(const Input& input, const MinMaxCurve& startFrame, Place place, const ParticleBuffer& particles,
               float* out, float c)
{
    const CurveReader<StartKind> start(startFrame);
    const size_t count = particles.GetParticleCount();
    for (size_t group = 0; group < count; group += 4)
    {
        place.PrepareGroup(particles, group);
        for (int32_t lane = 0; lane < 4; ++lane)
        {
            const size_t i = group + size_t(lane);
            const float S = start(0.0f, particles.randomSeed.data()[i] + kStartKey);
            out[i] = place(Fraction(S + c * input(particles, i)), particles, i, lane);
        }
    }
}

template <class Input, class Place>
void SelectStart(const Input& input, const MinMaxCurve& startFrame, Place place, const ParticleBuffer& particles,
                 float* out, float c)
{
    switch (KindOf(startFrame))
    {
    case kTwoConstants:
        return RunKernel<Input, kTwoConstants>(input, startFrame, place, particles, out, c);
    case kConstant:
        return RunKernel<Input, kConstant>(input, startFrame, place, particles, out, c);
    case kOptimizedTwoCurves:
        return RunKernel<Input, kOptimizedTwoCurves>(input, startFrame, place, particles, out, c);
    case kOptimizedCurve:
        return RunKernel<Input, kOptimizedCurve>(input, startFrame, place, particles, out, c);
    default:
        return RunKernel<Input, kGeneralCurves>(input, startFrame, place, particles, out, c);
    }
}

// The layout: sprites and the whole sheet store the position, a single row places it in its row.
template <class Input>
void SelectLayout(const UVModule& m, const Input& input, const ParticleBuffer& particles, float* out, float c,
                  int32_t meshCount)
{
    if (m.mode == 1 || m.animationType != 1)
        return SelectStart(input, m.startFrame, WholeSheet{}, particles, out, c);
    if (m.rowMode == 0)
        return SelectStart(input, m.startFrame, SingleRow<0>(m, meshCount), particles, out, c);
    if (m.rowMode == 1)
        return SelectStart(input, m.startFrame, SingleRow<1>(m, meshCount), particles, out, c);
    return SelectStart(input, m.startFrame, SingleRow<2>(m, meshCount), particles, out, c);
}

template <CurveKind FrameKind>
void Lifetime(const UVModule& m, const ParticleBuffer& particles, float* out, int32_t meshCount)
{
    const float c = m.cycles;
    const bool wholeSheet = m.mode == 1 || m.animationType != 1;
    if constexpr (FrameKind == kConstant)
    {
        // Nothing varies per particle: one value for all.
        if (wholeSheet && KindOf(m.startFrame) == kConstant)
        {
            const float f = Fraction(m.startFrame.scalar + c * m.frameOverTime.scalar);
            const size_t count = particles.GetParticleCount();
            for (size_t i = 0; i < ((count + 3) & ~size_t(3)); ++i)
                out[i] = f;
            return;
        }
    }
    SelectLayout(m, LifetimeInput<FrameKind>(m.frameOverTime), particles, out, c, meshCount);
}
} // namespace uv_kernels

std::array<int32_t, 4> GetParticleMeshIndices4(int32_t meshCount, const ParticleBuffer& particles, size_t first)
{
    std::array<int32_t, 4> indices{};
    const uint32_t n = uint32_t(meshCount < 1 ? 1 : meshCount);
    for (size_t k = 0; k < 4; ++k)
    {
        const size_t i = first + k;
        const uint32_t key = particles.randomSeed.data()[i] + uv_kernels::kMeshKey;
        const uint32_t w = key * 1790253981u + 1900727103u;
        const uint32_t s = key ^ (key << 11);
        const uint32_t v = w ^ (w >> 19) ^ s ^ (s >> 8);
        int32_t index = int32_t(v % n);
        if (particles.hasMeshIndex)
        {
            const int32_t own = particles.meshIndex.data()[i];
            if (own != -1)
                index = own < 0 ? 0 : (own > int32_t(n) - 1 ? int32_t(n) - 1 : own);
        }
        indices[k] = index;
    }
    return indices;
}

void UVModule::Update(const ParticleBuffer& particles, float* frameValues, int32_t meshCount) const
{
    if (timeMode == 1)
        UpdateSpeed(particles, frameValues, meshCount);
    else if (timeMode != 0)
        UpdateFrameRate(particles, frameValues, meshCount);
    else
        UpdateLifetime(particles, frameValues, meshCount);
}

void UVModule::UpdateLifetime(const ParticleBuffer& particles, float* out, int32_t meshCount) const
{
    using namespace uv_kernels;
    switch (KindOf(frameOverTime))
    {
    case kTwoConstants:
        return Lifetime<kTwoConstants>(*this, particles, out, meshCount);
    case kConstant:
        return Lifetime<kConstant>(*this, particles, out, meshCount);
    case kOptimizedTwoCurves:
        return Lifetime<kOptimizedTwoCurves>(*this, particles, out, meshCount);
    case kOptimizedCurve:
        return Lifetime<kOptimizedCurve>(*this, particles, out, meshCount);
    default:
        return Lifetime<kGeneralCurves>(*this, particles, out, meshCount);
    }
}

void UVModule::UpdateSpeed(const ParticleBuffer& particles, float* out, int32_t meshCount) const
{
    const ParticleScaleOffset range = RangeToScaleOffset(speedRange.x, speedRange.y);
    uv_kernels::SelectLayout(*this, uv_kernels::SpeedInput{range.scale, range.offset}, particles, out,
                             cycles * 0.999999f, meshCount);
}

void UVModule::UpdateFrameRate(const ParticleBuffer& particles, float* out, int32_t meshCount) const
{
    // The tile product as a whole number; a product past the float range of frame rates is
    // still finite here (tiles are at least 1 each).
    const float tiles = float(int64_t(tilesX) * int64_t(tilesY));
    uv_kernels::SelectLayout(*this, uv_kernels::FrameRateInput{}, particles, out, fps / tiles, meshCount);
}
