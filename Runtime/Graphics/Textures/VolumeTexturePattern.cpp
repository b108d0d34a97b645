/*
 * Holds rules for element textures: allocating and freeing aligned pixel memory, turning a stored
 * format and colour space into the format to use, and asking the device caps about filtering and
 * array support. The functions keep no state of their own. Pixels from the allocator go back
 * through its matching free function, because both use the same memory label.
 */
#include "Runtime/Graphics/Textures/VolumeTexturePattern.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"

uint8_t* AllocateElementTexturePixels(uint64_t size)
{
    if (size >= kElementTextureSizeLimit)
        return nullptr;
    // A size of 0 still asks for one byte, so null means refusal or lack of memory, not an empty
    // texture.
    return static_cast<uint8_t*>(AllocateAligned(static_cast<size_t>(size == 0 ? 1 : size), 32, kMemTexture,
                                                 kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
}

// Taking the pointer by reference lets it be nulled, so a second call does nothing.
void FreeElementTexturePixels(uint8_t*& pixels)
{
    if (pixels != nullptr)
        TEVRA_FREE(kMemTexture, pixels);
    pixels = nullptr;
}

int NormalizeStoredColorSpace(int colorSpace)
{
    return colorSpace > 0 ? 1 : 0;
}

GraphicsFormat ResolveStoredElementTextureFormat(int32_t storedFormat, int colorSpace, bool legacyFormat)
{
    GraphicsFormat format = static_cast<GraphicsFormat>(storedFormat);
    if (legacyFormat)
    {
        const TextureFormat legacy = static_cast<TextureFormat>(storedFormat);
        if (!IsValidTextureFormat(legacy))
            return kFormatNone;
        // The table answers in the project's colour space; the stored one decides here.
        format = GetGraphicsFormat(legacy, false);
        if (colorSpace == 1)
        {
            const GraphicsFormat srgb = GetSRGBFormat(format);
            if (srgb != kFormatNone)
                format = srgb;
        }
    }
    if (!IsValidFormat(format) || format == kFormatNone)
        return format;
    // sRGB needs both the active colour space and the stored one to be 1; otherwise the linear
    // form is chosen. A format without the wanted counterpart is kept unchanged.
    if (GetActiveColorSpace() == 1 && colorSpace == 1)
    {
        const GraphicsFormat srgb = GetSRGBFormat(format);
        return srgb != kFormatNone ? srgb : format;
    }
    const GraphicsFormat linear = GetLinearFormat(format);
    return linear != kFormatNone ? linear : format;
}

bool NeedsPointFilterForSampling(GraphicsFormat format)
{
    const TextureFormat legacy = GetTextureFormat(format);
    if (!IsValidTextureFormat(legacy))
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsFormat sampled =
        caps.FindSupportedFallbackFormat(GetLinearGraphicsFormatOfTextureFormat(legacy), kUsageSample);
    // A format with no sampling fallback answers false.
    return sampled != kFormatNone && !caps.IsFormatSupported(sampled, kUsageLinear, GraphicsCaps::kFallbackNotAllowed);
}

bool DeviceSupports2DArrayTextures()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.has2DArrayTextures || (caps.shaderCapsFlags & kShaderCaps2DArrays) != 0;
}

bool DeviceSupportsCubeArrayTextures()
{
    return (GetGraphicsCaps().shaderCapsFlags & kShaderCapsCubeArrays) != 0;
}
