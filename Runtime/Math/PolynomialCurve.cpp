#include "Runtime/Math/PolynomialCurve.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Coefficients (u^3, u^2, u, 1) of the segment between keys left and right, in the local
// time of the left key.
void SegmentCubic(const AnimationCurve& curve, int left, int right, float out[4])
{
    AnimationCurve::Cache cache;
    curve.CalculateCacheData(cache, left, right, 0.0f);
    for (int i = 0; i < 4; ++i)
        out[i] = cache.coeff[i];
}

void SetConstant(float segment[4], float value)
{
    segment[0] = segment[1] = segment[2] = 0.0f;
    segment[3] = value;
}

void ScaleSegment(float segment[4], float s0, float s1, float s2, float s3)
{
    segment[0] *= s0;
    segment[1] *= s1;
    segment[2] *= s2;
    segment[3] *= s3;
}

// a, b, c, d the coefficients of u^3, u^2, u, 1.
inline float Cubic(const float s[4], float u)
{
    return s[3] + u * (s[2] + u * (s[1] + u * s[0]));
}
// After integration the same four stand for u^4, u^3, u^2, u.
inline float Quartic(const float s[4], float u)
{
    return u * (s[3] + u * (s[2] + u * (s[1] + u * s[0])));
}
// After double integration they stand for u^5, u^4, u^3, u^2.
inline float Quintic(const float s[4], float u)
{
    return u * u * (s[3] + u * (s[2] + u * (s[1] + u * s[0])));
}

// The integral over [0, delta] of the plain cubic s.
inline float CubicIntegral(const float s[4], float delta)
{
    return delta * (s[3] + delta * (s[2] / 2.0f + delta * (s[1] / 3.0f + delta * s[0] / 4.0f)));
}

// Widens range by the values of the integrated curve at the stationary points inside
// [start, end) of the integrated segment s, and at end.
template <class Curve>
void WidenBySegment(const Curve& curve, const float s[4], float start, float end, std::pair<float, float>& range)
{
    // The derivative of the integrated quartic is the original cubic.
    double roots[3];
    const int count = CubicPolynomialRoots(4.0 * s[0], 3.0 * s[1], 2.0 * s[2], s[3], roots);
    float times[4] = {end, end, end, end};
    for (int i = 0; i < count; ++i)
    {
        const float t = start + static_cast<float>(roots[i]);
        if (t >= start && t < end)
            times[i] = t;
    }
    float values[4];
    curve.EvaluateIntegrated4(times, values);
    ExpandRange(range, values);
}

template <class Curve>
std::pair<float, float> DoubleIntegratedRange(const Curve& curve)
{
    std::pair<float, float> range(0.0f, 0.0f);
    float times[4] = {0.05f, 0.1f, 0.15f, 0.2f};
    for (int step = 0; step < 5; ++step)
    {
        float values[4];
        curve.EvaluateDoubleIntegrated4(times, values);
        ExpandRange(range, values);
        for (float& t : times)
            t += 0.2f;
    }
    return range;
}
} // namespace

// ---------------------------------------------------------------------------------------
// OptimizedPolynomialCurve

bool OptimizedPolynomialCurve::IsValid(const AnimationCurve& curve)
{
    const size_t count = curve.GetKeyCount();
    if (count > 3 || curve.HasWeightedKeys())
        return false;
    if (count < 2)
        return true;
    return std::fabs(curve.GetKey(0).time) <= 0.0001f && std::fabs(curve.GetKey(count - 1).time - 1.0f) <= 0.0001f;
}

bool OptimizedPolynomialCurve::BuildOptimizedCurve(const AnimationCurve& curve, float scale)
{
    if (!IsValid(curve))
        return false;
    std::memset(segments, 0, sizeof(segments));
    timeValue = 1.0f;
    integralValue = 0.0f;

    const int count = static_cast<int>(curve.GetKeyCount());
    if (count == 0)
        return true;
    if (count == 1)
    {
        SetConstant(segments[0], curve.GetKey(0).value * scale);
        SetConstant(segments[1], curve.GetKey(0).value * scale);
        return true;
    }

    float segmentStart[2] = {0.0f, 1.0f};
    for (int i = 0; i < 2; ++i)
    {
        if (i + 1 < count)
        {
            SegmentCubic(curve, i, i + 1, segments[i]);
            segmentStart[i] = curve.GetKey(i).time;
        }
        else
        {
            std::memcpy(segments[1], segments[0], sizeof(segments[0]));
            segmentStart[1] = 1.0f;
        }
    }
    timeValue = segmentStart[1];
    for (float* segment : segments)
        ScaleSegment(segment, scale, scale, scale, scale);
    return true;
}

