/*
 * Holds a value given as one constant, a blend of two constants, one curve or a blend of two
 * curves, and evaluates, bounds and serializes it. Both curves are multiplied by scalar; minScalar
 * is the lower value only in two-constant mode. Curve objects are created on demand by GetMaxCurve
 * and GetMinCurve. BuildCurves turns them into polynomials with scalar already multiplied in, so a
 * change to scalar or to a curve must be followed by RebuildOptimized, as Reset, ClampScalars and
 * Transfer do. The range queries integrate copies and leave the stored curves as they are.
 */
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include <limits>
#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/CurveTransfer.h"

OptimizedCurve::OptimizedCurve(MemLabelId label) : curve(label), polynomial{}
{
}

// Picks one of two cubic segments and evaluates it by Horner's scheme, highest power first. The
// second segment counts time from its own start: with timeValue 0.5, t = 0.75 gives u = 0.25.
float EvaluatePolynomial(const OptimizedPolynomialCurve& p, float t)
{
    const float kLastSegmentTime = std::bit_cast<float>(0x3F7FFF58u); // 0.99999
    // Capping t only for this test keeps t = 1 in the first segment when timeValue is 1, where the
    // first segment covers the whole range.
    const bool second = std::min(t, kLastSegmentTime) >= p.timeValue;
    const float* c = p.segments[second ? 1 : 0];
    const float u = second ? t - p.timeValue : t;
    return ((c[0] * u + c[1]) * u + c[2]) * u + c[3];
}

namespace
{
void AssignFlat(AnimationCurve& curve, float value)
{
    Keyframe keys[2] = {Keyframe(0.0f, value), Keyframe(1.0f, value)};
    curve.Assign(keys, keys + 2);
}

void AssignRamp(AnimationCurve& curve)
{
    Keyframe keys[2] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
    // Slopes of 1 at both ends match the rise from 0 to 1, which makes the cubic segment a
    // straight line.
    keys[0].outSlope = 1.0f;
    keys[1].inSlope = 1.0f;
    curve.Assign(keys, keys + 2);
}

bool UsesMaxCurve(uint16_t mode)
{
    return mode == kMinMaxStateCurve || mode == kMinMaxStateTwoCurves;
}

// The smallest range that holds both: (0, 2) and (-1, 1) give (-1, 2).
std::pair<float, float> Combine(std::pair<float, float> a, std::pair<float, float> b)
{
    return {std::min(a.first, b.first), std::max(a.second, b.second)};
}
} // namespace

MinMaxCurve::MinMaxCurve(MemLabelId inLabel) : label(inLabel)
{
    Reset(kMinMaxStateScalar, 1.0f);
}

MinMaxCurve::MinMaxCurve(float constant) : label(kMemParticles)
{
    Reset(kMinMaxStateScalar, constant);
}

// The new object is allocated under this curve's label, so label must be set before the call. The
// key array keeps the label of the source's array, and the polynomial is copied along, so no
// rebuild is needed.
OptimizedCurve* MinMaxCurve::CopyCurve(const OptimizedCurve* source) const
{
    if (source == nullptr)
        return nullptr;
    OptimizedCurve* copy = TEVRA_NEW_ALIGNED(OptimizedCurve, label, 16)(source->curve.GetArray().get_memory_label());
    copy->curve = source->curve;
    copy->polynomial = source->polynomial;
    return copy;
}

// Members are initialized in declaration order, so label has to be declared before minCurve and
// maxCurve, whose copies use it.
MinMaxCurve::MinMaxCurve(const MinMaxCurve& other)
    : label(other.label), minMaxState(other.minMaxState), flags(other.flags), minScalar(other.minScalar),
      scalar(other.scalar), minCurve(CopyCurve(other.minCurve)), maxCurve(CopyCurve(other.maxCurve))
{
}

