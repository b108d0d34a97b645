#pragma once
// The one-line account `DataBuilder inspect` gives of a stored texture of any kind (2D, cube,
// volume, 2D array, cube array): read by the engine's own reader (pixels of 2D textures left
// out), it tells size, format, mip count, readable flag and image bytes.
//
//   texture: 96 x 64, RGBA32, 1 mip, not readable, 24576 bytes
//   volume texture: 8 x 8 x 4, RGBA32 (graphics format 8), 1 mip, readable, 1024 bytes
#include <cstddef>
#include <cstdint>
#include <string>

class TypeTree;

// The account of the texture whose bytes follow the tree; the texture's refusal (logged) when
// the engine does not load its description.
std::string DescribeStoredTexture(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian);
// The same for a stored object of the class ID; false for classes that are no texture kind.
bool IsInspectedTextureClass(int32_t classID);
std::string DescribeStoredTextureOfClass(int32_t classID, const TypeTree& tree, const uint8_t* bytes, size_t size,
                                         bool bigEndian);
