// Shadow maps: their size and cascade layout, the split distances, the camera's store of
// rendered maps, the lit passes' shadow keywords, the screen-space collector's pass choice and the
// pixels it shades.
#include <gtest/gtest.h>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Shadows/PersistentShadowMaps.h"
#include "Runtime/Camera/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Camera/Shadows/ShadowKeywords.h"
#include "Runtime/Camera/Shadows/ShadowMapLayout.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Logging/LogMessageOnce.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Testing/LogCapture.h"

// Checks the arithmetic and choices around shadow maps without rendering: mostly tables or short
// series of calls whose expected numbers are worked out by hand. The tests follow a map's life:
// its edge length, the tiles and split distances of its cascades, the store that keeps it per
// light, the keywords of the passes that sample it, then the collector pass and the pixels that
// pass shades. The functions take their limits and support flags as plain structs, so each row
// states its whole input. The once-only log is the exception: it keeps state between calls, so its
// test clears it before and after.
TEST(ShadowMapSize, SizesByLightTypeResolutionAndLimits)
{
    ShadowMapLimits big;          // 512 MB, 4096 textures and cube maps
    // Three limits shrink together so that each light type meets its own: directional and spot
    // rows stop at the 512 texture limit, the point row at the 256 cube limit.
    ShadowMapLimits small;
    small.videoMemoryMB = 256.0f;
    small.maxRenderTextureSize = 512;
    small.maxCubemapSize = 256;
    struct Case
    {
        int type;
        int width, height;
        float extentX, extentY;
        int shift;
        // A custom size of -1 means none, and the size then comes from the viewport and the
        // light's extent. A positive one replaces that estimate but is still rounded up to a power
        // of two and limited.
        int custom;
        const ShadowMapLimits* limits;
        int expected;
        const char* what;
    };
    // The order of the steps shows in the numbers. The estimate is rounded up first and shifted
    // afterwards: 320 x 3.8 = 1216 becomes 2048, then 2048 >> 2 = 512; shifting first would give
    // 304 and then 512 only by luck of rounding. The lower bound comes after the shift: 4 x 3.8 =
    // 15.2 becomes 16, 16 >> 3 = 2, and 32 is returned. The limit is shifted too, so 8192 >> 1 =
    // 4096 still ends at 4096 >> 1 = 2048.
    const Case cases[] = {
        {kLightDirectional, 1280, 720, 0, 0, 0, -1, &big, 4096, "1280 x 3.8 rounds up to 8192, the limit is 4096"},
        {kLightDirectional, 1280, 720, 0, 0, 1, -1, &big, 2048, "a lower resolution halves it and its limit"},
        {kLightDirectional, 320, 200, 0, 0, 2, -1, &big, 512, "320 x 3.8 = 1216 -> 2048 >> 2"},
        {kLightDirectional, 4, 4, 0, 0, 3, -1, &big, 32, "below 32 becomes 32"},
        {kLightDirectional, 1280, 720, 0, 0, 0, -1, &small, 512, "the device's render-texture limit"},
        {kLightDirectional, 64, 64, 0, 0, 0, 1000, &big, 1024, "custom 1000 rounds up to 1024"},
        {kLightDirectional, 64, 64, 0, 0, 0, 1000, &small, 512, "custom sizes keep the device's limit"},
        {kLightSpot, 1000, 500, 0.25f, 0.5f, 0, -1, &big, 512, "2 x max(250, 250) = 500 -> 512"},
        {kLightSpot, 1000, 500, 1.0f, 1.0f, 0, -1, &small, 512, "spot limit min(512, 1024)"},
        {kLightSpot, 100, 100, 0.01f, 0.01f, 0, -1, &big, 16, "spot below 16 becomes 16"},
        {kLightPoint, 1000, 500, 0.25f, 0.5f, 0, -1, &big, 256, "max(250, 250) = 250 -> 256"},
        {kLightPoint, 4000, 4000, 1.0f, 1.0f, 0, -1, &big, 1024, "point limit 1024 with 480 MB and more"},
        {kLightPoint, 4000, 4000, 1.0f, 1.0f, 0, 3000, &small, 256, "custom point sizes keep the cube limit"},
        {kLightRectangle, 1000, 1000, 1.0f, 1.0f, 0, -1, &big, 128, "other types"},
    };
    // The row's text is printed on failure, since the sizes alone would not tell which rule broke.
    for (const Case& c : cases)
        EXPECT_EQ(CalculateShadowMapSize(c.type, c.width, c.height, c.extentX, c.extentY, c.shift, c.custom, *c.limits),
                  c.expected)
            << c.what;
    // The shift counts down from the highest resolution, 3. A light's own -1 hands the choice to
    // the second argument: 2 gives 3 - 2 = 1, so the map is halved once.
    EXPECT_EQ(GetShadowResolutionShift(-1, 2), 1);
    EXPECT_EQ(GetShadowResolutionShift(3, 0), 0);
    EXPECT_EQ(GetShadowResolutionShift(7, 0), 0) << "an out-of-range resolution is clamped";
    EXPECT_EQ(GetShadowResolutionShift(-5, 0), 3);
}

