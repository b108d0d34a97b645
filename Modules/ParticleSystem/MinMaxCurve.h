#pragma once
// The value type of every numeric particle setting: one constant, a curve over normalised time
// times a multiplier, a per-particle pick between two curves, or a pick between two constants.
// Curves are created on first use and kept until the value dies, whatever the mode later
// becomes; each carries a two-segment cubic form (already scaled by the multiplier) that the
// per-particle kernels evaluate without a key search whenever isOptimized is set.
#include <cstdint>
#include <utility>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/PolynomialCurve.h"

struct ScriptMinMaxCurve;

enum MinMaxCurveMode : uint16_t
{
    kMinMaxStateScalar = 0,     // Constant: scalar
    kMinMaxStateCurve = 1,      // Curve: maxCurve(t) * scalar
    kMinMaxStateTwoCurves = 2,  // TwoCurves: lerp(minCurve(t), maxCurve(t), r), both times scalar
    kMinMaxStateTwoScalars = 3, // TwoConstants: lerp(minScalar, scalar, r)
};

// A curve with its fast form; 16-byte aligned so that coefficient quadruples load as vectors.
struct alignas(16) OptimizedCurve
{
    explicit OptimizedCurve(MemLabelId label);

    AnimationCurve curve;
    OptimizedPolynomialCurve polynomial;
};

// The polynomial evaluation of the kernels: segment 1 from its boundary on, where the boundary
// test clamps t to 0.99999 (so a two-key curve never leaves segment 0) but the polynomial takes
// the unclamped t.
float EvaluatePolynomial(const OptimizedPolynomialCurve& polynomial, float t);

class MinMaxCurve
{
public:
    explicit MinMaxCurve(MemLabelId label = kMemParticles);
    // A constant value, labelled "Particles".
    explicit MinMaxCurve(float constant);
    MinMaxCurve(const MinMaxCurve& other);
    MinMaxCurve& operator=(const MinMaxCurve& other);
    ~MinMaxCurve();

    // Sets the mode and both scalars; existing curves turn flat (1 where the scalar is not 0),
    // and the curve modes get the ramp (0, 0)-(1, 1) in the curves they use.
    void Reset(MinMaxCurveMode mode, float value);

    MinMaxCurveMode GetMode() const { return static_cast<MinMaxCurveMode>(minMaxState); }
    bool IsOptimized() const { return (flags & kOptimizedFlag) != 0; }
    void SetOptimized(bool optimized);

    // The owned curves, created flat on first use.
    OptimizedCurve& GetMaxCurve();
    OptimizedCurve& GetMinCurve();
    const OptimizedCurve* FindMaxCurve() const { return maxCurve; }
    const OptimizedCurve* FindMinCurve() const { return minCurve; }
    void ResetMaxCurve();
    void ResetMinCurve();

    // Builds the polynomial forms of the curves the mode uses; true when every one of them could
    // be built. Callers store the result with SetOptimized (RebuildOptimized does both).
    bool BuildCurves();
    void RebuildOptimized() { SetOptimized(BuildCurves()); }

    // The value at normalised time t with random value r, by the contract every kernel follows.
    float Evaluate(float t, float r) const;

    // Ranges over 0..1 of the integral and the double integral, for bounds estimates.
    std::pair<float, float> CalculateIntegralRange() const;
    std::pair<float, float> CalculateDoubleIntegralRange() const;
    // Whether the closed-form update can integrate the value: constants always, curves when
    // each curve the mode uses fits the segmented polynomial form.
    bool IsIntegrable() const;

    // The constant of a one-constant value or the upper constant of two; 0 for the curve modes.
    float GetConstantMax() const;
    // The lower constant of two constants; 0 for the other modes.
    float GetConstantMin() const;

    // The script form: constants with multiplier 1, or the multiplier with new script curve
    // objects owning copies of the curves the mode uses (ScriptMinMaxValues.h).
    ScriptMinMaxCurve ConvertToScript() const;

    // Field clamps applied after a transfer: scalar, then the rebuild, then minScalar.
    void ClampRate() { ClampScalars(0.0f, 10000000.0f); }
    void ClampLimited() { ClampScalars(0.0f, 100000.0f); }
    void ClampAngle();
    // Both scalars at least low (no upper limit).
    void ClampScalarsAtLeast(float low);
    void ClampScalarsSymmetric() { ClampScalars(-100000.0f, 100000.0f); }

    static const char* GetTypeString() { return "MinMaxCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    enum : uint8_t
    {
        kOptimizedFlag = 1
    };

    MemLabelId label;
    uint16_t minMaxState = kMinMaxStateScalar;
    uint8_t flags = 0;
    float minScalar = 1.0f;
    // The constant, the upper constant, or the curves' multiplier.
    float scalar = 1.0f;
    OptimizedCurve* minCurve = nullptr;
    OptimizedCurve* maxCurve = nullptr;

private:
    void ClampScalars(float low, float high);
    void FreeCurves();
    OptimizedCurve* CopyCurve(const OptimizedCurve* source) const;
};

// The two polynomial forms a kernel copies onto its stack; min is a copy of max unless the mode
// is TwoCurves. Only meaningful for an optimised value.
struct MinMaxPolynomialCurves
{
    OptimizedPolynomialCurve max;
    OptimizedPolynomialCurve min;

    void Build(const MinMaxCurve& curve);
    void Integrate();
    void DoubleIntegrate();
};

// The general piecewise forms (up to eight segments), for integrating curves that have no
// two-segment form. Build answers whether the max form could be built.
struct MinMaxSegmentedCurves
{
    PolynomialCurve max;
    PolynomialCurve min;

    bool Build(const MinMaxCurve& curve);
    void Integrate();
    void DoubleIntegrate();
};

// Widens range by every value the curve takes between its keys.
void CalculateCurveValueRange(std::pair<float, float>& range, const AnimationCurve& curve);
