// The float routines of scripts: rounding, clamping, interpolation, comparisons with NaN, the
// epsilon from the float limits, and the gamma conversion's branches.
#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/Tests/MathTestHelpers.h"

using TevraEngine::FloatLimits;
using TevraEngine::Mathf;

TEST(ScriptMathf, EpsilonIsTheSmallestNormalFloatWhileFlushingToZero)
{
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f)); // runs the class constructor
    // 0x00800000 is 2 to the power of -126, the smallest normal float, and 0x00000001 is 2 to the
    // power of -149, the smallest denormal. Comparing bits keeps the check exact even if denormals
    // compare as zero.
    EXPECT_EQ(Bits(Mathf::s_Epsilon), 0x00800000u);
    EXPECT_EQ(Bits(FloatLimits::s_MinNormal), 0x00800000u);
    EXPECT_EQ(Bits(FloatLimits::s_MinDenormal), 0x00000001u);
    EXPECT_TRUE(FloatLimits::s_FlushToZero);
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The values 0.49999997 and 8388609
// catch rounding done by adding 0.5 and taking the floor: in float arithmetic the sums round up to
// 1 and 8388610. What no int can hold, NaN included, gives INT_MIN.
TEST(ScriptMathf, RoundToIntRoundsHalvesToEven)
{
    const struct
    {
        float value;
        int32_t rounded;
    } cases[] = {{0.5f, 0},        {1.5f, 2},     {2.5f, 2},        {3.5f, 4},  {-0.5f, 0},
                 {-1.5f, -2},      {-2.5f, -2},   {-3.5f, -4},      {2.4f, 2},  {2.6f, 3},
                 {-2.4f, -2},      {-2.6f, -3},   {0.49999997f, 0}, {-0.0f, 0}, {8388609.0f, 8388609},
                 {1e10f, INT_MIN}, {NAN, INT_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(Mathf::RoundToInt(c.value), c.rounded) << c.value;
}

// 2147483520 is the largest float below 2 to the power of 31, so it still converts. For
// -2147483648 INT_MIN is the true floor, while in the rows after it the same value stands for an
// input out of range.
TEST(ScriptMathf, FloorToIntTakesTheFloorAndAnswersIntMinForWhatNoIntHolds)
{
    const struct
    {
        float value;
        int32_t floored;
    } cases[] = {{2.9f, 2},
                 {-0.1f, -1},
                 {-2.0f, -2},
                 {0.0f, 0},
                 {2147483520.0f, 2147483520},
                 {-2147483648.0f, INT_MIN},
                 {3e9f, INT_MIN},
                 {-3e9f, INT_MIN},
                 {INFINITY, INT_MIN},
                 {-INFINITY, INT_MIN},
                 {NAN, INT_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(Mathf::FloorToInt(c.value), c.floored) << c.value;
    EXPECT_EQ(Mathf::RoundToInt(INFINITY), INT_MIN);
    EXPECT_EQ(Mathf::RoundToInt(-INFINITY), INT_MIN);
}

TEST(ScriptMathf, ComparisonsPassNaNTheWayTheirOperatorsDo)
{
    // A comparison with NaN is false, so the second operand is chosen: Min(NaN, 2) gives 2, but
    // Min(2, NaN) gives NaN. Swapping operands or turning a comparison round would change these
    // answers.
    EXPECT_EQ(Mathf::MinFloat(NAN, 2.0f), 2.0f);
    EXPECT_TRUE(std::isnan(Mathf::MinFloat(2.0f, NAN)));
    EXPECT_EQ(Mathf::Max(NAN, 3.0f), 3.0f);
    EXPECT_TRUE(std::isnan(Mathf::Clamp01(NAN)));
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    // NaN fails the test for zero or above and so gets -1, whereas -0.0 equals zero and gets 1.
    EXPECT_EQ(Mathf::Sign(NAN), -1.0f);
    EXPECT_EQ(Mathf::Sign(-2.0f), -1.0f);
    EXPECT_EQ(Mathf::ClampFloat(5, 0, 3), 3.0f);
    EXPECT_EQ(Mathf::ClampFloat(-5, 0, 3), 0.0f);
    EXPECT_EQ(Mathf::ClampInt(7, 1, 4), 4);
    EXPECT_EQ(Mathf::ClampInt(-7, 1, 4), 1);
    EXPECT_EQ(Mathf::MinInt(-3, 2), -3);
    EXPECT_EQ(Mathf::MaxInt(-3, 2), 2);
    EXPECT_EQ(Mathf::FloorToInt(-1.5f), -2);
    EXPECT_EQ(Mathf::Floor(-0.5f), -1.0f);
    EXPECT_EQ(Mathf::Abs(-0.0f), 0.0f);
    // Needed besides the line above, since -0.0 and 0.0 compare equal and just the sign bit tells
    // them apart.
    EXPECT_FALSE(std::signbit(Mathf::Abs(-0.0f)));
}

TEST(ScriptMathf, LerpRepeatAndPingPong)
{
    // The factor is clamped to 0..1, so -1 and 3 give the two ends; 0.25 gives 2 + 8 * 0.25 = 4.
    EXPECT_EQ(Mathf::Lerp(2, 10, -1), 2.0f);
    EXPECT_EQ(Mathf::Lerp(2, 10, 3), 10.0f);
    EXPECT_EQ(Mathf::Lerp(2, 10, 0.25f), 4.0f);
    EXPECT_EQ(Mathf::Repeat(7, 3), 1.0f);
    // The result stays in the range from 0 up to the length even for negative input: -1 lies in
    // the period that starts at -3, and -1 + 3 = 2.
    EXPECT_EQ(Mathf::Repeat(-1, 3), 2.0f);
    EXPECT_EQ(Mathf::Repeat(3, 3), 0.0f);
    EXPECT_EQ(Mathf::PingPong(1, 2), 1.0f);
    EXPECT_EQ(Mathf::PingPong(3, 2), 1.0f);
    EXPECT_EQ(Mathf::PingPong(4, 2), 0.0f);
    // The wave has a period of twice the length: 5.5 - 4 = 1.5, still on the rising half.
    EXPECT_EQ(Mathf::PingPong(5.5f, 2), 1.5f);
}

TEST(ScriptMathf, ApproximatelyScalesWithTheOperands)
{
    // The tolerance grows with the operands: a gap of 0.5 passes at one million, while 0.00001 is
    // too much at 1. Near zero a fixed floor takes over, which lies between 1e-38 and 1e-37.
    EXPECT_TRUE(Mathf::Approximately(1000000.0f, 1000000.5f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 1e-38f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-37f));
}

TEST(ScriptMathf, MaxOfAnArrayScansFromTheFirstElement)
{
    EXPECT_EQ(RaisedClass([] { Mathf::MaxIntArray(nullptr); }), osk::Corlib().nullReferenceException);
    osk::Array* empty = osk::NewArray(osk::Corlib().int32, 0);
    EXPECT_EQ(Mathf::MaxIntArray(empty), 0);
    osk::Array* values = osk::NewArray(osk::Corlib().int32, 4);
    const int32_t numbers[] = {-7, -2, -9, -3};
    for (int i = 0; i < 4; ++i)
        osk::ArrayElements<int32_t>(values)[i] = numbers[i];
    // With negative numbers throughout, a scan that started from 0 would answer 0; the right
    // answer is -2. An empty array does give 0, and a null one raises.
    EXPECT_EQ(Mathf::MaxIntArray(values), -2);
}

TEST(ScriptMathf, TrigonometryGoesThroughDoublePrecision)
{
    EXPECT_EQ(Mathf::Sin(0.5f), static_cast<float>(std::sin(0.5)));
    EXPECT_EQ(Mathf::Acos(-1.0f), static_cast<float>(M_PI));
    EXPECT_EQ(Mathf::Atan(1e30f), static_cast<float>(M_PI / 2));
}

TEST(ScriptMathf, GammaToLinearSpaceBranches)
{
    EXPECT_EQ(Bits(Mathf::GammaToLinearSpace(1.0f)), Bits(1.0f));
    // The value at the threshold still belongs to the linear part, which divides by 12.92. Between
    // there and 1 the curve is the sRGB power function, 1 maps exactly to itself, and above 1 a
    // plain power of 2.2 is used.
    EXPECT_EQ(Bits(Mathf::GammaToLinearSpace(0.04045f)), Bits(0.04045f / 12.92f));
    EXPECT_EQ(Mathf::GammaToLinearSpace(0.0f), 0.0f);
    EXPECT_EQ(Bits(Mathf::GammaToLinearSpace(2.0f)), Bits(std::pow(2.0f, 2.2f)));
    EXPECT_NEAR(Mathf::GammaToLinearSpace(0.5f), 0.2140411f, 1e-6f);
    EXPECT_TRUE(std::isnan(Mathf::GammaToLinearSpace(NAN)));
}
