#pragma once
// DataBuilder's account of a scene's stored lightmap settings, read as the engine reads them: the
// lightmap sets and which textures they name, the lightmaps mode, the shadow-mask switch, the GI
// switches and the size of the real-time GI scene mapping (a damaged mapping reads as empty).
#include <cstddef>
#include <cstdint>
#include <string>

class TypeTree;

std::string DescribeStoredLightmapSettings(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian);
