// The Metal pixel-format tables: engine formats to Metal formats with their stored layouts,
// the way back for native textures, and the per-format facts copies, uploads and readback use.
#include <gtest/gtest.h>
#include <set>
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"

namespace
{
// Both values use Apple's version encoding, major * 10000 + minor * 100, so 100300 is 10.3 and
// 110000 is 11.0. The pair straddles the point where BGR10A2 becomes available: the tables below
// expect it to be Invalid at the first value and mapped at the second.
constexpr int kIOS10 = 100300;
constexpr int kIOS11 = 110000;

// Lists by raw enum value the engine formats expected to be Invalid on iOS 11. It is written out
// by hand and not derived from the tables, so the sweep below has something independent to compare
// against. Inserting or renumbering engine formats shifts these values, and the list must then
// move with them.
bool HasNoMetalFormat(uint32_t f)
{
    return f == 0 || f == 77 || f == 79 || f == 80 || (f >= 90 && f <= 92) || (f >= 96 && f <= 109) ||
           (f >= 145 && f <= 150);
}
} // namespace

TEST(MetalPixelFormats, EngineFormatsMapToTheirMetalFormatAndStoredLayout)
{
    // Each row checks both results of one lookup: the returned Metal format and the layout the
    // texels are really stored in. They differ when Metal has no direct match: RGB8_SRGB has three
    // channels, so it is stored as RGBA8_SRGB and uploads must widen each pixel from 3 to 4 bytes.
    const struct
    {
        // Kept as a plain integer so that rows can hold values outside the enum, such as the count
        // itself and 0xFFFFFFFF. The cast happens at the call.
        uint32_t format;
        int os;
        MTLPixelFormat expected;
        // An Invalid result still defines this output. A known format without a Metal match, such
        // as D16_UNorm, comes back unchanged, while a value at or past the count gives
        // kFormatNone.
        uint32_t actual;
    } cases[] = {
        {kFormatRGB8_SRGB, kIOS11, MTLPixelFormatRGBA8Unorm_sRGB, kFormatRGBA8_SRGB},
        {kFormatRGBA8_SRGB, kIOS11, MTLPixelFormatRGBA8Unorm_sRGB, kFormatRGBA8_SRGB},
        {kFormatRGB32_SFloat, kIOS11, MTLPixelFormatRGBA32Float, kFormatRGBA32_SFloat},
        {kFormatRG16_SInt, kIOS11, MTLPixelFormatRG16Sint, kFormatRG16_SInt},
        {kFormatLuminance8_UNorm, kIOS11, MTLPixelFormatR8Unorm, kFormatLuminance8_UNorm},
        {kFormatAlpha16_UNorm, kIOS11, MTLPixelFormatR16Unorm, kFormatAlpha16_UNorm},
        {kFormatBGR8_SRGB, kIOS11, MTLPixelFormatRGBA8Unorm_sRGB, kFormatRGBA8_SRGB},
        {kFormatBGRA8_UNorm, kIOS11, MTLPixelFormatBGRA8Unorm, kFormatBGRA8_UNorm},
        {kFormatBGRA8_SNorm, kIOS11, MTLPixelFormatRGBA8Snorm, kFormatRGBA8_SNorm},
        {kFormatBGRA4_UNorm, kIOS11, MTLPixelFormatABGR4Unorm, kFormatRGBA4_UNorm},
        {kFormatB5G6R5_UNorm, kIOS11, MTLPixelFormatB5G6R5Unorm, kFormatB5G6R5_UNorm},
        {kFormatBGR5A1_UNorm, kIOS11, MTLPixelFormatA1BGR5Unorm, kFormatRGB5A1_UNorm},
        {kFormatA1RGB5_UNorm, kIOS11, MTLPixelFormatBGR5A1Unorm, kFormatA1RGB5_UNorm},
        {kFormatBGR10A2_UNorm, kIOS11, MTLPixelFormatBGR10A2Unorm, kFormatBGR10A2_UNorm},
        {kFormatBGR10A2_UNorm, kIOS10, MTLPixelFormatInvalid, kFormatBGR10A2_UNorm},
        {kFormatBGR10A2XR_SRGB, kIOS11, MTLPixelFormatBGR10_XR_sRGB, kFormatBGR10XR_SRGB},
        {kFormatBGR10A2XR_UNorm, kIOS11, MTLPixelFormatBGR10_XR, kFormatBGR10XR_UNorm},
        {kFormatARGB8_UNorm, kIOS11, MTLPixelFormatRGBA8Unorm, kFormatRGBA8_UNorm},
        {kFormatD16_UNorm, kIOS11, MTLPixelFormatInvalid, kFormatD16_UNorm},
        {kFormatD24_UNorm_S8_UInt, kIOS11, MTLPixelFormatInvalid, kFormatD24_UNorm_S8_UInt},
        {kFormatD32_SFloat_S8_UInt, kIOS11, MTLPixelFormatDepth32Float_Stencil8, kFormatD32_SFloat_S8_UInt},
        {kFormatRGB_PVRTC_2BPP_SRGB, kIOS11, MTLPixelFormatPVRTC_RGB_2BPP_sRGB, kFormatRGB_PVRTC_2BPP_SRGB},
        {kFormatRGBA_PVRTC_4BPP_UNorm, kIOS11, MTLPixelFormatPVRTC_RGBA_4BPP, kFormatRGBA_PVRTC_4BPP_UNorm},
        {kFormatRGB_ETC_UNorm, kIOS11, MTLPixelFormatETC2_RGB8, kFormatRGB_ETC_UNorm},
        {kFormatRGBA_ETC2_SRGB, kIOS11, MTLPixelFormatEAC_RGBA8_sRGB, kFormatRGBA_ETC2_SRGB},
        {kFormatRGBA_ASTC10X10_UNorm, kIOS11, MTLPixelFormatASTC_10x10_LDR, kFormatRGBA_ASTC10X10_UNorm},
        {kFormatYUV, kIOS11, MTLPixelFormatGBGR422, kFormatYUV},
        {kFormatDepthAuto, kIOS11, MTLPixelFormatDepth32Float_Stencil8, kFormatDepthAuto},
        {kFormatShadowAuto, kIOS11, MTLPixelFormatDepth32Float, kFormatShadowAuto},
        {kFormatRGBA_ASTC4X4_UFloat, kIOS11, MTLPixelFormatInvalid, kFormatRGBA_ASTC4X4_UFloat},
        {kGraphicsFormatCount, kIOS11, MTLPixelFormatInvalid, kFormatNone},
        {0xFFFFFFFFu, kIOS11, MTLPixelFormatInvalid, kFormatNone},
    };
    for (const auto& c : cases)
    {
        // Starts from a real format so that a lookup which forgets to write its output fails the
        // comparison below. Only the ARGB8_UNorm row, which expects this very value, could not
        // tell the difference.
        GraphicsFormat actual = kFormatRGBA8_UNorm;
        EXPECT_EQ(c.expected, GetMetalPixelFormat(static_cast<GraphicsFormat>(c.format), actual, c.os))
            << "format " << c.format << " on " << c.os;
        EXPECT_EQ(c.actual, static_cast<uint32_t>(actual)) << "format " << c.format;
    }
}

