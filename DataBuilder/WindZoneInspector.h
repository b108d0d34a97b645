#pragma once
// DataBuilder's one-line account of a stored wind zone, read as the engine reads it: whether it
// is enabled, its mode, radius, strength, turbulence and pulse, and which stored values the
// engine would refuse when the zone is loaded.
#include <cstddef>
#include <cstdint>
#include <string>

class TypeTree;

std::string DescribeStoredWindZone(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian);