TEST(ShadowMapSize, CascadeCountAndTiles)
{
    // Four cascades need a directional light, a perspective camera and a tier that allows them;
    // the next rows take away one condition at a time and each drops to a single cascade.
    EXPECT_EQ(GetShadowCascadeCount(kLightDirectional, false, true, 4), 4);
    EXPECT_EQ(GetShadowCascadeCount(kLightDirectional, false, false, 4), 1) << "the tier disables cascades";
    EXPECT_EQ(GetShadowCascadeCount(kLightDirectional, true, true, 4), 1) << "orthographic camera";
    EXPECT_EQ(GetShadowCascadeCount(kLightSpot, false, true, 2), 1);
    EXPECT_EQ(GetShadowCascadeCount(kLightDirectional, false, true, 3), 1) << "no three-cascade layout";

    struct Case
    {
        int type, size, cascades;
        ShadowMapDimensions expected;
    };
    // Two directional cascades halve the height so that the tiles stay square: 1024 wide in 2
    // columns gives 512 x 512 tiles in a 1024 x 512 map. The point row keeps its full height, so
    // its 2 columns make tiles of 128 x 256.
    const Case cases[] = {
        {kLightDirectional, 1024, 1, {1024, 1024, 1, 1, 1024, 1024}},
        {kLightDirectional, 1024, 2, {1024, 512, 2, 1, 512, 512}},
        {kLightDirectional, 1024, 4, {1024, 1024, 2, 2, 512, 512}},
        {kLightPoint, 256, 2, {256, 256, 2, 1, 128, 256}},
    };
    for (const Case& c : cases)
    {
        const ShadowMapDimensions d = GetShadowMapDimensions(c.type, c.size, c.cascades);
        EXPECT_EQ(d.width, c.expected.width) << c.cascades;
        EXPECT_EQ(d.height, c.expected.height) << c.cascades;
        EXPECT_EQ(d.columns, c.expected.columns) << c.cascades;
        EXPECT_EQ(d.rows, c.expected.rows) << c.cascades;
        EXPECT_EQ(d.tileWidth, c.expected.tileWidth) << c.cascades;
        EXPECT_EQ(d.tileHeight, c.expected.tileHeight) << c.cascades;
    }
}

TEST(ShadowMapSize, CascadeSplits)
{
    // Split positions for four cascades, as cumulative fractions of the range rather than the
    // length of each cascade. The last end is left out because it is the far distance itself.
    const float four[3] = {0.1f, 0.25f, 0.5f};
    float distances[5], fractions[5];
    // With two cascades the single fraction 0.25 is used and the array is ignored: 1 + 0.25 x (41
    // - 1) = 11. The first entry of the array would have given 5.
    CalculateShadowCascadeSplits(2, 1.0f, 41.0f, 0.25f, four, distances, fractions);
    EXPECT_FLOAT_EQ(distances[0], 1.0f);
    EXPECT_FLOAT_EQ(distances[1], 11.0f);
    EXPECT_FLOAT_EQ(distances[2], 41.0f);
    EXPECT_FLOAT_EQ(distances[3], 41.0f * 1.01f) << "entries after the last cascade grow by 1 %";
    // The growth compounds: the last cascade ends at fraction 1, entry 3 is 1.01 and entry 4 is
    // 1.01 x 1.01. All five entries are therefore filled and increasing, whatever the cascade
    // count.
    EXPECT_FLOAT_EQ(fractions[4], 1.01f * 1.01f);
    CalculateShadowCascadeSplits(4, 0.0f, 100.0f, 0.25f, four, distances, fractions);
    EXPECT_FLOAT_EQ(distances[1], 10.0f);
    EXPECT_FLOAT_EQ(distances[2], 25.0f);
    EXPECT_FLOAT_EQ(distances[3], 50.0f);
    EXPECT_FLOAT_EQ(distances[4], 100.0f);
}

