/*
 * Evaluates a MinMaxCurve, or its integral over normalised age, for a range of particles in groups
 * of four. The public kernels wrap their inputs in small source types for times and random values,
 * and the templated loops read these through At(i), so one loop serves several kinds of input.
 * EvaluateCurveLoops picks the loop from the curve's variant, while IntegrateCurveLoops first
 * builds an integrable pair of curves unless the value is constant. The loops store whole groups,
 * so out, and the arrays read by index, need room up to the next multiple of four past the range's
 * start.
 */
#include "Modules/ParticleSystem/Modules/ParticleCurveKernels.h"
#include <bit>
#include <emmintrin.h>
#include "Modules/ParticleSystem/Modules/LocalCurveEvaluation.h"
#include "Runtime/Math/SimdMath.h"

namespace
{
// Four particles per step: every loop below loads a group of four lanes, computes with the same
// operations in the same order as the one-particle contract (so the results are bit-identical
// with MinMaxCurve::Evaluate), and stores four results.

__m128 Times4(const float* agePercent)
{
    // Multiplies by 0.01 as ParticleNormalizedTime does; dividing by 100 could round differently
    // and break the bit-for-bit match.
    return _mm_mul_ps(_mm_loadu_ps(agePercent), _mm_set1_ps(0.01f));
}

// Low 32 bits of the lane-wise product (SSE2 has only the even-lane 64-bit product).
__m128i MulLo32(__m128i a, __m128i b)
{
    // The 64-bit product reads lanes 0 and 2 only, so the second one shifts lanes 1 and 3 into
    // their places.
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    // Each shuffle moves the low halves of its two products to the bottom, and the unpack
    // interleaves them back into the order 0, 1, 2, 3.
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// ParticleRandom01 of seed + key in four lanes, exact to the bit.
__m128 Random4(const uint32_t* seeds, __m128i key)
{
    // The addition wraps modulo 2^32, like the unsigned seed + key of the one-particle path.
    const __m128i k = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(seeds)), key);
    const __m128i w =
        _mm_add_epi32(MulLo32(k, _mm_set1_epi32(1790253981)), _mm_set1_epi32(1900727103));
    const __m128i s = _mm_xor_si128(k, _mm_slli_epi32(k, 11));
    // The right shifts must be logical, filling with zeros, because the values stand for unsigned
    // integers held in signed lanes.
    const __m128i mixed =
        _mm_xor_si128(_mm_xor_si128(w, _mm_srli_epi32(w, 19)), _mm_xor_si128(s, _mm_srli_epi32(s, 8)));
    // Keeping 23 bits makes the signed conversion non-negative and exact in a float.
    const __m128i bits = _mm_and_si128(mixed, _mm_set1_epi32(0x7FFFFF));
    // The factor is one float step above 2^-23, so the largest value, 0x7FFFFF, rounds to exactly
    // 1.0; both ends of 0..1 can occur.
    return _mm_mul_ps(_mm_cvtepi32_ps(bits), _mm_set1_ps(std::bit_cast<float>(0x34000001u)));
}

// The random values of a loop: drawn from the seeds with a key, given per particle, or one value
// for all.
struct KeyedRandom
{
    // Holds a pointer to the caller's array, not a copy; At(i) takes the index of a group's first
    // particle and reads four seeds from there.
    const uint32_t* seeds;
    __m128i key;
    __m128 At(size_t i) const { return Random4(seeds + i, key); }
};
struct GivenRandom
{
    const float* values;
    __m128 At(size_t i) const { return _mm_loadu_ps(values + i); }
};
struct FixedRandom
{
    __m128 value;
    __m128 At(size_t) const { return value; }
};

// The curve times of a loop: the particles' normalised ages, or given per particle.
struct AgeTimes
{
    const float* agePercent;
    __m128 At(size_t i) const { return Times4(agePercent + i); }
};
struct GivenTimes
{
    const float* values;
    __m128 At(size_t i) const { return _mm_loadu_ps(values + i); }
};

// The evaluation caches of the general kind: the curves' own (null), or the caller's.
struct GeneralCaches
{
    AnimationCurve::Cache* max = nullptr;
    AnimationCurve::Cache* min = nullptr;
};

__m128 Lerp4(__m128 a, __m128 b, __m128 r)
{
    // The form a + r * (b - a) is part of the bit-identical contract; a * (1 - r) + b * r would
    // round differently.
    return _mm_add_ps(a, _mm_mul_ps(r, _mm_sub_ps(b, a)));
}

// A two-segment polynomial with every coefficient and the boundary spread over four lanes.
struct Polynomial4
{
    __m128 first[4];
    __m128 second[4];
    __m128 boundary;

