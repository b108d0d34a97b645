// The capability record's format queries over a usage table set by the test: the support test
// with and without fallback, the fallback search, the test scripts see, compatible formats and
// the default formats.
#include <gtest/gtest.h>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/RendererDeviceDouble.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// A device that has nothing but the given usages on the given formats.
GraphicsCaps CapsWith(std::initializer_list<std::pair<GraphicsFormat, uint32_t>> usages)
{
    // A fresh record already claims some usages for its formats, so the table is zeroed before the
    // given entries go in. Entries are assigned, not combined: of two for the same format, the
    // later one wins.
    GraphicsCaps caps;
    for (uint32_t& usage : caps.formatUsage)
        usage = 0;
    for (const auto& entry : usages)
        caps.formatUsage[entry.first] = entry.second;
    return caps;
}

// The usage constants are bit numbers, not masks. A table entry holds one bit per usage, so they
// are shifted here before they are stored or joined.
constexpr uint32_t kSampleBit = 1u << kUsageSample;
constexpr uint32_t kRenderBit = 1u << kUsageRender;

// The colour space query is a lambda without captures, so the value it returns has to live outside
// it. Changing this variable changes the answer at the next call.
int s_ColorSpace = 0;

// Makes the active colour space the test's for the scope.
class ColorSpaceScope
{
public:
    // The current query is saved in the initializer, before the body replaces it; the other way
    // round the destructor would put the test's own query back.
    explicit ColorSpaceScope(int colorSpace) : m_Previous(GetActiveColorSpaceQuery())
    {
        s_ColorSpace = colorSpace;
        SetActiveColorSpaceQuery([] { return s_ColorSpace; });
    }
    ~ColorSpaceScope() { SetActiveColorSpaceQuery(m_Previous); }

private:
    ActiveColorSpaceQuery m_Previous;
};

// Fallback relations of the tests, by format number: 10 -> 11 -> 12 -> 13 -> 11 (a loop that
// misses the start), 20 -> 21 -> 20 (back to the start), 30 -> 31 -> 31 (a format that falls back
// to itself), 40 -> 41 -> 0.
GraphicsFormat TestFallbackOf(GraphicsFormat format)
{
    // 41 has no case of its own, so the default gives None and ends the chain that starts at 40.
    // The same default answers for None itself.
    switch (static_cast<int>(format))
    {
        case 10: return static_cast<GraphicsFormat>(11);
        case 11: return static_cast<GraphicsFormat>(12);
        case 12: return static_cast<GraphicsFormat>(13);
        case 13: return static_cast<GraphicsFormat>(11);
        case 20: return static_cast<GraphicsFormat>(21);
        case 21: return static_cast<GraphicsFormat>(20);
        case 30: return static_cast<GraphicsFormat>(31);
        case 31: return static_cast<GraphicsFormat>(31);
        case 40: return static_cast<GraphicsFormat>(41);
        default: return kFormatNone;
    }
}

// The callback takes no arguments, so it counts in a variable at namespace level, which the test
// sets to zero before each call it measures.
int s_CapsFinalCalls = 0;
void CountCapsFinal()
{
    ++s_CapsFinalCalls;
}
} // namespace

TEST(GraphicsCaps, BeforeADeviceEveryFormatClaimsFilteringBlendingAndRandomWriteOnly)
{
    const GraphicsCaps caps;
    // The loop starts at 1 because value 0 is None, which is checked separately below and has to
    // be refused.
    for (uint32_t value = 1; value < kGraphicsFormatCount; ++value)
    {
        const GraphicsFormat format = static_cast<GraphicsFormat>(value);
        EXPECT_TRUE(caps.IsFormatSupported(format, kUsageLinear, GraphicsCaps::kFallbackNotAllowed));
        EXPECT_TRUE(caps.IsFormatSupported(format, kUsageBlend, GraphicsCaps::kFallbackNotAllowed));
        EXPECT_TRUE(caps.IsFormatSupported(format, kUsageLoadStore, GraphicsCaps::kFallbackNotAllowed));
        // Fallback is allowed here and still does not help: no format on the chain claims sampling
        // either.
        EXPECT_FALSE(caps.IsFormatSupported(format, kUsageSample, GraphicsCaps::kFallbackAllowed));
    }
    EXPECT_FALSE(caps.IsFormatSupported(kFormatNone, kUsageLinear, GraphicsCaps::kFallbackAllowed));
    EXPECT_EQ(caps.npotSupport, 1);
}

