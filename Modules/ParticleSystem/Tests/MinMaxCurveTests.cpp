/*
 * These tests cover a value that is a constant, a curve or a random pick between two of either.
 * The curve objects are created on demand, and the scalar multiplies what their keys give. Where
 * the keys allow it, RebuildOptimized derives a two-segment polynomial with the multiplier already
 * in it, and Evaluate otherwise uses the general curve. Code that changes the keys directly has to
 * call RebuildOptimized afterwards. The later tests check integral ranges, the stored layout and
 * the conversion of version 1 data.
 */
#include <gtest/gtest.h>
#include <bit>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Serialize/CurveTransfer.h"

namespace
{
using namespace particle_test;

// Assign takes a pointer range, and the list lives until the call ends.
AnimationCurve Curve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    curve.Assign(keys.begin(), keys.end());
    return curve;
}

TEST(MinMaxCurve, ANewValueIsTheConstantOneWithoutCurves)
{
    MinMaxCurve curve;
    EXPECT_EQ(curve.minMaxState, kMinMaxStateScalar);
    EXPECT_EQ(curve.scalar, 1.0f);
    EXPECT_EQ(curve.minScalar, 1.0f);
    EXPECT_EQ(curve.label, kMemParticles);
    EXPECT_EQ(curve.FindMaxCurve(), nullptr);
    EXPECT_EQ(curve.FindMinCurve(), nullptr);
    EXPECT_FALSE(curve.IsOptimized());
    // The arguments are the time and the random number; a single constant depends on neither.
    EXPECT_EQ(curve.Evaluate(0.3f, 0.7f), 1.0f);
}

TEST(MinMaxCurve, ResetToACurveScalesTheRampPolynomialByTheValue)
{
    MinMaxCurve curve;
    curve.Reset(kMinMaxStateCurve, 2.0f);
    ASSERT_NE(curve.FindMaxCurve(), nullptr);
    EXPECT_EQ(curve.FindMinCurve(), nullptr);
    const AnimationCurve& ramp = curve.FindMaxCurve()->curve;
    ASSERT_EQ(ramp.GetKeyCount(), 2u);
    // The keys stay between 0 and 1 even though the value is 2, because the multiplier is kept in
    // the scalar.
    EXPECT_EQ(ramp.GetKey(1).value, 1.0f);
    ASSERT_TRUE(curve.IsOptimized());
    // The polynomial already holds the multiplier.
    const OptimizedPolynomialCurve& p = curve.FindMaxCurve()->polynomial;
    EXPECT_FLOAT_EQ(EvaluatePolynomial(p, 0.5f), 2.0f * ramp.EvaluateWithoutCache(0.5f));
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f, 0.0f), 2.0f * ramp.EvaluateWithoutCache(0.5f));
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f, 0.0f), 2.0f);
}

TEST(MinMaxCurve, ResetToAConstantTurnsOwnedCurvesFlat)
{
    // Zero, and a value as near to it as 1e-7, gives keys of 0; any other value gives keys of 1,
    // even a negative one. The sign and size stay in the scalar, so -3 is still 1 times -3.
    struct Case
    {
        float value;
        float flat;
    } cases[] = {{0.0f, 0.0f}, {0.5f, 1.0f}, {-3.0f, 1.0f}, {1e-7f, 0.0f}};
    for (const Case& c : cases)
    {
        MinMaxCurve curve;
        // The first reset creates both curves. The second needs neither but has to flatten the
        // ones that exist.
        curve.Reset(kMinMaxStateTwoCurves, 3.0f);
        curve.Reset(kMinMaxStateScalar, c.value);
        ASSERT_NE(curve.FindMinCurve(), nullptr);
        for (const OptimizedCurve* owned : {curve.FindMaxCurve(), curve.FindMinCurve()})
        {
            ASSERT_EQ(owned->curve.GetKeyCount(), 2u);
            EXPECT_EQ(owned->curve.GetKey(0).value, c.flat) << c.value;
            EXPECT_EQ(owned->curve.GetKey(1).value, c.flat) << c.value;
        }
        // The constant itself comes back, so 1e-7 is not lost although its keys were set to 0.
        EXPECT_EQ(curve.Evaluate(0.5f, 0.5f), c.value);
    }
}