    explicit Polynomial4(const OptimizedPolynomialCurve& p)
    {
        for (int i = 0; i < 4; ++i)
        {
            // Spreading the coefficients once here lets the loops choose a segment per lane
            // without loading the curve again.
            first[i] = _mm_set1_ps(p.segments[0][i]);
            second[i] = _mm_set1_ps(p.segments[1][i]);
        }
        boundary = _mm_set1_ps(p.timeValue);
    }

    // The segment test clamps t to 0.99999; the cubic takes t itself.
    __m128 Evaluate(__m128 t) const
    {
        // With a boundary of 1 the clamp keeps t = 1 in the first segment, since 0.99999 is below
        // the boundary.
        const __m128 useSecond = _mm_cmpge_ps(_mm_min_ps(t, _mm_set1_ps(std::bit_cast<float>(0x3F7FFF58u))), boundary);
        // The mask turns the boundary into 0 for first-segment lanes. With a boundary of 0.4, t =
        // 0.7 gives u = 0.3 in the second segment, whose cubic therefore counts time from the
        // boundary.
        const __m128 u = _mm_sub_ps(t, _mm_and_ps(useSecond, boundary));
        __m128 v = simd::Select(useSecond, second[0], first[0]);
        // Horner's scheme with the cubic coefficient at index 0: ((c0 * u + c1) * u + c2) * u +
        // c3.
        for (int i = 1; i < 4; ++i)
            v = _mm_add_ps(_mm_mul_ps(v, u), simd::Select(useSecond, second[i], first[i]));
        return v;
    }
};

void ConstantLoop(float value, size_t first, size_t end, float* out)
{
    const __m128 v = _mm_set1_ps(value);
    for (size_t i = first; i < end; i += 4)
        _mm_storeu_ps(out + i, v);
}

template <class R>
void TwoConstantsLoop(float lo, float hi, size_t first, size_t end, const R& random, float* out)
{
    const __m128 a = _mm_set1_ps(lo), b = _mm_set1_ps(hi);
    for (size_t i = first; i < end; i += 4)
        _mm_storeu_ps(out + i, Lerp4(a, b, random.At(i)));
}

template <class T>
void OnePolynomialLoop(const Polynomial4& max, const T& time, size_t first, size_t end, float* out)
{
    for (size_t i = first; i < end; i += 4)
        _mm_storeu_ps(out + i, max.Evaluate(time.At(i)));
}

template <class T, class R>
void TwoPolynomialsLoop(const Polynomial4& min, const Polynomial4& max, const T& time, size_t first, size_t end,
                        const R& random, float* out)
{
    for (size_t i = first; i < end; i += 4)
    {
        // The time is fetched once so that both curves are evaluated at the same t.
        const __m128 t = time.At(i);
        _mm_storeu_ps(out + i, Lerp4(min.Evaluate(t), max.Evaluate(t), random.At(i)));
    }
}

// The general kind evaluates its particles one at a time through the given caches (the curves'
// own when none is given). Lanes past the last particle evaluate at time 0: the padding may hold
// anything, and its results are never read.
template <bool kTwoCurves, class T, class R>
void GeneralLoop(const AnimationCurve& max, const AnimationCurve* min, float scalar, const T& time, size_t first,
                 size_t end, const R& random, const GeneralCaches& caches, float* out)
{
    const __m128 s = _mm_set1_ps(scalar);
    for (size_t i = first; i < end; i += 4)
    {
        alignas(16) float t[4];
        _mm_store_ps(t, time.At(i));
        // For a range 0 to 6 the second group has 2 live lanes, and the other two evaluate at time
        // 0.
        const size_t lanes = end - i < 4 ? end - i : 4;
        alignas(16) float hi[4] = {}, lo[4] = {};
        for (size_t lane = 0; lane < 4; ++lane)
            hi[lane] = max.Evaluate(lane < lanes ? t[lane] : 0.0f, caches.max);
        // The multiplier is applied to each curve's value before the blend; the polynomial loops
        // take no scalar at all.
        __m128 value = _mm_mul_ps(_mm_load_ps(hi), s);
        // min is null in the one-curve instantiation, so this block must be compiled out there,
        // not merely skipped by its result.
        if constexpr (kTwoCurves)
        {
            for (size_t lane = 0; lane < 4; ++lane)
                lo[lane] = min->Evaluate(lane < lanes ? t[lane] : 0.0f, caches.min);
            value = Lerp4(_mm_mul_ps(_mm_load_ps(lo), s), value, random.At(i));
        }
        _mm_storeu_ps(out + i, value);
    }
}