TEST(GraphicsCaps, FallbackSearchFollowsTheChainToTheFirstFormatWithTheUsage)
{
    // R8_SRGB falls back to RGBA8_SRGB, which falls back to RGBA8_UNorm.
    const GraphicsCaps caps = CapsWith({{kFormatRGBA8_UNorm, kSampleBit}});
    EXPECT_EQ(caps.FindSupportedFallbackFormat(kFormatR8_SRGB, kUsageSample), kFormatRGBA8_UNorm);
    // The search looks at the format it was given before it follows the chain, so a supported
    // format is its own answer.
    EXPECT_EQ(caps.FindSupportedFallbackFormat(kFormatRGBA8_UNorm, kUsageSample), kFormatRGBA8_UNorm);
    // These two calls differ only in the fallback mode. R8_SRGB has no usage bits itself; it
    // passes in the second because RGBA8_UNorm, two steps down its chain, can be sampled.
    EXPECT_FALSE(caps.IsFormatSupported(kFormatR8_SRGB, kUsageSample, GraphicsCaps::kFallbackNotAllowed));
    EXPECT_TRUE(caps.IsFormatSupported(kFormatR8_SRGB, kUsageSample, GraphicsCaps::kFallbackAllowed));
    // Nothing down the chain renders; a chain that ends (RGBA8_UNorm has no fallback) gives None.
    EXPECT_EQ(caps.FindSupportedFallbackFormat(kFormatR8_SRGB, kUsageRender), kFormatNone);
    EXPECT_FALSE(caps.IsFormatSupported(kFormatR8_SRGB, kUsageRender, GraphicsCaps::kFallbackAllowed));
    // Depth formats have no fallback at all.
    EXPECT_EQ(caps.FindSupportedFallbackFormat(kFormatD16_UNorm, kUsageSample), kFormatNone);
    EXPECT_EQ(caps.FindSupportedFallbackFormat(kFormatNone, kUsageSample), kFormatNone);
    // A number such as 500, given as a format, has to end in None as well, not in a read of some
    // unrelated entry.
    EXPECT_EQ(caps.FindSupportedFallbackFormat(static_cast<GraphicsFormat>(500), kUsageSample), kFormatNone);
}

TEST(GraphicsCaps, FallbackChainsThatLoopGiveNone)
{
    // Only formats 41 and 13 can get a usage, one at the end of a chain and one inside a loop. The
    // remaining formats in the test relations stay unsupported, so each answer is 41, 13 or None.
    const struct
    {
        int format;
        uint32_t usageOf41, usageOf13;
        int answer;
    } cases[] = {
        {10, 0, 0, 0},           // 10, 11, 12, 13, 11, ... never returns to 10: the step bound ends it
        {10, 0, kSampleBit, 13}, // the loop holds a supported format: found before the bound
        {20, 0, 0, 0},           // back to the start
        {30, 0, 0, 0},           // 31 falls back to itself
        {40, kSampleBit, 0, 41}, {40, 0, 0, 0}, {0, kSampleBit, kSampleBit, 0},
    };
    for (const auto& c : cases)
    {
        // A usage of 0 leaves the entry as CapsWith cleared it, so one call serves the rows with a
        // supported format and those without.
        const GraphicsCaps caps =
            CapsWith({{static_cast<GraphicsFormat>(41), c.usageOf41}, {static_cast<GraphicsFormat>(13), c.usageOf13}});
        // The last argument replaces the built-in fallback relation with the test's. With 13
        // sampleable, the search from 10 passes 11 and 12 and stops at 13 on its third step. A
        // search without an end to its loop would hang here instead of failing.
        EXPECT_EQ(
            caps.FindSupportedFallbackFormat(static_cast<GraphicsFormat>(c.format), kUsageSample, &TestFallbackOf),
            static_cast<GraphicsFormat>(c.answer))
            << c.format;
    }
}

