#pragma once
// A particle setting that is one constant, a curve, two curves or two constants. Until the
// particle simulation exists the curves are kept (and stored) but never evaluated.
#include <cstdint>
#include "Runtime/Math/AnimationCurve.h"

enum MinMaxCurveState
{
    kMinMaxStateScalar = 0,
    kMinMaxStateCurve = 1,
    kMinMaxStateTwoCurves = 2,
    kMinMaxStateTwoScalars = 3,
};

struct MinMaxCurve
{
    MinMaxCurve() = default;
    explicit MinMaxCurve(float constant) : scalar(constant) {}

    // The constant of a one-constant setting, the upper constant of two; 0 for the curve modes.
    float GetConstantMax() const;
    // The lower constant of two constants; 0 for the other modes.
    float GetConstantMin() const;

    static const char* GetTypeString() { return "MinMaxCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int16_t minMaxState = kMinMaxStateScalar;
    // The constant, or the curves' multiplier.
    float scalar = 0.0f;
    float minScalar = 0.0f;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;
};
