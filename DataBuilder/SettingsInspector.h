#pragma once
// DataBuilder's accounts of the stored graphics and quality settings, read as the engine reads
// them: the built-in jobs' modes and shaders, the lists, sort mode, tiers, define sets and light
// flags; the quality levels (after the consistency check) and the current one.
#include <cstddef>
#include <cstdint>
#include <string>

class TypeTree;

std::string DescribeStoredGraphicsSettings(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian);
std::string DescribeStoredQualitySettings(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian);