void OptimizedPolynomialCurve::Integrate()
{
    for (float* segment : segments)
        ScaleSegment(segment, 1.0f / 4.0f, 1.0f / 3.0f, 1.0f / 2.0f, 1.0f);
}

void OptimizedPolynomialCurve::DoubleIntegrate()
{
    integralValue = CubicIntegral(segments[0], timeValue);
    for (float* segment : segments)
        ScaleSegment(segment, 1.0f / 20.0f, 1.0f / 12.0f, 1.0f / 6.0f, 1.0f / 2.0f);
}

void OptimizedPolynomialCurve::Evaluate4(const float t[4], float out[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = t[i] < timeValue ? Cubic(segments[0], t[i]) : Cubic(segments[1], t[i] - timeValue);
}

void OptimizedPolynomialCurve::EvaluateIntegrated4(const float t[4], float out[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] =
            Quartic(segments[0], std::min(t[i], timeValue)) + Quartic(segments[1], std::max(t[i] - timeValue, 0.0f));
}

void OptimizedPolynomialCurve::EvaluateDoubleIntegrated4(const float t[4], float out[4]) const
{
    for (int i = 0; i < 4; ++i)
    {
        const float after = std::max(t[i] - timeValue, 0.0f);
        out[i] = Quintic(segments[0], std::min(t[i], timeValue)) + integralValue * after + Quintic(segments[1], after);
    }
}

std::pair<float, float> OptimizedPolynomialCurve::FindMinMaxIntegrated() const
{
    std::pair<float, float> range(0.0f, 0.0f);
    WidenBySegment(*this, segments[0], 0.0f, timeValue, range);
    // Segment 1 runs in its own local time from timeValue.
    double roots[3];
    const float* s = segments[1];
    const int count = CubicPolynomialRoots(4.0 * s[0], 3.0 * s[1], 2.0 * s[2], s[3], roots);
    float times[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int i = 0; i < count; ++i)
    {
        const float t = timeValue + static_cast<float>(roots[i]);
        if (t >= timeValue && t < 1.0f)
            times[i] = t;
    }
    float values[4];
    EvaluateIntegrated4(times, values);
    ExpandRange(range, values);
    return range;
}

std::pair<float, float> OptimizedPolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    return DoubleIntegratedRange(*this);
}

// ---------------------------------------------------------------------------------------
// PolynomialCurve

namespace
{
int SegmentsNeeded(const AnimationCurve& curve)
{
    const size_t count = curve.GetKeyCount();
    if (count == 0)
        return 1;
    int n = static_cast<int>(count) - 1;
    if (curve.GetKey(0).time != 0.0f)
        ++n;
    if (curve.GetKey(count - 1).time != 1.0f)
        ++n;
    return n;
}
} // namespace

int PolynomialCurve::IsValidCurve(const AnimationCurve& curve)
{
    const size_t count = curve.GetKeyCount();
    if (count == 0)
        return kPolynomialCurveValid;
    const int preWrap = curve.GetPreInfinity();
    const int postWrap = curve.GetPostInfinity();
    if (curve.GetKey(0).time != 0.0f && (preWrap == 4 || preWrap == 2))
        return kPolynomialCurveBadPreWrap;
    if (curve.GetKey(count - 1).time != 1.0f && (postWrap == 4 || postWrap == 2))
        return kPolynomialCurveBadPostWrap;
    return SegmentsNeeded(curve) >= 9 ? kPolynomialCurveTooManySegments : kPolynomialCurveValid;
}

