#pragma once
// Pixel formats: the engine's GraphicsFormat, the two legacy enumerations that stored textures
// and render textures name their formats by, and the constant descriptor of every GraphicsFormat
// that answers what a format holds, how large its blocks are and what to try when the device
// lacks it.
//
//   const GraphicsFormat format = GetGraphicsFormat(kTexFormatRGBA32, true); // RGBA8 sRGB in linear space
//   const uint64_t bytes = ComputeImageSize(256, 256, format);
//
// Every query clamps its GraphicsFormat: a value of 151 or more reads as kFormatNone. The
// descriptor table is constant data; none of the queries has side effects, and all may run on
// any thread.
#include <cstdint>
#include "Runtime/Core/CoreString.h"

enum GraphicsFormat : uint32_t
{
    kFormatNone = 0,
    kFormatR8_SRGB = 1,
    kFormatRG8_SRGB = 2,
    kFormatRGB8_SRGB = 3,
    kFormatRGBA8_SRGB = 4,
    kFormatR8_UNorm = 5,
    kFormatRG8_UNorm = 6,
    kFormatRGB8_UNorm = 7,
    kFormatRGBA8_UNorm = 8,
    kFormatR8_SNorm = 9,
    kFormatRG8_SNorm = 10,
    kFormatRGB8_SNorm = 11,
    kFormatRGBA8_SNorm = 12,
    kFormatR8_UInt = 13,
    kFormatRG8_UInt = 14,
    kFormatRGB8_UInt = 15,
    kFormatRGBA8_UInt = 16,
    kFormatR8_SInt = 17,
    kFormatRG8_SInt = 18,
    kFormatRGB8_SInt = 19,
    kFormatRGBA8_SInt = 20,
    kFormatR16_UNorm = 21,
    kFormatRG16_UNorm = 22,
    kFormatRGB16_UNorm = 23,
    kFormatRGBA16_UNorm = 24,
    kFormatR16_SNorm = 25,
    kFormatRG16_SNorm = 26,
    kFormatRGB16_SNorm = 27,
    kFormatRGBA16_SNorm = 28,
    kFormatR16_UInt = 29,
    kFormatRG16_UInt = 30,
    kFormatRGB16_UInt = 31,
    kFormatRGBA16_UInt = 32,
    kFormatR16_SInt = 33,
    kFormatRG16_SInt = 34,
    kFormatRGB16_SInt = 35,
    kFormatRGBA16_SInt = 36,
    kFormatR32_UInt = 37,
    kFormatRG32_UInt = 38,
    kFormatRGB32_UInt = 39,
    kFormatRGBA32_UInt = 40,
    kFormatR32_SInt = 41,
    kFormatRG32_SInt = 42,
    kFormatRGB32_SInt = 43,
    kFormatRGBA32_SInt = 44,
    kFormatR16_SFloat = 45,
    kFormatRG16_SFloat = 46,
    kFormatRGB16_SFloat = 47,
    kFormatRGBA16_SFloat = 48,
    kFormatR32_SFloat = 49,
    kFormatRG32_SFloat = 50,
    kFormatRGB32_SFloat = 51,
    kFormatRGBA32_SFloat = 52,
    kFormatLuminance8_UNorm = 53,
    kFormatAlpha8_UNorm = 54,
    kFormatAlpha16_UNorm = 55,
    kFormatBGR8_SRGB = 56,
    kFormatBGRA8_SRGB = 57,
    kFormatBGR8_UNorm = 58,
    kFormatBGRA8_UNorm = 59,
    kFormatBGR8_SNorm = 60,
    kFormatBGRA8_SNorm = 61,
    kFormatBGR8_UInt = 62,
    kFormatBGRA8_UInt = 63,
    kFormatBGR8_SInt = 64,
    kFormatBGRA8_SInt = 65,
    kFormatRGBA4_UNorm = 66,
    kFormatBGRA4_UNorm = 67,
    kFormatR5G6B5_UNorm = 68,
    kFormatB5G6R5_UNorm = 69,
    kFormatRGB5A1_UNorm = 70,
    kFormatBGR5A1_UNorm = 71,
    kFormatA1RGB5_UNorm = 72,
    kFormatRGB9E5_UFloat = 73,
    kFormatRG11B10_UFloat = 74,
    kFormatRGB10A2_UNorm = 75,
    kFormatRGB10A2_UInt = 76,
    kFormatRGB10A2_SInt = 77,
    kFormatBGR10A2_UNorm = 78,
    kFormatBGR10A2_UInt = 79,
    kFormatBGR10A2_SInt = 80,
    kFormatBGR10A2XR_SRGB = 81,
    kFormatBGR10A2XR_UNorm = 82,
    kFormatBGR10XR_SRGB = 83,
    kFormatBGR10XR_UNorm = 84,
    kFormatBGRA10XR_SRGB = 85,
    kFormatBGRA10XR_UNorm = 86,
    kFormatARGB8_SRGB = 87,
    kFormatARGB8_UNorm = 88,
    kFormatARGB32_SFloat = 89,
    kFormatD16_UNorm = 90,
    kFormatD24_UNorm = 91,
    kFormatD24_UNorm_S8_UInt = 92,
    kFormatD32_SFloat = 93,
    kFormatD32_SFloat_S8_UInt = 94,
    kFormatS8_UInt = 95,
    kFormatRGBA_DXT1_SRGB = 96,
    kFormatRGBA_DXT1_UNorm = 97,
    kFormatRGBA_DXT3_SRGB = 98,
    kFormatRGBA_DXT3_UNorm = 99,
    kFormatRGBA_DXT5_SRGB = 100,
    kFormatRGBA_DXT5_UNorm = 101,
    kFormatR_BC4_UNorm = 102,
    kFormatR_BC4_SNorm = 103,
    kFormatRG_BC5_UNorm = 104,
    kFormatRG_BC5_SNorm = 105,
    kFormatRGB_BC6H_UFloat = 106,
    kFormatRGB_BC6H_SFloat = 107,
    kFormatRGBA_BC7_SRGB = 108,
    kFormatRGBA_BC7_UNorm = 109,
    kFormatRGB_PVRTC_2BPP_SRGB = 110,
    kFormatRGB_PVRTC_2BPP_UNorm = 111,
    kFormatRGB_PVRTC_4BPP_SRGB = 112,
    kFormatRGB_PVRTC_4BPP_UNorm = 113,
    kFormatRGBA_PVRTC_2BPP_SRGB = 114,
    kFormatRGBA_PVRTC_2BPP_UNorm = 115,
    kFormatRGBA_PVRTC_4BPP_SRGB = 116,
    kFormatRGBA_PVRTC_4BPP_UNorm = 117,
    kFormatRGB_ETC_UNorm = 118,
    kFormatRGB_ETC2_SRGB = 119,
    kFormatRGB_ETC2_UNorm = 120,
    kFormatRGBA_ETC2_punchthrough_SRGB = 121,
    kFormatRGBA_ETC2_punchthrough_UNorm = 122,
    kFormatRGBA_ETC2_SRGB = 123,
    kFormatRGBA_ETC2_UNorm = 124,
    kFormatR_EAC_UNorm = 125,
    kFormatR_EAC_SNorm = 126,
    kFormatRG_EAC_UNorm = 127,
    kFormatRG_EAC_SNorm = 128,
    kFormatRGBA_ASTC4X4_SRGB = 129,
    kFormatRGBA_ASTC4X4_UNorm = 130,
    kFormatRGBA_ASTC5X5_SRGB = 131,
    kFormatRGBA_ASTC5X5_UNorm = 132,
    kFormatRGBA_ASTC6X6_SRGB = 133,
    kFormatRGBA_ASTC6X6_UNorm = 134,
    kFormatRGBA_ASTC8X8_SRGB = 135,
    kFormatRGBA_ASTC8X8_UNorm = 136,
    kFormatRGBA_ASTC10X10_SRGB = 137,
    kFormatRGBA_ASTC10X10_UNorm = 138,
    kFormatRGBA_ASTC12X12_SRGB = 139,
    kFormatRGBA_ASTC12X12_UNorm = 140,
    kFormatYUV = 141,
    kFormatDepthAuto = 142,
    kFormatShadowAuto = 143,
    kFormatVideo = 144,
    kFormatRGBA_ASTC4X4_UFloat = 145,
    kFormatRGBA_ASTC5X5_UFloat = 146,
    kFormatRGBA_ASTC6X6_UFloat = 147,
    kFormatRGBA_ASTC8X8_UFloat = 148,
    kFormatRGBA_ASTC10X10_UFloat = 149,
    kFormatRGBA_ASTC12X12_UFloat = 150,
    kGraphicsFormatCount = 151,
};

