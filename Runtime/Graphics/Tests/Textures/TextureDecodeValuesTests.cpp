// The decode vectors of encoded textures, the fixed sets of legacy formats, what a texture
// reports when it is bound, and the stored sampler state in both of its versions.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Graphics/Textures/TextureBindingInfo.h"
#include "Runtime/Graphics/Textures/TextureDecodeValues.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// sRGB to linear as the decode rules define it, for the expected values.
double ToLinear(double v)
{
    // The curve has a straight part near zero: 0.02 becomes 0.02 / 12.92, about 0.00155.
    if (v <= 0.04045)
        return v / 12.92;
    // Between the straight part and 1 this is the standard sRGB curve; 0.5 becomes about 0.214.
    if (v < 1.0)
        return std::pow((v + 0.055) / 1.055, 2.4);
    if (v == 1.0)
        return 1.0;
    // Above 1 a plain power of 2.2 takes over, which turns 2 into about 4.5948 and 5 into about
    // 34.493.
    return std::pow(v, 2.2);
}

// The tolerance is absolute and applies to each component separately; the intensity cases loosen
// it to 1e-4.
void ExpectVector(const Vector4f& actual, double x, double y, double z, double w, double tolerance = 1e-5)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
    EXPECT_NEAR(actual.w, w, tolerance);
}

// Lets the tests pass raw numbers, including ones that are not valid formats.
TextureFormat TF(uint32_t value)
{
    return static_cast<TextureFormat>(value);
}
} // namespace

TEST(TextureDecodeValues, HDRDecodeByUsageModeAndColorSpace)
{
    // The flag picks the linear form of the multiplier. Modes 2, 5 and 9 go from 5 to 34.493 and
    // also change the exponent in y from 1 to 2.2; modes 1 and 7 go from 2 to 4.5948 with y kept
    // at 1. Mode 4 ignores the flag and is marked by -1 in z. Modes 0, 3, 6 and the out-of-range
    // -1 give the neutral vector 1, 1, 0, 0.
    const struct
    {
        int mode, flag;
        float x, y, z, w;
    } cases[] = {
        {2, 0, 5, 1, 0, 1},
        {5, 0, 5, 1, 0, 1},
        {9, 0, 5, 1, 0, 1},
        {2, 1, 34.493244f, 2.2f, 0, 1},
        {5, 1, 34.493244f, 2.2f, 0, 1},
        {9, 1, 34.493244f, 2.2f, 0, 1},
        {1, 0, 2, 1, 0, 0},
        {7, 0, 2, 1, 0, 0},
        {1, 1, 4.594794f, 1, 0, 0},
        {7, 1, 4.594794f, 1, 0, 0},
        {4, 0, 2, 1, -1, 0},
        {4, 1, 2, 1, -1, 0},
        {0, 0, 1, 1, 0, 0},
        {0, 1, 1, 1, 0, 0},
        {3, 1, 1, 1, 0, 0},
        {6, 1, 1, 1, 0, 0},
        {-1, 0, 1, 1, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " flag " << c.flag);
        ExpectVector(GetTextureHDRDecodeValues(c.mode, c.flag), c.x, c.y, c.z, c.w);
        // At intensity 1 the scaled vector is the same, in either colour space where it applies.
        ExpectVector(GetTextureDecodeValues(c.mode, c.flag, c.flag, 1.0f), c.x, c.y, c.z, c.w, 1e-4);
    }
    // The constants are the linear forms of 5 and 2.
    EXPECT_NEAR(34.493244, ToLinear(5.0), 1e-4);
    // Ties the literals in the table to the curve, since 2 to the power 2.2 is 4.594794.
    EXPECT_NEAR(4.594794, ToLinear(2.0), 1e-5);
}

