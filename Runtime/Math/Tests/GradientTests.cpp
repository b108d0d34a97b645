/*
 * Checks the colour gradient from its key setters through its evaluators, and the
 * OptimizedGradient table that Generate builds from it. Keys go in through SetColorKeys and
 * SetAlphaKeys and come back as 16-bit times, float keys or colours evaluated four at a time. The
 * two kinds of key have their own counts and times but share the entries of m_Keys, colour keys in
 * rgb and alpha keys in a. Evaluate4 and Evaluate4Color32 read the mode when called, so it can be
 * switched without setting keys again. Some tests write the members directly to reach states such
 * as a key count of 200.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Math/Gradient.h"

namespace
{
// The alpha of 0.25 acts as a marker: colour keys must not touch the alpha channel, so if it
// leaked into m_Keys the alpha expectations below, such as 0.1 or 255, would fail.
GradientColorKey ColorKey(float r, float g, float b, float time)
{
    return GradientColorKey{ColorRGBAf(r, g, b, 0.25f), time};
}

// The evaluator takes four times per call, so one time fills all four lanes and lane 0 is
// returned. It goes through Evaluate4Color32 and so follows the gradient's current mode.
ColorRGBA32 EvaluateAt(const Gradient& g, float t)
{
    const float times[4] = {t, t, t, t};
    ColorRGBA32 out[4];
    g.Evaluate4Color32(times, out);
    return out[0];
}
} // namespace

TEST(MathGradient, DefaultIsOpaqueWhite)
{
    Gradient g;
    EXPECT_EQ(2, g.GetNumColorKeys());
    EXPECT_EQ(2, g.GetNumAlphaKeys());
    EXPECT_EQ(kGradientModeBlend, g.GetMode());
    EXPECT_EQ(0, g.GetColorTime(0));
    EXPECT_EQ(65535, g.GetColorTime(1));
    EXPECT_EQ(65535, g.GetAlphaTime(1));
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), g.GetKey(0));
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), g.GetKey(1));
    // Entry 7 lies past the two used keys and reads as all zero; that it doesn't darken the result
    // below shows that evaluation stops at the key counts.
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 0), g.GetKey(7));
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), EvaluateAt(g, 0.3f));
}

TEST(MathGradient, KeyTimesAreClampedAndRounded)
{
    struct Case
    {
        float time;
        uint16_t stored;
    };
    // Times are stored as 0..65535: 0.5 * 65535 = 32767.5 rounds up to 32768, anything below 0 or
    // above 1 goes to the nearer end, and NaN becomes 0.
    const Case cases[] = {{0.5f, 32768}, {-1.0f, 0}, {2.0f, 65535}, {0.0f, 0}, {1.0f, 65535}, {std::nanf(""), 0}};
    for (const Case& c : cases)
    {
        Gradient g;
        // The second key at 5.0 clamps to 65535, the largest stored time, so the key being checked
        // can't be sorted behind it. For 2.0 both store 65535, and the check holds in either
        // order.
        const GradientColorKey keys[2] = {ColorKey(0, 0, 0, c.time), ColorKey(0, 0, 0, 5.0f)};
        g.SetColorKeys(keys, 2);
        EXPECT_EQ(c.stored, g.GetColorTime(0)) << c.time;
        const GradientAlphaKey alphas[2] = {{0.5f, c.time}, {1.0f, 5.0f}};
        g.SetAlphaKeys(alphas, 2);
        EXPECT_EQ(c.stored, g.GetAlphaTime(0)) << c.time;
    }
}

TEST(MathGradient, SetColorKeysKeepsEightSortsStablyAndLeavesAlphaAlone)
{
    GradientColorKey keys[9];
    // Key i has red i / 10 and time 1 - i / 10, so times fall as red rises and sorting has to
    // reverse the keys.
    for (int i = 0; i < 9; ++i)
        keys[i] = ColorKey(i / 10.0f, 0, 0, 1.0f - i / 10.0f);
    keys[3].time = keys[4].time; // keys 3 and 4 share a time: their order stays
    Gradient g;
    const GradientAlphaKey alphas[3] = {{0.1f, 0.0f}, {0.2f, 0.5f}, {0.3f, 1.0f}};
    g.SetAlphaKeys(alphas, 3);
    // The cut to eight comes before the sort. Key 8 has the earliest time, 0.2, so sorting first
    // would put red 0.8 at index 0 and lose red 0.0 instead.
    g.SetColorKeys(keys, 9);
    ASSERT_EQ(8, g.GetNumColorKeys());
    // The ninth key (red 0.8) is dropped; the rest come out by ascending time.
    const float expectedRed[8] = {0.7f, 0.6f, 0.5f, 0.3f, 0.4f, 0.2f, 0.1f, 0.0f};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ(expectedRed[i], g.GetKey(i).r) << i;
        if (i > 0)
        {
            // Equal neighbours are allowed, because the keys with red 0.3 and 0.4 share one time.
            EXPECT_LE(g.GetColorTime(i - 1), g.GetColorTime(i));
        }
    }
    // Alpha values set before the colours are still in place: SetColorKeys changes rgb of the
    // shared entries and neither overwrites nor reorders a.
    EXPECT_EQ(0.1f, g.GetKey(0).a);
    EXPECT_EQ(0.2f, g.GetKey(1).a);
    EXPECT_EQ(0.3f, g.GetKey(2).a);
}

TEST(MathGradient, FewerThanTwoKeysBecomeTwo)
{
    Gradient g;
    const GradientColorKey red = ColorKey(1, 0, 0, 0.7f);
    g.SetColorKeys(&red, 1);
    EXPECT_EQ(2, g.GetNumColorKeys());
    // A single key is spread over the whole range as two equal keys at 0 and 65535, so its own
    // time of 0.7 is lost.
    EXPECT_EQ(0, g.GetColorTime(0));
    EXPECT_EQ(65535, g.GetColorTime(1));
    EXPECT_EQ(1.0f, g.GetKey(1).r);
    EXPECT_EQ(0.0f, g.GetKey(1).g);

    // No keys: entry 0 keeps what it held.
    g.SetColorKeys(nullptr, 5);
    // A null pointer means no keys even though the count says 5.
    EXPECT_EQ(2, g.GetNumColorKeys());
    EXPECT_EQ(1.0f, g.GetKey(1).r);

    const GradientAlphaKey half = {0.5f, 0.2f};
    g.SetAlphaKeys(&half, 1);
    EXPECT_EQ(2, g.GetNumAlphaKeys());
    EXPECT_EQ(0.5f, g.GetKey(1).a);
    EXPECT_EQ(65535, g.GetAlphaTime(1));
    // A negative count is handled like an empty list, although the pointer is valid.
    g.SetAlphaKeys(&half, -3);
    EXPECT_EQ(2, g.GetNumAlphaKeys());
}

TEST(MathGradient, EqualityIsBytewiseOverUsedKeys)
{
    Gradient a, b;
    EXPECT_TRUE(a == b);
    b.m_Keys[5].r = 0.5f; // unused entry
    EXPECT_TRUE(a == b);
    // -0.0f and 0.0f compare equal as floats but differ in the sign bit, so this pair tells a byte
    // comparison from a float comparison.
    b.m_Keys[1].a = -0.0f;
    a.m_Keys[1].a = 0.0f;
    EXPECT_FALSE(a == b);
    // Copying a again removes the previous difference, so each inequality below has a single
    // cause.
    b = a;
    b.SetMode(kGradientModeFixed);
    EXPECT_FALSE(a == b);
    b = a;
    b.m_AlphaTimes[1] = 100;
    EXPECT_FALSE(a == b);
}

TEST(MathGradient, EvaluateBlendsColourAndAlphaSeparately)
{
    Gradient g;
    const GradientColorKey colors[3] = {ColorKey(1, 0, 0, 0.0f), ColorKey(0, 1, 0, 0.5f), ColorKey(0, 0, 1, 1.0f)};
    const GradientAlphaKey alphas[2] = {{0.0f, 0.25f}, {1.0f, 0.75f}};
    g.SetColorKeys(colors, 3);
    g.SetAlphaKeys(alphas, 2);
    const float times[4] = {0.0f, 0.25f, 0.5f, 1.0f};
    ColorRGBA32 out[4];
    g.Evaluate4Color32(times, out);
    // The first alpha key is at 0.25, so time 0 takes its alpha of 0 while the colour is already
    // at its own first key.
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 0), out[0]);
    // 0.25 lies just before the middle of the first colour segment (key 1 is at 32768).
    EXPECT_EQ(ColorRGBA32(128, 127, 0, 0), out[1]);
    // Alpha runs from 0.25 to 0.75, so 0.5 is halfway: 0.5 * 255 = 127.5 rounds to 128. The colour
    // is within 1/65535 of the green key and rounds to full green.
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 128), out[2]);
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), out[3]);

    g.SetMode(kGradientModeFixed);
    g.Evaluate4Color32(times, out);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 0), out[0]);
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 0), out[1]); // the first colour key not before 0.25
    // Alpha steps on its own keys: 0.5 is past the first alpha key, so the second one applies
    // whole, 255 where the blend gave 128.
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 255), out[2]);
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), out[3]);

    // Channels outside 0..1 and NaN times are clamped.
    const GradientColorKey bright[2] = {ColorKey(2, -1, 0.5f, 0.0f), ColorKey(2, -1, 0.5f, 1.0f)};
    g.SetColorKeys(bright, 2);
    // NaN acts as time 0 and gives the first key of each kind. Red 2 saturates to 255, green -1 to
    // 0, blue 0.5 rounds to 128, and alpha 0 comes from the alpha keys set earlier, which
    // SetColorKeys left in place.
    EXPECT_EQ(ColorRGBA32(255, 0, 128, 0), EvaluateAt(g, std::nanf("")));
}

TEST(MathGradient, OptimizedGradientOfKeysAtBothEnds)
{
    Gradient g;
    OptimizedGradient o;
    o.Generate(g);
    // Colour and alpha keys coincide at 0 and 1 and merge into two entries; the closing 1.0 is
    // added even though the last key is already there.
    EXPECT_EQ(3, o.count);
    EXPECT_EQ(0.0f, o.times[0]);
    EXPECT_EQ(1.0f, o.times[1]);
    EXPECT_EQ(1.0f, o.times[2]);
    EXPECT_EQ(0.0f, o.invDeltas[0]);
    EXPECT_NEAR(1.0f, o.invDeltas[1], 1e-6f);
    // The last interval has zero width. Its length is raised to 1e-6 before the division, so the
    // inverse is 1000000 rather than infinity.
    EXPECT_NEAR(1000000.0f, o.invDeltas[2], 1.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), o.colors[i]);
}

TEST(MathGradient, OptimizedGradientMergesTimesAndStepsEarlyInFixedMode)
{
    Gradient g;
    const GradientColorKey colors[3] = {ColorKey(1, 0, 0, 0.0f), ColorKey(0, 1, 0, 0.5f), ColorKey(0, 0, 1, 1.0f)};
    // 257/65535 converts to two neighbouring floats by the two conversions.
    const GradientAlphaKey alphas[3] = {{1.0f, 0.0f}, {0.5f, 257.0f / 65535.0f}, {1.0f, 0.5f}};
    g.SetColorKeys(colors, 3);
    g.SetAlphaKeys(alphas, 3);
    ASSERT_EQ(257, g.GetAlphaTime(1));
    OptimizedGradient o;
    o.Generate(g);
    // 0, 257 (alpha), 32768 (both, merged), 1 and the closing 1.0.
    EXPECT_EQ(5, o.count);
    for (int i = 1; i < o.count; ++i)
        EXPECT_LE(o.times[i - 1], o.times[i]);
    EXPECT_EQ(1.0f, o.times[o.count - 1]);
    // Entries past count are padded with 1.0, so reading on beyond the used part never finds a
    // time that goes backwards.
    for (int i = o.count; i < OptimizedGradient::kMaxTimes; ++i)
        EXPECT_EQ(1.0f, o.times[i]);
    // The tolerance is relative because the inverse lengths range from about 1 to 1000000, where
    // one absolute bound couldn't fit both ends.
    for (int i = 1; i < o.count; ++i)
        EXPECT_NEAR(1.0f / std::fmax(o.times[i] - o.times[i - 1], 0.000001f), o.invDeltas[i], o.invDeltas[i] * 1e-6f);

    // A colour key and an alpha key at 257 give two breakpoints one ulp apart.
    const GradientColorKey at257[2] = {ColorKey(1, 0, 0, 257.0f / 65535.0f), ColorKey(0, 0, 1, 1.0f)};
    g.SetColorKeys(at257, 2);
    o.Generate(g);
    int near257 = 0;
    for (int i = 0; i < o.count; ++i)
        near257 += std::fabs(o.times[i] - 257.0f / 65535.0f) < 1e-6f;
    EXPECT_EQ(2, near257);

    g.SetColorKeys(colors, 3);
    g.SetMode(kGradientModeFixed);
    o.Generate(g);
    // Fixed mode moves key breakpoints 1/65535 earlier. A key at 0 ends up slightly negative and
    // isn't clamped back; the one at 32768 moves to 32767.
    EXPECT_NEAR(-1.0f / 65535.0f, o.times[0], 1e-9f);
    EXPECT_NEAR(32767.0f / 65535.0f, o.times[2], 1e-6f);
    // At the lowered breakpoint the new key is already in force.
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 255), o.colors[2]);
}

TEST(MathGradient, OptimizedGradientWithSixteenDistinctTimes)
{
    Gradient g;
    GradientColorKey colors[8];
    GradientAlphaKey alphas[8];
    for (int i = 0; i < 8; ++i)
    {
        // Colour keys at 0.01, 0.11, ... and alpha keys at 0.06, 0.16, ... interleave, so no two
        // of the sixteen times merge.
        colors[i] = ColorKey(i / 8.0f, 0, 0, 0.01f + i * 0.1f);
        alphas[i] = GradientAlphaKey{1.0f, 0.06f + i * 0.1f};
    }
    g.SetColorKeys(colors, 8);
    g.SetAlphaKeys(alphas, 8);
    OptimizedGradient o;
    o.Generate(g);
    // Sixteen key times plus the closing 1.0 would need seventeen entries. The count stays at 16
    // and the final slot holds 1.0, so at least one key time has no entry of its own.
    EXPECT_EQ(16, o.count);
    EXPECT_EQ(1.0f, o.times[15]);
    for (int i = 1; i < 16; ++i)
        EXPECT_LT(o.times[i - 1], o.times[i]);
}

TEST(MathGradient, FloatEvaluatorsFollowTheModeAndKeepFullPrecision)
{
    Gradient g;
    const GradientColorKey colors[2] = {ColorKey(1, 0, 0, 0.0f), ColorKey(0, 0, 1, 1.0f)};
    g.SetColorKeys(colors, 2);
    const float times[4] = {0.0f, 0.5f, 1.0f, 1.5f};
    ColorRGBAf out[4];
    g.Evaluate4(times, out);
    EXPECT_FLOAT_EQ(0.5f, out[1].r);
    EXPECT_FLOAT_EQ(0.0f, out[1].g);
    EXPECT_FLOAT_EQ(0.5f, out[1].b);
    EXPECT_EQ(1.0f, out[1].a);
    EXPECT_EQ(ColorRGBAf(0, 0, 1, 1), out[3]); // past the last key: the last key
    g.SetMode(kGradientModeFixed);
    g.Evaluate4(times, out);
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), out[0]); // at the first key: the first key
    EXPECT_EQ(ColorRGBAf(0, 0, 1, 1), out[1]);
    EXPECT_EQ(ColorRGBAf(0, 0, 1, 1), out[2]);
    // The explicit routines ignore the mode.
    g.EvaluateBlend4(times, out);
    EXPECT_FLOAT_EQ(0.5f, out[1].r);
    ColorRGBA32 bytes[4];
    g.EvaluateBlend4Color32(times, bytes);
    EXPECT_EQ(ColorRGBA32(128, 0, 128, 255), bytes[1]);
    // The mode is set to the opposite of the routine called next, so stepping can only come from
    // the explicit routine itself.
    g.SetMode(kGradientModeBlend);
    g.EvaluateFixed4Color32(times, bytes);
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), bytes[1]);
    // Any mode other than blend steps.
    g.SetMode(7);
    g.Evaluate4Color32(times, bytes);
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), bytes[1]);
}

// Stored data may hold key counts the setters never make: fewer than two keys of a kind leave
// its channels at 1.0, more than eight count as eight.
TEST(MathGradient, KeyCountsOutsideTheUsableRange)
{
    struct Case
    {
        const char* name;
        uint8_t colorKeys;
        uint8_t alphaKeys;
        ColorRGBA32 expected;
    };
    const Case cases[] = {
        {"no colour keys", 0, 2, ColorRGBA32(255, 255, 255, 0)},
        {"one colour key", 1, 2, ColorRGBA32(255, 255, 255, 0)},
        {"one alpha key", 2, 1, ColorRGBA32(0, 51, 0, 255)},
        {"no keys at all", 0, 0, ColorRGBA32(255, 255, 255, 255)},
        {"past eight keys", 200, 200, ColorRGBA32(0, 51, 0, 0)},
    };
    for (const Case& c : cases)
    {
        Gradient g;
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
        {
            // All entries hold the same colour, green 0.2 * 255 = 51 with alpha 0, so the result
            // shows which channels came from keys and which stayed at 1.0, that is 255.
            g.m_Keys[i] = ColorRGBAf(0.0f, 0.2f, 0.0f, 0.0f);
            // The last time is 7 * 9000 = 63000, which fits 16 bits and lies before 1.0, so the
            // second evaluation below is past even the eighth key.
            g.m_ColorTimes[i] = g.m_AlphaTimes[i] = static_cast<uint16_t>(i * 9000);
        }
        g.m_NumColorKeys = c.colorKeys;
        g.m_NumAlphaKeys = c.alphaKeys;
        for (int mode : {kGradientModeBlend, kGradientModeFixed})
        {
            g.SetMode(mode);
            EXPECT_EQ(c.expected, EvaluateAt(g, 0.5f)) << c.name << " mode " << mode;
            EXPECT_EQ(c.expected, EvaluateAt(g, 1.0f)) << c.name << " mode " << mode;
        }
    }
}

// Two keys at one time: the blend divides by at least 1e-6, so the step is taken whole instead
// of producing a division by zero.
TEST(MathGradient, BlendAcrossKeysAtTheSameTime)
{
    Gradient g;
    g.m_Keys[0] = ColorRGBAf(1, 0, 0, 1);
    g.m_Keys[1] = ColorRGBAf(0, 1, 0, 0);
    g.m_Keys[2] = ColorRGBAf(0, 0, 1, 0.5f);
    g.m_ColorTimes[0] = g.m_ColorTimes[1] = 32768;
    g.m_ColorTimes[2] = 65535;
    g.m_AlphaTimes[0] = g.m_AlphaTimes[1] = 32768;
    g.m_AlphaTimes[2] = 65535;
    g.m_NumColorKeys = g.m_NumAlphaKeys = 3;
    // Lane 1 is exactly the shared time: the distance past key 0 is 0, and 0 / 1e-6 is 0, so key 0
    // still applies. Lane 0 lies before the keys and lane 2 is NaN.
    const float times[4] = {0.0f, 32768.0f / 65535.0f, std::nanf(""), 1.0f};
    ColorRGBAf out[4];
    g.EvaluateBlend4(times, out);
    for (int lane = 0; lane < 3; ++lane)
    {
        EXPECT_TRUE(std::isfinite(out[lane].r) && std::isfinite(out[lane].a)) << lane;
        EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), out[lane]) << lane; // clamped to the first key
    }
    EXPECT_EQ(ColorRGBAf(0, 0, 1, 0.5f), out[3]);
}