TEST(MinMaxCurve, CurvesWithoutATwoSegmentFormEvaluateThroughTheGeneralCurve)
{
    Keyframe weighted(1.0f, 3.0f);
    weighted.weightedMode = kWeightedModeIn;
    weighted.inWeight = 0.5f;
    // Each set fails for a different reason: four keys make three segments, a weighted tangent is
    // not a plain cubic in time, and a last key at 0.9 ends before 1.
    const AnimationCurve cases[] = {
        Curve({Keyframe(0, 1), Keyframe(0.3f, 2), Keyframe(0.6f, 0), Keyframe(1, 4)}),
        Curve({Keyframe(0, 1), weighted}),
        Curve({Keyframe(0, 1), Keyframe(0.9f, 2)}),
    };
    for (const AnimationCurve& keys : cases)
    {
        MinMaxCurve curve;
        curve.Reset(kMinMaxStateCurve, 2.0f);
        curve.GetMaxCurve().curve = keys;
        // Reset built a polynomial for the ramp. Without this call it would still describe the
        // ramp and not the keys just assigned.
        curve.RebuildOptimized();
        EXPECT_FALSE(curve.IsOptimized()) << keys.GetKeyCount();
        EXPECT_FLOAT_EQ(curve.Evaluate(0.45f, 0.0f), keys.EvaluateWithoutCache(0.45f) * 2.0f);
    }
}

TEST(MinMaxCurve, TwoCurvesWhoseMaxCannotBeBuiltStillCreateTheMinCurve)
{
    MinMaxCurve curve;
    // Setting the mode directly, unlike Reset, creates no curve, and GetMaxCurve creates only the
    // upper one. The rebuild therefore has to create the lower one even though the upper one has
    // no polynomial form.
    curve.minMaxState = kMinMaxStateTwoCurves;
    curve.GetMaxCurve().curve = Curve({Keyframe(0, 1), Keyframe(0.2f, 2), Keyframe(0.4f, 0), Keyframe(1, 4)});
    EXPECT_EQ(curve.FindMinCurve(), nullptr);
    curve.RebuildOptimized();
    EXPECT_FALSE(curve.IsOptimized());
    EXPECT_NE(curve.FindMinCurve(), nullptr);
}

TEST(MinMaxCurve, TheSegmentTestClampsTimeButThePolynomialTakesItUnclamped)
{
    OptimizedPolynomialCurve p = {};
    // Segment 0: u; segment 1: 10 + u.
    p.segments[0][2] = 1.0f;
    p.segments[1][2] = 1.0f;
    p.segments[1][3] = 10.0f;
    struct Case
    {
        float boundary, t, expected;
    } cases[] = {
        {1.0f, 0.5f, 0.5f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.2f, 1.2f}, // a two-key curve never leaves segment 0
        {0.5f, 0.3f, 0.3f}, {0.5f, 0.7f, 10.2f}, {0.5f, 1.2f, 10.7f},
    };
    for (const Case& c : cases)
    {
        // Time within segment 1 counts from the boundary: with 0.5 and t = 0.7, u is 0.2 and the
        // result 10.2. With a boundary of 1, t = 1.2 is clamped to 1 for choosing the segment,
        // which keeps segment 0, but is evaluated as 1.2.
        p.timeValue = c.boundary;
        EXPECT_FLOAT_EQ(EvaluatePolynomial(p, c.t), c.expected) << c.boundary << " " << c.t;
    }
}

