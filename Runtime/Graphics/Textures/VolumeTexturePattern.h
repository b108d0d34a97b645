#pragma once
// What the volume texture and the two array textures share: their one CPU buffer (every element
// and mip level, 32-byte aligned, label "Texture"), the limit on its size, the stored format's
// reading rules and the check of stored pixels against the stored description.
//
//   uint8_t* pixels = AllocateElementTexturePixels(size);   // null when memory ran out
//   FreeElementTexturePixels(pixels);                        // and null again
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

// Buffers of this many bytes or more are refused.
inline constexpr uint64_t kElementTextureSizeLimit = 1ull << 31;

// Null (silently) when the memory cannot be had.
uint8_t* AllocateElementTexturePixels(uint64_t size);
void FreeElementTexturePixels(uint8_t*& pixels);

// The stored colour space as 0 or 1.
int NormalizeStoredColorSpace(int colorSpace);
// The format a stored texture gets: a legacy format (older class versions) maps to its graphics
// format for the colour space (the linear one when it has no sRGB twin), then the project's
// colour space picks the sRGB or the linear twin. Values that name no format stay as they are,
// for the description check to refuse.
GraphicsFormat ResolveStoredElementTextureFormat(int32_t storedFormat, int colorSpace, bool legacyFormat);

// Whether the sampled stand-in of the format (after the device's fallbacks) cannot be filtered
// linearly: such textures sample with point filtering.
bool NeedsPointFilterForSampling(GraphicsFormat format);

// The device's support for the array kinds.
bool DeviceSupports2DArrayTextures();
bool DeviceSupportsCubeArrayTextures();
