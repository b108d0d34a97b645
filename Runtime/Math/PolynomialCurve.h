#pragma once
// Piecewise cubic forms of a curve over normalised time 0..1 for the particle kernels: no
// key search at evaluation, and closed-form single and double integration.
#include <cstdint>
#include <utility>
#include "Runtime/Math/AnimationCurve.h"

// Up to two segments, for curves of at most three keys starting at 0 and ending at 1.
struct OptimizedPolynomialCurve
{
    // Coefficients of u^3, u^2, u, 1: segment 0 in u = t, segment 1 in u = t - timeValue.
    // After Integrate they stand for u^4/4.., after DoubleIntegrate for u^5/20...
    float segments[2][4];
    float timeValue;     // where segment 1 starts
    float integralValue; // the integrated segment 0 at timeValue (set by DoubleIntegrate)

    static bool IsValid(const AnimationCurve& curve);
    // Fails (false, nothing written) when IsValid fails.
    bool BuildOptimizedCurve(const AnimationCurve& curve, float scale);
    void Integrate();
    void DoubleIntegrate();
    // Ranges over 0..1 of the integrated and the double-integrated curve; both contain 0.
    std::pair<float, float> FindMinMaxIntegrated() const;
    std::pair<float, float> FindMinMaxDoubleIntegrated() const;

    // Evaluation of the built form at four times: plain (after BuildOptimizedCurve),
    // integrated (after Integrate) and double integrated (after DoubleIntegrate).
    void Evaluate4(const float t[4], float out[4]) const;
    void EvaluateIntegrated4(const float t[4], float out[4]) const;
    void EvaluateDoubleIntegrated4(const float t[4], float out[4]) const;
};

// Results of PolynomialCurve::IsValidCurve.
enum PolynomialCurveValidity
{
    kPolynomialCurveValid = 0,
    kPolynomialCurveBadPreWrap = 1,
    kPolynomialCurveBadPostWrap = 2,
    kPolynomialCurveTooManySegments = 3,
};

// Up to eight segments, for any curve whose keys need no wrapping inside 0..1.
struct PolynomialCurve
{
    enum
    {
        kMaxSegments = 8
    };

    // Coefficients of segment i in u = t - (end of segment i - 1, or 0).
    float segments[kMaxSegments][4];
    float integrationCache[kMaxSegments];       // integral from 0 to the start of segment i
    float doubleIntegrationCache[kMaxSegments]; // double integral from 0 to the start of segment i
    float times[kMaxSegments];                  // end of segment i; the last ends at 1.01
    int32_t segmentCount;

    static int IsValidCurve(const AnimationCurve& curve);
    // Refused (false, nothing written) when the curve needs more than eight segments.
    bool BuildCurve(const AnimationCurve& curve, float scale);
    void Integrate();
    void DoubleIntegrate();
    std::pair<float, float> FindMinMaxIntegrated() const;
    std::pair<float, float> FindMinMaxDoubleIntegrated() const;

    void Evaluate4(const float t[4], float out[4]) const;
    void EvaluateIntegrated4(const float t[4], float out[4]) const;
    void EvaluateDoubleIntegrated4(const float t[4], float out[4]) const;
};

// Real roots of a x^3 + b x^2 + c x + d = 0 (double precision), at most three, into roots;
// returns their count. A cubic gives its largest real root first.
int CubicPolynomialRoots(double a, double b, double c, double d, double roots[3]);

// Widens range to hold the four values.
void ExpandRange(std::pair<float, float>& range, const float values[4]);
