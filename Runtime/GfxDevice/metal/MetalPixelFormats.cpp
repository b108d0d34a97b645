/*
 * Translates between engine formats and Metal pixel formats and answers questions about Metal
 * formats, such as bytes per pixel, smallest size, read-back format, blending and stencil. Engine
 * to Metal goes through a table built at compile time, which can also name a substitute when Metal
 * has no format with the same channels or order. Metal to engine is a separate switch, so a new
 * format has to be added in both places. Several engine formats share one Metal format, hence a
 * round trip may end at a different engine format.
 */
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"

namespace
{
struct MetalFormatEntry
{
    // Left at 0, which is MTLPixelFormatInvalid, for formats that the constructor does not set.
    MTLPixelFormat pixelFormat;
    GraphicsFormat actual; // kFormatNone: the format itself
};

// Indexed by GraphicsFormat; formats without an entry have no Metal format.
struct MetalFormatTable
{
    MetalFormatEntry entries[kGraphicsFormatCount] = {};

    // With actual left out no substitute is reported; otherwise actual names the engine format
    // whose layout the pixel data really has.
    constexpr void Set(GraphicsFormat format, MTLPixelFormat pixelFormat, GraphicsFormat actual = kFormatNone)
    {
        entries[format] = {pixelFormat, actual};
    }

    // Four formats R, RG, RGB, RGBA of one family: RGB is stored as RGBA.
    constexpr void SetFamily(GraphicsFormat r, MTLPixelFormat pr, MTLPixelFormat prg, MTLPixelFormat prgba)
    {
        // Depends on GraphicsFormat listing R, RG, RGB and RGBA of a family next to each other:
        // the other three are r + 1, r + 2 and r + 3. A format inserted between them would shift
        // the entries.
        const GraphicsFormat rgba = static_cast<GraphicsFormat>(r + 3);
        Set(r, pr);
        Set(static_cast<GraphicsFormat>(r + 1), prg);
        // Metal has no three-channel format of 8, 16 or 32 bits per channel. For RGB8 UNorm the
        // lookup yields RGBA8Unorm and names kFormatRGBA8_UNorm as actual, which tells the caller
        // that a fourth channel is stored.
        Set(static_cast<GraphicsFormat>(r + 2), prgba, rgba);
        Set(rgba, prgba);
    }