TEST(PersistentShadowMapStore, StoreFindClearAndDestroy)
{
    PersistentShadowMaps* store = CreatePersistentShadowMaps();
    // Clearing must cope with a store that has never held a map.
    ClearPersistentShadowMaps(*store);
    EXPECT_EQ(GetPersistentShadowMapCount(*store), 0u) << "clearing an empty store does nothing";

    PersistentShadowMapData first;
    // The two entries differ in cascade count, so the lookup below can tell which of them was
    // kept.
    first.cascadeCount = 2;
    first.splitDistances[1] = 7.0f;
    PersistentShadowMapData second;
    second.cascadeCount = 4;
    EXPECT_TRUE(StorePersistentShadowMap(*store, first, 42));
    // A second store under one light keeps the first and reports the refusal, so that the caller
    // gives its own map back instead of losing it.
    EXPECT_FALSE(StorePersistentShadowMap(*store, second, 42));
    const PersistentShadowMapData* found = FindPersistentShadowMap(*store, 42);
    // Stops the test here, because the next lines read through the pointer.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->cascadeCount, 2);
    EXPECT_EQ(found->splitDistances[1], 7.0f);
    EXPECT_EQ(FindPersistentShadowMap(*store, 43), nullptr);
    // The refused entry is accepted under another key, and a negative key is as good as a positive
    // one. The count of 2 confirms that the refused call left nothing behind.
    EXPECT_TRUE(StorePersistentShadowMap(*store, second, -3));
    EXPECT_EQ(GetPersistentShadowMapCount(*store), 2u);

    // The second call runs on a store that was just emptied and must leave it empty and usable; a
    // new map is stored in it below.
    ClearPersistentShadowMaps(*store);
    ClearPersistentShadowMaps(*store);
    EXPECT_EQ(GetPersistentShadowMapCount(*store), 0u);
    EXPECT_EQ(FindPersistentShadowMap(*store, 42), nullptr);

    // Destroying a store that still holds entries frees them (no pool involved).
    EXPECT_TRUE(StorePersistentShadowMap(*store, first, 5));
    DestroyPersistentShadowMaps(store);
}

TEST(ShadowKeywordChoice, LitPassKeywords)
{
    struct Case
    {
        int type, shadowType, projection;
        bool screen, softAllowed;
        bool depth, screenBit, cube, soft, spheres;
    };
    // On a directional light the screen flag swaps the depth keyword for the screen one. Soft
    // needs shadow type 2 and permission together: row three has the type but not the permission.
    // Split spheres need projection 1 and a directional light, which is why the spot row, also
    // with projection 1, expects none.
    const Case cases[] = {
        {kLightDirectional, 1, 0, true, true, false, true, false, false, false},
        {kLightDirectional, 2, 1, true, true, false, true, false, true, true},
        {kLightDirectional, 2, 1, false, false, true, false, false, false, true},
        {kLightSpot, 2, 1, false, true, true, false, false, true, false},
        {kLightPoint, 1, 0, false, true, false, false, true, false, false},
    };
    for (const Case& c : cases)
    {
        ShaderKeywordSet keywords;
        // Leftovers of an earlier light: setting the keywords must also switch off those that do
        // not apply. The first row, for example, expects depth, cube and soft all gone.
        keywords.Enable(kShadowKeywordDepth);
        keywords.Enable(kShadowKeywordCube);
        keywords.Enable(kShadowKeywordSoft);
        SetLightShadowKeywords(keywords, c.type, c.shadowType, c.projection, c.screen, c.softAllowed);
        EXPECT_EQ(keywords.IsEnabled(kShadowKeywordDepth), c.depth) << "type " << c.type;
        EXPECT_EQ(keywords.IsEnabled(kShadowKeywordScreen), c.screenBit) << "type " << c.type;
        EXPECT_EQ(keywords.IsEnabled(kShadowKeywordCube), c.cube) << "type " << c.type;
        EXPECT_EQ(keywords.IsEnabled(kShadowKeywordSoft), c.soft) << "type " << c.type;
        EXPECT_EQ(keywords.IsEnabled(kShadowKeywordSplitSpheres), c.spheres) << "type " << c.type;
        // Bits 4 and 11 are the direct neighbours of the shadow range 5 to 10. They must survive
        // the clearing, or other keywords in the set would be lost with the shadow ones.
        keywords.Enable(4);
        keywords.Enable(11);
        ClearShadowKeywords(keywords);
        for (int bit = 5; bit <= 10; ++bit)
            EXPECT_FALSE(keywords.IsEnabled(bit));
        EXPECT_TRUE(keywords.IsEnabled(4));
        EXPECT_TRUE(keywords.IsEnabled(11));
    }
}

