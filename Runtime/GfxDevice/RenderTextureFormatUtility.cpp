/*
 * Picks the pixel formats of render textures: one function settles whether the colour format is
 * sRGB, the other returns the first depth-stencil format the device can render to.
 */
#include "Runtime/GfxDevice/RenderTextureFormatUtility.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"

GraphicsFormat GetGraphicsFormatForRenderTextureFormat(RenderTextureFormat format, int readWrite)
{
    const bool sRGB = readWrite == kRTReadWriteSRGB || (readWrite == kRTReadWriteDefault && GetActiveColorSpace() == 1);
    return GetRenderTextureGraphicsFormat(format, sRGB);
}

GraphicsFormat GetSupportedDepthStencilFormat(int depthKind)
{
    if (depthKind == 0)
        return kFormatNone;
    // Both lists run from most to least preferred and end in kFormatNone, which stops the loop;
    // the 16-bit format is left out for kind 2 because it has no stencil.
    static const GraphicsFormat kWithStencil[] = {kFormatD24_UNorm_S8_UInt, kFormatD32_SFloat_S8_UInt, kFormatNone};
    static const GraphicsFormat kAnyDepth[] = {kFormatD16_UNorm, kFormatD24_UNorm_S8_UInt, kFormatD32_SFloat_S8_UInt,
                                               kFormatNone};
    const GraphicsCaps& caps = GetGraphicsCaps();
    for (const GraphicsFormat* format = depthKind == 2 ? kWithStencil : kAnyDepth; *format != kFormatNone; ++format)
        if (caps.IsFormatSupported(*format, kUsageRender, GraphicsCaps::kFallbackNotAllowed))
            return *format;
    return kFormatNone;
}