    constexpr MetalFormatTable()
    {
        SetFamily(kFormatR8_SRGB, MTLPixelFormatR8Unorm_sRGB, MTLPixelFormatRG8Unorm_sRGB,
                  MTLPixelFormatRGBA8Unorm_sRGB);
        SetFamily(kFormatR8_UNorm, MTLPixelFormatR8Unorm, MTLPixelFormatRG8Unorm, MTLPixelFormatRGBA8Unorm);
        SetFamily(kFormatR8_SNorm, MTLPixelFormatR8Snorm, MTLPixelFormatRG8Snorm, MTLPixelFormatRGBA8Snorm);
        SetFamily(kFormatR8_UInt, MTLPixelFormatR8Uint, MTLPixelFormatRG8Uint, MTLPixelFormatRGBA8Uint);
        SetFamily(kFormatR8_SInt, MTLPixelFormatR8Sint, MTLPixelFormatRG8Sint, MTLPixelFormatRGBA8Sint);
        SetFamily(kFormatR16_UNorm, MTLPixelFormatR16Unorm, MTLPixelFormatRG16Unorm, MTLPixelFormatRGBA16Unorm);
        SetFamily(kFormatR16_SNorm, MTLPixelFormatR16Snorm, MTLPixelFormatRG16Snorm, MTLPixelFormatRGBA16Snorm);
        SetFamily(kFormatR16_UInt, MTLPixelFormatR16Uint, MTLPixelFormatRG16Uint, MTLPixelFormatRGBA16Uint);
        SetFamily(kFormatR16_SInt, MTLPixelFormatR16Sint, MTLPixelFormatRG16Sint, MTLPixelFormatRGBA16Sint);
        SetFamily(kFormatR32_UInt, MTLPixelFormatR32Uint, MTLPixelFormatRG32Uint, MTLPixelFormatRGBA32Uint);
        SetFamily(kFormatR32_SInt, MTLPixelFormatR32Sint, MTLPixelFormatRG32Sint, MTLPixelFormatRGBA32Sint);
        SetFamily(kFormatR16_SFloat, MTLPixelFormatR16Float, MTLPixelFormatRG16Float, MTLPixelFormatRGBA16Float);
        SetFamily(kFormatR32_SFloat, MTLPixelFormatR32Float, MTLPixelFormatRG32Float, MTLPixelFormatRGBA32Float);

        // Stored in a single red or alpha channel with no substitute named. In the other direction
        // R8Unorm and R16Unorm come back as the plain R formats, so luminance and 16-bit alpha are
        // not recovered.
        Set(kFormatLuminance8_UNorm, MTLPixelFormatR8Unorm);
        Set(kFormatAlpha8_UNorm, MTLPixelFormatA8Unorm);
        Set(kFormatAlpha16_UNorm, MTLPixelFormatR16Unorm);

        // Metal offers BGRA order for 8-bit channels as UNorm and sRGB only. The three-channel BGR
        // formats and the remaining BGRA ones are therefore kept as RGBA, and actual reports the
        // changed channel order.
        Set(kFormatBGR8_SRGB, MTLPixelFormatRGBA8Unorm_sRGB, kFormatRGBA8_SRGB);
        Set(kFormatBGRA8_SRGB, MTLPixelFormatBGRA8Unorm_sRGB);
        Set(kFormatBGR8_UNorm, MTLPixelFormatRGBA8Unorm, kFormatRGBA8_UNorm);
        Set(kFormatBGRA8_UNorm, MTLPixelFormatBGRA8Unorm);
        Set(kFormatBGR8_SNorm, MTLPixelFormatRGBA8Snorm, kFormatRGBA8_SNorm);
        Set(kFormatBGRA8_SNorm, MTLPixelFormatRGBA8Snorm, kFormatRGBA8_SNorm);
        Set(kFormatBGR8_UInt, MTLPixelFormatRGBA8Uint, kFormatRGBA8_UInt);
        Set(kFormatBGRA8_UInt, MTLPixelFormatRGBA8Uint, kFormatRGBA8_UInt);
        Set(kFormatBGR8_SInt, MTLPixelFormatRGBA8Sint, kFormatRGBA8_SInt);
        Set(kFormatBGRA8_SInt, MTLPixelFormatRGBA8Sint, kFormatRGBA8_SInt);

        Set(kFormatRGBA4_UNorm, MTLPixelFormatABGR4Unorm);
        // Shares ABGR4Unorm with RGBA4, so actual points to RGBA4 to show that the channel order
        // differs.
        Set(kFormatBGRA4_UNorm, MTLPixelFormatABGR4Unorm, kFormatRGBA4_UNorm);
        Set(kFormatR5G6B5_UNorm, MTLPixelFormatB5G6R5Unorm);
        Set(kFormatB5G6R5_UNorm, MTLPixelFormatB5G6R5Unorm);
        Set(kFormatRGB5A1_UNorm, MTLPixelFormatA1BGR5Unorm);
        Set(kFormatBGR5A1_UNorm, MTLPixelFormatA1BGR5Unorm, kFormatRGB5A1_UNorm);
        Set(kFormatA1RGB5_UNorm, MTLPixelFormatBGR5A1Unorm);
        Set(kFormatRGB9E5_UFloat, MTLPixelFormatRGB9E5Float);
        Set(kFormatRG11B10_UFloat, MTLPixelFormatRG11B10Float);
        Set(kFormatRGB10A2_UNorm, MTLPixelFormatRGB10A2Unorm);
        Set(kFormatRGB10A2_UInt, MTLPixelFormatRGB10A2Uint);
        Set(kFormatBGR10A2_UNorm, MTLPixelFormatBGR10A2Unorm); // from iOS 11 only: see GetMetalPixelFormat

        // The A2 forms have no Metal format of their own here; actual leads to the BGR10XR format
        // that is used instead.
        Set(kFormatBGR10A2XR_SRGB, MTLPixelFormatBGR10_XR_sRGB, kFormatBGR10XR_SRGB);
        Set(kFormatBGR10A2XR_UNorm, MTLPixelFormatBGR10_XR, kFormatBGR10XR_UNorm);
        Set(kFormatBGR10XR_SRGB, MTLPixelFormatBGR10_XR_sRGB);
        Set(kFormatBGR10XR_UNorm, MTLPixelFormatBGR10_XR);
        Set(kFormatBGRA10XR_SRGB, MTLPixelFormatBGRA10_XR_sRGB);
        Set(kFormatBGRA10XR_UNorm, MTLPixelFormatBGRA10_XR);

        Set(kFormatARGB8_SRGB, MTLPixelFormatRGBA8Unorm_sRGB, kFormatRGBA8_SRGB);
        Set(kFormatARGB8_UNorm, MTLPixelFormatRGBA8Unorm, kFormatRGBA8_UNorm);
        Set(kFormatARGB32_SFloat, MTLPixelFormatRGBA32Float);

        // 32-bit float is the one depth precision in this table. The 16- and 24-bit depth formats
        // have no entry, so a lookup yields Invalid; GetMetalDepthFormat has the D32 formats as
        // its other choice.
        Set(kFormatD32_SFloat, MTLPixelFormatDepth32Float);
        Set(kFormatD32_SFloat_S8_UInt, MTLPixelFormatDepth32Float_Stencil8);
        Set(kFormatS8_UInt, MTLPixelFormatStencil8);

        Set(kFormatRGB_PVRTC_2BPP_SRGB, MTLPixelFormatPVRTC_RGB_2BPP_sRGB);
        Set(kFormatRGB_PVRTC_2BPP_UNorm, MTLPixelFormatPVRTC_RGB_2BPP);
        Set(kFormatRGB_PVRTC_4BPP_SRGB, MTLPixelFormatPVRTC_RGB_4BPP_sRGB);
        Set(kFormatRGB_PVRTC_4BPP_UNorm, MTLPixelFormatPVRTC_RGB_4BPP);
        Set(kFormatRGBA_PVRTC_2BPP_SRGB, MTLPixelFormatPVRTC_RGBA_2BPP_sRGB);
        Set(kFormatRGBA_PVRTC_2BPP_UNorm, MTLPixelFormatPVRTC_RGBA_2BPP);
        Set(kFormatRGBA_PVRTC_4BPP_SRGB, MTLPixelFormatPVRTC_RGBA_4BPP_sRGB);
        Set(kFormatRGBA_PVRTC_4BPP_UNorm, MTLPixelFormatPVRTC_RGBA_4BPP);

        // ETC2 decoders also read ETC1 data, so the older format uses ETC2_RGB8. Reading the Metal
        // format back gives kFormatRGB_ETC2_UNorm.
        Set(kFormatRGB_ETC_UNorm, MTLPixelFormatETC2_RGB8);
        Set(kFormatRGB_ETC2_SRGB, MTLPixelFormatETC2_RGB8_sRGB);
        Set(kFormatRGB_ETC2_UNorm, MTLPixelFormatETC2_RGB8);
        Set(kFormatRGBA_ETC2_punchthrough_SRGB, MTLPixelFormatETC2_RGB8A1_sRGB);
        Set(kFormatRGBA_ETC2_punchthrough_UNorm, MTLPixelFormatETC2_RGB8A1);
        Set(kFormatRGBA_ETC2_SRGB, MTLPixelFormatEAC_RGBA8_sRGB);
        Set(kFormatRGBA_ETC2_UNorm, MTLPixelFormatEAC_RGBA8);
        Set(kFormatR_EAC_UNorm, MTLPixelFormatEAC_R11Unorm);
        Set(kFormatR_EAC_SNorm, MTLPixelFormatEAC_R11Snorm);
        Set(kFormatRG_EAC_UNorm, MTLPixelFormatEAC_RG11Unorm);
        Set(kFormatRG_EAC_SNorm, MTLPixelFormatEAC_RG11Snorm);

        Set(kFormatRGBA_ASTC4X4_SRGB, MTLPixelFormatASTC_4x4_sRGB);
        Set(kFormatRGBA_ASTC4X4_UNorm, MTLPixelFormatASTC_4x4_LDR);
        Set(kFormatRGBA_ASTC5X5_SRGB, MTLPixelFormatASTC_5x5_sRGB);
        Set(kFormatRGBA_ASTC5X5_UNorm, MTLPixelFormatASTC_5x5_LDR);
        Set(kFormatRGBA_ASTC6X6_SRGB, MTLPixelFormatASTC_6x6_sRGB);
        Set(kFormatRGBA_ASTC6X6_UNorm, MTLPixelFormatASTC_6x6_LDR);
        Set(kFormatRGBA_ASTC8X8_SRGB, MTLPixelFormatASTC_8x8_sRGB);
        Set(kFormatRGBA_ASTC8X8_UNorm, MTLPixelFormatASTC_8x8_LDR);
        Set(kFormatRGBA_ASTC10X10_SRGB, MTLPixelFormatASTC_10x10_sRGB);
        Set(kFormatRGBA_ASTC10X10_UNorm, MTLPixelFormatASTC_10x10_LDR);
        Set(kFormatRGBA_ASTC12X12_SRGB, MTLPixelFormatASTC_12x12_sRGB);
        Set(kFormatRGBA_ASTC12X12_UNorm, MTLPixelFormatASTC_12x12_LDR);

        Set(kFormatYUV, MTLPixelFormatGBGR422);
        // The two automatic depth formats differ in stencil: DepthAuto carries it, ShadowAuto does
        // not. Neither names a substitute, and the reverse lookup answers with the D32 formats
        // instead of these two.
        Set(kFormatDepthAuto, MTLPixelFormatDepth32Float_Stencil8);
        Set(kFormatShadowAuto, MTLPixelFormatDepth32Float);
        Set(kFormatVideo, MTLPixelFormatGBGR422);
    }
};

// Being constexpr, the table needs no run-time construction and can be read from other static
// initialisers.
constexpr MetalFormatTable kMetalFormats;

bool InRange(uint32_t value, uint32_t first, uint32_t last)
{
    return value >= first && value <= last;
}
} // namespace

