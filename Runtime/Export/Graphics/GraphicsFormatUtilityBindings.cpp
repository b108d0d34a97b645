/*
 * Casts script integers to the engine's format enums, forwards them to the format functions and
 * casts the results back. No range check happens here, so unlisted values go through as they are.
 */
#include "Runtime/Export/Graphics/GraphicsFormatUtilityBindings.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"

int32_t GraphicsFormatUtility_GetGraphicsFormat_Native_TextureFormat(int32_t format, int32_t sRGB)
{
    return static_cast<int32_t>(GetGraphicsFormat(static_cast<TextureFormat>(format), sRGB != 0));
}

int32_t GraphicsFormatUtility_GetGraphicsFormat_Native_RenderTextureFormat(int32_t format, int32_t sRGB)
{
    // The cast picks the overload, so the same number can name a different format here than in the
    // TextureFormat call above.
    return static_cast<int32_t>(GetGraphicsFormat(static_cast<RenderTextureFormat>(format), sRGB != 0));
}

int32_t GraphicsFormatUtility_IsSRGBFormat(int32_t format)
{
    return IsSRGBFormat(static_cast<GraphicsFormat>(format)) ? 1 : 0;
}

int32_t GraphicsFormatUtility_IsCompressedTextureFormat(int32_t format)
{
    return IsCompressedTextureFormat(static_cast<TextureFormat>(format)) ? 1 : 0;
}