MinMaxCurve& MinMaxCurve::operator=(const MinMaxCurve& other)
{
    // Without this test, self-assignment would free the curves it is about to copy.
    if (this == &other)
        return *this;
    // Frees under the old label, so it must come before label is overwritten; the copies below are
    // then allocated under the new one.
    FreeCurves();
    label = other.label;
    minMaxState = other.minMaxState;
    flags = other.flags;
    minScalar = other.minScalar;
    scalar = other.scalar;
    minCurve = CopyCurve(other.minCurve);
    maxCurve = CopyCurve(other.maxCurve);
    return *this;
}

MinMaxCurve::~MinMaxCurve()
{
    FreeCurves();
}

void MinMaxCurve::FreeCurves()
{
    TEVRA_DELETE(minCurve, label);
    minCurve = nullptr;
    TEVRA_DELETE(maxCurve, label);
    maxCurve = nullptr;
}

void MinMaxCurve::SetOptimized(bool optimized)
{
    flags = static_cast<uint8_t>(optimized ? (flags | kOptimizedFlag) : (flags & ~kOptimizedFlag));
}

void MinMaxCurve::Reset(MinMaxCurveMode mode, float value)
{
    minMaxState = mode;
    SetOptimized(false);
    // Set before the curves are reset, because their flat value depends on these scalars.
    minScalar = scalar = value;
    if (minCurve != nullptr)
        ResetMinCurve();
    if (maxCurve != nullptr)
        ResetMaxCurve();
    // In the curve modes a 0 to 1 ramp replaces the flat keys, so the curve runs from 0 to value.
    // In two-curve mode both ramps are equal at first.
    if (UsesMaxCurve(mode))
    {
        AssignRamp(GetMaxCurve().curve);
        if (mode == kMinMaxStateTwoCurves)
            AssignRamp(GetMinCurve().curve);
    }
    RebuildOptimized();
}

OptimizedCurve& MinMaxCurve::GetMaxCurve()
{
    if (maxCurve == nullptr)
    {
        // The pointer is stored before ResetMaxCurve runs, because that calls back into
        // GetMaxCurve and would otherwise recurse without end.
        maxCurve = TEVRA_NEW_ALIGNED(OptimizedCurve, label, 16)(label);
        ResetMaxCurve();
    }
    return *maxCurve;
}

OptimizedCurve& MinMaxCurve::GetMinCurve()
{
    if (minCurve == nullptr)
    {
        minCurve = TEVRA_NEW_ALIGNED(OptimizedCurve, label, 16)(label);
        ResetMinCurve();
    }
    return *minCurve;
}

void MinMaxCurve::ResetMaxCurve()
{
    // The curve is multiplied by scalar when evaluated, so a flat 1 reproduces the constant:
    // scalar 5 gives 5 at every time. A scalar within 1e-6 of zero gives a flat 0 instead.
    AssignFlat(GetMaxCurve().curve, std::fabs(scalar) > 1e-6f ? 1.0f : 0.0f);
}

void MinMaxCurve::ResetMinCurve()
{
    AssignFlat(GetMinCurve().curve, std::fabs(minScalar) > 1e-6f ? 1.0f : 0.0f);
}

// Returns true only when each curve the mode uses has been turned into a polynomial. Constant
// modes return false, since they have nothing to build.
bool MinMaxCurve::BuildCurves()
{
    if (!UsesMaxCurve(minMaxState))
        return false;
    OptimizedCurve& max = GetMaxCurve();
    const bool built = max.polynomial.BuildOptimizedCurve(max.curve, scalar);
    if (minMaxState == kMinMaxStateTwoCurves)
    {
        // The min curve is created even if max failed, so two-curve mode has both objects
        // afterwards. It is scaled by scalar, not minScalar.
        OptimizedCurve& min = GetMinCurve();
        if (built)
            return min.polynomial.BuildOptimizedCurve(min.curve, scalar);
    }
    return built;
}

