#pragma once
// Internal-call bodies of TevraEngine.Experimental.Rendering.GraphicsFormatUtility: the legacy
// format conversions and format predicates of the format table. Booleans cross as 32-bit 0 or 1.
#include <cstdint>

// The GraphicsFormat of a legacy texture format; its sRGB counterpart only when asked and the
// project's colour space is linear. None for values without one.
int32_t GraphicsFormatUtility_GetGraphicsFormat_Native_TextureFormat(int32_t format, int32_t sRGB);
// The same for a legacy render texture format; Default and DefaultHDR give the device's defaults.
int32_t GraphicsFormatUtility_GetGraphicsFormat_Native_RenderTextureFormat(int32_t format, int32_t sRGB);
// Whether the format stores sRGB-encoded colour; values from 151 up read as None.
int32_t GraphicsFormatUtility_IsSRGBFormat(int32_t format);
// Block-compressed texture formats: 10 to 12, 24 to 34, 41 to 53 and 64 to 71.
int32_t GraphicsFormatUtility_IsCompressedTextureFormat(int32_t format);
