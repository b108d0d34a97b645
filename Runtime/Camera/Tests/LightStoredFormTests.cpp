// A light's stored form: round trips through the plain reader in both byte orders and through
// its own tree, and a table of damaged inputs that must end in a refusal or in settings within
// their ranges, never a crash.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/StoredFormDamages.h"
#include "Runtime/Testing/UnloadTestFixture.h"

namespace
{
// Sends a light through its own VirtualTransfer with different transfer objects: a writer makes
// the bytes, a generator makes the tree that describes them, and the plain or the tree-driven
// reader fills a second light that is compared with the first. These flags go to all of them,
// since writer, tree and reader must agree on which fields are stored. The second fixture builds
// on the first and alters only the version in the tree, so that current bytes pass through the
// conversions for old data.
constexpr uint32_t kLightStoredFields = kTransferNoHierarchyLinks;

class LightStoredFormRoundTest : public UnloadTestFixture
{
protected:
    // The light is reset before anything is read into it, so a read that stops early leaves reset
    // values behind and not uninitialised ones.
    Light* NewLight()
    {
        Light* light = Make<Light>(false);
        light->Reset();
        return light;
    }
    // Every value lies inside the ranges checked by ExpectWithinRanges, so a difference after
    // reading points to the transfer and not to a clamp.
    Light& Configured()
    {
        Light* light = NewLight();
        light->SetType(kLightSpot);
        light->SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.75f));
        light->SetIntensity(2.5f);
        light->SetRange(12.0f);
        light->SetSpotAngle(60.0f);
        light->SetRenderMode(1);
        light->SetShadowStrength(0.5f);
        light->SetColorTemperature(4000.0f);
        return *light;
    }
    // Floats are compared exactly, because a round trip stores their bits. Culling mask, bake type
    // and area size are not set by Configured; they still help to reveal a reader that has slipped
    // out of step with the bytes.
    static void ExpectSameSettings(const SharedLightData& a, const SharedLightData& b)
    {
        EXPECT_EQ(a.m_Type, b.m_Type);
        EXPECT_EQ(a.m_Color, b.m_Color);
        EXPECT_EQ(a.m_Intensity, b.m_Intensity);
        EXPECT_EQ(a.m_Range, b.m_Range);
        EXPECT_EQ(a.m_SpotAngle, b.m_SpotAngle);
        EXPECT_EQ(a.m_InnerSpotAngle, b.m_InnerSpotAngle);
        EXPECT_EQ(a.m_RenderMode, b.m_RenderMode);
        EXPECT_EQ(a.m_Shadows.m_Strength, b.m_Shadows.m_Strength);
        EXPECT_EQ(a.m_ColorTemperature, b.m_ColorTemperature);
        EXPECT_EQ(a.m_CullingMask, b.m_CullingMask);
        EXPECT_EQ(a.m_BakingOutput.lightmapBakeType, b.m_BakingOutput.lightmapBakeType);
        EXPECT_EQ(a.m_AreaSize.x, b.m_AreaSize.x);
    }
    // Each float check is written as a comparison that must hold, so NaN fails it. An infinite
    // range or intensity would pass, as neither has an upper bound here.
    static void ExpectWithinRanges(const SharedLightData& d, const char* what)
    {
        EXPECT_TRUE(d.m_Type >= 0 && d.m_Type <= 4) << what;
        EXPECT_TRUE(d.m_RenderMode >= 0 && d.m_RenderMode <= 2) << what;
        EXPECT_TRUE(d.m_BakingOutput.occlusionMaskChannel >= -1 && d.m_BakingOutput.occlusionMaskChannel <= 3) << what;
        EXPECT_TRUE(d.m_SpotAngle >= 1.0f && d.m_SpotAngle <= 179.0f) << what;
        EXPECT_TRUE(d.m_Range >= 0.0f) << what;
        EXPECT_TRUE(d.m_Intensity >= 0.0f) << what;
        EXPECT_TRUE(d.m_Shadows.m_Strength >= 0.0f && d.m_Shadows.m_Strength <= 1.0f) << what;
        EXPECT_TRUE(d.m_Lightmapping == 1 || d.m_Lightmapping == 2 || d.m_Lightmapping == 4) << what;
    }
};

TEST_F(LightStoredFormRoundTest, PlainReaderInBothByteOrders)
{
    Light& light = Configured();
    // Writer and reader get the same order flag; the second round therefore swaps on both sides
    // and must end in the same values.
    for (uint32_t order : {0u, uint32_t(kTransferSwapEndian)})
    {
        BinaryWrite writer(kLightStoredFields | order);
        light.VirtualTransfer(writer);
        ASSERT_FALSE(writer.HasError());
        Light* read = NewLight();
        BinaryRead reader(writer.GetData(), writer.GetSize(), kLightStoredFields | order);
        read->VirtualTransfer(reader);
        EXPECT_FALSE(reader.HasError()) << order;
        // Reading must end exactly at the last byte. This catches a field that is written but not
        // read, even one ExpectSameSettings does not compare.
        EXPECT_EQ(reader.GetPosition(), writer.GetSize()) << order;
        ExpectSameSettings(read->GetLightData(), light.GetLightData());
    }
}

