#pragma once
// The one-line account `DataBuilder inspect` gives of a stored 2D texture: read by the engine's
// own reader (pixels left out), it tells size, format, mip count, readable flag and image bytes.
//
//   texture: 96 x 64, RGBA32, 1 mip, not readable, 24576 bytes
#include <cstddef>
#include <cstdint>
#include <string>

class TypeTree;

// The account of the texture whose bytes follow the tree; the texture's refusal (logged) when
// the engine does not load its description.
std::string DescribeStoredTexture(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian);
