#pragma once
// DataBuilder's one-line account of a stored flare asset, read as the engine reads it: texture
// layout, element count, whether it names a texture and whether fog dims it.
#include <cstddef>
#include <cstdint>
#include <string>

class TypeTree;

std::string DescribeStoredFlare(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian);