template <class R, class Evaluate>
void IntegralLoop(const ParticleCurveInputs& in, size_t first, size_t end, const R& random, bool useRandom,
                  Evaluate evaluate, float* out)
{
    for (size_t i = first; i < end; i += 4)
    {
        alignas(16) float t[4], lo[4], hi[4];
        _mm_store_ps(t, Times4(in.agePercent + i));
        // The callback fills both arrays for the group, whether or not lo is used.
        evaluate(t, lo, hi);
        const __m128 b = _mm_load_ps(hi);
        // Without useRandom the result is hi alone and the random source is not read.
        _mm_storeu_ps(out + i, useRandom ? Lerp4(_mm_load_ps(lo), b, random.At(i)) : b);
    }
}
} // namespace

ParticleCurveVariant SelectCurveVariant(const MinMaxCurve& curve)
{
    // The scalar states are settled first, so IsOptimized only matters for curve modes.
    if (curve.minMaxState == kMinMaxStateTwoScalars)
        return kParticleCurveTwoConstants;
    if (curve.minMaxState == kMinMaxStateScalar)
        return kParticleCurveConstant;
    if (!curve.IsOptimized())
        return kParticleCurveGeneral;
    return curve.minMaxState == kMinMaxStateTwoCurves ? kParticleCurveTwoPolynomials : kParticleCurveOnePolynomial;
}

ParticleCurveVariant SelectCurveGroupVariant(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    if (x.minMaxState == kMinMaxStateTwoScalars)
        return kParticleCurveTwoConstants;
    if (x.minMaxState == kMinMaxStateScalar)
        return kParticleCurveConstant;
    if (!(x.IsOptimized() && y.IsOptimized() && z.IsOptimized()))
        return kParticleCurveGeneral;
    return x.minMaxState == kMinMaxStateTwoCurves ? kParticleCurveTwoPolynomials : kParticleCurveOnePolynomial;
}

namespace
{
template <class T, class R>
void EvaluateCurveLoops(const MinMaxCurve& curve, const T& time, size_t first, size_t end, const R& key,
                        const GeneralCaches& caches, float* out)
{
    // The null test below compares with kParticleCurveGeneral and so relies on the enum listing
    // both constant kinds before the three curve kinds.
    const ParticleCurveVariant variant = SelectCurveVariant(curve);
    // A curve mode whose curves were never created evaluates as its multiplier, as the
    // one-particle evaluation does.
    if (variant >= kParticleCurveGeneral && curve.maxCurve == nullptr)
        return ConstantLoop(curve.scalar, first, end, out);
    // A two-curve mode without a minimum curve is evaluated from the maximum curve alone, in the
    // general case and, through the fallthrough, in the polynomial case.
    const bool two = curve.minMaxState == kMinMaxStateTwoCurves && curve.minCurve != nullptr;
    switch (variant)
    {
    case kParticleCurveTwoConstants:
        return TwoConstantsLoop(curve.minScalar, curve.scalar, first, end, key, out);
    case kParticleCurveConstant:
        return ConstantLoop(curve.scalar, first, end, out);
    case kParticleCurveGeneral:
        if (two)
            return GeneralLoop<true>(curve.maxCurve->curve, &curve.minCurve->curve, curve.scalar, time, first, end, key,
                                     caches, out);
        return GeneralLoop<false>(curve.maxCurve->curve, nullptr, curve.scalar, time, first, end, key, caches, out);
    case kParticleCurveTwoPolynomials:
        if (two)
            return TwoPolynomialsLoop(Polynomial4(curve.minCurve->polynomial), Polynomial4(curve.maxCurve->polynomial),
                                      time, first, end, key, out);
        [[fallthrough]];
    case kParticleCurveOnePolynomial:
        return OnePolynomialLoop(Polynomial4(curve.maxCurve->polynomial), time, first, end, out);
    }
}
} // namespace

namespace
{
GeneralCaches CachesOf(LocalCurveCaches* caches)
{
    // The maximum and minimum curves get separate caches, so evaluating one does not displace the
    // segment cached for the other.
    return caches != nullptr ? GeneralCaches{&caches->max, &caches->min} : GeneralCaches{};
}
} // namespace

void EvaluateCurveKernel(const MinMaxCurve& curve, const ParticleCurveInputs& in, size_t first, size_t end,
                         uint32_t key, float* out, LocalCurveCaches* caches)
{
    // The cast only changes the key's type for the intrinsic; its bit pattern is kept.
    EvaluateCurveLoops(curve, AgeTimes{in.agePercent}, first, end,
                       KeyedRandom{in.randomSeed, _mm_set1_epi32(static_cast<int32_t>(key))}, CachesOf(caches), out);
}

