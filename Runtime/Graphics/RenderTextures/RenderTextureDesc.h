/*
 * Defines a plain value record for a render texture's size, formats and options, with the enums
 * whose values go into its integer fields. Flags and memoryless are bit sets, while depthFormat
 * holds a single choice. Most choices are stored as raw 32-bit integers, which keeps the layout
 * fixed.
 */
#pragma once
// The description of a render texture: twelve 32-bit fields, laid out as the script-side
// descriptor so that both copy it whole. The temporary pool keys its free textures by all 48 bytes.
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

enum RenderTextureFlags : uint32_t
{
    kRTFlagMipMap = 0x1,
    kRTFlagAutoGenerateMips = 0x2,
    kRTFlagSRGB = 0x4,
    kRTFlagStereoEyeTarget = 0x8,
    kRTFlagEnableRandomWrite = 0x10,
    kRTFlagCreatedFromScript = 0x20,
    kRTFlagDepthSurfaceOption = 0x40,
    kRTFlagFlipOnTopOrigin = 0x80,
    kRTFlagNoResolvedColorSurface = 0x100,
    kRTFlagKeepMSDepthTextureID = 0x200,
    kRTFlagDynamicallyScalable = 0x400,
    kRTFlagBindMS = 0x800,
    kRTFlagBindDepthAsTexture = 0x1000,
    kRTFlagDisableCompatibleFormat = 0x2000,
};

enum DepthBufferFormat : uint32_t
{
    kDepthFormatNone = 0,
    kDepthFormatMin16bits = 1,
    kDepthFormatMin24bits = 2,
    // The number of depth formats, not a format itself.
    kDepthFormatCount = 3,
};

enum RenderTextureMemoryless : uint32_t
{
    // These are bits and may be combined: colour and depth together are 0x3.
    kMemorylessColor = 0x1,
    kMemorylessDepth = 0x2,
    kMemorylessMSAA = 0x4,
};

struct RenderTextureDesc
{
    int32_t width = 256;
    int32_t height = 256;
    int32_t antiAliasing = 1;
    int32_t volumeDepth = 1;
    int32_t mipCount = -1;
    GraphicsFormat colorFormat = kFormatRGBA8_UNorm;
    uint32_t depthFormat = kDepthFormatMin24bits;
    uint32_t dimension = 2;
    uint32_t shadowSamplingMode = 2;
    uint32_t surfaceUsage = 0;
    // Starts as 0x2 + 0x80 = 0x82. The mip map bit is not among them, so a default description has
    // automatic generation on but no mip chain requested.
    uint32_t flags = kRTFlagAutoGenerateMips | kRTFlagFlipOnTopOrigin;
    uint32_t memoryless = 0;

    bool operator==(const RenderTextureDesc& other) const;
    bool operator!=(const RenderTextureDesc& other) const { return !(*this == other); }
};
// Twelve fields of 4 bytes leave no padding; adding or widening a field stops the build here.
static_assert(sizeof(RenderTextureDesc) == 48, "the script descriptor copies the record whole");