TEST(MetalPixelFormats, EveryEngineFormatMapsToASensibleMetalFormatOrInvalid)
{
    // Walks the whole engine enum, so a newly added format is checked here without needing a row
    // in the table above.
    for (uint32_t f = 0; f < kGraphicsFormatCount; ++f)
    {
        const GraphicsFormat format = static_cast<GraphicsFormat>(f);
        GraphicsFormat actual;
        const MTLPixelFormat pf = GetMetalPixelFormat(format, actual, kIOS11);
        // Comparing the two booleans catches both directions: a format that lost its mapping, and
        // one that gained a mapping but is still listed in HasNoMetalFormat.
        EXPECT_EQ(HasNoMetalFormat(f), pf == MTLPixelFormatInvalid) << "format " << f;
        if (pf == MTLPixelFormatInvalid)
            continue;

        // The stored layout is itself stored as that Metal format.
        GraphicsFormat again;
        // Applying the mapping twice must change nothing. BGR8_SRGB is stored as RGBA8_SRGB, and
        // RGBA8_SRGB maps to the same Metal format and to itself; otherwise code that converts to
        // the stored layout would have to convert again.
        EXPECT_EQ(pf, GetMetalPixelFormat(actual, again, kIOS11)) << "format " << f;
        EXPECT_EQ(actual, again) << "format " << f;

        // A native texture of that Metal format comes back as a format stored the same way.
        const GraphicsFormat back = GetGraphicsFormatFromMetal(pf, kIOS11);
        // The checks below are meaningless for kFormatNone, hence ASSERT. It leaves the whole
        // test, so formats after the first failure are not examined in that run.
        ASSERT_NE(kFormatNone, back) << "format " << f;
        // Compares Metal formats because the engine format itself may change on the way back.
        // RGB_ETC_UNorm maps to ETC2_RGB8, which returns as RGB_ETC2_UNorm, and both are stored
        // the same way.
        EXPECT_EQ(pf, GetMetalPixelFormat(back, kIOS11)) << "format " << f;
        EXPECT_EQ(IsSRGBFormat(format), IsSRGBFormat(back)) << "format " << f << " keeps its colour space";
        EXPECT_EQ(IsIntegerFormat(format), IsIntegerFormat(back)) << "format " << f;
        EXPECT_EQ(HasMetalStencil(pf), IsStencilFormat(back)) << "format " << f;

        // Uncompressed formats: one pixel of the Metal format is one pixel of the stored layout
        // (the depth, shadow and video kinds stand for a format the device picks).
        const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(actual);
        // A range test, so it depends on the placeholder formats staying contiguous in the enum,
        // from kFormatDepthAuto through kFormatVideo.
        const bool placeholder = f >= kFormatDepthAuto && f <= kFormatVideo;
        // The two Metal formats named here are left out because GetMetalBytesPerPixel reports 0
        // for them, as the PerFormatFacts rows expect.
        if (!IsCompressedFormat(actual) && !placeholder && pf != MTLPixelFormatBGR5A1Unorm &&
            pf != MTLPixelFormatGBGR422)
        {
            EXPECT_EQ(desc.blockSize, GetMetalBytesPerPixel(pf)) << "format " << f;
        }
        // For ASTC and ETC/EAC the smallest texture is one block wide, for example 10 for ASTC
        // 10x10. PVRTC stays out because its minimum is two blocks: 16 for 2BPP with blocks 8
        // wide, and 8 for 4BPP with blocks 4 wide. The ETC part relies on enum order as well.
        if (IsASTCFormat(actual) || (f >= kFormatRGB_ETC_UNorm && f <= kFormatRG_EAC_SNorm))
        {
            EXPECT_EQ(desc.blockWidth, GetMetalMinTextureSize(pf)) << "format " << f;
        }
        EXPECT_EQ(IsPVRTCFormat(actual), IsMetalPVRTCFormat(pf)) << "format " << f;
        EXPECT_EQ(IsASTCFormat(actual), IsMetalASTCFormat(pf)) << "format " << f;
    }
}