// Reports in actual the substitute named by the table, or format itself when there is none.
// kFormatBGR8_UNorm, for example, returns RGBA8Unorm with actual set to kFormatRGBA8_UNorm. Test
// the returned value for failure: a format without an entry returns Invalid while actual still
// holds the format itself.
MTLPixelFormat GetMetalPixelFormat(GraphicsFormat format, GraphicsFormat& actual, int osVersion)
{
    actual = format;
    // Checked before the table is indexed, since the entries array ends at kGraphicsFormatCount.
    if (format >= kGraphicsFormatCount)
    {
        actual = kFormatNone;
        return MTLPixelFormatInvalid;
    }
    // The table holds this format whatever the system, so the version has to be checked first: iOS
    // 10.3.1 is passed as 100301 and iOS 11.0 as 110000.
    if (format == kFormatBGR10A2_UNorm && osVersion < kMetalOSVersionBGR10A2)
        return MTLPixelFormatInvalid;
    const MetalFormatEntry& entry = kMetalFormats.entries[format];
    if (entry.actual != kFormatNone)
        actual = entry.actual;
    return entry.pixelFormat;
}

// For callers that do not need to know about substitution. A substituted format looks like a
// direct match here.
MTLPixelFormat GetMetalPixelFormat(GraphicsFormat format, int osVersion)
{
    GraphicsFormat actual;
    return GetMetalPixelFormat(format, actual, osVersion);
}

