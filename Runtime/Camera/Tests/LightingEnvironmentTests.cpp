// The environment the GI kit lights from: flat and gradient ambient sources as linear cube faces,
// and the environment hash that tells a changed source.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox/SkyboxProcessor.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Utilities/SpookyV2.h"

namespace
{
// Each test works on its own RenderSettings: SetUp creates it and TearDown destroys it, so an
// ambient mode or colour set in one test can't reach the next.
class LightingEnvironmentTest : public testing::Test
{
protected:
    void SetUp() override { m_Settings = CreateObjectFromCode<RenderSettings>(); }
    void TearDown() override { DestroySingleObject(m_Settings); }
    RenderSettings* m_Settings = nullptr;
};
} // namespace

TEST_F(LightingEnvironmentTest, FlatSkyFillsEveryTexelWithItsLinearColour)
{
    m_Settings->SetAmbientMode(3);
    m_Settings->SetAmbientColors(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.25f), ColorRGBAf(), ColorRGBAf());
    // Six faces of 8 x 8 texels with four floats each, 1536 in all. The -1 fill is a value no
    // colour here gives, so a texel that was skipped fails the loop below.
    std::vector<float> faces(6 * 8 * 8 * 4, -1.0f);
    ASSERT_TRUE(ProcessSkybox(m_Settings, 8, faces.data()));
    for (size_t i = 0; i < faces.size(); i += 4)
    {
        // The sRGB curve turns 0.5 into ((0.5 + 0.055) / 1.055)^2.4 = 0.21404114. Alpha is not a
        // colour and stays 0.25.
        ASSERT_FLOAT_EQ(0.21404114f, faces[i]) << i;
        ASSERT_FLOAT_EQ(0.21404114f, faces[i + 2]) << i;
        ASSERT_EQ(0.25f, faces[i + 3]) << i;
    }
    EXPECT_FALSE(ProcessSkybox(m_Settings, 8, nullptr));
}

TEST_F(LightingEnvironmentTest, GradientFacesTakeSkyGroundAndEquator)
{
    m_Settings->SetAmbientMode(1);
    m_Settings->SetAmbientColors(ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1));
    const int32_t r = 2;
    std::vector<float> faces(6 * r * r * 4, -1.0f);
    ASSERT_TRUE(ProcessSkybox(m_Settings, r, faces.data()));
    // Pairs a face with the one channel that is lit there: face 2 takes the sky's red, face 3 the
    // ground's blue and the four side faces the equator's green. Zeros and ones are the same in
    // sRGB and linear, so exact comparison works.
    const struct
    {
        int face;
        int channel;
    } lit[] = {{0, 1}, {1, 1}, {2, 0}, {3, 2}, {4, 1}, {5, 1}};
    // Looks at the first texel of a face. A face is 2 * 2 * 4 = 16 floats long, so face 3 starts
    // at float 48.
    for (const auto& f : lit)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(c == f.channel ? 1.0f : 0.0f, faces[size_t(f.face) * r * r * 4 + c]) << f.face;
    EXPECT_EQ(1.0f, faces[3]);
}

TEST_F(LightingEnvironmentTest, EnvironmentHashFollowsTheSource)
{
    // Flat and black: only the mode and the constant, from (0, 0).
    m_Settings->SetAmbientMode(3);
    m_Settings->SetAmbientColors(ColorRGBAf(0, 0, 0, 1), ColorRGBAf(), ColorRGBAf());
    uint64_t h1 = 0;
    uint64_t h2 = 0;
    const float mode = 3.0f;
    const uint32_t constant = 0x0C02D526;
    // h1 and h2 are both seed and result, so the second call continues from the first and the
    // order of the two matters. The mode goes in as the four bytes of a float, not as an integer.
    SpookyHash::Hash128(&mode, 4, &h1, &h2);
    SpookyHash::Hash128(&constant, 4, &h1, &h2);
    EXPECT_EQ(Hash128(h1, h2), GetEnvironmentHash(m_Settings));

    const Hash128 black = GetEnvironmentHash(m_Settings);
    m_Settings->SetAmbientColors(ColorRGBAf(0.5f, 0, 0, 1), ColorRGBAf(), ColorRGBAf());
    const Hash128 red = GetEnvironmentHash(m_Settings);
    EXPECT_NE(black, red);
    // The colours stay as they were, so only the mode can make this hash differ.
    m_Settings->SetAmbientMode(1);
    EXPECT_NE(red, GetEnvironmentHash(m_Settings));
}