TEST(MinMaxCurve, CopiesOwnTheirCurves)
{
    MinMaxCurve curve;
    curve.Reset(kMinMaxStateTwoCurves, 4.0f);
    MinMaxCurve copy(curve);
    ASSERT_NE(copy.FindMaxCurve(), curve.FindMaxCurve());
    EXPECT_EQ(copy.FindMaxCurve()->curve, curve.FindMaxCurve()->curve);
    EXPECT_TRUE(copy.IsOptimized());
    // This flattens the original's curves to 0. A copy that shared them would give 0 here instead
    // of 1 times 4.
    curve.Reset(kMinMaxStateScalar, 0.0f);
    EXPECT_FLOAT_EQ(copy.Evaluate(1.0f, 1.0f), 4.0f);
    MinMaxCurve assigned;
    assigned = copy;
    EXPECT_FLOAT_EQ(assigned.Evaluate(1.0f, 0.5f), 4.0f);
}

TEST(MinMaxCurve, IntegralRangesOfConstants)
{
    MinMaxCurve curve;
    curve.Reset(kMinMaxStateScalar, -3.0f);
    // The integral of -3 over the normalised time runs from 0 down to -3, and integrating again
    // gives -3 * t^2 / 2, which ends at -1.5.
    EXPECT_EQ(curve.CalculateIntegralRange(), std::make_pair(-3.0f, 0.0f));
    EXPECT_EQ(curve.CalculateDoubleIntegralRange(), std::make_pair(-1.5f, 0.0f));
    curve.Reset(kMinMaxStateTwoScalars, 4.0f);
    curve.minScalar = 1.0f;
    EXPECT_EQ(curve.CalculateIntegralRange(), std::make_pair(1.0f, 4.0f));
    EXPECT_EQ(curve.CalculateDoubleIntegralRange(), std::make_pair(0.5f, 2.0f));
    // The ramp times 2 integrates to t^2 over 0..1.
    curve.Reset(kMinMaxStateCurve, 2.0f);
    const auto range = curve.CalculateIntegralRange();
    EXPECT_NEAR(range.first, 0.0f, 1e-5f);
    EXPECT_NEAR(range.second, 1.0f, 1e-4f);
}

TEST(MinMaxCurve, CurveValueRangeWidensByTheExtremaBetweenKeys)
{
    Keyframe a(0, 0), b(1, 0);
    a.outSlope = 4.0f; // rises, then falls back to 0: the peak is inside the segment
    b.inSlope = -4.0f;
    std::pair<float, float> range(0.0f, 0.0f);
    // Both keys are 0, so looking at keys alone would leave the range at 0. With slopes 4 and -4
    // the cubic reaches (4 + 4) / 8 = 1 at t = 0.5.
    CalculateCurveValueRange(range, Curve({a, b}));
    EXPECT_NEAR(range.second, 1.0f, 1e-4f);
    EXPECT_EQ(range.first, 0.0f);
    std::pair<float, float> untouched(2.0f, 3.0f);
    // A curve without keys has no values to add, so the range passed in is kept.
    CalculateCurveValueRange(untouched, AnimationCurve());
    EXPECT_EQ(untouched, std::make_pair(2.0f, 3.0f));
}

TEST(MinMaxCurve, RangeToScaleOffset)
{
    // A range of no width would need a division by zero. The result is finite instead and maps the
    // one value to 2 * 2 - 4 = 0.
    const ParticleScaleOffset narrow = RangeToScaleOffset(2.0f, 2.0f);
    EXPECT_EQ(narrow.scale, 2.0f);
    EXPECT_EQ(narrow.offset, -4.0f);
    // Here the scale is 1 / 4 and the offset -0.5, which takes 2 to 0 and 6 to 1.
    const ParticleScaleOffset wide = RangeToScaleOffset(2.0f, 6.0f);
    EXPECT_EQ(2.0f * wide.scale + wide.offset, 0.0f);
    EXPECT_EQ(6.0f * wide.scale + wide.offset, 1.0f);
}

TEST(MinMaxCurve, AllTwentyThreeRandomBitsGiveExactlyOne)
{
    // The upper end is included, so a random pick can return the maximum itself: -2 + 9 * 1 = 7.
    EXPECT_EQ(Rand::GetFloatFromInt(0x7FFFFFu), 1.0f);
    EXPECT_EQ(Rand::GetFloatFromInt(0), 0.0f);
    MinMaxCurve curve;
    curve.Reset(kMinMaxStateTwoScalars, 7.0f);
    curve.minScalar = -2.0f;
    EXPECT_EQ(curve.Evaluate(0.0f, Rand::GetFloatFromInt(0x7FFFFFu)), 7.0f);
}