// t is the time along the curve and r the blend from the lower to the upper value: constants 2 and
// 6 with r = 0.25 give 3.
float MinMaxCurve::Evaluate(float t, float r) const
{
    if (minMaxState == kMinMaxStateTwoScalars)
        return minScalar + r * (scalar - minScalar);
    // A curve that does not exist yet counts as flat 1, so the result is just scalar.
    if (minMaxState == kMinMaxStateScalar || maxCurve == nullptr)
        return scalar;
    const bool two = minMaxState == kMinMaxStateTwoCurves && minCurve != nullptr;
    if (IsOptimized())
    {
        // The polynomials already contain scalar, so it is not applied again here, unlike in the
        // path below that evaluates the keys.
        const float hi = EvaluatePolynomial(maxCurve->polynomial, t);
        if (!two)
            return hi;
        const float lo = EvaluatePolynomial(minCurve->polynomial, t);
        return lo + r * (hi - lo);
    }
    const float hi = maxCurve->curve.Evaluate(t) * scalar;
    if (!two)
        return hi;
    const float lo = minCurve->curve.Evaluate(t) * scalar;
    return lo + r * (hi - lo);
}

std::pair<float, float> MinMaxCurve::CalculateIntegralRange() const
{
    if (minMaxState == kMinMaxStateTwoScalars)
        return {std::min(minScalar, scalar), std::max(minScalar, scalar)};
    // The integral of a constant over 0 to 1 runs from 0 to the constant, so 3 gives (0, 3) and -2
    // gives (-2, 0).
    if (minMaxState == kMinMaxStateScalar || maxCurve == nullptr)
        return scalar > 0 ? std::pair<float, float>(0.0f, scalar) : std::pair<float, float>(scalar, 0.0f);
    if (IsOptimized())
    {
        // Build copies the polynomials, so integrating in place does not disturb the ones Evaluate
        // reads. With a single curve min equals max, and Combine changes nothing.
        MinMaxPolynomialCurves curves;
        curves.Build(*this);
        curves.Integrate();
        return Combine(curves.max.FindMinMaxIntegrated(), curves.min.FindMinMaxIntegrated());
    }
    MinMaxSegmentedCurves curves;
    curves.Build(*this);
    curves.Integrate();
    return Combine(curves.max.FindMinMaxIntegrated(), curves.min.FindMinMaxIntegrated());
}

// Tells whether the curves in use can be handled as polynomials. Constant modes always can, and
// two-curve mode needs both curves to fit.
bool MinMaxCurve::IsIntegrable() const
{
    // A curve not created yet is flat, which always fits.
    auto fits = [](const OptimizedCurve* c) {
        return c == nullptr || PolynomialCurve::IsValidCurve(c->curve) == kPolynomialCurveValid;
    };
    switch (minMaxState)
    {
    case kMinMaxStateCurve:
        return fits(maxCurve);
    case kMinMaxStateTwoCurves:
        return fits(maxCurve) && fits(minCurve);
    default:
        return true;
    }
}

std::pair<float, float> MinMaxCurve::CalculateDoubleIntegralRange() const
{
    if (minMaxState == kMinMaxStateTwoScalars)
        return {std::min(minScalar, scalar) * 0.5f, std::max(minScalar, scalar) * 0.5f};
    if (minMaxState == kMinMaxStateScalar || maxCurve == nullptr)
    {
        // Integrating a constant c twice gives c * t * t / 2, which is half of c at t = 1.
        const float half = scalar * 0.5f;
        return scalar > 0 ? std::pair<float, float>(0.0f, half) : std::pair<float, float>(half, 0.0f);
    }
    if (IsOptimized())
    {
        MinMaxPolynomialCurves curves;
        curves.Build(*this);
        curves.DoubleIntegrate();
        return Combine(curves.max.FindMinMaxDoubleIntegrated(), curves.min.FindMinMaxDoubleIntegrated());
    }
    MinMaxSegmentedCurves curves;
    curves.Build(*this);
    curves.DoubleIntegrate();
    return Combine(curves.max.FindMinMaxDoubleIntegrated(), curves.min.FindMinMaxDoubleIntegrated());
}