// Not an exact inverse of the table: where several engine formats share a Metal format, one is
// chosen. kFormatBGR8_UNorm maps to RGBA8Unorm, which comes back as kFormatRGBA8_UNorm. A Metal
// format without a case, Invalid included, gives kFormatNone. osVersion matters for BGR10A2Unorm
// alone.
GraphicsFormat GetGraphicsFormatFromMetal(MTLPixelFormat format, int osVersion)
{
    switch (format)
    {
        case MTLPixelFormatA8Unorm: return kFormatAlpha8_UNorm;
        case MTLPixelFormatR8Unorm: return kFormatR8_UNorm;
        case MTLPixelFormatR8Unorm_sRGB: return kFormatR8_SRGB;
        case MTLPixelFormatR8Snorm: return kFormatR8_SNorm;
        case MTLPixelFormatR8Uint: return kFormatR8_UInt;
        case MTLPixelFormatR8Sint: return kFormatR8_SInt;
        case MTLPixelFormatR16Unorm: return kFormatR16_UNorm;
        case MTLPixelFormatR16Snorm: return kFormatR16_SNorm;
        case MTLPixelFormatR16Uint: return kFormatR16_UInt;
        case MTLPixelFormatR16Sint: return kFormatR16_SInt;
        case MTLPixelFormatR16Float: return kFormatR16_SFloat;
        case MTLPixelFormatRG8Unorm: return kFormatRG8_UNorm;
        case MTLPixelFormatRG8Unorm_sRGB: return kFormatRG8_SRGB;
        case MTLPixelFormatRG8Snorm: return kFormatRG8_SNorm;
        case MTLPixelFormatRG8Uint: return kFormatRG8_UInt;
        case MTLPixelFormatRG8Sint: return kFormatRG8_SInt;
        case MTLPixelFormatB5G6R5Unorm: return kFormatB5G6R5_UNorm;
        case MTLPixelFormatA1BGR5Unorm: return kFormatRGB5A1_UNorm;
        case MTLPixelFormatABGR4Unorm: return kFormatRGBA4_UNorm;
        case MTLPixelFormatBGR5A1Unorm: return kFormatA1RGB5_UNorm;
        case MTLPixelFormatR32Uint: return kFormatR32_UInt;
        case MTLPixelFormatR32Sint: return kFormatR32_SInt;
        case MTLPixelFormatR32Float: return kFormatR32_SFloat;
        case MTLPixelFormatRG16Unorm: return kFormatRG16_UNorm;
        case MTLPixelFormatRG16Snorm: return kFormatRG16_SNorm;
        case MTLPixelFormatRG16Uint: return kFormatRG16_UInt;
        case MTLPixelFormatRG16Sint: return kFormatRG16_SInt;
        case MTLPixelFormatRG16Float: return kFormatRG16_SFloat;
        case MTLPixelFormatRGBA8Unorm: return kFormatRGBA8_UNorm;
        case MTLPixelFormatRGBA8Unorm_sRGB: return kFormatRGBA8_SRGB;
        case MTLPixelFormatRGBA8Snorm: return kFormatRGBA8_SNorm;
        case MTLPixelFormatRGBA8Uint: return kFormatRGBA8_UInt;
        case MTLPixelFormatRGBA8Sint: return kFormatRGBA8_SInt;
        case MTLPixelFormatBGRA8Unorm: return kFormatBGRA8_UNorm;
        case MTLPixelFormatBGRA8Unorm_sRGB: return kFormatBGRA8_SRGB;
        case MTLPixelFormatRGB10A2Unorm: return kFormatRGB10A2_UNorm;
        case MTLPixelFormatRGB10A2Uint: return kFormatRGB10A2_UInt;
        case MTLPixelFormatRG11B10Float: return kFormatRG11B10_UFloat;
        case MTLPixelFormatRGB9E5Float: return kFormatRGB9E5_UFloat;
        // Follows the same version limit as the forward lookup, so both directions agree on older
        // systems.
        case MTLPixelFormatBGR10A2Unorm:
            return osVersion >= kMetalOSVersionBGR10A2 ? kFormatBGR10A2_UNorm : kFormatNone;
        case MTLPixelFormatRG32Uint: return kFormatRG32_UInt;
        case MTLPixelFormatRG32Sint: return kFormatRG32_SInt;
        case MTLPixelFormatRG32Float: return kFormatRG32_SFloat;
        case MTLPixelFormatRGBA16Unorm: return kFormatRGBA16_UNorm;
        case MTLPixelFormatRGBA16Snorm: return kFormatRGBA16_SNorm;
        case MTLPixelFormatRGBA16Uint: return kFormatRGBA16_UInt;
        case MTLPixelFormatRGBA16Sint: return kFormatRGBA16_SInt;
        case MTLPixelFormatRGBA16Float: return kFormatRGBA16_SFloat;
        case MTLPixelFormatRGBA32Uint: return kFormatRGBA32_UInt;
        case MTLPixelFormatRGBA32Sint: return kFormatRGBA32_SInt;
        case MTLPixelFormatRGBA32Float: return kFormatRGBA32_SFloat;
        case MTLPixelFormatPVRTC_RGB_2BPP: return kFormatRGB_PVRTC_2BPP_UNorm;
        case MTLPixelFormatPVRTC_RGB_2BPP_sRGB: return kFormatRGB_PVRTC_2BPP_SRGB;
        case MTLPixelFormatPVRTC_RGB_4BPP: return kFormatRGB_PVRTC_4BPP_UNorm;
        case MTLPixelFormatPVRTC_RGB_4BPP_sRGB: return kFormatRGB_PVRTC_4BPP_SRGB;
        case MTLPixelFormatPVRTC_RGBA_2BPP: return kFormatRGBA_PVRTC_2BPP_UNorm;
        case MTLPixelFormatPVRTC_RGBA_2BPP_sRGB: return kFormatRGBA_PVRTC_2BPP_SRGB;
        case MTLPixelFormatPVRTC_RGBA_4BPP: return kFormatRGBA_PVRTC_4BPP_UNorm;
        case MTLPixelFormatPVRTC_RGBA_4BPP_sRGB: return kFormatRGBA_PVRTC_4BPP_SRGB;
        case MTLPixelFormatEAC_R11Unorm: return kFormatR_EAC_UNorm;
        case MTLPixelFormatEAC_R11Snorm: return kFormatR_EAC_SNorm;
        case MTLPixelFormatEAC_RG11Unorm: return kFormatRG_EAC_UNorm;
        case MTLPixelFormatEAC_RG11Snorm: return kFormatRG_EAC_SNorm;
        case MTLPixelFormatEAC_RGBA8: return kFormatRGBA_ETC2_UNorm;
        case MTLPixelFormatEAC_RGBA8_sRGB: return kFormatRGBA_ETC2_SRGB;
        case MTLPixelFormatETC2_RGB8: return kFormatRGB_ETC2_UNorm;
        case MTLPixelFormatETC2_RGB8_sRGB: return kFormatRGB_ETC2_SRGB;
        case MTLPixelFormatETC2_RGB8A1: return kFormatRGBA_ETC2_punchthrough_UNorm;
        case MTLPixelFormatETC2_RGB8A1_sRGB: return kFormatRGBA_ETC2_punchthrough_SRGB;
        case MTLPixelFormatASTC_4x4_sRGB: return kFormatRGBA_ASTC4X4_SRGB;
        case MTLPixelFormatASTC_4x4_LDR: return kFormatRGBA_ASTC4X4_UNorm;
        case MTLPixelFormatASTC_5x5_sRGB: return kFormatRGBA_ASTC5X5_SRGB;
        case MTLPixelFormatASTC_5x5_LDR: return kFormatRGBA_ASTC5X5_UNorm;
        case MTLPixelFormatASTC_6x6_sRGB: return kFormatRGBA_ASTC6X6_SRGB;
        case MTLPixelFormatASTC_6x6_LDR: return kFormatRGBA_ASTC6X6_UNorm;
        case MTLPixelFormatASTC_8x8_sRGB: return kFormatRGBA_ASTC8X8_SRGB;
        case MTLPixelFormatASTC_8x8_LDR: return kFormatRGBA_ASTC8X8_UNorm;
        case MTLPixelFormatASTC_10x10_sRGB: return kFormatRGBA_ASTC10X10_SRGB;
        case MTLPixelFormatASTC_10x10_LDR: return kFormatRGBA_ASTC10X10_UNorm;
        case MTLPixelFormatASTC_12x12_sRGB: return kFormatRGBA_ASTC12X12_SRGB;
        case MTLPixelFormatASTC_12x12_LDR: return kFormatRGBA_ASTC12X12_UNorm;
        case MTLPixelFormatGBGR422: return kFormatYUV;
        case MTLPixelFormatDepth32Float: return kFormatD32_SFloat;
        case MTLPixelFormatStencil8: return kFormatS8_UInt;
        case MTLPixelFormatDepth32Float_Stencil8: return kFormatD32_SFloat_S8_UInt;
        case MTLPixelFormatBGRA10_XR: return kFormatBGRA10XR_UNorm;
        case MTLPixelFormatBGRA10_XR_sRGB: return kFormatBGRA10XR_SRGB;
        case MTLPixelFormatBGR10_XR: return kFormatBGR10XR_UNorm;
        case MTLPixelFormatBGR10_XR_sRGB: return kFormatBGR10XR_SRGB;
        default: return kFormatNone;
    }
}

