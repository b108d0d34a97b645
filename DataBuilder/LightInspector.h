#pragma once
// DataBuilder's one-line account of a stored light, read as the engine reads it: type, colour,
// intensity, reach, cone, render mode, shadows, halo and baking.
#include <cstddef>
#include <cstdint>
#include <string>

class TypeTree;

std::string DescribeStoredLight(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian);