TEST(TextureDecodeValues, ScaledByIntensity)
{
    // In mode 9 the space converts the intensity and the flag picks the constant: 0.214 * 34.493
    // is about 7.383, while space 0 gives 0.5 * 5 = 2.5. Modes 1 and 7 multiply first and convert
    // the product when the flag is set: 0.6 * 2 = 1.2, then 1.2 to the power 2.2 is about 1.4935.
    // Converting 0.6 alone and scaling by 4.5948 would give about 1.463. Mode 0 returns the
    // intensity itself, converted in space 1. Modes 3 and 4 ignore it.
    const struct
    {
        int mode, flag, space;
        float intensity;
        double x, y, z, w;
    } cases[] = {
        {9, 1, 1, 0.5f, ToLinear(0.5) * 34.493244, 2.2, 0, 1}, // about 7.383
        {9, 0, 1, 0.5f, ToLinear(0.5) * 5, 1, 0, 1},
        {9, 0, 0, 0.5f, 2.5, 1, 0, 1},
        {1, 1, 1, 0.6f, std::pow(1.2, 2.2), 1, 0, 0}, // about 1.4935
        {1, 0, 1, 0.6f, 1.2, 1, 0, 0},
        {7, 1, 1, 0.3f, ToLinear(0.6), 1, 0, 0},
        {0, 0, 1, 0.5f, ToLinear(0.5), 1, 0, 0},
        {0, 0, 0, 0.5f, 0.5, 1, 0, 0},
        {0, 0, 1, 0.02f, 0.02 / 12.92, 1, 0, 0},
        {4, 1, 1, 0.25f, 2, 1, -1, 0},
        {3, 1, 1, 0.25f, 1, 1, 0, 0},
        {3, 0, 0, 7.0f, 1, 1, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " flag " << c.flag << " space " << c.space
                                        << " intensity " << c.intensity);
        ExpectVector(GetTextureDecodeValues(c.mode, c.flag, c.space, c.intensity), c.x, c.y, c.z, c.w, 1e-4);
    }
    // These two numbers are written out, so a mistake in ToLinear, which the table relies on,
    // could not hide itself here.
    EXPECT_NEAR(7.383, GetTextureDecodeValues(9, 1, 1, 0.5f).x, 1e-3);
    EXPECT_NEAR(1.4935, GetTextureDecodeValues(1, 1, 1, 0.6f).x, 1e-4);
}

TEST(LegacyTextureFormatSets, MembershipByValue)
{
    // Every value from 0 to 75, the CPU image formats and a few far ones, against the sets.
    auto in = [](uint32_t v, std::initializer_list<std::pair<uint32_t, uint32_t>> ranges)
    {
        // Both ends of a range belong to it, so {6, 6} holds the single value 6.
        for (const auto& range : ranges)
            if (v >= range.first && v <= range.second)
                return true;
        return false;
    };
    std::vector<uint32_t> values;
    for (uint32_t v = 0; v <= 75; ++v)
        values.push_back(v);
    // 1000 and 1002 are valid while their neighbours 1001 and 1003 are not; 0xFFFFFFFF is the
    // largest 32-bit value and must fall outside all the sets.
    for (uint32_t v : {1000u, 1001u, 1002u, 1003u, 4096u, 0xFFFFFFFFu})
        values.push_back(v);
    for (uint32_t v : values)
    {
        SCOPED_TRACE(v);
        const TextureFormat format = TF(v);
        EXPECT_EQ(in(v, {{1, 34}, {41, 53}, {62, 71}, {1000, 1000}, {1002, 1002}}), IsValidTextureFormat(format));
        // The HDR set is the half and float sets below joined together, plus 22, 24 and 66 to 71.
        EXPECT_EQ(in(v, {{6, 6}, {15, 20}, {22, 24}, {66, 71}}), IsHDRTextureFormat(format));
        EXPECT_EQ(in(v, {{15, 17}}), IsHalfTextureFormat(format));
        EXPECT_EQ(in(v, {{6, 6}, {18, 20}, {23, 23}}), IsFloatTextureFormat(format));
        EXPECT_EQ(in(v, {{1, 2},
                         {4, 6},
                         {11, 14},
                         {17, 17},
                         {20, 20},
                         {25, 25},
                         {29, 29},
                         {31, 31},
                         {33, 33},
                         {46, 53},
                         {65, 71}}),
                  HasAlphaTextureFormat(format));
        // 1 is also the answer for values that are not valid formats, such as 0. The ranges below
        // do not overlap, so the order of the tests does not matter.
        uint32_t minimum = 1;
        if (in(v, {{30, 31}}))
            minimum = 16;
        else if (in(v, {{32, 33}}))
            minimum = 8;
        else if (in(v, {{10, 12}, {24, 29}, {34, 34}, {41, 47}, {64, 65}}))
            minimum = 4;
        EXPECT_EQ(minimum, GetTextureFormatMinimumSize(format));
        // Only 28, 29, 64 and 65 map to another format; any other value must come back unchanged,
        // valid or not.
        TextureFormat uncrunched = format;
        if (v == 28)
            uncrunched = kTexFormatDXT1;
        else if (v == 29)
            uncrunched = kTexFormatDXT5;
        else if (v == 64)
            uncrunched = kTexFormatETC_RGB4;
        else if (v == 65)
            uncrunched = kTexFormatETC2_RGBA8;
        EXPECT_EQ(uncrunched, GetUncrunchedTextureFormat(format));
        // The deprecated values 54 to 59 move down by 6 to 48 to 53, so 54 becomes 48; all others
        // stay as they are.
        EXPECT_EQ(in(v, {{54, 59}}) ? TF(v - 6) : format, UpgradeDeprecatedTextureFormat(format));
    }
    // Lists the gaps one by one, apart from the ranges above. 54 to 59 count as invalid until they
    // are upgraded.
    for (uint32_t v : {0u, 35u, 36u, 37u, 38u, 39u, 40u, 54u, 55u, 56u, 57u, 58u, 59u, 60u, 61u, 1001u})
        EXPECT_FALSE(IsValidTextureFormat(TF(v))) << v;
    // ASTC is block-compressed, yet its minimum is 1 and not the block width of 4.
    EXPECT_EQ(1u, GetTextureFormatMinimumSize(kTexFormatASTC_4x4));
    EXPECT_EQ(4u, GetTextureFormatMinimumSize(kTexFormatETC2_RGBA8));
    EXPECT_EQ(16u, GetTextureFormatMinimumSize(kTexFormatPVRTC_RGBA2));
    EXPECT_EQ(kTexFormatETC2_RGBA8, GetUncrunchedTextureFormat(kTexFormatETC2_RGBA8));
    EXPECT_EQ(kTexFormatASTC_12x12, UpgradeDeprecatedTextureFormat(TF(59)));
}

