#pragma once
// Internal-call bodies of TevraEngine.Experimental.Rendering.GraphicsFormatUtility that answer
// from tables of their own.
#include <cstdint>

// Block-compressed texture formats: 10 to 12, 24 to 34, 41 to 53 and 64 to 71.
bool GraphicsFormatUtility_IsCompressedTextureFormat(int32_t format);