// Runs the round trip from the Metal side: a raw Metal value that converts to an engine format
// must convert back to exactly that value, so no two Metal formats may share one engine format.
TEST(MetalPixelFormats, NativeFormatsComeBackAsOneEngineFormatEach)
{
    std::set<uint32_t> seen;
    // The bound lies past Metal's extended-range formats, which are numbered 552 to 555. Many
    // values in between name no format at all, and the reverse lookup has to answer kFormatNone
    // for those it does not know.
    for (uint32_t m = 0; m < 600; ++m)
    {
        const GraphicsFormat back = GetGraphicsFormatFromMetal(static_cast<MTLPixelFormat>(m), kIOS11);
        if (back == kFormatNone)
            continue;
        EXPECT_EQ(m, static_cast<uint32_t>(GetMetalPixelFormat(back, kIOS11))) << "Metal format " << m;
        // insert returns false in second when the engine format was already produced by an earlier
        // Metal value.
        EXPECT_TRUE(seen.insert(back).second) << "engine format " << back << " given to two Metal formats";
    }
    // The OS gate applies in this direction too: the same native format is recognised at 11.0 and
    // refused at 10.3, in step with the forward table.
    EXPECT_EQ(kFormatBGR10A2_UNorm, GetGraphicsFormatFromMetal(MTLPixelFormatBGR10A2Unorm, kIOS11));
    EXPECT_EQ(kFormatNone, GetGraphicsFormatFromMetal(MTLPixelFormatBGR10A2Unorm, kIOS10));
    // Two engine formats share ETC2_RGB8, so the reverse lookup needs a fixed choice, and it is
    // the ETC2 one.
    EXPECT_EQ(kFormatRGB_ETC2_UNorm, GetGraphicsFormatFromMetal(MTLPixelFormatETC2_RGB8, kIOS11));
    EXPECT_EQ(kFormatNone, GetGraphicsFormatFromMetal(MTLPixelFormatBC1_RGBA, kIOS11));
    EXPECT_EQ(kFormatNone, GetGraphicsFormatFromMetal(MTLPixelFormatDepth16Unorm, kIOS11));
}