TEST(GraphicsCaps, FormatNoneIsNeverSupported)
{
    GraphicsCaps caps;
    // Every bit is set, in the entry for None too, so a refusal cannot come from the table. It has
    // to come from a test of the format itself.
    for (uint32_t& usage : caps.formatUsage)
        usage = 0xFFFFFFFFu;
    // The bit numbers 0 to 31 cover a whole table entry, and each is tried with three fallback
    // modes.
    for (uint32_t usage = 0; usage < 32; ++usage)
        for (int mode : {0, 1, 7})
            EXPECT_FALSE(caps.IsFormatSupported(kFormatNone, static_cast<FormatUsage>(usage), mode)) << usage;
}

TEST(GraphicsCaps, ACompressedFormatsCompatibleFormatIsNeverUncompressed)
{
    // Every uncompressed format is supported: a compressed one still only takes its fallback
    // chain, which ends in a format the script test accepts or in none.
    GraphicsCaps caps = CapsWith({});
    // Compressed formats keep an empty entry, so the second loop can only get an answer for them
    // by way of another format.
    for (uint32_t value = 1; value < kGraphicsFormatCount; ++value)
    {
        const GraphicsFormat format = static_cast<GraphicsFormat>(value);
        if (!IsCompressedFormat(format))
            caps.formatUsage[format] = kSampleBit;
    }
    for (uint32_t value = 1; value < kGraphicsFormatCount; ++value)
    {
        const GraphicsFormat format = static_cast<GraphicsFormat>(value);
        if (!IsCompressedFormat(format))
            continue;
        const GraphicsFormat compatible = caps.GetCompatibleFormat(format, kUsageSample);
        const GraphicsFormat fallback = caps.FindSupportedFallbackFormat(format, kUsageSample);
        // None is an accepted result, because the fallback found may still be refused by the
        // script test. When there is a result, it must be exactly the one the fallback search
        // gives.
        if (compatible != kFormatNone)
        {
            EXPECT_EQ(compatible, fallback) << value;
        }
    }
    // DXT5's chain ends in RGBA8: the fallback, not some same-sized uncompressed format.
    EXPECT_EQ(caps.GetCompatibleFormat(kFormatRGBA_DXT5_UNorm, kUsageSample), kFormatRGBA8_UNorm);
}

TEST(GraphicsCaps, DeferredPathsNeedDepthTexturesMemoryAndTargets)
{
    // Rows are paired so that one input changes the answer. 449 MB turns both paths off and 450 MB
    // leaves them on, while 0 MB does not count as too little. Three targets instead of four cost
    // only deferred shading. Flags of 0x01 instead of 0x81, or no depth texture, cost both. On
    // Metal, shading also needs isGpuFamily2, and that does not lift the memory limit, as the 400
    // MB row shows.
    const struct
    {
        int renderer;
        uint32_t flags;
        bool depthTexture;
        int targets, memoryMB;
        bool family2;
        bool lighting, shading;
    } cases[] = {
        {kGfxRendererOpenGLES3x, 0x81, true, 4, 400, false, false, false},
        {kGfxRendererOpenGLES3x, 0x81, true, 4, 449, false, false, false},
        {kGfxRendererOpenGLES3x, 0x81, true, 4, 450, false, true, true},
        {kGfxRendererOpenGLES3x, 0x81, true, 4, 0, false, true, true},
        {kGfxRendererOpenGLES3x, 0x81, true, 3, 2048, false, true, false},
        {kGfxRendererOpenGLES3x, 0x01, true, 4, 2048, false, false, false},
        {kGfxRendererOpenGLES3x, 0x81, false, 4, 2048, false, false, false},
        {kGfxRendererMetal, 0x81, true, 8, 2048, false, true, false},
        {kGfxRendererMetal, 0x81, true, 8, 2048, true, true, true},
        {kGfxRendererMetal, 0x81, true, 8, 400, true, false, false},
    };
    // The callback list is global and outlives this test, so the counter is taken off again after
    // the loop. The checks in between are EXPECTs, which do not return early, so a failed row does
    // not skip that step.
    GlobalCallbacks::Get().graphicsCapsFinal.Register(&CountCapsFinal);
    for (const auto& c : cases)
    {
        GraphicsCaps caps;
        caps.shaderCapsFlags = c.flags;
        caps.hasNativeDepthTexture = c.depthTexture;
        caps.maxRenderTargets = c.targets;
        caps.metalCaps.isGpuFamily2 = c.family2;
        // Both paths start as true, so an expected false shows that UpdateDeferredSupport cleared
        // the flag and did not merely leave a default in place.
        caps.hasDeferredLightingPath = caps.hasDeferredShadingPath = true;
        s_CapsFinalCalls = 0;
        caps.UpdateDeferredSupport(c.renderer, c.memoryMB);
        EXPECT_EQ(caps.hasDeferredLightingPath, c.lighting) << c.renderer << " " << c.memoryMB;
        EXPECT_EQ(caps.hasDeferredShadingPath, c.shading) << c.renderer << " " << c.memoryMB;
        // The callbacks run once per update whatever the outcome, including rows where both paths
        // end up off.
        EXPECT_EQ(s_CapsFinalCalls, 1);
    }
    GlobalCallbacks::Get().graphicsCapsFinal.Unregister(&CountCapsFinal);
}

