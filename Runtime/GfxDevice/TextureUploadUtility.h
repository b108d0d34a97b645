#pragma once
// Texture upload helpers: how many top mip levels to leave out (a quality setting asks for some,
// the device's maximum texture size may force more), and the format a compressed texture is
// decoded into when the device cannot sample it.
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

// The number of top levels to skip: the request, lowered while the first kept level would be
// smaller than 8 texels on a side (and once more with keepOneMore), at most mipCount - 1, then
// raised while the first kept level exceeds the maximum texture size.
int CalculateMipsToSkip(int requestedSkip, int mipCount, int width, int height, bool keepOneMore);

// Skips those levels: adds their bytes to skippedBytes and halves width and height per level.
// False when the remaining size still exceeds the maximum texture size.
bool SkipMipLevels(int requestedSkip, GraphicsFormat format, int mipCount, uint64_t& skippedBytes, int& width,
                   int& height, int& skipped, bool keepOneMore);
// The same for texture data of a legacy format, each level sized as stored textures lay it out.
bool SkipMipLevels(int requestedSkip, TextureFormat format, int mipCount, uint64_t& skippedBytes, int& width,
                   int& height, int& skipped, bool keepOneMore);

// The TextureFormat to decode a texture of the given TextureFormat into.
int GetDecompressionFormat(int textureFormat);
