/*
 * Checks the piecewise cubic forms of an AnimationCurve, PolynomialCurve with up to eight segments
 * and OptimizedPolynomialCurve with two, and the cubic root solver. A curve is built from keys,
 * turned into coefficients times a scale, then evaluated for four times per call. Integrate and
 * DoubleIntegrate change the object they are called on, so each follows a fresh build and is
 * paired with its own evaluator. Expected integrals come from Simpson's rule on the curve itself,
 * independent of the coefficients being checked.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <vector>
#include "Runtime/Math/PolynomialCurve.h"

namespace
{
// Slopes default to 0, so a key given only time and value has flat tangents. Separate in and out
// slopes let a curve bend sharply at a key.
Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe k(time, value);
    k.inSlope = inSlope;
    k.outSlope = outSlope;
    return k;
}

// Assign takes a half-open pointer range, so the end is one past the last key.
AnimationCurve MakeCurve(const std::vector<Keyframe>& keys)
{
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}

// Integral of the clamped curve over [0, t] and the double integral, by Simpson's rule.
double NumericIntegral(const AnimationCurve& curve, double t, double scale)
{
    // Simpson's rule needs an even number of steps. Weights run 1, 4, 2, 4, ..., 4, 1 and the sum
    // is multiplied by h / 3; for t = 0 the step is 0 and so is the result.
    const int steps = 2000;
    const double h = t / steps;
    double sum = 0.0;
    for (int i = 0; i <= steps; ++i)
    {
        const double w = (i == 0 || i == steps) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        sum += w * curve.EvaluateClamp(static_cast<float>(i * h));
    }
    return sum * h / 3.0 * scale;
}

// Changing the order of integration reduces the double integral to a single one: the value at s
// counts for each outer time from s to t, a length of t - s. For a constant 1 and t = 1 this gives
// 1/2, matching t * t / 2.
double NumericDoubleIntegral(const AnimationCurve& curve, double t, double scale)
{
    // Integral of (t - s) f(s) over [0, t].
    const int steps = 2000;
    const double h = t / steps;
    double sum = 0.0;
    for (int i = 0; i <= steps; ++i)
    {
        const double s = i * h;
        const double w = (i == 0 || i == steps) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        sum += w * (t - s) * curve.EvaluateClamp(static_cast<float>(s));
    }
    return sum * h / 3.0 * scale;
}

std::vector<AnimationCurve> TestCurves()
{
    // The five curves need 1, 2, 3, 6 and 8 segments in the general form, counting the constant
    // stretches before a late first key and after an early last one. Only the first two also fit
    // the two-segment form.
    std::vector<AnimationCurve> curves;
    curves.push_back(MakeCurve({Key(0, 0), Key(1, 1)}));
    curves.push_back(MakeCurve({Key(0, 1, 0, -3), Key(0.4f, -0.5f, 2, 2), Key(1, 2, 1, 1)}));
    curves.push_back(MakeCurve({Key(0.2f, 1.5f, 0, 1), Key(0.8f, -1, -4, 0)}));
    curves.push_back(MakeCurve(
        {Key(0.1f, 0, 0, 5), Key(0.3f, 1, 0, 0), Key(0.5f, -1, 3, 3), Key(0.7f, 2, -2, -2), Key(0.9f, 0.5f, 0, 0)}));
    std::vector<Keyframe> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back(Key(i / 8.0f, std::sin(i * 0.9f), std::cos(i * 0.9f), std::cos(i * 0.9f)));
    curves.push_back(MakeCurve(nine));
    return curves;
}
} // namespace

TEST(MathPolynomialCurve, TwoKeysBuildOneCubicInBothSegments)
{
    const AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1)});
    OptimizedPolynomialCurve o;
    ASSERT_TRUE(o.BuildOptimizedCurve(curve, 1.0f));
    EXPECT_EQ(1.0f, o.timeValue);
    // Coefficients run from the cubic term down to the constant. Keys (0, 0) and (1, 1) with flat
    // tangents give -2t^3 + 3t^2.
    const float smoothstep[4] = {-2.0f, 3.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(smoothstep[i], o.segments[0][i], 1e-5f);
        // With two keys there is nothing to split, so both segments hold the same cubic and the
        // choice at timeValue doesn't matter.
        EXPECT_EQ(o.segments[0][i], o.segments[1][i]);
    }
    // Three keys: segment 1 starts at the middle key.
    OptimizedPolynomialCurve three;
    ASSERT_TRUE(three.BuildOptimizedCurve(MakeCurve({Key(0, 0), Key(0.3f, 1), Key(1, 0)}), 2.0f));
    EXPECT_EQ(0.3f, three.timeValue);
    const float t[4] = {0.0f, 0.3f, 0.65f, 1.0f};
    float values[4];
    three.Evaluate4(t, values);
    EXPECT_NEAR(0.0f, values[0], 1e-6f);
    EXPECT_NEAR(2.0f, values[1], 1e-5f);
    // 0.65 is halfway from 0.3 to 1. With flat tangents the cubic is then halfway between its
    // ends, and with scale 2 these are 2 and 0, so the value is 1.
    EXPECT_NEAR(1.0f, values[2], 1e-5f);
    EXPECT_NEAR(0.0f, values[3], 1e-5f);
}

TEST(MathPolynomialCurve, OptimizedValidity)
{
    EXPECT_TRUE(OptimizedPolynomialCurve::IsValid(AnimationCurve()));
    EXPECT_TRUE(OptimizedPolynomialCurve::IsValid(MakeCurve({Key(0.5f, 1)})));
    // Keys may miss 0 and 1 by a small tolerance: 0.00005 is still accepted, while 0.1 and 0.9
    // below aren't.
    EXPECT_TRUE(OptimizedPolynomialCurve::IsValid(MakeCurve({Key(0.00005f, 1), Key(1.00005f, 1)})));
    EXPECT_FALSE(OptimizedPolynomialCurve::IsValid(MakeCurve({Key(0.1f, 1), Key(1, 1)})));
    EXPECT_FALSE(OptimizedPolynomialCurve::IsValid(MakeCurve({Key(0, 1), Key(0.9f, 1)})));
    EXPECT_FALSE(OptimizedPolynomialCurve::IsValid(MakeCurve({Key(0, 1), Key(0.2f, 1), Key(0.4f, 1), Key(1, 1)})));
    AnimationCurve weighted = MakeCurve({Key(0, 1), Key(1, 1)});
    // A weighted tangent makes time itself a curve along the segment, so the value is no longer a
    // plain cubic in time and the form can't hold it.
    weighted.GetKey(1).weightedMode = kWeightedModeIn;
    EXPECT_FALSE(OptimizedPolynomialCurve::IsValid(weighted));

    OptimizedPolynomialCurve o;
    // The preset value shows that a refused build leaves the object as it was.
    o.timeValue = 0.25f;
    EXPECT_FALSE(o.BuildOptimizedCurve(weighted, 1.0f));
    EXPECT_EQ(0.25f, o.timeValue);

    // No key and one key.
    ASSERT_TRUE(o.BuildOptimizedCurve(AnimationCurve(), 3.0f));
    EXPECT_EQ(0.0f, o.segments[0][3]);
    ASSERT_TRUE(o.BuildOptimizedCurve(MakeCurve({Key(0.5f, 2)}), 3.0f));
    // A single key is a constant in both segments: value 2 times scale 3 gives 6.
    EXPECT_EQ(6.0f, o.segments[0][3]);
    EXPECT_EQ(6.0f, o.segments[1][3]);
}

TEST(MathPolynomialCurve, SegmentLayoutAroundInnerKeys)
{
    PolynomialCurve p;
    ASSERT_TRUE(p.BuildCurve(MakeCurve({Key(0.2f, 1.5f), Key(0.8f, -1)}), 1.0f));
    ASSERT_EQ(3, p.segmentCount);
    // Each entry of times is the end of its segment: constant 1.5 up to 0.2, a cubic up to 0.8,
    // then constant -1. The last end is 1.01 rather than 1, so a time of exactly 1 still falls
    // inside it.
    EXPECT_EQ(0.2f, p.times[0]);
    EXPECT_EQ(0.8f, p.times[1]);
    EXPECT_EQ(1.01f, p.times[2]);
    EXPECT_EQ(1.5f, p.segments[0][3]);
    EXPECT_EQ(0.0f, p.segments[0][0]);
    EXPECT_EQ(-1.0f, p.segments[2][3]);

    ASSERT_TRUE(p.BuildCurve(AnimationCurve(), 2.0f));
    EXPECT_EQ(1, p.segmentCount);
    // Without keys this form becomes the constant 1 times the scale, while the two-segment form
    // above gives 0.
    EXPECT_EQ(2.0f, p.segments[0][3]);
    EXPECT_EQ(1.01f, p.times[0]);
    ASSERT_TRUE(p.BuildCurve(MakeCurve({Key(0.3f, 4)}), 0.5f));
    EXPECT_EQ(2.0f, p.segments[0][3]);
}

TEST(MathPolynomialCurve, ValidityCodes)
{
    AnimationCurve pingPong = MakeCurve({Key(0.1f, 0), Key(1, 1)});
    // The first key is at 0.1, so earlier times follow the pre-infinity mode, and a mirrored
    // stretch isn't the constant that the leading segment holds.
    pingPong.SetPreInfinityInternal(kInfinityPingPong);
    EXPECT_EQ(kPolynomialCurveBadPreWrap, PolynomialCurve::IsValidCurve(pingPong));
    AnimationCurve loop = MakeCurve({Key(0, 0), Key(0.9f, 1)});
    loop.SetPostInfinityInternal(kInfinityRepeat);
    EXPECT_EQ(kPolynomialCurveBadPostWrap, PolynomialCurve::IsValidCurve(loop));
    // Only the wrap mode changes, so the same keys becoming valid shows that the mode alone was
    // the reason for refusal.
    loop.SetPostInfinityInternal(kInfinityClamp);
    EXPECT_EQ(kPolynomialCurveValid, PolynomialCurve::IsValidCurve(loop));
    EXPECT_EQ(kPolynomialCurveValid, PolynomialCurve::IsValidCurve(AnimationCurve()));

    std::vector<Keyframe> keys;
    for (int i = 0; i < 9; ++i)
        keys.push_back(Key(i / 8.0f, static_cast<float>(i)));
    EXPECT_EQ(kPolynomialCurveValid, PolynomialCurve::IsValidCurve(MakeCurve(keys)));
    PolynomialCurve p;
    ASSERT_TRUE(p.BuildCurve(MakeCurve(keys), 1.0f));
    // Nine keys from 0 to 1 leave eight intervals and need no constant ends, which is exactly the
    // limit; ten keys make nine intervals.
    EXPECT_EQ(8, p.segmentCount);

    keys.clear();
    for (int i = 0; i < 10; ++i)
        keys.push_back(Key(i / 9.0f, static_cast<float>(i)));
    EXPECT_EQ(kPolynomialCurveTooManySegments, PolynomialCurve::IsValidCurve(MakeCurve(keys)));
    // Too many segments for the form: refused, nothing written.
    p.segmentCount = 5;
    EXPECT_FALSE(p.BuildCurve(MakeCurve(keys), 1.0f));
    EXPECT_EQ(5, p.segmentCount);
    // Eight keys that start after 0 and end before 1 need nine segments too.
    keys.resize(8);
    // Times 0.1 to 0.8 give seven intervals, plus one constant stretch on each side: 7 + 2 = 9.
    for (int i = 0; i < 8; ++i)
        keys[i].time = 0.1f + i * 0.1f;
    EXPECT_EQ(kPolynomialCurveTooManySegments, PolynomialCurve::IsValidCurve(MakeCurve(keys)));
    EXPECT_FALSE(p.BuildCurve(MakeCurve(keys), 1.0f));
}

TEST(MathPolynomialCurve, EightSegmentsIntegrateWithinTheirCaches)
{
    std::vector<Keyframe> keys;
    for (int i = 0; i < 9; ++i)
        keys.push_back(Key(i / 8.0f, 1.0f));
    PolynomialCurve p;
    ASSERT_TRUE(p.BuildCurve(MakeCurve(keys), 1.0f));
    ASSERT_EQ(8, p.segmentCount);
    // The field behind each cache is a sentinel that must survive.
    p.doubleIntegrationCache[0] = 123.0f;
    p.Integrate();
    EXPECT_EQ(123.0f, p.doubleIntegrationCache[0]);
    // The last cache entry is the area before the last segment starts: seven segments of width
    // 0.125 at height 1, so 0.875.
    EXPECT_NEAR(0.875f, p.integrationCache[7], 1e-6f);
    // The object has to be built again, since Integrate has already changed it and DoubleIntegrate
    // expects plain coefficients.
    ASSERT_TRUE(p.BuildCurve(MakeCurve(keys), 1.0f));
    p.DoubleIntegrate();
    EXPECT_EQ(0.125f, p.times[0]);
    // For a constant 1 the double integral up to t is t * t / 2, taken here at the start of the
    // last segment, 0.875.
    EXPECT_NEAR(0.875f * 0.875f / 2.0f, p.doubleIntegrationCache[7], 1e-6f);
}

TEST(MathPolynomialCurve, IntegralsMatchNumericIntegration)
{
    const float scale = 1.5f;
    for (const AnimationCurve& curve : TestCurves())
    {
        PolynomialCurve single, twice;
        ASSERT_TRUE(single.BuildCurve(curve, scale));
        ASSERT_TRUE(twice.BuildCurve(curve, scale));
        single.Integrate();
        twice.DoubleIntegrate();
        const bool optimizable = OptimizedPolynomialCurve::IsValid(curve);
        OptimizedPolynomialCurve oSingle, oTwice;
        if (optimizable)
        {
            ASSERT_TRUE(oSingle.BuildOptimizedCurve(curve, scale));
            ASSERT_TRUE(oTwice.BuildOptimizedCurve(curve, scale));
            oSingle.Integrate();
            oTwice.DoubleIntegrate();
        }
        // Times over [0, 1]: past 1 the forms continue their last cubic, the curve holds.
        for (int step = 0; step < 5; ++step)
        {
            const float t0 = step * 0.2f;
            // The final lane of the last step is moved from 0.95 to 1.0, so the very end of the
            // range is checked too.
            const float t[4] = {t0, t0 + 0.05f, t0 + 0.1f, step == 4 ? 1.0f : t0 + 0.15f};
            float integrated[4], doubled[4];
            single.EvaluateIntegrated4(t, integrated);
            twice.EvaluateDoubleIntegrated4(t, doubled);
            for (int k = 0; k < 4; ++k)
            {
                EXPECT_NEAR(NumericIntegral(curve, t[k], scale), integrated[k], 2e-5) << "t " << t[k];
                EXPECT_NEAR(NumericDoubleIntegral(curve, t[k], scale), doubled[k], 2e-5) << "t " << t[k];
            }
            if (optimizable)
            {
                oSingle.EvaluateIntegrated4(t, integrated);
                oTwice.EvaluateDoubleIntegrated4(t, doubled);
                for (int k = 0; k < 4; ++k)
                {
                    EXPECT_NEAR(NumericIntegral(curve, t[k], scale), integrated[k], 2e-5) << "optimized t " << t[k];
                    EXPECT_NEAR(NumericDoubleIntegral(curve, t[k], scale), doubled[k], 2e-5) << "optimized t " << t[k];
                }
            }
        }
    }
}

TEST(MathPolynomialCurve, PlainEvaluationFollowsTheCurve)
{
    for (const AnimationCurve& curve : TestCurves())
    {
        PolynomialCurve p;
        ASSERT_TRUE(p.BuildCurve(curve, 1.0f));
        for (float t0 = 0.0f; t0 < 1.0f; t0 += 0.1f)
        {
            // The four times can fall in different segments, as 0.1 and 0.15 do around the key at
            // 0.125 of the nine-key curve, so the segment has to be chosen for each lane.
            const float t[4] = {t0, t0 + 0.025f, t0 + 0.05f, t0 + 0.075f};
            float values[4];
            p.Evaluate4(t, values);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(curve.EvaluateClamp(t[k]), values[k], 1e-4f) << t[k];
        }
    }
}

TEST(MathPolynomialCurve, RangesOfIntegratedCurvesHoldZeroAndTheSampledValues)
{
    for (const AnimationCurve& curve : TestCurves())
    {
        PolynomialCurve single, twice;
        // A negative scale swaps highs and lows, so a range that was merely scaled without
        // reordering would come out with its minimum above its maximum.
        ASSERT_TRUE(single.BuildCurve(curve, -2.0f));
        ASSERT_TRUE(twice.BuildCurve(curve, -2.0f));
        single.Integrate();
        twice.DoubleIntegrate();
        const std::pair<float, float> range = single.FindMinMaxIntegrated();
        // Integrals start at 0 for t = 0, so 0 belongs to the range even if the values afterwards
        // stay on one side.
        EXPECT_LE(range.first, 0.0f);
        EXPECT_GE(range.second, 0.0f);
        float sampledMin = 0.0f, sampledMax = 0.0f;
        for (float t0 = 0.0f; t0 <= 1.0f; t0 += 0.01f)
        {
            const float t[4] = {t0, t0, t0, t0};
            float v[4];
            single.EvaluateIntegrated4(t, v);
            EXPECT_GE(v[0], range.first - 1e-5f) << t0;
            EXPECT_LE(v[0], range.second + 1e-5f) << t0;
            sampledMin = std::fmin(sampledMin, v[0]);
            sampledMax = std::fmax(sampledMax, v[0]);
        }
        // The stationary points make the range tight (the last segment runs to 1.01).
        EXPECT_NEAR(sampledMin, range.first, 0.05f);
        // The slack covers the extra 0.01 at the end: the second curve ends at 2, scaled to -4,
        // which adds about 0.04 to the integral.
        EXPECT_NEAR(sampledMax, range.second, 0.05f);

        const std::pair<float, float> doubleRange = twice.FindMinMaxDoubleIntegrated();
        EXPECT_LE(doubleRange.first, 0.0f);
        EXPECT_GE(doubleRange.second, 0.0f);
        const float t[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float v[4];
        twice.EvaluateDoubleIntegrated4(t, v);
        EXPECT_GE(v[0], doubleRange.first - 1e-5f);
        EXPECT_LE(v[0], doubleRange.second + 1e-5f);

        if (OptimizedPolynomialCurve::IsValid(curve))
        {
            OptimizedPolynomialCurve o;
            ASSERT_TRUE(o.BuildOptimizedCurve(curve, -2.0f));
            o.Integrate();
            const std::pair<float, float> optimizedRange = o.FindMinMaxIntegrated();
            // The two-segment range stops at 1, which permits a tighter bound. The first curve has
            // area 0.5, scaled to -1; running on to 1.01 would give about -1.02 and fail.
            EXPECT_NEAR(sampledMin, optimizedRange.first, 1e-3f);
            EXPECT_NEAR(sampledMax, optimizedRange.second, 1e-3f);
        }
    }
}

TEST(MathPolynomialCurve, CubicRoots)
{
    struct Case
    {
        double a, b, c, d;
        int count;
        double roots[3];
    };
    // Roots are compared by position, so their order matters too: the distinct ones here come
    // largest first, and repeated roots appear as often as they occur. The first case is (x - 1)(x
    // - 2)(x - 3). A zero leading coefficient lowers the degree, and a constant reports no roots.
    const Case cases[] = {
        {1, -6, 11, -6, 3, {3, 2, 1}}, {1, -3, 3, -1, 3, {1, 1, 1}}, // triple root
        {2, 0, 0, 0, 3, {0, 0, 0}},                                  // triple root at 0
        {1, 0, 0, 1, 1, {-1, 0, 0}},                                 // one real root, g = 0
        {1, 0, 0, -8, 1, {2, 0, 0}},   {1, 0, 1, 0, 1, {0, 0, 0}},   // x (x^2 + 1)
        {0, 1, -3, 2, 2, {2, 1, 0}},                                 // quadratic
        {0, 1, 0, 1, 0, {0, 0, 0}},                                  // no real root
        {0, 0, 2, -1, 1, {0.5, 0, 0}},                               // linear
        {0, 0, 0, 5, 0, {0, 0, 0}},                                  // constant
    };
    for (const Case& c : cases)
    {
        // The filler is far from the expected roots, so an entry that was counted but not written
        // is noticed.
        double roots[3] = {-99, -99, -99};
        const int count = CubicPolynomialRoots(c.a, c.b, c.c, c.d, roots);
        ASSERT_EQ(c.count, count) << c.a << " " << c.b << " " << c.c << " " << c.d;
        for (int i = 0; i < count; ++i)
        {
            EXPECT_FALSE(std::isnan(roots[i]));
            // The tolerance is wide because repeated roots magnify rounding: near a triple root an
            // error of 1e-9 in the value moves the root by its cube root, 1e-3.
            EXPECT_NEAR(c.roots[i], roots[i], 2e-3) << i << ": " << c.a << " " << c.b << " " << c.c << " " << c.d;
        }
    }
}

TEST(MathPolynomialCurve, CubicRootsOfRandomCubicsAreRoots)
{
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> coefficient(-5.0, 5.0);
    for (int i = 0; i < 2000; ++i)
    {
        const double a = coefficient(rng), b = coefficient(rng), c = coefficient(rng), d = coefficient(rng);
        double roots[3];
        const int count = CubicPolynomialRoots(a, b, c, d, roots);
        auto f = [&](double x) { return ((a * x + b) * x + c) * x + d; };
        for (int k = 0; k < count; ++k)
        {
            ASSERT_FALSE(std::isnan(roots[k]));
            const double x = roots[k];
            // A small error in x changes the value by about that error times the slope, so the
            // bounds grow with the derivative; a fixed bound would reject good roots of steep
            // cubics.
            const double derivative = (3 * a * x + 2 * b) * x + c;
            // The first root is rounded to single precision; the cubic deflated by it has
            // the other roots where it takes that same small value.
            const double firstResidual = count > 0 ? std::fabs(f(roots[0])) : 0.0;
            EXPECT_LT(std::fabs(f(x)), firstResidual * 1.01 + 1e-6 * (1.0 + std::fabs(derivative)))
                << a << " " << b << " " << c << " " << d << " root " << k;
        }
        if (std::fabs(a) >= 0.0001 && count > 0)
        {
            // The first root itself is within float rounding of a true root.
            const double x = roots[0];
            const double derivative = (3 * a * x + 2 * b) * x + c;
            // The factor 1e-6 * (1 + |x|) is the allowed error of the root, relative for large
            // roots and absolute near 0; the slope turns it into an allowed residual.
            EXPECT_LT(std::fabs(f(x)), 1e-6 * (1.0 + std::fabs(x)) * (1.0 + std::fabs(derivative)) + 1e-9);
        }
    }
}

TEST(MathPolynomialCurve, ExpandRange)
{
    // The range starts at 0, 0 and can only widen. All four values count: -2 from the second sets
    // the minimum and 3 from the last sets the maximum.
    std::pair<float, float> range(0.0f, 0.0f);
    const float values[4] = {1.0f, -2.0f, 0.5f, 3.0f};
    ExpandRange(range, values);
    EXPECT_EQ(-2.0f, range.first);
    EXPECT_EQ(3.0f, range.second);
}