// Legacy texture formats, as stored texture assets name them. 35 to 40 and 54 to 59 are unused;
// 1000 to 1002 are CPU image formats of the blit code.
enum TextureFormat : uint32_t
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatR16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatYUY2 = 21,
    kTexFormatRGB9e5Float = 22,
    kTexFormatRGBFloat = 23,
    kTexFormatBC6H = 24,
    kTexFormatBC7 = 25,
    kTexFormatBC4 = 26,
    kTexFormatBC5 = 27,
    kTexFormatDXT1Crunched = 28,
    kTexFormatDXT5Crunched = 29,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_4x4 = 48,
    kTexFormatASTC_5x5 = 49,
    kTexFormatASTC_6x6 = 50,
    kTexFormatASTC_8x8 = 51,
    kTexFormatASTC_10x10 = 52,
    kTexFormatASTC_12x12 = 53,
    kTexFormatETC_RGB4_Alt = 60,
    kTexFormatETC_RGBA8_Alt = 61,
    kTexFormatRG16 = 62,
    kTexFormatR8 = 63,
    kTexFormatETC_RGB4Crunched = 64,
    kTexFormatETC2_RGBA8Crunched = 65,
    kTexFormatASTC_HDR_4x4 = 66,
    kTexFormatASTC_HDR_5x5 = 67,
    kTexFormatASTC_HDR_6x6 = 68,
    kTexFormatASTC_HDR_8x8 = 69,
    kTexFormatASTC_HDR_10x10 = 70,
    kTexFormatASTC_HDR_12x12 = 71,
    kTexFormatABGR32 = 1000,
    kTexFormatLuminance8 = 1001,
    kTexFormatARGB1555 = 1002,
};