TEST(ShadowKeywordChoice, ShadowAndSoftShadowSupport)
{
    // The defaults allow everything, so each copy below changes a single field and the result can
    // be put down to that field.
    ShadowSupport support;
    EXPECT_TRUE(AreSoftShadowsAllowed(support));
    EXPECT_TRUE(AreShadowsEnabled(support, true));
    ShadowSupport hardOnly = support;
    // Quality 1 keeps hard shadows and rules out soft ones; quality 0, further down, rules out
    // both.
    hardOnly.qualityShadows = 1;
    EXPECT_FALSE(AreSoftShadowsAllowed(hardOnly));
    EXPECT_TRUE(AreShadowsEnabled(hardOnly, true));
    ShadowSupport noDistance = support;
    noDistance.shadowDistance = 0.0f;
    EXPECT_FALSE(AreShadowsEnabled(noDistance, true));
    // The distance counts only when the second argument is true. The quality setting has no such
    // exemption: at 0 shadows are off even with false.
    EXPECT_TRUE(AreShadowsEnabled(noDistance, false));
    ShadowSupport off = support;
    off.qualityShadows = 0;
    EXPECT_FALSE(AreShadowsEnabled(off, false));
}

// Tools and tests run without the build settings: shadows stay allowed instead of reading a
// missing manager.
TEST(ShadowKeywordChoice, SupportWithoutBuildSettingsKeepsTheDefaults)
{
    // The precondition of this test: with a manager present the checks below would no longer
    // exercise the fallback.
    ASSERT_EQ(nullptr, GetBuildSettingsPtr());
    const ShadowSupport support = GetShadowSupport();
    EXPECT_TRUE(support.hasShadows);
    EXPECT_TRUE(support.hasSoftShadows);
}

namespace
{
ShaderPass* ShadowCollectorPass(const char* filter)
{
    ShaderPass* pass = TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassNormal);
    // A null filter leaves the pass untagged, which is how the tests make the plain hard pass at
    // index 0.
    if (filter != nullptr)
        pass->m_Tags[ShaderTags::GetTagID("ShadowmapFilter")] = ShaderTags::GetTagID(filter);
    return pass;
}
} // namespace

TEST(ShadowKeywordChoice, CollectorPassByShadowmapFilterTag)
{
    // The order of the four passes matters, because the selection returns an index: 0 is untagged,
    // 1 soft, 2 hard with inverse projection, 3 soft with inverse projection. The two flags of the
    // call are soft first, then inverse projection.
    SubShader collector;
    collector.AddPass(ShadowCollectorPass(nullptr));
    collector.AddPass(ShadowCollectorPass("PCF_SOFT"));
    collector.AddPass(ShadowCollectorPass("HardShadow_FORCE_INV_PROJECTION_IN_PS"));
    collector.AddPass(ShadowCollectorPass("PCF_SOFT_FORCE_INV_PROJECTION_IN_PS"));
    EXPECT_EQ(SelectScreenSpaceShadowPass(collector, false, false), 0);
    EXPECT_EQ(SelectScreenSpaceShadowPass(collector, false, true), 2);
    EXPECT_EQ(SelectScreenSpaceShadowPass(collector, true, false), 1);
    EXPECT_EQ(SelectScreenSpaceShadowPass(collector, true, true), 3);

    SubShader plain;
    plain.AddPass(ShadowCollectorPass(nullptr));
    plain.AddPass(ShadowCollectorPass("PCF_SOFT"));
    // The fallback keeps the softness and gives up the inverse projection, so it finds the soft
    // pass at 1 before resorting to pass 0.
    EXPECT_EQ(SelectScreenSpaceShadowPass(plain, true, true), 1) << "no inverse-projection soft pass";
    EXPECT_EQ(SelectScreenSpaceShadowPass(plain, false, true), 0) << "a missing tag falls back to pass 0";

    // A soft light on a project without soft shadows collects with a hard pass and gets no soft
    // keyword.
    ShadowSupport support;
    support.hasSoftShadows = false;
    // The pass and the keyword must agree about softness, so both are derived from the same
    // support settings for shadow type 2.
    const bool soft = UsesSoftScreenSpaceShadows(support, 2);
    EXPECT_FALSE(soft);
    EXPECT_EQ(SelectScreenSpaceShadowPass(collector, soft, false), 0);
    ShaderKeywordSet keywords;
    SetLightShadowKeywords(keywords, kLightDirectional, 2, 0, true, AreSoftShadowsAllowed(support));
    EXPECT_FALSE(keywords.IsEnabled(kShadowKeywordSoft));
    ShadowSupport full;
    EXPECT_TRUE(UsesSoftScreenSpaceShadows(full, 2));
    EXPECT_FALSE(UsesSoftScreenSpaceShadows(full, 1));
}