TEST(GraphicsCaps, MinimumRequirementsByOpenGLESLevelAndColourSpace)
{
    // The context level chooses the version needed: level 1 asks for 2.0, level 2 for 3.0, level 3
    // for 3.1 and level 5 for 3.2; level 4 accepts 3.1, and level 6 passes even with version 0.0.
    // At level 2, a version of 0.0 gets the message without version numbers, while 2.0 gets the
    // one that names both. An empty message means the requirements are met. The sRGB check applies
    // in colour space 1 only, and the null device is exempt from it.
    const struct
    {
        int renderer, colorSpace;
        bool sRGB;
        int level, major, minor;
        const char* message;
    } cases[] = {
        {kGfxRendererOpenGLES3x, 0, false, 2, 0, 0, "Your GPU (TestGPU) or driver doesn't support OpenGL ES 3"},
        {kGfxRendererOpenGLES3x, 0, true, 2, 2, 0,
         "OpenGL ES 3.0 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 2.0"},
        {kGfxRendererOpenGLES3x, 0, true, 2, 3, 0, ""},
        {kGfxRendererOpenGLES20, 0, true, 1, 1, 9,
         "OpenGL ES 2.0 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 1.9"},
        {kGfxRendererOpenGLES20, 0, true, 1, 2, 0, ""},
        {kGfxRendererOpenGLES3x, 0, true, 3, 3, 0,
         "OpenGL ES 3.1 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 3.0"},
        {kGfxRendererOpenGLES3x, 0, true, 4, 3, 1, ""},
        {kGfxRendererOpenGLES3x, 0, true, 5, 3, 1,
         "OpenGL ES 3.2 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 3.1"},
        {kGfxRendererOpenGLES3x, 0, true, 5, 3, 2, ""},
        {kGfxRendererOpenGLES3x, 0, true, 6, 0, 0, ""},
        // Metal and the null device need nothing of the OpenGL ES block.
        {kGfxRendererMetal, 0, false, 2, 0, 0, ""},
        {kGfxRendererNull, 1, false, 2, 0, 0, ""},
        // Linear rendering needs sRGB reads and writes; in gamma the message never shows.
        {kGfxRendererMetal, 1, false, 0, 0, 0, "Your GPU (TestGPU) or driver doesn't support linear rendering"},
        {kGfxRendererOpenGLES3x, 1, false, 2, 3, 0, "Your GPU (TestGPU) or driver doesn't support linear rendering"},
        {kGfxRendererOpenGLES3x, 1, true, 2, 3, 0, ""},
        {kGfxRendererOpenGLES3x, -1, false, 2, 3, 0, ""},
    };
    for (const auto& c : cases)
    {
        // Declared inside the loop so that the previous query returns at the end of each row,
        // before the next row installs its own.
        const ColorSpaceScope colorSpace(c.colorSpace);
        GraphicsCaps caps;
        caps.rendererName = "TestGPU";
        caps.hasSRGBReadWrite = c.sRGB;
        caps.glesCaps.contextLevel = c.level;
        caps.glesCaps.majorVersion = c.major;
        caps.glesCaps.minorVersion = c.minor;
        // This overload is told the renderer, so it needs no installed device.
        EXPECT_EQ(caps.CheckMinimumRequirements(c.renderer), c.message) << c.renderer << " level " << c.level;
        // The same through the installed device.
        RendererDeviceDouble device(c.renderer);
        // The overload without arguments takes the renderer from the installed device, but it
        // still reads this local record, so both calls must give the same message.
        SetGfxDevice(&device);
        EXPECT_EQ(caps.CheckMinimumRequirements(), c.message);
        // The device is a local of the loop body. It has to be uninstalled before the row ends, or
        // the global pointer would refer to a destroyed object.
        SetGfxDevice(nullptr);
    }
}