// Legacy render texture formats; kRTFormatNone marks a GraphicsFormat without one.
enum RenderTextureFormat : uint32_t
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowmap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefault = 7,
    kRTFormatARGB2101010 = 8,
    kRTFormatDefaultHDR = 9,
    kRTFormatARGB64 = 10,
    kRTFormatARGBFloat = 11,
    kRTFormatRGFloat = 12,
    kRTFormatRGHalf = 13,
    kRTFormatRFloat = 14,
    kRTFormatRHalf = 15,
    kRTFormatR8 = 16,
    kRTFormatARGBInt = 17,
    kRTFormatRGInt = 18,
    kRTFormatRInt = 19,
    kRTFormatBGRA32 = 20,
    kRTFormatVideo = 21,
    kRTFormatRGB111110Float = 22,
    kRTFormatRG32 = 23,
    kRTFormatRGBAUShort = 24,
    kRTFormatRG16 = 25,
    kRTFormatBGRA10101010_XR = 26,
    kRTFormatBGR101010_XR = 27,
    kRTFormatR16 = 28,
    kRTFormatNone = 29,
};

// Where each channel position of a format reads from.
enum GraphicsFormatSwizzle : uint32_t
{
    kSwizzleR = 0,
    kSwizzleG = 1,
    kSwizzleB = 2,
    kSwizzleA = 3,
    kSwizzle0 = 4,
    kSwizzle1 = 5,
};

enum GraphicsFormatFlags : uint32_t
{
    kFormatFlagCompressed = 0x1,
    // The display name is the stored name without a bit count (packed, depth, stencil).
    kFormatFlagPacked = 0x2,
    kFormatFlagSRGB = 0x4,
    kFormatFlagNorm = 0x8,
    kFormatFlagUnsigned = 0x10,
    kFormatFlagSigned = 0x20,
    kFormatFlagInteger = 0x40,
    kFormatFlagIEEE754 = 0x80,
    kFormatFlagDepth = 0x100,
    kFormatFlagStencil = 0x200,
    // A texture is at least one block large in each dimension.
    kFormatFlagMinimumOneBlock = 0x400,
    kFormatFlagNarrowAlpha = 0x1000,
    kFormatFlagExtendedRange = 0x2000,
};

struct GraphicsFormatDesc
{
    uint8_t blockSize; // bytes of one block (one pixel when uncompressed)
    uint8_t blockWidth;
    uint8_t blockHeight;
    uint8_t blockDepth;
    GraphicsFormatSwizzle swizzle[4];
    GraphicsFormat fallbackFormat; // next to try when the device lacks this one; None ends
    GraphicsFormat alphaFormat;    // nearest format of the same kind with alpha
    GraphicsFormat linearFormat;   // the non-sRGB counterpart
    GraphicsFormat srgbFormat;     // the sRGB counterpart
    TextureFormat textureFormat;   // kTexFormatNone when none corresponds
    RenderTextureFormat renderTextureFormat;
    uint8_t colorComponents;
    uint8_t alphaComponents;
    const char* name; // packed, depth or stencil name, or the compression scheme's
    uint32_t flags;   // GraphicsFormatFlags
};

