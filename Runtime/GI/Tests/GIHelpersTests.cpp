// The GI system textures: what each kind is made as (name, format, usage mode, colour space,
// filter, clamp), zeroed and hidden, and the report for a kind nobody handles.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/GI/GIHelpers.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Makes the device sample shared-exponent RGB (graphics format 73) or not while it lives.
struct GIHelpersRGB9E5Caps
{
    // The whole usage word is saved before the body edits it, since members are initialised first.
    explicit GIHelpersRGB9E5Caps(bool samples)
        : saved(GetGraphicsCaps().formatUsage[73])
    {
        uint32_t& usage = GetGraphicsCaps().formatUsage[73];
        // Only the sampling bit changes; the format's other usages stay as the device reported
        // them.
        usage = samples ? (usage | (1u << kUsageSample)) : (usage & ~(1u << kUsageSample));
    }
    // Restoring in the destructor also covers a test that an ASSERT ends early, so the changed
    // caps don't reach the next test.
    ~GIHelpersRGB9E5Caps() { GetGraphicsCaps().formatUsage[73] = saved; }
    uint32_t saved;
};
} // namespace

TEST(BuildSystemTexture, EachKindHasItsNameFormatAndSampling)
{
    StartObjectModelForTests();
    // The caps must be set before the first texture is built, because the irradiance format
    // depends on them. Without sampling support irradiance falls back to RGBM in RGBA32, as the
    // third row expects.
    GIHelpersRGB9E5Caps caps(false);
    struct Case
    {
        int32_t kind;
        const char* name;
        TextureFormat format;
        int usageMode;
        int colourSpace;
        // True expects filter mode 0, false any other mode.
        bool point;
    };
    // Filtering doesn't follow from the colour space: the baked kind is filtered although it
    // shares colour space 1 with the point-sampled kinds. Baked albedo is the one row in ARGB32.
    const Case cases[] = {
        {kGISystemTextureCharting, "Tevra GI (6x4) Charting", kTexFormatRGBA32, 0, 1, true},
        {kGISystemTextureAlbedo, "Tevra GI (6x4) Albedo", kTexFormatRGBA32, 0, 1, true},
        {kGISystemTextureIrradiance, "Tevra GI (6x4) Irradiance RGBM", kTexFormatRGBA32, 9, 0, false},
        {kGISystemTextureDirectionality, "Tevra GI (6x4) Realtime Directionality", kTexFormatRGBA32, 0, 0, false},
        {kGISystemTextureBaked, "Tevra GI (6x4) Baked", kTexFormatRGBA32, 2, 1, false},
        {kGISystemTextureInputWorkspace, "Tevra GI (6x4) Input Workspace", kTexFormatRGBA32, 0, 1, true},
        {kGISystemTextureBakedAlbedo, "Tevra GI (6x4) Baked Albedo", kTexFormatARGB32, 0, 1, true},
        {kGISystemTextureBakedLightmapCulling, "Tevra GI (6x4) Baked Lightmap Culling", kTexFormatRGBA32, 0, 1, true},
    };
    for (const Case& c : cases)
    {
        // Width and height differ, so swapping them would show up in the name as 4x6.
        Texture2D* texture = BuildSystemTexture(6, 4, c.kind);
        // This has to be an ASSERT, as the lines below dereference the texture.
        ASSERT_NE(nullptr, texture) << c.name;
        EXPECT_EQ(std::string(c.name), texture->GetName());
        EXPECT_EQ(c.format, texture->GetTextureFormat()) << c.name;
        EXPECT_EQ(c.usageMode, texture->GetLightmapFormat()) << c.name;
        EXPECT_EQ(c.colourSpace, texture->GetStoredColorSpace()) << c.name;
        EXPECT_EQ(c.point, texture->GetSettings().m_FilterMode == 0) << c.name;
        EXPECT_EQ(1, texture->GetSettings().m_WrapU);
        EXPECT_EQ(1, texture->GetSettings().m_WrapV);
        EXPECT_EQ(61u, texture->GetHideFlags());
        const SharedTextureData* pixels = texture->GetSharedTextureData();
        ASSERT_NE(nullptr, pixels);
        // The check runs over the full data size, and ASSERT stops at the first non-zero byte
        // instead of reporting every one.
        for (uint64_t i = 0; i < pixels->GetDataSize(); ++i)
            ASSERT_EQ(0, pixels->GetData()[i]) << c.name << " byte " << i;
        // The test destroys each texture itself before building the next.
        DestroySingleObject(texture);
    }
}

TEST(BuildSystemTexture, IrradianceIsSharedExponentWhereTheDeviceSamplesIt)
{
    StartObjectModelForTests();
    GIHelpersRGB9E5Caps caps(true);
    Texture2D* texture = BuildSystemTexture(4, 4, kGISystemTextureIrradiance);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(std::string("Tevra GI (4x4) Irradiance RGB9e5"), texture->GetName());
    EXPECT_EQ(kTexFormatRGB9e5Float, texture->GetTextureFormat());
    // Shared-exponent texels hold values above one directly, so the usage mode is 0 here, where
    // the RGBM fallback has 9.
    EXPECT_EQ(0, texture->GetLightmapFormat());
    DestroySingleObject(texture);
}

TEST(BuildSystemTexture, AnUnhandledKindIsReportedAndMadeAsUnnamedRGBA)
{
    StartObjectModelForTests();
    LogCapture capture;
    // Kind 8 has no handling of its own. The call logs the message but still returns a usable
    // texture, so callers get no null for an unknown kind.
    Texture2D* texture = BuildSystemTexture(2, 2, 8);
    ASSERT_NE(nullptr, texture);
    EXPECT_TRUE(capture.Contains("Explicitly handle all the GI texture types in BuildSystemTexture."));
    // The name ends after the size, because the suffix is what a handled kind adds.
    EXPECT_EQ(std::string("Tevra GI (2x2)"), texture->GetName());
    EXPECT_EQ(kTexFormatRGBA32, texture->GetTextureFormat());
    DestroySingleObject(texture);
}