TEST(GraphicsCaps, DefaultsAndClearedDeviceStrings)
{
    GraphicsCaps caps;
    // With flags of 1 the deferred test above gets neither path, which agrees with the default of
    // no deferred lighting expected further down.
    EXPECT_EQ(caps.shaderCapsFlags, 1u);
    EXPECT_EQ(caps.activeTier, 2);
    EXPECT_EQ(caps.videoMemoryMB, 16.0f);
    EXPECT_EQ(caps.maxTextureUnits, 8);
    EXPECT_EQ(caps.maxTextureSize, 256);
    EXPECT_EQ(caps.maxCubemapSize, 64);
    EXPECT_EQ(caps.maxRenderTextureSize, 128);
    EXPECT_TRUE(caps.hasMipLodBias && caps.hasMipMaxLevel && caps.hasBlendMinMax && caps.has32BitIndexBuffer);
    EXPECT_TRUE(caps.hasMirrorOnceWrap && caps.clearsViewportRegion && caps.hasShadowSamplers);
    EXPECT_TRUE(caps.shadowSamplersInReport && caps.hasShadowCompareFormat && caps.glesShaderCompileFlag);
    EXPECT_FALSE(caps.reversedDepth || caps.usesGpuFences || caps.hasDeferredLightingPath);
    EXPECT_FALSE(caps.HasFixedDefaultBuffers());
    // At 42 characters this name cannot fit in a string's inline buffer, so it takes memory from
    // the heap. The capacity check after the clearing depends on that.
    caps.rendererName = "A renderer name too long to be kept inline";
    caps.vendorName = "B";
    caps.driverVersionText = "C";
    caps.apiVersionText = "D";
    caps.driverLibraryText = "E";
    caps.ClearDeviceStrings();
    EXPECT_TRUE(caps.rendererName.empty() && caps.vendorName.empty() && caps.driverVersionText.empty());
    // Being empty is not enough: a string that is only cleared may keep its buffer. A capacity
    // below 16 shows that the block for the long name is gone.
    EXPECT_LT(caps.rendererName.capacity(), 16u) << "the name's memory is given back";
    EXPECT_TRUE(caps.apiVersionText.empty() && caps.driverLibraryText.empty());
}