// Usage bit indices of the device's per-format capabilities.
enum FormatUsage : uint32_t
{
    kUsageSample = 0,
    kUsageLinear = 1,
    kUsageRender = 4,
    kUsageBlend = 5,
    kUsageBit6 = 6,
    kUsageBit7 = 7,
    kUsageSetPixels32 = 8,
    kUsageReadPixels = 9,
    kUsageLoadStore = 10,
    kUsageMSAA2x = 11,
    kUsageMSAA4x = 12,
    kUsageMSAA8x = 13,
};

const GraphicsFormatDesc& GetGraphicsFormatDesc(GraphicsFormat format);
bool IsValidFormat(GraphicsFormat format);
uint32_t GetBlockSize(GraphicsFormat format);
uint32_t GetColorComponentCount(GraphicsFormat format);
uint32_t GetAlphaComponentCount(GraphicsFormat format);
GraphicsFormat GetLinearFormat(GraphicsFormat format);
GraphicsFormat GetSRGBFormat(GraphicsFormat format);
TextureFormat GetTextureFormat(GraphicsFormat format);
RenderTextureFormat GetRenderTextureFormat(GraphicsFormat format);

bool IsCompressedFormat(GraphicsFormat format);
bool IsSRGBFormat(GraphicsFormat format);
bool IsUNormFormat(GraphicsFormat format);
bool IsSNormFormat(GraphicsFormat format);
bool IsIntegerFormat(GraphicsFormat format);
bool IsUIntFormat(GraphicsFormat format);
bool IsSIntFormat(GraphicsFormat format);
bool IsIEEE754Format(GraphicsFormat format);
bool IsDepthFormat(GraphicsFormat format);
bool IsStencilFormat(GraphicsFormat format);
bool IsNarrowAlphaFormat(GraphicsFormat format);
// Uncompressed floating point with 4 (Float32) or 2 (Half) bytes per component.
bool IsFloat32Format(GraphicsFormat format);
bool IsHalfFormat(GraphicsFormat format);
// Three or more colour components in two bytes (DepthAuto and ShadowAuto excluded).
bool Is16BitPackedFormat(GraphicsFormat format);
bool IsPVRTCFormat(GraphicsFormat format);
bool IsASTCFormat(GraphicsFormat format);

// The smallest side of a texture of the format: its largest block side for the formats that are
// at least one block large, else 1.
uint32_t GetMinimumDimension(GraphicsFormat format);
// The format's display name ("RGBA8 sRGB", "RGBA Compressed DXT5 UNorm", "D24 UNorm S8 UInt").
core::string GetFormatString(GraphicsFormat format);
// Tells the console that a texture of the format is decompressed in software.
void PrintFormatDecompressionWarning(GraphicsFormat format);

// Bytes of one row of blocks' worth of pixels: width x block bytes / block width.
uint32_t ComputeRowBytes(int width, GraphicsFormat format);
// Bytes of one 2D image; 0 for a size not above 0.
uint64_t ComputeImageSize(int width, int height, GraphicsFormat format);
uint64_t ComputeImageSizeSlices(int width, int height, int slices, GraphicsFormat format);
uint64_t ComputeMipLevelSize(int width, int height, GraphicsFormat format, int level);
int ComputeMipCount(int width, int height, int depth, GraphicsFormat format);
// Bytes of the first `levels` levels of a 3D (depth 1: 2D) chain, by whole blocks.
uint64_t ComputeMipChainSize(int width, int height, int depth, GraphicsFormat format, int levels);
// The same, each level at least the format's minimum dimension large.
uint64_t ComputeMipChainImageSize(int width, int height, int depth, GraphicsFormat format, int levels);

// The GraphicsFormat of a legacy format. The sRGB wish counts only in linear colour space; a
// legacy format without an sRGB counterpart gives its linear one. The render texture formats
// Default and DefaultHDR give the device's default LDR and HDR formats.
GraphicsFormat GetGraphicsFormat(TextureFormat format, bool sRGB);
GraphicsFormat GetGraphicsFormat(RenderTextureFormat format, bool sRGB);
// The GraphicsFormat of a render texture format with the sRGB wish taken as it is (whatever the
// colour space); a format without an sRGB counterpart gives its linear one, Default and
// DefaultHDR the device's defaults, a value out of range None.
GraphicsFormat GetRenderTextureGraphicsFormat(RenderTextureFormat format, bool sRGB);
// The usage bit of rendering with a sample count (1, 2, 4, 8); other counts give kUsageRender.
FormatUsage GetRenderUsageForSampleCount(int samples);
