#pragma once
// MinMaxCurve evaluation for kernels that may run on several threads over the same settings (the
// noise jobs, force fields shared by several systems): a curve without a fast form is evaluated
// through evaluation caches owned by the kernel call, never through the curve's own cache. The
// result is that of MinMaxCurve::Evaluate.
#include "Modules/ParticleSystem/MinMaxCurve.h"

struct LocalCurveCaches
{
    AnimationCurve::Cache max;
    AnimationCurve::Cache min;
};

inline float EvaluateWithLocalCaches(const MinMaxCurve& curve, float t, float r, LocalCurveCaches& caches)
{
    if (curve.minMaxState == kMinMaxStateTwoScalars)
        return curve.minScalar + r * (curve.scalar - curve.minScalar);
    if (curve.minMaxState == kMinMaxStateScalar || curve.maxCurve == nullptr)
        return curve.scalar;
    const bool two = curve.minMaxState == kMinMaxStateTwoCurves && curve.minCurve != nullptr;
    if (curve.IsOptimized())
    {
        const float hi = EvaluatePolynomial(curve.maxCurve->polynomial, t);
        if (!two)
            return hi;
        const float lo = EvaluatePolynomial(curve.minCurve->polynomial, t);
        return lo + r * (hi - lo);
    }
    const float hi = curve.maxCurve->curve.Evaluate(t, &caches.max) * curve.scalar;
    if (!two)
        return hi;
    const float lo = curve.minCurve->curve.Evaluate(t, &caches.min) * curve.scalar;
    return lo + r * (hi - lo);
}