TEST(GraphicsCaps, FormatListsAndReadBackOnMobileClassApis)
{
    GraphicsCaps caps;
    // The three list queries called on the class need no record. Only the read-back query below
    // depends on the device, through isMobileClassApi.
    EXPECT_TRUE(GraphicsCaps::IsSetPixelsFormat(kFormatARGB8_UNorm));
    EXPECT_FALSE(GraphicsCaps::IsSetPixelsFormat(kFormatRG8_UNorm));
    EXPECT_TRUE(GraphicsCaps::IsUsageBit7Format(kFormatRGB9E5_UFloat));
    EXPECT_FALSE(GraphicsCaps::IsUsageBit7Format(kFormatRGBA_DXT5_UNorm));
    EXPECT_TRUE(GraphicsCaps::IsUsageBit6Format(kFormatRGBA_DXT5_UNorm));
    // The same format is asked for before and after the flag is set, so the change in the answer
    // comes from the flag alone.
    EXPECT_FALSE(caps.IsReadPixelsFormat(kFormatB5G6R5_UNorm));
    caps.isMobileClassApi = true;
    EXPECT_TRUE(caps.IsReadPixelsFormat(kFormatB5G6R5_UNorm));
    EXPECT_TRUE(caps.IsReadPixelsFormat(kFormatRGBA32_SFloat));
    // The flag does not open read-back to every format: R8_UNorm is still refused.
    EXPECT_FALSE(caps.IsReadPixelsFormat(kFormatR8_UNorm));
}

TEST(GraphicsCaps, ScriptTestNeedsRenderableOrSampleableFormatsWithALegacyFormat)
{
    // RG16_UNorm renders and has a legacy render texture format but no legacy texture format;
    // RGB8_UNorm the other way round.
    GraphicsCaps caps = CapsWith({{kFormatRG16_UNorm, kSampleBit | kRenderBit | (1u << kUsageReadPixels)},
                                  {kFormatRGB8_UNorm, kSampleBit | kRenderBit | (1u << kUsageBit6)}});
    // Both formats have the render and sample bits, so the different answers come from the legacy
    // formats. Rendering asks for a legacy render texture format, which RG16_UNorm has, and
    // sampling for a legacy texture format, which it lacks.
    EXPECT_TRUE(caps.IsFormatSupportedForScript(kFormatRG16_UNorm, kUsageRender));
    EXPECT_FALSE(caps.IsFormatSupportedForScript(kFormatRG16_UNorm, kUsageSample));
    // Read-back passes for a format with only the legacy render texture format, and usage bit 6
    // below for one with only the legacy texture format.
    EXPECT_TRUE(caps.IsFormatSupportedForScript(kFormatRG16_UNorm, kUsageReadPixels));
    EXPECT_TRUE(caps.IsFormatSupportedForScript(kFormatRGB8_UNorm, kUsageSample));
    EXPECT_FALSE(caps.IsFormatSupportedForScript(kFormatRGB8_UNorm, kUsageRender));
    EXPECT_TRUE(caps.IsFormatSupportedForScript(kFormatRGB8_UNorm, kUsageBit6));
    // The table is unchanged, yet rendering to RGB8_UNorm turns from refused to accepted: this
    // flag makes up for the missing legacy render texture format.
    caps.allowsRenderFormatClass29 = true;
    EXPECT_TRUE(caps.IsFormatSupportedForScript(kFormatRGB8_UNorm, kUsageRender));
    for (uint32_t usage = 0; usage < 16; ++usage)
        EXPECT_FALSE(caps.IsFormatSupportedForScript(kFormatNone, usage)) << usage;
    // Usage 40 lies beyond the 32 bits of a table entry, and shifting a 32-bit value that far is
    // undefined in C++. The expected answer is a plain refusal.
    EXPECT_FALSE(caps.IsFormatSupportedForScript(kFormatRG16_UNorm, 40));
}

