#pragma once
// TevraEngine.Experimental.Rendering.GraphicsFormatUtility: conversions from the legacy texture
// and render-target formats to GraphicsFormat, and the format predicates. Format codes cross as
// their 32-bit values.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine::Experimental::Rendering
{
struct GraphicsFormatUtility : osk::Object
{
    OSK_CLASS(osk::Object);
    static int32_t GetGraphicsFormat_Native_TextureFormat(int32_t format, bool sRGB);
    static int32_t GetGraphicsFormat_Native_RenderTextureFormat(int32_t format, bool sRGB);
    // The render-target format for a read/write mode: 0 follows the project's colour space (sRGB
    // in linear space), 1 linear, 2 sRGB.
    static int32_t GetGraphicsFormat(int32_t renderTextureFormat, int32_t readWrite);
    static bool IsSRGBFormat(int32_t format);
    static bool IsCompressedTextureFormat(int32_t format);
    // Whether the legacy format is stored crunched; never, on this engine.
    static bool IsCrunchFormat(int32_t format);
};
} // namespace TevraEngine::Experimental::Rendering
