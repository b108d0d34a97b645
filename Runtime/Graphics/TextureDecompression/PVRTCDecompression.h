#pragma once
// The PVRTC (version 1) decoder behind DecompressNativeTextureFormat: 2 and 4 bits per pixel,
// opaque and translucent colours, every modulation mode.
#include <cstdint>

// Decodes a width x height PVRTC image into four-byte pixels (r, g, b, a) of a destination of
// destinationWidth x destinationHeight pixels. The source holds max(2, width / 8) x
// max(2, height / 4) blocks (2 bpp) or max(2, width / 4) x max(2, height / 4) blocks (4 bpp)
// of 8 bytes in twiddled order. False, with a logged error and nothing written, when a block
// count is not a power of two.
bool DecompressPVRTC(bool twoBitsPerPixel, int width, int height, const uint8_t* source, int destinationWidth,
                     int destinationHeight, uint8_t* destination);
