#pragma once
// DataBuilder's one-line account of a stored skybox component, read as the engine reads it:
// whether it is enabled and whether it names a material of its own.
#include <cstddef>
#include <cstdint>
#include <string>

class TypeTree;

std::string DescribeStoredSkybox(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian);
