/*
 * Checks AnimationCurve evaluation with and without a cache, in each wrap mode, along with key
 * editing, equality and borrowed key storage. Most tests start from the four-key curve of
 * MakeCurve and compare against ReferenceEvaluate, which wraps the time and applies the Hermite
 * formula on its own, or against EvaluateWithoutCache. Evaluate works either with the curve's own
 * cache or with one passed by the caller, and both are tested. Where a test changes keys through
 * GetKey or GetArray, it calls InvalidateCache before the next cached evaluation.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <random>
#include <vector>
#include "Runtime/Math/AnimationCurve.h"

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();

Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe k(time, value);
    k.inSlope = inSlope;
    k.outSlope = outSlope;
    return k;
}

// A curve of four keys over [1, 3] with mixed slopes.
AnimationCurve MakeCurve(int pre, int post)
{
    // The range is 2 long, and the end values differ (2 at the start, 0.5 at the end), so a test
    // can tell a wrap to the start from a hold at the end.
    AnimationCurve curve;
    const Keyframe keys[] = {Key(1.0f, 2.0f, 0.0f, 1.0f), Key(1.5f, 3.0f, -2.0f, -2.0f), Key(2.25f, -1.0f, 0.5f, 4.0f),
                             Key(3.0f, 0.5f, 1.0f, 0.0f)};
    curve.Assign(keys, keys + 4);
    curve.SetPreInfinityInternal(pre);
    curve.SetPostInfinityInternal(post);
    return curve;
}

// Independent reference of a Hermite segment.
float Hermite(const Keyframe& l, const Keyframe& r, float t)
{
    // Slopes are per unit of time, so they are scaled by the segment length dx below. The two keys
    // must have different times, or s divides by zero.
    const double dx = r.time - l.time;
    const double s = (t - l.time) / dx;
    const double h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s, h01 = -2 * s * s * s + 3 * s * s,
                 h11 = s * s * s - s * s;
    return static_cast<float>(h00 * l.value + h10 * dx * l.outSlope + h01 * r.value + h11 * dx * r.inSlope);
}

// Maps t into the key range by the wrap mode, then evaluates the segment found there. The curve
// needs at least one key, and its keys must be in time order.
float ReferenceEvaluate(const AnimationCurve& curve, float t)
{
    const float begin = curve.GetKey(0).time, end = curve.GetKey(curve.GetKeyCount() - 1).time;
    const double range = end - begin;
    const int mode = t < begin ? curve.GetPreInfinityInternal() : curve.GetPostInfinityInternal();
    double w = t;
    if (t < begin || t > end)
    {
        if (mode == kInfinityClamp)
            w = t < begin ? begin : end;
        else if (mode == kInfinityRepeat)
            w = begin + std::fmod(std::fmod(t - begin, range) + range, range);
        else
        {
            // A ping-pong period is twice the range, and its second half runs backwards. For t =
            // 4.5 on [1, 3] the position is 3.5, mirrored to 4 - 3.5 = 0.5, so w = 1.5.
            const double period = std::fmod(std::fmod(t - begin, 2 * range) + 2 * range, 2 * range);
            w = begin + (period <= range ? period : 2 * range - period);
        }
    }
    // Takes the first segment whose right key is not before w. A time exactly on an inner key is
    // thus read as the end of the left segment, which gives the key's own value.
    for (size_t i = 0; i + 1 < curve.GetKeyCount(); ++i)
        if (w <= curve.GetKey(i + 1).time)
            return Hermite(curve.GetKey(i), curve.GetKey(i + 1), static_cast<float>(w));
    // Reached for a one-key curve, which has no segments, or when w is NaN and no comparison
    // holds.
    return curve.GetKey(curve.GetKeyCount() - 1).value;
}
} // namespace

TEST(MathCurve, EvaluationMatchesHermiteReferenceInEveryWrapMode)
{
    const int modes[] = {kInfinityPingPong, kInfinityRepeat, kInfinityClamp};
    for (int pre : modes)
    {
        for (int post : modes)
        {
            AnimationCurve curve = MakeCurve(pre, post);
            // The step is a binary fraction, so t lands exactly on the key times and on both ends.
            // The span covers two and a half periods on each side of [1, 3].
            for (float t = -4.0f; t <= 8.0f; t += 0.0625f)
            {
                // Exactly at the end a repeating curve starts over; the reference keeps the end.
                if (post == kInfinityRepeat && std::fmod(t - 1.0f, 2.0f) == 0.0f && t >= 3.0f)
                    continue;
                const float expected = ReferenceEvaluate(curve, t);
                EXPECT_NEAR(expected, curve.Evaluate(t), 2e-4f) << "pre " << pre << " post " << post << " t " << t;
                EXPECT_NEAR(expected, curve.EvaluateWithoutCache(t), 2e-4f)
                    << "pre " << pre << " post " << post << " t " << t;
            }
        }
    }
}

TEST(MathCurve, ValueAtTheLastKeyTimeByPostMode)
{
    struct Case
    {
        int post;
        float expected;
    };
    // At exactly t = 3, clamp and ping-pong read the last key, 0.5, while repeat already starts
    // over with the first key's 2.
    const Case cases[] = {{kInfinityClamp, 0.5f}, {kInfinityRepeat, 2.0f}, {kInfinityPingPong, 0.5f}};
    for (const Case& c : cases)
    {
        AnimationCurve curve = MakeCurve(kInfinityClamp, c.post);
        EXPECT_FLOAT_EQ(c.expected, curve.Evaluate(3.0f)) << c.post;
    }
}

TEST(MathCurve, ClampedEvaluationHoldsTheEndValues)
{
    // The wrap modes are deliberately not clamp: under repeat and ping-pong, -100 and 100 would
    // both map to time 2. Getting the end values shows that EvaluateClamp does not follow the
    // modes.
    AnimationCurve curve = MakeCurve(kInfinityRepeat, kInfinityPingPong);
    EXPECT_EQ(2.0f, curve.EvaluateClamp(-100.0f));
    EXPECT_EQ(0.5f, curve.EvaluateClamp(100.0f));
    for (float t = 1.0f; t <= 3.0f; t += 0.125f)
        EXPECT_NEAR(ReferenceEvaluate(curve, t), curve.EvaluateClamp(t), 2e-4f) << t;
}

TEST(MathCurve, OneKeyCurveIsConstant)
{
    for (int mode : {kInfinityPingPong, kInfinityRepeat, kInfinityClamp})
    {
        AnimationCurve curve;
        // The slopes are non-zero so that extrapolating along them would show up as a value other
        // than 7.5.
        curve.AddKey(Key(2.0f, 7.5f, 3.0f, -1.0f));
        curve.SetPreInfinityInternal(mode);
        curve.SetPostInfinityInternal(mode);
        for (float t : {-1e6f, 0.0f, 2.0f, 2.5f, 1e6f})
        {
            EXPECT_EQ(7.5f, curve.Evaluate(t));
            EXPECT_EQ(7.5f, curve.EvaluateClamp(t));
            EXPECT_EQ(7.5f, curve.EvaluateWithoutCache(t));
        }
    }
}

TEST(MathCurve, EmptyAndBrokenCurvesEvaluateToZero)
{
    AnimationCurve empty;
    EXPECT_EQ(0.0f, empty.Evaluate(0.5f));
    EXPECT_EQ(0.0f, empty.EvaluateClamp(0.5f));
    EXPECT_EQ(0.0f, empty.EvaluateWithoutCache(0.5f));
    // An empty curve reports a reversed range, with its start above its end, so no time lies
    // inside it.
    EXPECT_EQ(kInf, empty.GetRange().first);
    EXPECT_EQ(-kInf, empty.GetRange().second);

    // An infinite key time can only arrive by direct change of the keys.
    AnimationCurve curve = MakeCurve(kInfinityClamp, kInfinityClamp);
    curve.GetKey(3).time = kInf;
    curve.InvalidateCache();
    // Time 1.2 lies in the first segment, whose own keys are finite. The expected 0 shows that one
    // infinite key time makes the whole curve evaluate to zero.
    EXPECT_EQ(0.0f, curve.Evaluate(1.2f));
}

TEST(MathCurve, DegenerateTimesNeverReadOutsideTheKeys)
{
    // Two keys at one time with repeat and ping-pong: a zero range.
    for (int mode : {kInfinityRepeat, kInfinityPingPong})
    {
        AnimationCurve curve;
        const Keyframe keys[] = {Key(1.0f, 4.0f), Key(1.0f, 6.0f)};
        curve.Assign(keys, keys + 2);
        curve.SetPreInfinityInternal(mode);
        curve.SetPostInfinityInternal(mode);
        for (float t : {-5.0f, 0.999f, 1.0f, 1.001f, 7.0f})
        {
            // Finiteness is the whole demand here: with two values at one time, the test leaves
            // open which one is returned. A wrap that divides by the zero range would give NaN.
            EXPECT_TRUE(std::isfinite(curve.Evaluate(t))) << t;
            EXPECT_TRUE(std::isfinite(curve.EvaluateWithoutCache(t))) << t;
        }
    }
    // NaN and huge times.
    for (int mode : {kInfinityPingPong, kInfinityRepeat, kInfinityClamp})
    {
        AnimationCurve curve = MakeCurve(mode, mode);
        // The result for a NaN time is left open; the calls just have to return without reading
        // outside the keys.
        curve.Evaluate(std::nanf(""));
        curve.EvaluateClamp(std::nanf(""));
        curve.EvaluateWithoutCache(std::nanf(""));
        EXPECT_TRUE(std::isfinite(curve.Evaluate(-3e38f)));
        EXPECT_TRUE(std::isfinite(curve.Evaluate(3e38f)));
        // An infinite time has no position within a period, so a finite result is required for
        // clamp alone.
        EXPECT_TRUE(std::isfinite(curve.EvaluateWithoutCache(-kInf)) || mode != kInfinityClamp);
    }
    // A cache left by a longer curve is only a hint.
    AnimationCurve curve = MakeCurve(kInfinityClamp, kInfinityClamp);
    AnimationCurve::Cache foreign;
    // The curve has four keys, so index 40 is far outside them and must not be used to read a key
    // unchecked.
    foreign.index = 40;
    EXPECT_NEAR(ReferenceEvaluate(curve, 2.0f), curve.Evaluate(2.0f, &foreign), 2e-4f);
    // Invalidate comes first so that -7 is the index the next search starts from, whatever
    // Invalidate itself resets.
    foreign.Invalidate();
    foreign.index = -7;
    EXPECT_NEAR(ReferenceEvaluate(curve, 2.5f), curve.Evaluate(2.5f, &foreign), 2e-4f);
}

TEST(MathCurve, ClampBeforeStartCachesAThousandUnitWindow)
{
    AnimationCurve curve = MakeCurve(kInfinityClamp, kInfinityClamp);
    AnimationCurve::Cache cache;
    EXPECT_EQ(2.0f, curve.Evaluate(-5.0f, &cache));
    // The window starts 1000 before the evaluated time (-5 - 1000) and ends at the first key, so
    // later times before the curve can be answered without a search.
    EXPECT_EQ(-1005.0f, cache.time);
    EXPECT_EQ(1.0f, cache.timeEnd);
    EXPECT_TRUE(cache.Serves(-900.0f));
    EXPECT_EQ(2.0f, curve.Evaluate(-900.0f, &cache));
    EXPECT_EQ(-1005.0f, cache.time); // a hit leaves the cache as it was
    // -1006 lies just before the window, so the answer is worked out again and the window moves to
    // -1006 - 1000.
    EXPECT_EQ(2.0f, curve.Evaluate(-1006.0f, &cache));
    EXPECT_EQ(-2006.0f, cache.time);

    // After the end the window is open.
    EXPECT_EQ(0.5f, curve.Evaluate(4.0f, &cache));
    EXPECT_EQ(3.0f, cache.time);
    // With clamp there is nothing after the last key that could change the value, so one window
    // serves the rest of time.
    EXPECT_EQ(kInf, cache.timeEnd);
}

TEST(MathCurve, ForwardPlaybackWalksTheCacheThroughTheSegments)
{
    AnimationCurve curve = MakeCurve(kInfinityRepeat, kInfinityRepeat);
    AnimationCurve::Cache cache;
    int lastIndex = 0;
    // Steps of 1/64 are exact in float, so the comparison that finds the period starts can be
    // exact. The loop runs through four periods of length 2.
    for (float t = 1.0f; t < 9.0f; t += 1.0f / 64.0f)
    {
        const float v = curve.Evaluate(t, &cache);
        EXPECT_TRUE(cache.Serves(t)) << t;
        const bool periodStart = std::fmod(t - 1.0f, 2.0f) == 0.0f;
        // The end of one period is the start of the next (the cached evaluation starts over
        // there, the uncached one reads the last key).
        const float expected = periodStart ? curve.GetKey(0).value : curve.EvaluateWithoutCache(t);
        EXPECT_NEAR(expected, v, 2e-4f) << t;
        // Within one period the segment index only grows.
        if (!periodStart)
        {
            // Skipped at a period start, where the index drops from the last segment back to the
            // first. lastIndex is still updated there, so the next comparison begins from the new
            // period.
            EXPECT_GE(cache.index, lastIndex) << t;
        }
        lastIndex = cache.index;
    }
}

TEST(MathCurve, RandomPlaybackWithSharedAndOwnCaches)
{
    // The fixed seed keeps the sequence of times the same from run to run, so a failure can be
    // repeated.
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> time(-6.0f, 10.0f);
    for (int pre : {kInfinityPingPong, kInfinityRepeat, kInfinityClamp})
    {
        for (int post : {kInfinityPingPong, kInfinityRepeat, kInfinityClamp})
        {
            AnimationCurve curve = MakeCurve(pre, post);
            // Declared inside the loops, so it holds answers for one curve and one pair of modes.
            // Random times make it jump between segments and wrapped periods instead of moving
            // forward.
            AnimationCurve::Cache jobCache;
            for (int i = 0; i < 400; ++i)
            {
                const float t = time(rng);
                const float expected = curve.EvaluateWithoutCache(t);
                EXPECT_NEAR(expected, curve.Evaluate(t), 2e-4f) << t;
                EXPECT_NEAR(expected, curve.Evaluate(t, &jobCache), 2e-4f) << t;
                // Outside the keys the two differ by design unless the mode is clamp. The call is
                // mixed with Evaluate on the same curve, so an answer left by one must not mislead
                // the other.
                if (t >= 1.0f && t <= 3.0f)
                {
                    EXPECT_NEAR(expected, curve.EvaluateClamp(t), 2e-4f) << t;
                }
            }
        }
    }
}

TEST(MathCurve, ChangingTheWrapModeDropsCachedAnswers)
{
    AnimationCurve curve = MakeCurve(kInfinityClamp, kInfinityClamp);
    // Leaves a clamped answer in the curve's own cache, with a window reaching from 3 to infinity.
    // If the setter kept it, the evaluation below would still return 0.5 instead of about -0.13,
    // the value at wrapped time 2.
    EXPECT_EQ(0.5f, curve.Evaluate(4.0f));
    curve.SetPostInfinityInternal(kInfinityRepeat);
    EXPECT_NEAR(ReferenceEvaluate(curve, 4.0f), curve.Evaluate(4.0f), 2e-4f);
}

TEST(MathCurve, SteppedSegmentsHoldTheLeftValue)
{
    AnimationCurve curve;
    // An infinite slope on either side of a segment makes it stepped: the first segment through
    // its left key's out-slope, the second through its right key's in-slope.
    const Keyframe keys[] = {Key(0.0f, 1.0f, 0.0f, kInf), Key(1.0f, 5.0f, 3.0f, 0.0f), Key(2.0f, 0.0f, kInf, 0.0f)};
    curve.Assign(keys, keys + 3);
    for (float t : {0.0f, 0.5f, 0.999f})
    {
        // Compared exactly, since a stepped segment returns the stored key value without
        // interpolating.
        EXPECT_EQ(1.0f, curve.Evaluate(t));
        EXPECT_EQ(1.0f, curve.EvaluateWithoutCache(t));
    }
    // The step happens on the key itself: at 0.999 the value is still 1, at time 1 it is the new
    // key's 5.
    EXPECT_EQ(5.0f, curve.Evaluate(1.0f));
    // The right key's stepped in-slope steps the segment before it.
    EXPECT_EQ(5.0f, curve.Evaluate(1.7f));
    EXPECT_EQ(0.0f, curve.Evaluate(2.0f));
}

TEST(MathCurve, VectorCurvesStepPerComponentAndQuaternionCurvesAsAWhole)
{
    typedef KeyframeTpl<Vector3f> Key3;
    Key3 a(0.0f, Vector3f(0, 0, 0)), b(1.0f, Vector3f(1, 1, 1));
    // The y slope alone is infinite, so y holds 0 while x and z, with slope 1 at both ends, run
    // straight and reach 0.5 halfway.
    a.outSlope = Vector3f(1, kInf, 1);
    b.inSlope = Vector3f(1, 1, 1);
    AnimationCurveVec3 vec;
    vec.AddKey(a);
    vec.AddKey(b);
    const Vector3f v = vec.Evaluate(0.5f);
    EXPECT_NEAR(0.5f, v.x, 1e-6f);
    EXPECT_EQ(0.0f, v.y);
    EXPECT_NEAR(0.5f, v.z, 1e-6f);
    EXPECT_EQ(v, vec.EvaluateWithoutCache(0.5f));

    typedef KeyframeTpl<Quaternionf> KeyQ;
    KeyQ qa(0.0f, Quaternionf(0, 0, 0, 1)), qb(1.0f, Quaternionf(0, 0.6f, 0, 0.8f));
    // One infinite component steps the whole rotation, unlike the vector curve above. Mixing held
    // and interpolated components would give a rotation that belongs to neither key.
    qa.outSlope = Quaternionf(0, 0, kInf, 0);
    AnimationCurveQuat quat;
    quat.AddKey(qa);
    quat.AddKey(qb);
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), quat.Evaluate(0.5f));
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), quat.EvaluateWithoutCache(0.5f));
    EXPECT_EQ(Quaternionf(0, 0.6f, 0, 0.8f), quat.Evaluate(1.0f));
    qa.outSlope = Quaternionf(0, 0, 0, 0);
    quat.GetKey(0) = qa;
    quat.InvalidateCache();
    // With flat slopes the middle is the plain average, (0, 0.3, 0, 0.9). Normalising it would
    // give a y of about 0.316, so the test also fixes that the result is returned unnormalised.
    EXPECT_NEAR(0.3f, quat.Evaluate(0.5f).y, 1e-6f);
}

TEST(MathCurve, KeysAtOneTimeGiveTheLeftValue)
{
    AnimationCurve curve;
    const Keyframe keys[] = {Key(0.0f, 0.0f), Key(1.0f, 2.0f, 5.0f, 5.0f), Key(1.0f, 8.0f, -5.0f, 0.0f),
                             Key(2.0f, 8.0f)};
    curve.Assign(keys, keys + 4);
    // A cache whose search starts at key 1 meets the zero-length segment (1, 2).
    AnimationCurve::Cache cache;
    cache.index = 1;
    EXPECT_EQ(2.0f, curve.Evaluate(1.0f, &cache));
    EXPECT_EQ(1, cache.index);
    // The segment has length 0, so dividing by it would leave infinities or NaN in the
    // coefficients.
    for (const float& c : cache.coeff)
        EXPECT_TRUE(std::isfinite(c));
    EXPECT_EQ(2.0f, cache.coeff[3]);
    // The zero-length segment must not answer later calls from the cache, not even for its own
    // time.
    EXPECT_FALSE(cache.Serves(1.0f));
    // The uncached search lands after both keys and reads the right one.
    EXPECT_EQ(8.0f, curve.EvaluateWithoutCache(1.0f));
    EXPECT_EQ(0.0f, curve.EvaluateWithoutCache(0.0f));
}

TEST(MathCurve, WeightedKeysWithDefaultWeightsMatchHermite)
{
    AnimationCurve hermite = MakeCurve(kInfinityClamp, kInfinityClamp);
    AnimationCurve weighted = hermite;
    // Weights of one third place the time control points at 1/3 and 2/3, which makes time linear
    // in the Bezier parameter. The weighted result must then equal the Hermite one.
    for (size_t i = 0; i < weighted.GetKeyCount(); ++i)
        weighted.GetKey(i).weightedMode = kWeightedModeBoth;
    weighted.InvalidateCache();
    EXPECT_TRUE(weighted.HasWeightedKeys());
    for (float t = 1.0f; t <= 3.0f; t += 0.03125f)
        EXPECT_NEAR(hermite.Evaluate(t), weighted.Evaluate(t), 1e-4f) << t;
}

TEST(MathCurve, WeightedSegmentsBendWithTheirWeights)
{
    AnimationCurve curve;
    Keyframe a = Key(0.0f, 0.0f), b = Key(1.0f, 1.0f);
    a.weightedMode = kWeightedModeOut;
    a.outWeight = 0.9f;
    b.weightedMode = kWeightedModeIn;
    b.inWeight = 0.05f;
    curve.AddKey(a);
    curve.AddKey(b);
    AnimationCurve::Cache cache;
    // Starts below the curve's lowest value, so the first comparison passes; after that each value
    // must not fall below the one before.
    float previous = -1.0f;
    for (float t = 0.0f; t < 1.0f; t += 0.0625f)
    {
        const float v = curve.Evaluate(t, &cache);
        EXPECT_GE(v, previous) << t;
        previous = v;
        // Weighted segments are never cached.
        EXPECT_FALSE(cache.Serves(t));
    }
    // A strong out-weight leaves the start slowly: the value at the middle stays low.
    EXPECT_LT(curve.Evaluate(0.5f), 0.5f);
    EXPECT_NEAR(0.0f, curve.Evaluate(0.0f), 1e-6f);
    EXPECT_NEAR(1.0f, curve.Evaluate(1.0f), 1e-6f);
}

TEST(MathCurve, SolveBezierParameterInvertsTheTimeBezier)
{
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int checked = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const float p1 = unit(rng), p2 = unit(rng), x = unit(rng);
        const float u = SolveBezierParameter(x, p1, p2);
        ASSERT_TRUE(std::isfinite(u));
        // The time Bezier runs from 0 to 1 with control points p1 and p2. Putting the solved u
        // back into it must return x.
        const float b = 3 * (1 - u) * (1 - u) * u * p1 + 3 * (1 - u) * u * u * p2 + u * u * u;
        // This is the factor of the cubic term. Close to zero the equation is nearly quadratic,
        // and there the test demands a finite u but no accuracy.
        if (std::fabs(3.0f * p1 - 3.0f * p2 + 1.0f) > 0.01f)
        {
            EXPECT_NEAR(x, b, 2e-3f) << p1 << " " << p2 << " " << x;
            ++checked;
        }
    }
    // Makes sure the condition above did not skip so many samples that the test proves nothing.
    EXPECT_GT(checked, 1000);
    // The linear case is returned without a range check.
    EXPECT_NEAR(1.5f, SolveBezierParameter(1.5f, 1.0f / 3.0f, 2.0f / 3.0f), 1e-5f);
    EXPECT_NEAR(-0.25f, SolveBezierParameter(-0.25f, 1.0f / 3.0f, 2.0f / 3.0f), 1e-5f);
}

TEST(MathCurve, AddKeyKeepsTimeOrderAndRefusesDuplicates)
{
    AnimationCurve curve;
    // The result is the index at which the key was inserted, or -1 if it was refused. Adding time
    // 2.5 to keys 1, 2 and 3 gives index 2 and moves the key at 3 to index 3.
    EXPECT_EQ(0, curve.AddKey(Key(2.0f, 1.0f)));
    EXPECT_EQ(0, curve.AddKey(Key(1.0f, 1.0f)));
    EXPECT_EQ(2, curve.AddKey(Key(3.0f, 1.0f)));
    EXPECT_EQ(2, curve.AddKey(Key(2.5f, 1.0f)));
    EXPECT_EQ(-1, curve.AddKey(Key(2.0f, 9.0f)));
    EXPECT_EQ(-1, curve.AddKey(Key(std::nanf(""), 9.0f)));
    EXPECT_EQ(-1, curve.AddKey(Key(4.0f, kInf)));
    ASSERT_EQ(4u, curve.GetKeyCount());
    const float times[] = {1.0f, 2.0f, 2.5f, 3.0f};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(times[i], curve.GetKey(i).time);
    // The refused duplicate at time 2 carried the value 9; the first key's value must survive.
    EXPECT_EQ(1.0f, curve.GetKey(1).value);
}

TEST(MathCurve, AssignDropsNonFiniteKeysAndSortOrders)
{
    const float nan = std::nanf("");
    // Three keys are dropped: the NaN time, the infinite value and the infinite time. The other
    // three keep the order given, so unsorted input needs Sort afterwards.
    const Keyframe keys[] = {Key(3.0f, 1.0f), Key(nan, 1.0f),   Key(1.0f, 2.0f),
                             Key(2.0f, kInf), Key(-kInf, 0.0f), Key(2.0f, 5.0f)};
    AnimationCurve curve;
    curve.Assign(keys, keys + 6);
    ASSERT_EQ(3u, curve.GetKeyCount());
    EXPECT_EQ(3.0f, curve.GetKey(0).time);
    EXPECT_EQ(1.0f, curve.GetKey(1).time);
    EXPECT_EQ(2.0f, curve.GetKey(2).time);
    curve.Sort();
    EXPECT_EQ(1.0f, curve.GetKey(0).time);
    EXPECT_EQ(3.0f, curve.GetKey(2).time);
    EXPECT_EQ(std::make_pair(1.0f, 3.0f), curve.GetRange());
}

TEST(MathCurve, KeyEditingOperations)
{
    AnimationCurve curve = MakeCurve(kInfinityClamp, kInfinityClamp);
    const float before = curve.Evaluate(2.0f);
    ASSERT_TRUE(curve.ScaleTime(2.0f));
    EXPECT_EQ(6.0f, curve.GetKey(3).time);
    // Slopes are divided by the factor so that the shape is kept: the value once at time 2 is now
    // at time 4.
    EXPECT_EQ(0.5f, curve.GetKey(0).outSlope);
    EXPECT_NEAR(before, curve.Evaluate(4.0f), 1e-5f);
    for (float bad : {0.0f, -1.0f, kInf, std::nanf("")})
    {
        // A refused factor must leave the keys untouched, not partly scaled.
        EXPECT_FALSE(curve.ScaleTime(bad));
        EXPECT_EQ(6.0f, curve.GetKey(3).time);
    }

    curve.SetLinearTangents();
    // The first two keys are now at (2, 2) and (3, 3), so the line between them has slope 1 and
    // passes through 2.5 at time 2.5.
    EXPECT_FLOAT_EQ(1.0f, curve.GetKey(0).outSlope);
    EXPECT_FLOAT_EQ(1.0f, curve.GetKey(1).inSlope);
    EXPECT_NEAR(2.5f, curve.Evaluate(2.5f), 1e-5f);

    // The range is half-open: keys 1 and 2 go, key 3 stays. An end past the last key is cut to the
    // count, and a start past the end removes nothing.
    curve.RemoveKeys(1, 3);
    ASSERT_EQ(2u, curve.GetKeyCount());
    EXPECT_EQ(2.0f, curve.GetKey(0).time);
    EXPECT_EQ(6.0f, curve.GetKey(1).time);
    curve.RemoveKeys(1, 100);
    EXPECT_EQ(1u, curve.GetKeyCount());
    curve.RemoveKeys(5, 2);
    EXPECT_EQ(1u, curve.GetKeyCount());
    EXPECT_FALSE(curve.HasWeightedKeys());
}

TEST(MathCurve, EqualityComparesKeysAndModes)
{
    AnimationCurve a = MakeCurve(kInfinityClamp, kInfinityRepeat);
    AnimationCurve b = MakeCurve(kInfinityClamp, kInfinityRepeat);
    EXPECT_TRUE(a == b);
    b.SetRotationOrder(kOrderXYZ);
    EXPECT_FALSE(a == b);
    b = a;
    b.GetKey(2).inWeight = 0.5f;
    EXPECT_FALSE(a == b);
    a.GetKey(1).value = std::nanf("");
    // NaN differs from itself, so this holds only if a curve equals itself without comparing key
    // values. The copy below has the same NaN and is unequal.
    EXPECT_TRUE(a == a);
    AnimationCurve c = a;
    EXPECT_FALSE(a == c);
}

TEST(MathCurve, DefaultsAndPublicWrapModes)
{
    AnimationCurve curve;
    EXPECT_EQ(kInfinityClamp, curve.GetPreInfinityInternal());
    EXPECT_EQ(kInfinityClamp, curve.GetPostInfinityInternal());
    EXPECT_EQ(kOrderZXY, curve.GetRotationOrder());
    // Indexed by the internal code. Codes 2, 4 and 5 all read as 8, so a public mode cannot be
    // turned back into one internal code.
    const int expected[] = {4, 2, 8, 0, 8, 8};
    for (int code = 0; code < 6; ++code)
    {
        curve.SetPreInfinityInternal(code);
        curve.SetPostInfinityInternal(code);
        EXPECT_EQ(expected[code], curve.GetPreInfinity());
        EXPECT_EQ(expected[code], curve.GetPostInfinity());
    }
    const Keyframe k(1.0f, 2.0f);
    EXPECT_EQ(0.0f, k.inSlope);
    EXPECT_EQ(0, k.weightedMode);
    EXPECT_EQ(0.33333334f, k.outWeight);
}

TEST(MathCurve, KeysCanBeBorrowedFromTheCaller)
{
    std::vector<Keyframe> lender = {Key(0.0f, 0.0f), Key(1.0f, 1.0f)};
    {
        AnimationCurve curve;
        // The curve now works directly on the lender's memory, so the lender must outlive it. The
        // cache is dropped because the keys changed without the curve's editing methods.
        curve.GetArray().assign_external(lender.data(), lender.data() + lender.size());
        curve.InvalidateCache();
        EXPECT_NEAR(0.5f, curve.Evaluate(0.5f), 1e-6f);
        // Growing copies the keys into a block of the curve's own.
        curve.AddKey(Key(2.0f, 0.0f));
        EXPECT_EQ(3u, curve.GetKeyCount());
    }
    // The curve is gone by now; it must have neither freed nor changed the memory it borrowed.
    ASSERT_EQ(2u, lender.size());
    EXPECT_EQ(1.0f, lender[1].time);
}
