/*
 * Translates script format queries into calls on the device's capability record, filtering out
 * usage values that cannot be converted.
 */
#include "Runtime/Export/Application/SystemInfoBindings.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"

int32_t SystemInfo_SupportsTextureFormatNative(int32_t textureFormat)
{
    const GraphicsFormat format = GetLinearGraphicsFormatOfTextureFormat(static_cast<TextureFormat>(textureFormat));
    // A fallback counts as support only for formats that are neither floating point nor
    // compressed. A compressed format, for example, must be sampled by the device itself.
    const bool fallbackAllowed = !IsIEEE754Format(format) && !IsCompressedFormat(format);
    const int mode = fallbackAllowed ? GraphicsCaps::kFallbackAllowed : GraphicsCaps::kFallbackNotAllowed;
    return GetGraphicsCaps().IsFormatSupported(format, kUsageSample, mode) ? 1 : 0;
}

int32_t SystemInfo_IsFormatSupported(int32_t format, int32_t usage)
{
    // Tested before the cast to unsigned, where -1 would turn into 4294967295.
    if (usage < 0)
        return 0;
    return GetGraphicsCaps().IsFormatSupportedForScript(static_cast<GraphicsFormat>(format),
                                                        static_cast<uint32_t>(usage))
               ? 1
               : 0;
}

int32_t SystemInfo_GetCompatibleFormat(int32_t format, int32_t usage)
{
    // Usages 0 to 31 are accepted here, so 32 already gives None. The sibling query above has no
    // such upper limit.
    if (usage < 0 || usage >= 32)
        return kFormatNone;
    return static_cast<int32_t>(
        GetGraphicsCaps().GetCompatibleFormat(static_cast<GraphicsFormat>(format), static_cast<FormatUsage>(usage)));
}

int32_t SystemInfo_GetGraphicsFormat(int32_t defaultFormat)
{
    return static_cast<int32_t>(GetGraphicsCaps().GetDefaultGraphicsFormat(defaultFormat));
}