TEST(MetalPixelFormats, PerFormatFacts)
{
    const struct
    {
        MTLPixelFormat format;
        uint32_t bytes;
        uint32_t minSize;
        // BGRA32 is the exact match for BGRA8Unorm and also the fallback for integer, depth,
        // compressed and extended-range rows. It therefore says nothing about the source size:
        // BGRA10_XR has 8 bytes per pixel and still reads back as BGRA32.
        TextureFormat readback;
        bool blendable;
        // Separate from blendable because a format can be drawn to without supporting blending:
        // R32Uint and RGBA32Float are blit targets but not blendable.
        bool finalBlitTarget;
    } cases[] = {
        {MTLPixelFormatA8Unorm, 1, 1, kTexFormatAlpha8, false, false},
        {MTLPixelFormatR8Unorm_sRGB, 1, 1, kTexFormatR8, true, true},
        {MTLPixelFormatR16Float, 2, 1, kTexFormatRHalf, true, true},
        {MTLPixelFormatRG8Unorm, 2, 1, kTexFormatRG16, true, true},
        {MTLPixelFormatB5G6R5Unorm, 2, 1, kTexFormatRGB565, true, true},
        {MTLPixelFormatABGR4Unorm, 2, 1, kTexFormatRGBA4444, true, true},
        {MTLPixelFormatBGR5A1Unorm, 0, 1, kTexFormatBGRA32, false, false},
        {MTLPixelFormatR32Uint, 4, 1, kTexFormatBGRA32, false, true},
        {MTLPixelFormatRGBA8Unorm, 4, 1, kTexFormatRGBA32, true, true},
        {MTLPixelFormatRGBA8Uint, 4, 1, kTexFormatBGRA32, false, false},
        {MTLPixelFormatBGRA8Unorm, 4, 1, kTexFormatBGRA32, true, true},
        {MTLPixelFormatRGB9E5Float, 4, 1, kTexFormatRGB9e5Float, true, true},
        {MTLPixelFormatRG32Float, 8, 1, kTexFormatRGFloat, true, true},
        {MTLPixelFormatRGBA16Float, 8, 1, kTexFormatRGBAHalf, true, true},
        {MTLPixelFormatRGBA32Float, 16, 1, kTexFormatRGBAFloat, false, true},
        {MTLPixelFormatPVRTC_RGB_2BPP, 8, 16, kTexFormatBGRA32, false, false},
        {MTLPixelFormatPVRTC_RGBA_4BPP_sRGB, 8, 8, kTexFormatBGRA32, false, false},
        {MTLPixelFormatEAC_R11Unorm, 4, 4, kTexFormatBGRA32, false, false},
        {MTLPixelFormatETC2_RGB8, 3, 4, kTexFormatBGRA32, false, false},
        {MTLPixelFormatEAC_RG11Snorm, 8, 4, kTexFormatBGRA32, false, false},
        {MTLPixelFormatASTC_10x10_LDR, 16, 10, kTexFormatBGRA32, false, false},
        {MTLPixelFormatASTC_5x4_sRGB, 0, 1, kTexFormatBGRA32, false, false},
        {MTLPixelFormatGBGR422, 0, 1, kTexFormatBGRA32, false, false},
        {MTLPixelFormatDepth32Float, 4, 1, kTexFormatBGRA32, false, false},
        {MTLPixelFormatDepth32Float_Stencil8, 8, 1, kTexFormatBGRA32, false, false},
        {MTLPixelFormatBGRA10_XR, 8, 1, kTexFormatBGRA32, true, true},
        {MTLPixelFormatBGR10_XR_sRGB, 4, 1, kTexFormatBGRA32, true, true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.bytes, GetMetalBytesPerPixel(c.format)) << "Metal format " << c.format;
        EXPECT_EQ(c.minSize, GetMetalMinTextureSize(c.format)) << "Metal format " << c.format;
        EXPECT_EQ(c.readback, GetReadbackTextureFormat(c.format)) << "Metal format " << c.format;
        EXPECT_EQ(c.blendable, IsMetalBlendableFormat(c.format)) << "Metal format " << c.format;
        EXPECT_EQ(c.finalBlitTarget, IsFinalBlitTargetFormat(c.format)) << "Metal format " << c.format;
    }
    // Extends the rows above to the full raw range, in one direction only: blendable implies a
    // valid blit target, while the reverse does not hold for RGBA32Float.
    for (uint32_t m = 0; m < 600; ++m)
        if (IsMetalBlendableFormat(static_cast<MTLPixelFormat>(m)))
        {
            EXPECT_TRUE(IsFinalBlitTargetFormat(static_cast<MTLPixelFormat>(m))) << "a blendable format is drawable";
        }

    // Stencil counts whether it stands alone, is packed with depth, or is seen through the
    // X32_Stencil8 view of a combined texture. Depth32Float is the counterexample.
    EXPECT_TRUE(HasMetalStencil(MTLPixelFormatStencil8));
    EXPECT_TRUE(HasMetalStencil(MTLPixelFormatDepth32Float_Stencil8));
    EXPECT_TRUE(HasMetalStencil(MTLPixelFormatX32_Stencil8));
    EXPECT_FALSE(HasMetalStencil(MTLPixelFormatDepth32Float));
    // These probe the edges of Metal's numbering: 12x12 is the last LDR ASTC format,
    // ETC2_RGB8A1_sRGB comes just before the first ASTC one, and EAC_R11Unorm just after the last
    // PVRTC one. A range check that is off at its ends would fail here.
    EXPECT_TRUE(IsMetalASTCFormat(MTLPixelFormatASTC_12x12_LDR));
    EXPECT_FALSE(IsMetalASTCFormat(MTLPixelFormatETC2_RGB8A1_sRGB));
    EXPECT_FALSE(IsMetalPVRTCFormat(MTLPixelFormatEAC_R11Unorm));
}