TEST(GraphicsCaps, CompatibleFormatIsTheFormatOrOneOfTheSameLayoutOrTheFallback)
{
    const GraphicsCaps caps =
        CapsWith({{kFormatRGBA8_UNorm, kSampleBit}, {kFormatR16_SFloat, kSampleBit}, {kFormatR8_UNorm, kSampleBit}});
    // The layout covers the kind of number as well as the size. R16_UNorm is not given the
    // supported R16_SFloat, and R8_SInt is not given R8_UNorm. The channel count matters too:
    // RG16_SFloat does not settle for R16_SFloat. In these cases the answer is None, since the
    // fallback chain offers nothing either.
    const struct
    {
        GraphicsFormat asked;
        GraphicsFormat answer;
    } cases[] = {
        {kFormatRGBA8_UNorm, kFormatRGBA8_UNorm},
        {kFormatBGRA8_UNorm, kFormatRGBA8_UNorm},     // same layout
        {kFormatRGBA8_SRGB, kFormatRGBA8_UNorm},      // a linear stand-in for sRGB is allowed
        {kFormatRGBA_DXT5_UNorm, kFormatRGBA8_UNorm}, // compressed: its fallback
        {kFormatRG8_UNorm, kFormatRGBA8_UNorm},       // no RG8 layout supported: its fallback
        {kFormatR16_UNorm, kFormatNone},              // R16 -> RGBA16 -> end of the chain
        {kFormatRG16_SFloat, kFormatNone},            // RG16F -> RGBA16F -> RGBA32F -> none
        {kFormatR8_SInt, kFormatNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(caps.GetCompatibleFormat(c.asked, kUsageSample), c.answer) << c.asked;
}

TEST(GraphicsCaps, DefaultFormatsFollowTheColourSpaceAndWhatRenders)
{
    // The query is saved and restored by hand here. It is installed once for all rows, because the
    // lambda reads s_ColorSpace anew at each call.
    const ActiveColorSpaceQuery previous = GetActiveColorSpaceQuery();
    SetActiveColorSpaceQuery([] { return s_ColorSpace; });
    // HDR takes the half format if it renders, then the full float format, and the LDR format when
    // neither does. Colour space 1 selects the sRGB variant for LDR; 0 and -1 both give the linear
    // one.
    const struct
    {
        int colorSpace;
        uint32_t halfUsage, floatUsage;
        GraphicsFormat ldr, hdr;
    } cases[] = {
        {0, kRenderBit, kRenderBit, kFormatRGBA8_UNorm, kFormatRGBA16_SFloat},
        {1, 0, kRenderBit, kFormatRGBA8_SRGB, kFormatRGBA32_SFloat},
        {-1, 0, 0, kFormatRGBA8_UNorm, kFormatRGBA8_UNorm},
    };
    for (const auto& c : cases)
    {
        // Must be set before InitializeDefaultFormats, which chooses the LDR format from the
        // active colour space.
        s_ColorSpace = c.colorSpace;
        // RGBA8 has no usage bits in this table, yet it is expected as the LDR format: that
        // default is chosen without asking whether it renders.
        GraphicsCaps caps = CapsWith({{kFormatRGBA16_SFloat, c.halfUsage}, {kFormatRGBA32_SFloat, c.floatUsage}});
        caps.InitializeDefaultFormats();
        EXPECT_EQ(caps.GetDefaultGraphicsFormat(kDefaultFormatLDR), c.ldr) << c.colorSpace;
        EXPECT_EQ(caps.GetDefaultGraphicsFormat(kDefaultFormatHDR), c.hdr) << c.colorSpace;
        EXPECT_EQ(caps.GetDefaultGraphicsFormat(kDefaultFormatDepth), kFormatD24_UNorm_S8_UInt);
        EXPECT_EQ(caps.GetDefaultGraphicsFormat(kDefaultFormatShadow), kFormatD16_UNorm);
        EXPECT_EQ(caps.GetDefaultGraphicsFormat(kDefaultFormatVideo), kFormatYUV);
        // Indices on either side of the known defaults, 5 and -1, give None.
        EXPECT_EQ(caps.GetDefaultGraphicsFormat(5), kFormatNone);
        EXPECT_EQ(caps.GetDefaultGraphicsFormat(-1), kFormatNone);
    }
    SetActiveColorSpaceQuery(previous);
}

TEST(GraphicsCaps, TheDevicesMinimumCheckIsTheRecordsForItsRenderer)
{
    // A reference to the global record, because the device's own check reads that one and not a
    // local copy. Whatever is changed here would be seen by later tests.
    GraphicsCaps& caps = GetGraphicsCaps();
    // Saved as copies, so the changes below do not touch them and the last two lines can put the
    // old values back.
    const GraphicsCapsGLES saved = caps.glesCaps;
    const core::string savedName = caps.rendererName;
    caps.glesCaps.contextLevel = 2;
    caps.glesCaps.majorVersion = 0;
    caps.glesCaps.minorVersion = 0;
    caps.rendererName = "llvmpipe";
    RendererDeviceDouble gles(kGfxRendererOpenGLES3x);
    EXPECT_STREQ(gles.CheckMinimumAPI(), "Your GPU (llvmpipe) or driver doesn't support OpenGL ES 3");
    RendererDeviceDouble metal(kGfxRendererMetal);
    // The record still says version 0.0, but that only matters to an OpenGL ES renderer, so Metal
    // passes with an empty message.
    EXPECT_STREQ(metal.CheckMinimumAPI(), "");
    // A reason the test double was given comes first.
    gles.SetUnsupportedReason("no compute shaders");
    // The version is still 0.0, so the earlier message would still apply; the given reason
    // replaces it.
    EXPECT_STREQ(gles.CheckMinimumAPI(), "no compute shaders");
    caps.glesCaps = saved;
    caps.rendererName = savedName;
}

namespace
{
// Graphics settings installed as the global managers' load leaves them.
class GraphicsCapsSettingsTest : public testing::Test
{
protected:
    // The order matters: the shared object model is stopped before the engine starts, and the
    // settings are created and installed only once it runs. If an ASSERT fails here, gtest skips
    // the test body but still calls TearDown.
    void SetUp() override
    {
        StopObjectModelForTests();
        EngineInitializationOptions options;
        options.linkedClassModule = "Tests";
        ASSERT_TRUE(InitializeEngineNoGraphics(options));
        m_Settings = CreateObjectFromCode<GraphicsSettings>();
        ASSERT_TRUE(SetManagerInContext(ManagerContext::kGraphicsSettings, m_Settings));
    }
    void TearDown() override { CleanupEngine(); }

    // The fixture does not delete this object itself. The pointer is set anew in each SetUp and is
    // not to be used after CleanupEngine.
    GraphicsSettings* m_Settings = nullptr;
};
} // namespace

TEST_F(GraphicsCapsSettingsTest, TheActiveTiersHDRModeTwoPicksThePackedFloatFormatWhenItRenders)
{
    // The packed format needs two things at once: mode 2 on the tier that is active, and the
    // render bit. Rows two to four each break one of them and get RGBA16_SFloat. In the last row
    // active tier 7 does not exist, so tier 0 is read, and its mode 2 selects the packed format.
    const struct
    {
        int tier, hdrModeOfTier, activeTier;
        uint32_t packedUsage;
        GraphicsFormat hdr;
    } cases[] = {
        {1, 2, 1, kRenderBit, kFormatRG11B10_UFloat},
        {1, 2, 1, kSampleBit, kFormatRGBA16_SFloat}, // not renderable
        {1, 2, 2, kRenderBit, kFormatRGBA16_SFloat}, // another tier asks for it
        {1, 1, 1, kRenderBit, kFormatRGBA16_SFloat},
        {0, 2, 7, kRenderBit, kFormatRG11B10_UFloat}, // an active tier out of range reads tier 0
    };
    for (const auto& c : cases)
    {
        // This is a local copy, so the new mode has no effect until SetTierSettings writes it
        // back.
        TierGraphicsSettings tier = m_Settings->GetTierSettings(c.tier);
        tier.hdrMode = c.hdrModeOfTier;
        m_Settings->SetTierSettings(c.tier, tier);
        // RGBA16_SFloat renders in every row, so it is there to take over whenever the packed
        // format is not chosen.
        GraphicsCaps caps = CapsWith({{kFormatRG11B10_UFloat, c.packedUsage}, {kFormatRGBA16_SFloat, kRenderBit}});
        // Set before InitializeDefaultFormats, which looks up the HDR mode of this tier.
        caps.activeTier = c.activeTier;
        caps.InitializeDefaultFormats();
        EXPECT_EQ(caps.GetDefaultGraphicsFormat(kDefaultFormatHDR), c.hdr) << c.tier << " " << c.activeTier;
        // Puts the mode back to 0 so that a 2 does not stay on this tier and influence a later row
        // that reads it.
        tier.hdrMode = 0;
        m_Settings->SetTierSettings(c.tier, tier);
    }
}
