#pragma once
// The one-line account `DataBuilder inspect` gives of a stored render texture: read by the
// engine's own reader and checked as creation would check it (on a device that renders every
// format up to 16384 pixels), it tells size, colour format, depth, samples, dimension and mips,
// or why creation would refuse it.
//
//   render texture: 256 x 256, colour format 8, depth format 2, 1 sample, dimension 2, mips -1
#include <cstddef>
#include <cstdint>
#include <string>

class TypeTree;

std::string DescribeStoredRenderTexture(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian);