// Curve modes return 0, so the result means something only for the constant modes. GetConstantMin
// also returns 0 for a single constant.
float MinMaxCurve::GetConstantMax() const
{
    return minMaxState == kMinMaxStateScalar || minMaxState == kMinMaxStateTwoScalars ? scalar : 0.0f;
}

float MinMaxCurve::GetConstantMin() const
{
    return minMaxState == kMinMaxStateTwoScalars ? minScalar : 0.0f;
}

void MinMaxCurve::ClampScalars(float low, float high)
{
    // Comparisons leave NaN as it is.
    scalar = scalar < low ? low : (scalar > high ? high : scalar);
    // Rebuilding before minScalar is clamped is enough, because both polynomials are scaled by
    // scalar alone.
    RebuildOptimized();
    minScalar = minScalar < low ? low : (minScalar > high ? high : minScalar);
}

void MinMaxCurve::ClampScalarsAtLeast(float low)
{
    ClampScalars(low, std::numeric_limits<float>::infinity());
}

void MinMaxCurve::ClampAngle()
{
    // +-100000 degrees in radians.
    ClampScalars(-1745.3292f, 1745.3292f);
}

// Takes the polynomials as last built, with scalar already in them, so the caller must have
// checked IsOptimized. A missing max curve gives a default polynomial, and min falls back to max
// unless the mode has two curves.
void MinMaxPolynomialCurves::Build(const MinMaxCurve& curve)
{
    max = curve.maxCurve != nullptr ? curve.maxCurve->polynomial : OptimizedPolynomialCurve{};
    min = curve.minMaxState == kMinMaxStateTwoCurves && curve.minCurve != nullptr ? curve.minCurve->polynomial : max;
}

void MinMaxPolynomialCurves::Integrate()
{
    max.Integrate();
    min.Integrate();
}

void MinMaxPolynomialCurves::DoubleIntegrate()
{
    max.DoubleIntegrate();
    min.DoubleIntegrate();
}

// Builds from the keys and applies scalar here, for curves that have no optimized form. The result
// reports on max only.
bool MinMaxSegmentedCurves::Build(const MinMaxCurve& curve)
{
    const AnimationCurve empty;
    const bool built = max.BuildCurve(curve.maxCurve != nullptr ? curve.maxCurve->curve : empty, curve.scalar);
    // A min curve that cannot be built leaves the copy of max.
    min = max;
    if (curve.minMaxState == kMinMaxStateTwoCurves && curve.minCurve != nullptr)
        min.BuildCurve(curve.minCurve->curve, curve.scalar);
    return built;
}

void MinMaxSegmentedCurves::Integrate()
{
    max.Integrate();
    min.Integrate();
}

void MinMaxSegmentedCurves::DoubleIntegrate()
{
    max.DoubleIntegrate();
    min.DoubleIntegrate();
}