// Bare numbers are MTLPixelFormat values. R32Uint, 53, falls in 53 to 55 and gives 4; RG32Uint,
// 103, gives 8. For PVRTC and ASTC the result is the size of a compressed block, 8 and 16 bytes,
// so it must not be multiplied by width and height. An unlisted format gives 0, which a caller has
// to rule out before dividing by it.
uint32_t GetMetalBytesPerPixel(MTLPixelFormat format)
{
    const uint32_t f = format;
    if (f == MTLPixelFormatA8Unorm || InRange(f, 10, 14) || f == MTLPixelFormatStencil8)
        return 1;
    if (f == 20 || InRange(f, 22, 25) || InRange(f, 30, 34) || InRange(f, 40, 42))
        return 2;
    // The EAC_RGBA8 and ETC2_RGB8A1 formats count as 4 bytes and, further down, ETC2_RGB8 as 3:
    // this is the size of a pixel after decoding and not of the stored block.
    if (InRange(f, 53, 55) || f == 60 || InRange(f, 62, 65) || InRange(f, 70, 74) || f == 80 || f == 81 ||
        InRange(f, 90, 94) || f == MTLPixelFormatEAC_R11Unorm || f == MTLPixelFormatEAC_R11Snorm ||
        f == MTLPixelFormatEAC_RGBA8 || f == MTLPixelFormatEAC_RGBA8_sRGB || f == MTLPixelFormatETC2_RGB8A1 ||
        f == MTLPixelFormatETC2_RGB8A1_sRGB || f == MTLPixelFormatDepth32Float || f == MTLPixelFormatBGR10_XR ||
        f == MTLPixelFormatBGR10_XR_sRGB)
        return 4;
    if (f == MTLPixelFormatETC2_RGB8 || f == MTLPixelFormatETC2_RGB8_sRGB)
        return 3;
    // For Depth32Float_Stencil8 the 4 bytes of depth and 1 byte of stencil are counted as 8.
    if (InRange(f, 103, 105) || f == 110 || InRange(f, 112, 115) || InRange(f, 160, 167) ||
        f == MTLPixelFormatEAC_RG11Unorm || f == MTLPixelFormatEAC_RG11Snorm ||
        f == MTLPixelFormatDepth32Float_Stencil8 || f == MTLPixelFormatBGRA10_XR || f == MTLPixelFormatBGRA10_XR_sRGB)
        return 8;
    // What is left are the 16-byte formats: four channels of 32 bits, and ASTC, whose block takes
    // 16 bytes at each footprint. A 4x4 block thus spends 8 bits on a pixel and an 8x8 block 2.
    switch (f)
    {
        case 123:
        case 124:
        case 125:
        case MTLPixelFormatASTC_4x4_sRGB:
        case MTLPixelFormatASTC_4x4_LDR:
        case MTLPixelFormatASTC_5x5_sRGB:
        case MTLPixelFormatASTC_5x5_LDR:
        case MTLPixelFormatASTC_6x6_sRGB:
        case MTLPixelFormatASTC_6x6_LDR:
        case MTLPixelFormatASTC_8x8_sRGB:
        case MTLPixelFormatASTC_8x8_LDR:
        case MTLPixelFormatASTC_10x10_sRGB:
        case MTLPixelFormatASTC_10x10_LDR:
        case MTLPixelFormatASTC_12x12_sRGB:
        case MTLPixelFormatASTC_12x12_LDR: return 16;
        default: return 0;
    }
}