TEST(ShadowKeywordChoice, DisabledCollectorIsReportedOnce)
{
    // Messages already reported are remembered beyond this test. Without the clearing an earlier
    // report would suppress this one and the first search would find nothing.
    ClearLogMessageOnce();
    LogCapture capture;
    for (int frame = 0; frame < 5; ++frame)
        ReportScreenSpaceShadowsDisabled();
    const std::string text = capture.Text();
    const std::string message = "Screenspace cascaded shadow map support is disabled in graphics settings";
    const size_t first = text.find(message);
    ASSERT_NE(first, std::string::npos);
    // The search resumes one character after the first hit, so any second copy among the five
    // calls is found.
    EXPECT_EQ(text.find(message, first + 1), std::string::npos) << text;
    ClearLogMessageOnce();
}

// The collector shades the pixels of its viewport that the receivers' bounds cover, a pixel more
// on each side; the whole viewport (false) when they reach past it, none when they are empty or
// out of view. An orthographic view of 16 x 8 units looking down -z over a viewport of 256 x 128
// pixels at (16, 32), so that the bounds land on whole pixels; and a perspective view whose near
// plane the bounds cross.
TEST(ScreenSpaceShadowReceivers, PixelsTheReceiversCover)
{
    // 256 pixels over 16 units make 16 pixels per unit. For the box in the upper right, x from 2
    // to 3 gives (2 + 8) x 16 + 16 = 176 to 192; one pixel more on each side gives 175 to 193, a
    // width of 18.
    Matrix4x4f ortho;
    ortho.SetOrtho(-8.0f, 8.0f, -4.0f, 4.0f, 0.1f, 100.0f);
    Matrix4x4f perspective;
    perspective.SetPerspective(90.0f, 2.0f, 0.3f, 100.0f);
    const Rectf viewport(16.0f, 32.0f, 256.0f, 128.0f);
    const MinMaxAABB empty = MinMaxAABB::Empty();
    struct Case
    {
        const char* what;
        const Matrix4x4f* worldToClip;
        MinMaxAABB receivers;
        // True means the pixels are a cut-down rectangle, which may be empty: bounds out of view
        // return true with zero width and height.
        bool cut;
        Rectf pixels;
    };
    // The margin is clamped to the viewport: the left half starts at 16, not 15, and is 128 + 1 =
    // 129 wide. At 7.99 the bounds miss the edge by 0.16 pixel, the margin covers that, and the
    // result counts as the whole viewport.
    const Case cases[] = {
        {"a box in the upper right", &ortho, {Vector3f(2, 1, -20), Vector3f(3, 2, -10)}, true, Rectf(175, 111, 18, 18)},
        {"the left half", &ortho, {Vector3f(-8, -4, -20), Vector3f(0, 4, -10)}, true, Rectf(16, 32, 129, 128)},
        {"past the view", &ortho, {Vector3f(-9, -5, -20), Vector3f(9, 5, -10)}, false, viewport},
        {"the whole view, one pixel short", &ortho, {Vector3f(-7.99f, -3.99f, -20), Vector3f(7.99f, 3.99f, -10)}, false,
         viewport},
        {"behind the camera", &ortho, {Vector3f(-1, -1, 10), Vector3f(1, 1, 20)}, true, Rectf(16, 32, 0, 0)},
        {"beside the view", &ortho, {Vector3f(20, -1, -20), Vector3f(21, 1, -10)}, true, Rectf(16, 32, 0, 0)},
        {"no receivers", &ortho, empty, true, Rectf(16, 32, 0, 0)},
        {"across the near plane", &perspective, {Vector3f(-1, -1, -5), Vector3f(1, 1, 5)}, false, viewport},
    };
    for (const Case& c : cases)
    {
        Rectf pixels;
        EXPECT_EQ(c.cut, ScreenSpaceShadowReceiverPixels(*c.worldToClip, c.receivers, viewport, pixels)) << c.what;
        // The rectangle is checked for false as well, so a caller gets the full viewport written
        // and never an unset one.
        EXPECT_EQ(c.pixels.x, pixels.x) << c.what;
        EXPECT_EQ(c.pixels.y, pixels.y) << c.what;
        EXPECT_EQ(c.pixels.width, pixels.width) << c.what;
        EXPECT_EQ(c.pixels.height, pixels.height) << c.what;
    }
}