// Widens the given range and never narrows it, so the caller must start it with meaningful values.
// A curve without keys leaves it as it was. Besides the first key and each segment's end, the
// extremes inside a segment are found where the cubic's derivative 3a*u*u + 2b*u + c is zero.
void CalculateCurveValueRange(std::pair<float, float>& range, const AnimationCurve& curve)
{
    auto widen = [&range](float v) {
        range.first = std::min(range.first, v);
        range.second = std::max(range.second, v);
    };
    const size_t count = curve.GetKeyCount();
    if (count == 0)
        return;
    widen(curve.GetKey(0).value);
    for (size_t i = 0; i + 1 < count; ++i)
    {
        AnimationCurve::Cache cache;
        curve.CalculateCacheData(cache, static_cast<int>(i), static_cast<int>(i + 1), 0.0f);
        const float a = cache.coeff[0], b = cache.coeff[1], c = cache.coeff[2];
        const float start = curve.GetKey(i).time, length = curve.GetKey(i + 1).time - start;
        auto at = [&cache](float u) { return cache.coeff[3] + u * (cache.coeff[2] + u * (cache.coeff[1] + u * cache.coeff[0])); };
        // u counts from the segment's start, and roots outside the segment are ignored because the
        // curve does not reach them.
        auto root = [&](float u) {
            if (u >= 0.0f && start + u < curve.GetKey(i + 1).time)
                widen(at(u));
        };
        // Without a cubic term the derivative is linear and dividing by 6a would fail. For a = 0,
        // b = -4, c = 4 and d = 0 the root is 0.5, where the value is 1.
        if (std::fabs(3.0f * a) < 1e-5f)
        {
            if (std::fabs(2.0f * b) > 1e-5f)
                root(-c / (2.0f * b));
        }
        else
        {
            // A negative discriminant means the segment has no turning point, so its ends bound
            // it.
            const float disc = 4.0f * b * b - 12.0f * a * c;
            if (disc >= 0.0f)
            {
                const float s = std::sqrt(disc);
                root((-2.0f * b + s) / (6.0f * a));
                root((-2.0f * b - s) / (6.0f * a));
            }
        }
        widen(at(length));
    }
}

template <class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    constexpr bool kSafeRead = std::is_same_v<TransferFunction, SafeBinaryRead>;
    constexpr bool kRemap = std::is_same_v<TransferFunction, PPtrRemapTransfer>;
    if constexpr (kSafeRead)
        transfer.SetVersion(2);
    else
        particle_transfer::SetVersion(transfer, 2);
    if constexpr (kRemap)
    {
        // No stored data: only the curves the mode uses come to exist.
        if (UsesMaxCurve(minMaxState))
            GetMaxCurve();
        if (minMaxState == kMinMaxStateTwoCurves)
            GetMinCurve();
        return;
    }
    else
    {
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            // Done before the curves are read, because the mode decides which of them go into real
            // objects.
            if (minMaxState > kMinMaxStateTwoScalars)
            {
                TEVRA_LOG_ERROR("Particle curve setting holds unknown mode %u; it reads as a constant",
                                static_cast<unsigned>(minMaxState));
                minMaxState = kMinMaxStateScalar;
            }
        }
        transfer.Transfer(scalar, "scalar");
        transfer.Transfer(minScalar, "minScalar");
        if constexpr (kSafeRead)
        {
            // Old two-constant values kept their constants as the first keys of two curves.
            if (transfer.IsVersionSmallerOrEqual(1) && minMaxState == kMinMaxStateTwoScalars)
            {
                // minScalar is computed first because both products need the old scalar. With
                // scalar 2 and first keys 0.5 and 1.5, minScalar becomes 1 and scalar 3.
                AnimationCurve oldMin, oldMax;
                transfer.Transfer(oldMin, "minCurve");
                minScalar = oldMin.GetKeyCount() > 0 ? oldMin.GetKey(0).value * scalar : 0.0f;
                transfer.Transfer(oldMax, "maxCurve");
                scalar = oldMax.GetKeyCount() > 0 ? oldMax.GetKey(0).value * scalar : 0.0f;
            }
        }
        // Curves of modes that do not use them go through temporaries and stay untouched.
        AnimationCurve unusedMax, unusedMin;
        // Both curves are transferred in every mode, which keeps the data layout the same whatever
        // the mode is.
        AnimationCurve& max = UsesMaxCurve(minMaxState) ? GetMaxCurve().curve : unusedMax;
        transfer.Transfer(max, "maxCurve");
        AnimationCurve& min = minMaxState == kMinMaxStateTwoCurves ? GetMinCurve().curve : unusedMin;
        transfer.Transfer(min, "minCurve");
        // The polynomials are not part of the transferred data, so they are rebuilt once the
        // scalars and curves are in place.
        if constexpr (TransferFunction::IsReading())
            RebuildOptimized();
    }
}

PARTICLE_INSTANTIATE_TRANSFER(MinMaxCurve)