// Smallest texture side in pixels. For ASTC this is the block side, and for EAC and ETC2 it is 4,
// as their blocks are 4x4. PVRTC needs two blocks in each direction: 2BPP blocks are 8 wide,
// giving 16, and 4BPP blocks are 4 wide, giving 8. Uncompressed and unlisted formats give 1.
uint32_t GetMetalMinTextureSize(MTLPixelFormat format)
{
    switch (format)
    {
        case MTLPixelFormatPVRTC_RGB_2BPP:
        case MTLPixelFormatPVRTC_RGB_2BPP_sRGB:
        case MTLPixelFormatPVRTC_RGBA_2BPP:
        case MTLPixelFormatPVRTC_RGBA_2BPP_sRGB: return 16;
        case MTLPixelFormatPVRTC_RGB_4BPP:
        case MTLPixelFormatPVRTC_RGB_4BPP_sRGB:
        case MTLPixelFormatPVRTC_RGBA_4BPP:
        case MTLPixelFormatPVRTC_RGBA_4BPP_sRGB: return 8;
        case MTLPixelFormatASTC_4x4_sRGB:
        case MTLPixelFormatASTC_4x4_LDR: return 4;
        case MTLPixelFormatASTC_5x5_sRGB:
        case MTLPixelFormatASTC_5x5_LDR: return 5;
        case MTLPixelFormatASTC_6x6_sRGB:
        case MTLPixelFormatASTC_6x6_LDR: return 6;
        case MTLPixelFormatASTC_8x8_sRGB:
        case MTLPixelFormatASTC_8x8_LDR: return 8;
        case MTLPixelFormatASTC_10x10_sRGB:
        case MTLPixelFormatASTC_10x10_LDR: return 10;
        case MTLPixelFormatASTC_12x12_sRGB:
        case MTLPixelFormatASTC_12x12_LDR: return 12;
        // Relies on the Metal enum keeping the EAC and ETC2 values in one run from EAC_R11Unorm to
        // ETC2_RGB8A1_sRGB.
        default: return InRange(format, MTLPixelFormatEAC_R11Unorm, MTLPixelFormatETC2_RGB8A1_sRGB) ? 4 : 1;
    }
}

