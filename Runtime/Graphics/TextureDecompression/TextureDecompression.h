#pragma once
// Software decoding of block-compressed textures into uncompressed pixels, for devices that
// cannot sample a format and for CPU reads of compressed images. PVRTC, ETC, ETC2 and EAC have
// decoders of their own; ASTC goes through libastcenc. DXT, BC, crunched and signed EAC data
// are not decoded here.
//
//   std::vector<uint8_t> pixels(64 * 64 * 4);
//   DecompressNativeTextureFormat(kTexFormatETC2_RGB, kTexFormatRGBA32, 64, 64, blocks, 64, 64,
//                                 pixels.data());
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

// Decodes the width x height image whose blocks start at source into destination, an image of
// destinationWidth x destinationHeight pixels of the target format (rows of destinationWidth
// pixels, top row first). The source holds the whole grid of blocks of the image; pixels are
// written only inside the destination. True when the source format is one decoded here (even
// when the target is one its decoder does not write, which leaves the destination untouched);
// false, with nothing written, for any other source format and for sizes that cannot be.
bool DecompressNativeTextureFormat(TextureFormat sourceFormat, TextureFormat targetFormat, int width, int height,
                                   const void* source, int destinationWidth, int destinationHeight,
                                   void* destination);
// The same; the last argument is not used (the upload jobs' form).
bool DecompressNativeTextureFormat(TextureFormat sourceFormat, TextureFormat targetFormat, int width, int height,
                                   const void* source, int destinationWidth, int destinationHeight,
                                   void* destination, int unused);
