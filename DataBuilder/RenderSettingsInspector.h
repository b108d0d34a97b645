#pragma once
// DataBuilder's account of a scene's stored render settings, read and repaired as the engine reads
// them: fog, ambient light, halos and flares, the default reflection and the references.
#include <cstddef>
#include <cstdint>
#include <string>

class TypeTree;

std::string DescribeStoredRenderSettings(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian);