void EvaluateCurveKernel(const MinMaxCurve& curve, const ParticleCurveInputs& in, size_t first, size_t end,
                         const float* random, float* out, LocalCurveCaches* caches)
{
    EvaluateCurveLoops(curve, AgeTimes{in.agePercent}, first, end, GivenRandom{random}, CachesOf(caches), out);
}

void EvaluateCurveKernelAt(const MinMaxCurve& curve, const float* times, size_t first, size_t end, float random,
                           float* out, LocalCurveCaches* caches)
{
    // The times are used as given, without the 0.01 scaling that ages receive.
    EvaluateCurveLoops(curve, GivenTimes{times}, first, end, FixedRandom{_mm_set1_ps(random)}, CachesOf(caches),
                       out);
}

float EvaluateCurveParticle(const MinMaxCurve& curve, float t, uint32_t randomSeed, uint32_t randomKey)
{
    // t is a normalised age here, not a percentage.
    return curve.Evaluate(t, ParticleRandom01(randomSeed + randomKey));
}

namespace
{
// Integrates a built pair of curves (polynomial or segmented) once or twice and evaluates both
// integrals over the particles.
template <class Pair, class R>
void IntegratePairLoop(Pair& pair, const ParticleCurveInputs& in, size_t first, size_t end, const R& key, bool two,
                       bool doubleIntegral, float* out)
{
    // Integration changes the pair in place, so it runs once, before the loop, and needs a freshly
    // built pair.
    doubleIntegral ? pair.DoubleIntegrate() : pair.Integrate();
    IntegralLoop(
        in, first, end, key, two,
        [&pair, doubleIntegral](const float* t, float* a, float* b)
        {
            if (doubleIntegral)
            {
                pair.min.EvaluateDoubleIntegrated4(t, a);
                pair.max.EvaluateDoubleIntegrated4(t, b);
            }
            else
            {
                pair.min.EvaluateIntegrated4(t, a);
                pair.max.EvaluateIntegrated4(t, b);
            }
        },
        out);
}

template <class R>
bool IntegrateCurveLoops(const MinMaxCurve& curve, const ParticleCurveInputs& in, size_t first, size_t end,
                         const R& key, bool doubleIntegral, float* out)
{
    const ParticleCurveVariant variant = SelectCurveVariant(curve);
    // A curve mode without a maximum curve joins the constants here; lo and hi are then both the
    // multiplier.
    if (variant == kParticleCurveConstant || variant == kParticleCurveTwoConstants || curve.maxCurve == nullptr)
    {
        const bool two = variant == kParticleCurveTwoConstants;
        const float lo = two ? curve.minScalar : curve.scalar, hi = curve.scalar;
        IntegralLoop(
            in, first, end, key, two,
            [lo, hi, doubleIntegral](const float* t, float* a, float* b)
            {
                for (int k = 0; k < 4; ++k)
                {
                    // The integral of a constant c is c * t and its double integral c * t * t / 2:
                    // for c = 3 and t = 0.5 these are 1.5 and 0.375.
                    const float f = doubleIntegral ? t[k] * t[k] * 0.5f : t[k];
                    a[k] = lo * f;
                    b[k] = hi * f;
                }
            },
            out);
        return true;
    }
    const bool two = curve.minMaxState == kMinMaxStateTwoCurves;
    if (variant != kParticleCurveGeneral)
    {
        // The pair is a local copy to integrate, so the const curve itself is left as it was.
        MinMaxPolynomialCurves pair;
        pair.Build(curve);
        IntegratePairLoop(pair, in, first, end, key, two, doubleIntegral, out);
        return true;
    }
    MinMaxSegmentedCurves pair;
    // Build is the one step that can fail, and it comes before the loop, so on false out is
    // untouched.
    if (!pair.Build(curve))
        return false;
    IntegratePairLoop(pair, in, first, end, key, two, doubleIntegral, out);
    return true;
}
} // namespace

bool IntegrateCurveKernel(const MinMaxCurve& curve, const ParticleCurveInputs& in, size_t first, size_t end,
                          uint32_t key, bool doubleIntegral, float* out)
{
    return IntegrateCurveLoops(curve, in, first, end,
                               KeyedRandom{in.randomSeed, _mm_set1_epi32(static_cast<int32_t>(key))}, doubleIntegral,
                               out);
}

bool IntegrateCurveKernel(const MinMaxCurve& curve, const ParticleCurveInputs& in, size_t first, size_t end,
                          const float* random, bool doubleIntegral, float* out)
{
    return IntegrateCurveLoops(curve, in, first, end, GivenRandom{random}, doubleIntegral, out);
}
