#pragma once
// The account `DataBuilder inspect` gives of a stored script mapper (the shaders found by name),
// read by the engine's own reader: each listed name with its shader as (file, local ID), in name
// order, and whether the list is preloaded.
//
//   script mapper: 2 shaders, not preloaded
//     "Standard" (1, 3)
//     "Unlit/Texture" (1, 2)
#include <cstddef>
#include <cstdint>
#include <string>

class TypeTree;

// The account of the script mapper whose bytes follow the tree (a refusal when the engine does
// not read them).
std::string DescribeStoredScriptMapper(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian);
