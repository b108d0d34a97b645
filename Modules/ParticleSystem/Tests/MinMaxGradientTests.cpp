/*
 * These tests cover a colour value that is fixed, random between two colours, or taken from one or
 * two gradients. The mode decides which gradients are created, evaluated and baked, and unused
 * ones stay absent even through a write and a read. Two colours are blended as floats and
 * converted at the end, whereas two gradients are evaluated to bytes first and then blended as
 * integers, so the rounding differs between the two.
 */
#include <gtest/gtest.h>
#include "Modules/ParticleSystem/MinMaxGradient.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Serialize/CurveTransfer.h"

namespace
{
using namespace particle_test;

void ExpectBytes(const ColorRGBA32& c, int r, int g, int b, int a)
{
    EXPECT_EQ(c.r, r);
    EXPECT_EQ(c.g, g);
    EXPECT_EQ(c.b, b);
    EXPECT_EQ(c.a, a);
}

// Both ends have the same colour and alpha, so the time cannot influence a result and only the
// blend is tested. Alpha needs keys of its own.
Gradient Flat(const ColorRGBAf& color)
{
    Gradient gradient;
    GradientColorKey keys[2] = {{color, 0.0f}, {color, 1.0f}};
    gradient.SetColorKeys(keys, 2);
    GradientAlphaKey alphas[2] = {{color.a, 0.0f}, {color.a, 1.0f}};
    gradient.SetAlphaKeys(alphas, 2);
    return gradient;
}

TEST(MinMaxGradient, ANewValueIsWhiteWithoutGradientsAndModesCreateTheirs)
{
    MinMaxGradient gradient;
    EXPECT_EQ(gradient.minMaxState, kMinMaxGradientColor);
    EXPECT_EQ(gradient.maxColor, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(gradient.FindMaxGradient(), nullptr);
    EXPECT_EQ(gradient.FindMinGradient(), nullptr);
    gradient.SetMode(kMinMaxGradientTwoGradients);
    ASSERT_NE(gradient.FindMaxGradient(), nullptr);
    ASSERT_NE(gradient.FindMinGradient(), nullptr);
    EXPECT_EQ(*gradient.FindMinGradient(), Gradient());
}

TEST(MinMaxGradient, TwoColorsBlendInFloatThenConvert)
{
    MinMaxGradient gradient;
    gradient.SetMode(kMinMaxGradientTwoColors);
    gradient.minColor = ColorRGBAf(0, 0, 0, 1);
    gradient.maxColor = ColorRGBAf(1, 1, 1, 1);
    // Halfway is 0.5 * 255 = 127.5, which rounds up to 128.
    ExpectBytes(gradient.Evaluate(0.9f, 0.5f), 128, 128, 128, 255);
}

TEST(MinMaxGradient, TwoGradientsBlendInEightBitFixedPoint)
{
    MinMaxGradient gradient;
    gradient.SetMode(kMinMaxGradientTwoGradients);
    gradient.GetMinGradient() = Flat(ColorRGBAf(200 / 255.0f, 100 / 255.0f, 0, 1));
    gradient.GetMaxGradient() = Flat(ColorRGBAf(100 / 255.0f, 200 / 255.0f, 0, 1));
    // r = 0.5 gives the weight 127: 200 + floor((-100 * 127 + 128) / 256) = 150.
    ExpectBytes(gradient.Evaluate(0.5f, 0.5f), 150, 150, 0, 255);
    ExpectBytes(gradient.Evaluate(0.5f, 0.0f), 200, 100, 0, 255);
}

TEST(MinMaxGradient, RandomColorIgnoresTime)
{
    MinMaxGradient gradient;
    gradient.SetMode(kMinMaxGradientRandomColor);
    GradientColorKey keys[2] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    gradient.GetMaxGradient().SetColorKeys(keys, 2);
    // In this mode the random number is the position in the gradient, so 0.5 gives the middle
    // between red and blue at either age.
    const ColorRGBA32 young = gradient.Evaluate(0.0f, 0.5f), old = gradient.Evaluate(1.0f, 0.5f);
    EXPECT_EQ(young, old);
    ExpectBytes(young, 128, 0, 128, 255);
    // With the same keys and random number, the plain gradient mode goes by time, and time 1 gives
    // the blue end.
    gradient.SetMode(kMinMaxGradientGradient);
    ExpectBytes(gradient.Evaluate(1.0f, 0.5f), 0, 0, 255, 255);
}

TEST(MinMaxGradient, BakesOnlyTheGradientsItsModeUses)
{
    MinMaxGradient gradient;
    gradient.SetMode(kMinMaxGradientTwoGradients);
    gradient.GetMinGradient() = Flat(ColorRGBAf(1, 0, 0, 1));
    OptimizedGradient baked[2] = {};
    // Slot 0 takes the maximum gradient and slot 1 the minimum.
    gradient.BuildOptimizedGradients(baked);
    EXPECT_GT(baked[0].count, 0);
    ExpectBytes(baked[1].colors[0], 255, 0, 0, 255);
    // The array starts zeroed, so a count still at 0 shows that nothing was baked into it.
    OptimizedGradient untouched[2] = {};
    gradient.SetMode(kMinMaxGradientTwoColors);
    gradient.BuildOptimizedGradients(untouched);
    EXPECT_EQ(untouched[0].count, 0);
}

TEST(MinMaxGradient, StoredFormRoundTripsAndUnusedGradientsStayUncreated)
{
    MinMaxGradient gradient(ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    // The single-colour mode does not use the lower colour, yet it is stored and must come back.
    gradient.minColor = ColorRGBAf(0, 0.1f, 0.2f, 0.3f);
    const Bytes bytes = Write(gradient);
    // Mode and alignment, two colours, two 168-byte gradients.
    ASSERT_EQ(bytes.size(), 4u + 32 + 2 * 168);
    EXPECT_EQ(gradient.FindMaxGradient(), nullptr);
    MinMaxGradient read;
    ASSERT_TRUE(ReadBinary(bytes, read));
    EXPECT_EQ(read.maxColor, gradient.maxColor);
    EXPECT_EQ(read.minColor, gradient.minColor);
    EXPECT_EQ(read.FindMaxGradient(), nullptr);

    MinMaxGradient two;
    two.SetMode(kMinMaxGradientTwoGradients);
    two.GetMaxGradient() = Flat(ColorRGBAf(0, 1, 0, 0.5f));
    TypeTree tree;
    Generate(two, tree);
    EXPECT_STREQ(tree.GetTypeName(0), "MinMaxGradient");
    MinMaxGradient checked;
    // Reading in two-gradient mode has to create the gradients in an object that starts without
    // them.
    ASSERT_TRUE(ReadChecked(tree, Write(two), checked));
    ASSERT_NE(checked.FindMaxGradient(), nullptr);
    EXPECT_EQ(*checked.FindMaxGradient(), *two.FindMaxGradient());
}
} // namespace
