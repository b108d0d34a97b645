#pragma once
// Crunched texture data on its way to the device: the crunch stream of a texture's mip chain
// turned into the block format it encodes.
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"

// Unpacks the levels from firstMip down of `imageCount` images of a crunch stream into one block
// allocated under label (the caller frees it with that label). On success size and format become
// those of the unpacked data; null on failure.
uint8_t* DecrunchTextureData(const uint8_t* stream, uint64_t& size, TextureFormat& format, int mipCount, int width,
                             int height, int imageCount, MemLabelId label, int firstMip);
