#pragma once
// Unpacking of crunched texture data into the DXT or ETC blocks the device samples.
//
//   size_t size = streamSize;
//   TextureFormat format = kTexFormatDXT5Crunched;
//   void* blocks = DecompressCrunch(stream, &size, &format, 7, 64, 64, 6, kMemTexture, 0);
//   // format is kTexFormatDXT5, size 6 chains of 64 x 64 down to 1 x 1; free with kMemTexture
#include <cstddef>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"

// Unpacks levels firstMip to mipCount - 1 of imageCount images (1 for a 2D texture, 6 for a
// cube) of a width x height texture. The result, allocated 16-byte aligned with label, holds per
// image the full chain from the first unpacked level down to 1 x 1 (the levels the stream does
// not give are zero); *size becomes its length and *format the block format unpacked. Null with
// an error logged when the stream is refused (damaged, of an older encoder, or of another size or
// image count than the texture's); nothing is left allocated then.
void* DecompressCrunch(const void* data, size_t* size, TextureFormat* format, int mipCount, int width, int height,
                       int imageCount, MemLabelId label, int firstMip);
