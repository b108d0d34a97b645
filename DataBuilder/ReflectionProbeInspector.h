#pragma once
// DataBuilder's one-line account of a stored reflection probe, read as the engine reads it:
// shape, texture source, refresh, resolution, box, clip planes, intensity and importance.
#include <cstddef>
#include <cstdint>
#include <string>

class TypeTree;

std::string DescribeStoredReflectionProbe(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian);