// The sRGB and linear variants share a result, so the colour space has to be tracked elsewhere. A
// format not listed, such as BGRA8Unorm, R32Uint or a depth format, gives kTexFormatBGRA32; the
// function therefore never reports that a format cannot be read back.
TextureFormat GetReadbackTextureFormat(MTLPixelFormat format)
{
    switch (format)
    {
        case MTLPixelFormatA8Unorm: return kTexFormatAlpha8;
        case MTLPixelFormatR8Unorm:
        case MTLPixelFormatR8Unorm_sRGB: return kTexFormatR8;
        case MTLPixelFormatR16Unorm: return kTexFormatR16;
        case MTLPixelFormatR16Float: return kTexFormatRHalf;
        case MTLPixelFormatRG8Unorm:
        case MTLPixelFormatRG8Unorm_sRGB:
        case MTLPixelFormatRG16Unorm: return kTexFormatRG16;
        case MTLPixelFormatB5G6R5Unorm: return kTexFormatRGB565;
        case MTLPixelFormatABGR4Unorm: return kTexFormatRGBA4444;
        case MTLPixelFormatR32Float: return kTexFormatRFloat;
        case MTLPixelFormatRG16Float: return kTexFormatRGHalf;
        case MTLPixelFormatRGBA8Unorm:
        case MTLPixelFormatRGBA8Unorm_sRGB: return kTexFormatRGBA32;
        case MTLPixelFormatRGB9E5Float: return kTexFormatRGB9e5Float;
        case MTLPixelFormatRG32Float: return kTexFormatRGFloat;
        case MTLPixelFormatRGBA16Float: return kTexFormatRGBAHalf;
        case MTLPixelFormatRGBA32Float: return kTexFormatRGBAFloat;
        default: return kTexFormatBGRA32;
    }
}