TEST_F(LightStoredFormRoundTest, OwnTreeReadsWhatThePlainWriterWrote)
{
    Light& light = Configured();
    TypeTree tree;
    // The tree is recorded from the same transfer function that writes the bytes, so its layout
    // matches them field by field.
    TypeTreeGenerate generate(tree, kLightStoredFields);
    light.VirtualTransfer(generate);
    BinaryWrite writer(kLightStoredFields);
    light.VirtualTransfer(writer);
    Light* read = NewLight();
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize(), kLightStoredFields);
    read->VirtualTransfer(reader);
    ExpectSameSettings(read->GetLightData(), light.GetLightData());
}

TEST_F(LightStoredFormRoundTest, DamagedInputIsRefusedOrRepaired)
{
    Light& light = Configured();
    BinaryWrite writer(kLightStoredFields);
    light.VirtualTransfer(writer);
    // A copy of the intact bytes: each damage starts from it afresh, and its length later tells
    // whether bytes were removed.
    const std::vector<uint8_t> good(writer.GetData(), writer.GetData() + writer.GetSize());
    const StoredFormDamage damages[] = {
        kStoredFormEmpty,
        kStoredFormCutInHalf,
        kStoredFormLastByteGone,
        kStoredFormAllBytesFF,
        kStoredFormAllWordsNaN,
        kStoredFormAllWords7F,
    };
    for (const StoredFormDamage& damage : damages)
    {
        std::vector<uint8_t> bytes = good;
        damage.apply(bytes);
        Light* read = NewLight();
        BinaryRead reader(bytes.data(), bytes.size(), kLightStoredFields);
        // The order matters: read first, then let CheckConsistency bring the values into range,
        // then derive data from the repaired values. The ranges are checked only after all three.
        read->VirtualTransfer(reader);
        read->CheckConsistency();
        read->UpdateDerivedData();
        // Only a shortened input has to raise an error. Bytes overwritten at full length can still
        // be read as numbers, so for them the ranges below are the whole test.
        if (bytes.size() < good.size())
        {
            EXPECT_TRUE(reader.HasError()) << damage.what;
        }
        ExpectWithinRanges(read->GetLightData(), damage.what);
    }
}
// Bytes of the current layout read through a tree that claims an older version: the conversions
// of that version apply to what was read.
class LightOldVersionTest : public LightStoredFormRoundTest
{
protected:
    Light* ReadAsVersion(Light& light, int16_t version)
    {
        TypeTree tree;
        TypeTreeGenerate generate(tree, kLightStoredFields);
        light.VirtualTransfer(generate);
        // Node 0 is the root, the light itself. The version is changed after the tree is generated
        // and the bytes are written as usual, so only the claimed version differs.
        tree.GetNode(0).m_Version = version;
        BinaryWrite writer(kLightStoredFields);
        light.VirtualTransfer(writer);
        Light* read = NewLight();
        SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize(), kLightStoredFields);
        read->VirtualTransfer(reader);
        return read;
    }
};

TEST_F(LightOldVersionTest, ConversionsOfOlderVersions)
{
    Light& light = *NewLight();
    light.SetType(kLightRectangle);
    light.SetAreaSize(Vector2f(2, 4));
    light.SetIntensity(0.5f);
    light.SetSpotAngle(40.0f);
    light.SetColorTemperature(3000.0f);

    // Version 8: inner angle from the spot angle, temperature kept, rectangle range from intensity.
    const SharedLightData& v8 = ReadAsVersion(light, 8)->GetLightData();
    EXPECT_NEAR(v8.m_InnerSpotAngle, DefaultInnerSpotAngle(40.0f), 1e-5f);
    EXPECT_EQ(v8.m_ColorTemperature, 3000.0f);
    // The expected value fits 200 x intensity - 1 under the root: 200 x 0.5 - 1 = 99.
    EXPECT_NEAR(v8.m_Range, std::sqrt(99.0f) * 2.0f, 1e-4f);

    // Version 7: temperature back to its default.
    const SharedLightData& v7 = ReadAsVersion(light, 7)->GetLightData();
    // Version 8 kept the 3000 set above, so this pins the limit between the two versions.
    EXPECT_EQ(v7.m_ColorTemperature, 6570.0f);
    EXPECT_FALSE(v7.m_UseColorTemperature);

    // Version 5 in gamma space: intensity doubled (and the range follows the doubled value).
    const SharedLightData& v5 = ReadAsVersion(light, 5)->GetLightData();
    EXPECT_FLOAT_EQ(v5.m_Intensity, 1.0f);
    // Conversions add up, and their order counts: the intensity is doubled first, so the root
    // holds 200 x 1.0 - 1 = 199. The other order would leave 99.
    EXPECT_NEAR(v5.m_Range, std::sqrt(199.0f) * 2.0f, 1e-3f);

    // Version 2: cookie size from the spot angle.
    EXPECT_FLOAT_EQ(ReadAsVersion(light, 2)->GetLightData().m_CookieSize, 80.0f);

    // A faint old rectangle light reaches nothing rather than NaN.
    light.SetIntensity(0.001f);
    // 200 x 0.001 - 1 = -0.8 is negative, and its root would be NaN; the range has to be exactly
    // 0.
    EXPECT_EQ(ReadAsVersion(light, 8)->GetLightData().m_Range, 0.0f);
}
} // namespace
