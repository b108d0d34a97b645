#pragma once
// Internal-call bodies of TevraEngine.SystemInfo: which formats the graphics device supports,
// from the capability record the device filled. Booleans cross as 32-bit 0 or 1.
#include <cstdint>

// Whether the device samples the legacy format (uncompressed, not floating point: also when a
// format down its fallback chain is sampled).
int32_t SystemInfo_SupportsTextureFormatNative(int32_t textureFormat);
// Whether the device supports the GraphicsFormat for the usage as scripts see it; None never.
int32_t SystemInfo_IsFormatSupported(int32_t format, int32_t usage);
// The format itself when supported, else the nearest supported one, else None.
int32_t SystemInfo_GetCompatibleFormat(int32_t format, int32_t usage);
// The device's format of a default-format kind (0 LDR, 1 HDR, 2 depth, 3 shadow, 4 video).
int32_t SystemInfo_GetGraphicsFormat(int32_t defaultFormat);