TEST(MinMaxCurve, StoredFormIsModeScalarsAndBothCurves)
{
    MinMaxCurve curve;
    curve.Reset(kMinMaxStateTwoScalars, 5.0f);
    curve.minScalar = 2.0f;
    const Bytes bytes = Write(curve);
    // 2-byte mode, alignment, two floats, two empty curves (count and three ints each).
    ASSERT_EQ(bytes.size(), 12u + 2 * 16);
    uint16_t mode = 0;
    std::memcpy(&mode, bytes.data(), 2);
    EXPECT_EQ(mode, kMinMaxStateTwoScalars);
    // Unused curves go through temporaries: none is created.
    EXPECT_EQ(curve.FindMaxCurve(), nullptr);

    MinMaxCurve read;
    ASSERT_TRUE(ReadBinary(bytes, read));
    EXPECT_EQ(read.minMaxState, kMinMaxStateTwoScalars);
    EXPECT_EQ(read.scalar, 5.0f);
    EXPECT_EQ(read.minScalar, 2.0f);
    EXPECT_EQ(read.FindMaxCurve(), nullptr);

    MinMaxCurve ramp;
    ramp.Reset(kMinMaxStateTwoCurves, 3.0f);
    TypeTree tree;
    Generate(ramp, tree);
    EXPECT_STREQ(tree.GetTypeName(0), "MinMaxCurve");
    EXPECT_EQ(tree.GetNode(0).m_Version, 2);
    MinMaxCurve checked;
    ASSERT_TRUE(ReadChecked(tree, Write(ramp), checked));
    // The stored form has only the mode, scalars and curves, so the polynomial has to be rebuilt
    // after reading.
    EXPECT_TRUE(checked.IsOptimized());
    EXPECT_EQ(checked.FindMinCurve()->curve, ramp.FindMinCurve()->curve);
    EXPECT_FLOAT_EQ(checked.Evaluate(0.25f, 0.5f), ramp.Evaluate(0.25f, 0.5f));
}

TEST(MinMaxCurve, VersionOneTwoConstantsReadTheirConstantsFromTheCurvesFirstKeys)
{
    MinMaxCurve old;
    old.Reset(kMinMaxStateTwoCurves, 3.0f);
    old.GetMaxCurve().curve = Curve({Keyframe(0, 5), Keyframe(1, 1)});
    old.GetMinCurve().curve = Curve({Keyframe(0, 2), Keyframe(1, 1)});
    TypeTree tree;
    Generate(old, tree);
    SetStoredVersion(tree, "MinMaxCurve", 1);
    // The value is written in two-curve mode and only the mode in the first two bytes is changed.
    // Resetting the object to two constants would have flattened the keys that this conversion
    // reads.
    Bytes bytes = Write(old);
    const uint16_t twoConstants = kMinMaxStateTwoScalars;
    std::memcpy(bytes.data(), &twoConstants, 2);
    MinMaxCurve read;
    ASSERT_TRUE(ReadChecked(tree, bytes, read));
    // Each constant is the first key times the scalar: 2 * 3 = 6 for the lower and 5 * 3 = 15 for
    // the upper.
    EXPECT_EQ(read.minScalar, 6.0f);
    EXPECT_EQ(read.scalar, 15.0f);

    old.GetMinCurve().curve = AnimationCurve();
    bytes = Write(old);
    std::memcpy(bytes.data(), &twoConstants, 2);
    // The same object is read again, so the 6 from the previous read must be replaced: a lower
    // curve without keys gives 0.
    ASSERT_TRUE(ReadChecked(tree, bytes, read));
    EXPECT_EQ(read.minScalar, 0.0f);
    EXPECT_EQ(read.scalar, 15.0f);
}
} // namespace
