#pragma once
// The ETC, ETC2 and EAC decoders behind DecompressNativeTextureFormat.
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

// Decodes an ETC_RGB4, ETC2_RGB, ETC2_RGBA1, ETC2_RGBA8, EAC_R or EAC_RG image; false for any
// other source format. Sizes are checked by the caller.
bool DecompressETCFamily(TextureFormat sourceFormat, TextureFormat targetFormat, int width, int height,
                         const uint8_t* source, int destinationWidth, int destinationHeight, uint8_t* destination);