bool PolynomialCurve::BuildCurve(const AnimationCurve& curve, float scale)
{
    // More segments than the form holds would write past its arrays.
    if (SegmentsNeeded(curve) > kMaxSegments)
        return false;

    std::memset(segments, 0, sizeof(segments));
    std::memset(integrationCache, 0, sizeof(integrationCache));
    std::memset(doubleIntegrationCache, 0, sizeof(doubleIntegrationCache));
    std::memset(times, 0, sizeof(times));
    segmentCount = 1;
    times[0] = 1.01f;

    const int count = static_cast<int>(curve.GetKeyCount());
    if (count == 0)
    {
        SetConstant(segments[0], scale);
        return true;
    }
    if (count == 1)
    {
        SetConstant(segments[0], curve.GetKey(0).value * scale);
        return true;
    }

    int n = 0;
    const Keyframe& first = curve.GetKey(0);
    const Keyframe& last = curve.GetKey(count - 1);
    if (first.time != 0.0f)
    {
        SetConstant(segments[n], first.value);
        times[n++] = first.time;
    }
    for (int i = 0; i + 1 < count; ++i)
    {
        SegmentCubic(curve, i, i + 1, segments[n]);
        times[n++] = curve.GetKey(i + 1).time;
    }
    if (last.time != 1.0f)
    {
        SetConstant(segments[n], last.value);
        times[n++] = 1.0f;
    }
    segmentCount = n;
    times[n - 1] = 1.01f;
    for (float* segment : segments)
        ScaleSegment(segment, scale, scale, scale, scale);
    return true;
}

namespace
{
// The integral from 0 to the start of each segment, from the plain cubic coefficients.
void BuildIntegrationCache(PolynomialCurve& curve)
{
    curve.integrationCache[0] = 0.0f;
    float previous = 0.0f;
    for (int i = 0; i < curve.segmentCount && i < PolynomialCurve::kMaxSegments; ++i)
    {
        const float delta = curve.times[i] - previous;
        // Each entry is where a segment starts: there is none after the last segment.
        if (i + 1 < PolynomialCurve::kMaxSegments)
            curve.integrationCache[i + 1] = curve.integrationCache[i] + CubicIntegral(curve.segments[i], delta);
        previous = curve.times[i];
    }
}
} // namespace

void PolynomialCurve::Integrate()
{
    BuildIntegrationCache(*this);
    for (float* segment : segments)
        ScaleSegment(segment, 1.0f / 4.0f, 1.0f / 3.0f, 1.0f / 2.0f, 1.0f);
}

void PolynomialCurve::DoubleIntegrate()
{
    BuildIntegrationCache(*this);
    for (float* segment : segments)
        ScaleSegment(segment, 1.0f / 20.0f, 1.0f / 12.0f, 1.0f / 6.0f, 1.0f / 2.0f);

    doubleIntegrationCache[0] = 0.0f;
    float previous = 0.0f;
    for (int i = 0; i < segmentCount && i < kMaxSegments; ++i)
    {
        const float delta = std::max(times[i] - previous, 0.0f);
        if (i + 1 < kMaxSegments)
            doubleIntegrationCache[i + 1] =
                doubleIntegrationCache[i] + integrationCache[i] * delta + Quintic(segments[i], delta);
        previous = times[i];
    }
}

namespace
{
// The segment holding t (the last one for times past the end) and its local time.
inline int FindSegment(const PolynomialCurve& curve, float t, float& u)
{
    const int count = std::clamp<int>(curve.segmentCount, 1, PolynomialCurve::kMaxSegments);
    int i = 0;
    while (i < count - 1 && !(t < curve.times[i]))
        ++i;
    u = t - (i == 0 ? 0.0f : curve.times[i - 1]);
    return i;
}
} // namespace

void PolynomialCurve::Evaluate4(const float t[4], float out[4]) const
{
    for (int k = 0; k < 4; ++k)
    {
        float u;
        const int i = FindSegment(*this, t[k], u);
        out[k] = Cubic(segments[i], u);
    }
}

void PolynomialCurve::EvaluateIntegrated4(const float t[4], float out[4]) const
{
    for (int k = 0; k < 4; ++k)
    {
        float u;
        const int i = FindSegment(*this, t[k], u);
        out[k] = integrationCache[i] + Quartic(segments[i], u);
    }
}