// The range also covers footprints between the named ones, such as 8x5, that have no entry in the
// table above; GetMetalBytesPerPixel gives 0 for them. HDR variants lie outside it.
bool IsMetalASTCFormat(MTLPixelFormat format)
{
    return InRange(format, MTLPixelFormatASTC_4x4_sRGB, MTLPixelFormatASTC_12x12_LDR);
}

bool IsMetalPVRTCFormat(MTLPixelFormat format)
{
    return InRange(format, MTLPixelFormatPVRTC_RGB_2BPP, MTLPixelFormatPVRTC_RGBA_4BPP_sRGB);
}

namespace
{
// The colour formats shared by the drawn-copy targets and the blendable formats.
bool IsDrawableColorFormat(uint32_t f)
{
    // Cases are MTLPixelFormat values. Integer, compressed, depth and stencil formats are left
    // out, and so is 125, the four-channel 32-bit float format.
    switch (f)
    {
        case 10:
        case 11:
        case 20:
        case 25:
        case 30:
        case 31:
        case 40:
        case 41:
        case 42:
        case 55:
        case 60:
        case 65:
        case 70:
        case 71:
        case 80:
        case 81:
        case 90:
        case 92:
        case 93:
        case 105:
        case 110:
        case 115:
        case 552:
        case 553:
        case 554:
        case 555: return true;
        default: return false;
    }
}
} // namespace

// R32Uint, 53, is accepted here but not by IsMetalBlendableFormat, so a yes does not mean that
// blending may be switched on for the target.
bool IsFinalBlitTargetFormat(MTLPixelFormat format)
{
    // Beyond the blendable formats, a drawn copy also writes R32Uint, RG32Uint and the 32-bit
    // four-channel unsigned integer and float formats.
    return IsDrawableColorFormat(format) || format == 53 || format == 103 || format == 123 || format == 125;
}

// Judges by the format alone; the usage words filled by InitMetalFormatCaps also depend on the
// device and the system version.
bool IsMetalBlendableFormat(MTLPixelFormat format)
{
    return IsDrawableColorFormat(format);
}

// X32_Stencil8 is the view that reads just the stencil part of a combined depth and stencil
// texture, so it counts too, although GetGraphicsFormatFromMetal has no engine format for it.
bool HasMetalStencil(MTLPixelFormat format)
{
    return format == MTLPixelFormatStencil8 || format == MTLPixelFormatDepth32Float_Stencil8 ||
           format == MTLPixelFormatX32_Stencil8;
}