// Built-in resource files (their own option bit) keep their texture pixels; only the option
// that asks for descriptions alone leaves them out.
TEST(TextureTransferPixels, OnlyTheWithoutPixelsOptionLeavesPixelsOut)
{
    EXPECT_TRUE(TransferWantsTexturePixels(0u));
    EXPECT_TRUE(TransferWantsTexturePixels(kTransferBuiltinResourceFile));
    // With all the other bits set the pixels are still wanted, so one bit alone decides the
    // answer.
    EXPECT_TRUE(TransferWantsTexturePixels(~uint32_t(kTransferWithoutTexturePixels)));
    EXPECT_FALSE(TransferWantsTexturePixels(kTransferWithoutTexturePixels));
    EXPECT_FALSE(TransferWantsTexturePixels(kTransferFileReferences | kTransferBuiltinResourceFile |
                                            kTransferWithoutTexturePixels));
}

namespace
{
// Adds nothing to the base fixture; TEST_F needs a class that carries the suite's name.
class TextureBindingInfo : public TextureDeviceTest
{
};
} // namespace

TEST_F(TextureBindingInfo, ATextureReportsItsBindingAndDecodeVector)
{
    ShaderTextureBindingSnapshot binding;
    // 77 and 5 are markers: the null texture must reset the ID to 0 and leave the dimension at 77.
    binding.dimension = 77;
    binding.textureID = 5;
    FillTextureBindingInfo(binding, nullptr, false);
    EXPECT_EQ(0u, binding.textureID);
    EXPECT_EQ(77, binding.dimension) << "nothing else written without a texture";

    SizedTestTexture* texture = MakeTexture(128, 32, 1);
    texture->dimension = 3;
    // 9 selects the decode mode that gives 5 or 34.493. The stored colour space stays 1 in both
    // rounds below, so the change of vector comes from the active colour space alone.
    texture->SetLightmapFormat(9);
    texture->SetStoredColorSpace(1);
    // The query is global and is put back at the end. Only EXPECT checks lie in between, and they
    // do not leave the test early, so a failed check cannot skip that step.
    const ActiveColorSpaceQuery saved = GetActiveColorSpaceQuery();
    for (int space : {0, 1})
    {
        SCOPED_TRACE(space);
        if (space == 1)
            SetActiveColorSpaceQuery([] { return 1; });
        else
            SetActiveColorSpaceQuery([] { return 0; });
        // Both values of the last argument must report the same binding for this texture.
        for (bool ownID : {false, true})
        {
            FillTextureBindingInfo(binding, texture, ownID);
            EXPECT_EQ(texture->GetTextureID(), binding.textureID);
            EXPECT_EQ(3, binding.dimension);
            EXPECT_EQ(0, binding.descriptor);
            EXPECT_EQ(0, binding.multisampled);
            // The last two entries are the width and height in pixels; the first two are 1 for
            // this texture, not 1/128 and 1/32.
            EXPECT_EQ(1.0f, binding.texelSize[0]);
            EXPECT_EQ(1.0f, binding.texelSize[1]);
            EXPECT_EQ(128.0f, binding.texelSize[2]);
            EXPECT_EQ(32.0f, binding.texelSize[3]);
            EXPECT_NEAR(space == 1 ? 34.493244f : 5.0f, binding.hdrDecode[0], 1e-5);
            EXPECT_EQ(space == 1 ? 2.2f : 1.0f, binding.hdrDecode[1]);
        }
    }
    SetActiveColorSpaceQuery(saved);
}