void PolynomialCurve::EvaluateDoubleIntegrated4(const float t[4], float out[4]) const
{
    for (int k = 0; k < 4; ++k)
    {
        float u;
        const int i = FindSegment(*this, t[k], u);
        // The double integral up to the segment start, the first integral at the segment
        // start carried along linearly, and the segment's own double integral.
        out[k] = doubleIntegrationCache[i] + integrationCache[i] * u + Quintic(segments[i], u);
    }
}

std::pair<float, float> PolynomialCurve::FindMinMaxIntegrated() const
{
    std::pair<float, float> range(0.0f, 0.0f);
    float start = 0.0f;
    const int count = std::clamp<int>(segmentCount, 1, kMaxSegments);
    for (int i = 0; i < count; ++i)
    {
        WidenBySegment(*this, segments[i], start, times[i], range);
        start = times[i];
    }
    return range;
}

std::pair<float, float> PolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    return DoubleIntegratedRange(*this);
}

// ---------------------------------------------------------------------------------------

namespace
{
inline double SignedCubeRoot(double v)
{
    const double root = std::pow(std::fabs(v), 1.0 / 3.0);
    return v < 0.0 ? -root : root;
}

// Real roots of a x^2 + b x + c = 0, the one with +sqrt first; a linear equation when a is
// (nearly) 0.
int QuadraticRoots(double a, double b, double c, double* roots)
{
    const double kSmall = static_cast<double>(0.00001f);
    if (std::fabs(a) < kSmall)
    {
        if (std::fabs(b) > kSmall)
        {
            roots[0] = -c / b;
            return 1;
        }
        return 0;
    }
    const double disc = b * b - 4.0 * a * c;
    if (disc < 0.0)
        return 0;
    const double sqrtDisc = std::sqrt(disc);
    roots[0] = (sqrtDisc - b) / (2.0 * a);
    roots[1] = (-sqrtDisc - b) / (2.0 * a);
    return 2;
}
} // namespace

int CubicPolynomialRoots(double a, double b, double c, double d, double roots[3])
{
    const double kCubicThreshold = static_cast<double>(0.0001f);

    if (std::fabs(a) >= kCubicThreshold)
    {
        // x = y - f turns the cubic into y^3 + 3g y + 2q = 0.
        const double f = b / (3.0 * a);
        const double g = c / (3.0 * a) - f * f;
        const double h = g * g * g;
        const double q = d / (2.0 * a) + f * f * f - (c / a) * f / 2.0;
        const double D = h + q * q;
        double root;
        if (D > 0.0)
        {
            // One real root, the sum of the two real cube roots of -q +- sqrt(D), whose
            // product is -g. The one formed without cancellation is taken, so that it is
            // never 0 (g = 0 would otherwise divide 0 by 0).
            const double sqrtD = std::sqrt(D);
            const double k = SignedCubeRoot(q > 0.0 ? -q - sqrtD : sqrtD - q);
            root = k - f - g / k;
        }
        else
        {
            const double hh = std::sqrt(-h);
            if (hh == 0.0)
            {
                // g = q = 0: a triple root.
                root = -f;
            }
            else
            {
                const double cosine = std::clamp(-q / hh, -1.0, 1.0);
                const double theta = std::acos(cosine);
                double m = SignedCubeRoot(hh);
                m = m - g / m;
                const double r0 = m * std::cos(theta / 3.0) - f;
                const double r1 = m * std::cos((theta + 6.2831854820251465) / 3.0) - f;
                const double r2 = m * std::cos((theta + 12.566370964050293) / 3.0) - f;
                root = std::max(r0, std::max(r1, r2));
            }
        }

        const double x0 = static_cast<double>(static_cast<float>(root));
        roots[0] = x0;
        // Deflate to the quadratic a x^2 + (a x0 + b) x + (a x0^2 + b x0 + c).
        return 1 + QuadraticRoots(a, a * x0 + b, a * x0 * x0 + b * x0 + c, roots + 1);
    }
    return QuadraticRoots(b, c, d, roots);
}

void ExpandRange(std::pair<float, float>& range, const float values[4])
{
    for (int i = 0; i < 4; ++i)
    {
        range.first = std::min(range.first, values[i]);
        range.second = std::max(range.second, values[i]);
    }
}
