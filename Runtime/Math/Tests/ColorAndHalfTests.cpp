/*
 * Checks float-to-half conversion, colour temperature, the active colour space query and the
 * spherical-harmonics probe. The half tests compare FloatToHalf with HalfToDouble, a separate
 * exact decoder, and use FromBits to build NaN patterns. The probe tests use hand-computed
 * numbers, partly from coefficients equal to their own index, so a misplaced one shows up. The
 * colour space query is shared state that outlives a test, so the test that sets it clears it
 * again.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"

namespace
{
// Copies the bits instead of converting the number, so a chosen NaN pattern can be built.
float FromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// Exact value of a half pattern, for round-trip checks.
double HalfToDouble(uint16_t h)
{
    const int sign = (h >> 15) ? -1 : 1;
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    if (exponent == 0)
        return sign * std::ldexp(mantissa, -24);
    if (exponent == 31)
        return mantissa ? std::nan("") : sign * std::numeric_limits<double>::infinity();
    // The 1024 is the implicit leading one. For 0x3C00 the exponent is 15 and the mantissa 0,
    // giving 1024 * 2^-10 = 1.
    return sign * std::ldexp(1024 + mantissa, exponent - 25);
}
} // namespace

TEST(MathHalf, EdgeValues)
{
    struct Case
    {
        float value;
        uint16_t expected;
    };
    // 1e-8 is less than half the smallest denormal, so it rounds to zero, but the sign bit is kept
    // and -1e-8 becomes 0x8000.
    const Case cases[] = {
        {1.0f, 0x3C00},
        {-1.0f, 0xBC00},
        {65504.0f, 0x7BFF},
        {65519.0f, 0x7BFF}, // still rounds down to the largest half
        {65520.0f, 0x7C00}, // rounds up into infinity
        {1e6f, 0x7C00},
        {-1e6f, 0xFC00},
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
        {1e-8f, 0x0000},
        {-1e-8f, 0x8000},
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {6.1035156e-05f, 0x0400}, // smallest normal half
        {5.9604645e-08f, 0x0001}, // smallest denormal half
        {0.5f, 0x3800},
        {0.1f, 0x2E66},
        {3.14159265f, 0x4248},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FloatToHalf(c.value)) << c.value;
}

TEST(MathHalf, NaNStaysNaN)
{
    // 0x7F800001 has just its lowest mantissa bit set, which is lost when the mantissa is cut to
    // ten bits. Without special handling the result would be 0x7C00, infinity.
    for (uint32_t bits : {0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0x7FFFFFFFu})
    {
        const uint16_t h = FloatToHalf(FromBits(bits));
        EXPECT_EQ(0x7C00, h & 0x7C00) << std::hex << bits;
        EXPECT_NE(0, h & 0x3FF) << std::hex << bits;
        EXPECT_EQ((bits >> 16) & 0x8000, h & 0x8000u);
    }
    // A quiet NaN gives a quiet half NaN.
    EXPECT_NE(0, FloatToHalf(std::numeric_limits<float>::quiet_NaN()) & 0x200);
}

TEST(MathHalf, EveryHalfValueRoundTripsAndRoundingIsToNearest)
{
    InitFloatToHalfTable(); // restoring the table leaves it as it was
    // Runs through the finite non-negative patterns; the negative ones are covered by negating f.
    // Each half is exact as a float, so the conversion must return the same pattern.
    for (uint32_t h = 0; h < 0x7C00; ++h)
    {
        const float f = static_cast<float>(HalfToDouble(static_cast<uint16_t>(h)));
        ASSERT_EQ(h, FloatToHalf(f)) << h;
        ASSERT_EQ(h | 0x8000u, FloatToHalf(-f)) << h;
        // The largest finite half has no finite neighbour above it; its rounding limit is in the
        // edge values.
        if (h + 1 < 0x7C00)
        {
            // Just below the midpoint to the next half rounds down, just above rounds up.
            const double mid =
                (HalfToDouble(static_cast<uint16_t>(h)) + HalfToDouble(static_cast<uint16_t>(h + 1))) / 2.0;
            // nextafter moves by a single float step, so these are the closest floats on each side
            // of the midpoint. The exact tie is not checked here.
            ASSERT_EQ(h, FloatToHalf(std::nextafter(static_cast<float>(mid), 0.0f))) << h;
            ASSERT_EQ(h + 1, FloatToHalf(std::nextafter(static_cast<float>(mid), 1e9f))) << h;
        }
    }
}

TEST(MathColor, ColorTemperatureClampsItsRange)
{
    EXPECT_EQ(CorrelatedColorTemperatureToRGB(1000.0f), CorrelatedColorTemperatureToRGB(500.0f));
    EXPECT_EQ(CorrelatedColorTemperatureToRGB(40000.0f), CorrelatedColorTemperatureToRGB(50000.0f));
    const ColorRGBAf warm = CorrelatedColorTemperatureToRGB(2000.0f);
    EXPECT_EQ(1.0f, warm.r);
    EXPECT_GT(warm.g, warm.b);
    const ColorRGBAf cold = CorrelatedColorTemperatureToRGB(15000.0f);
    EXPECT_EQ(1.0f, cold.b);
    EXPECT_LT(cold.r, cold.g);
    // Around daylight all channels are near white; the upper formulas apply from 6570 K on.
    const ColorRGBAf day = CorrelatedColorTemperatureToRGB(6570.0f);
    EXPECT_GT(day.r, 0.95f);
    EXPECT_GT(day.g, 0.95f);
    EXPECT_GT(day.b, 0.95f);
    // Includes temperatures outside the clamped range and NaN. A NaN channel would fail both
    // comparisons below, so the result must be a real colour even then.
    for (float k : {0.0f, 800.0f, 3000.0f, 6500.0f, 6600.0f, 10000.0f, 40000.0f, std::nanf("")})
    {
        const ColorRGBAf c = CorrelatedColorTemperatureToRGB(k);
        for (float channel : {c.r, c.g, c.b})
        {
            EXPECT_GE(channel, 0.0f) << k;
            EXPECT_LE(channel, 1.0f) << k;
        }
        EXPECT_EQ(1.0f, c.a);
    }
}

TEST(MathColor, ActiveColorSpaceComesFromTheRegisteredQuery)
{
    EXPECT_EQ(-1, GetActiveColorSpace());
    SetActiveColorSpaceQuery([] { return 1; });
    EXPECT_EQ(1, GetActiveColorSpace());
    // Clearing the query restores the state the first check relies on: without a registered query
    // the result is -1.
    SetActiveColorSpaceQuery(nullptr);
    EXPECT_EQ(-1, GetActiveColorSpace());
}

TEST(MathSphericalHarmonics, DirectionalLightAlongZ)
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    sh.AddDirectionalLight(Vector3f(0, 0, 1), ColorRGBAf(1, 1, 1, 1));
    const double pi = 3.14159265358979;
    for (int ch = 0; ch < 3; ++ch)
    {
        // The basis constant times the band weight is 1 / (4 pi) for the constant term and 1 / (2
        // pi) for the z term, each scaled by 2.956793.
        EXPECT_NEAR(2.956793 / (4 * pi), sh.GetCoefficient(ch, 0), 1e-6);
        EXPECT_NEAR(2.956793 / (2 * pi), sh.GetCoefficient(ch, 2), 1e-6);
        EXPECT_NEAR(0.9461747 * (2.0 / 3.0) * 0.07884789 * 2.956793, sh.GetCoefficient(ch, 6), 1e-6);
        // The remaining terms each contain x or y and vanish for a light along z.
        for (int k : {1, 3, 4, 5, 7, 8})
            EXPECT_EQ(0.0f, std::fabs(sh.GetCoefficient(ch, k))) << k;
    }
}

TEST(MathSphericalHarmonics, AmbientWeightedSumsAndShaderConstants)
{
    SphericalHarmonicsL2 a, b;
    a.SetZero();
    b.SetZero();
    a.AddAmbient(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(0.5f, a.GetCoefficient(0, 0));
    EXPECT_EQ(0.25f, a.GetCoefficient(1, 0));
    EXPECT_EQ(1.0f, a.GetCoefficient(2, 0));
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        b.sh[i] = static_cast<float>(i);
    SphericalHarmonicsL2 sum = a;
    sum += b;
    EXPECT_EQ(0.5f, sum.GetCoefficient(0, 0));
    // Coefficient 1 of green is at position 1 * 9 + 1 = 10, where b holds 10 and a holds 0.
    EXPECT_EQ(10.0f, sum.GetCoefficient(1, 1));
    EXPECT_EQ(19.0f, sum.GetCoefficient(2, 0));
    sum = a;
    sum.AddWeighted(b, 0.5f);
    // Green's constant term: 0.25 from the ambient colour plus half of 9.
    EXPECT_EQ(4.75f, sum.GetCoefficient(1, 0));
    EXPECT_EQ(10.0f, sum.GetCoefficient(2, 0));
    EXPECT_EQ(13.0f, sum.GetCoefficient(2, 8));
    EXPECT_TRUE(sum != a);

    Vector4f v[7];
    b.GetShaderConstants(v);
    // Red coefficients 0..8 are 0..8, green 9..17, blue 18..26.
    EXPECT_EQ(Vector4f(3, 1, 2, 0 - 6), v[0]);
    EXPECT_EQ(Vector4f(12, 10, 11, 9 - 15), v[1]);
    EXPECT_EQ(Vector4f(4, 5, 18, 7), v[3]);
    // Blue's coefficients 4 to 7 are 22 to 25; the third is tripled, 3 * 24 = 72.
    EXPECT_EQ(Vector4f(22, 23, 72, 25), v[5]);
    EXPECT_EQ(Vector4f(8, 17, 26, 1), v[6]);
}

TEST(MathSphericalHarmonics, ProbeConstantsFromAPropertySheet)
{
    Vector4f out[7];
    GetProbeShaderConstants(nullptr, out);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(Vector4f(0, 0, 0, 0), out[k]);
    EXPECT_EQ(Vector4f(0, 0, 0, 1), out[6]);

    // Three vector entries: SHC (built-in 74), a non-built-in name, and SHAr whose offset
    // points past the data.
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const int32_t nameIDs[3] = {(1 << 30) | 74, 74, (1 << 30) | 68};
    // The low 20 bits of the first descriptor give offset 16, the values 5 to 8; its upper bits
    // must be ignored. The second would replace them with 1 to 4 if its name were accepted. The
    // third starts at byte 20 of 32, leaving 12 of the 16 bytes needed.
    const uint32_t descriptors[3] = {0xABC00010u, 0, 20};
    ProbeVectorProperties sheet{nameIDs, descriptors, 0, 3, reinterpret_cast<const uint8_t*>(values), sizeof(values)};
    GetProbeShaderConstants(&sheet, out);
    EXPECT_EQ(Vector4f(5, 6, 7, 8), out[6]);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(Vector4f(0, 0, 0, 0), out[k]) << k;
    EXPECT_STREQ("tevra_SHC", kProbeShaderVectorNames[6]);
    EXPECT_STREQ("tevra_SHAr", kProbeShaderVectorNames[0]);
}
