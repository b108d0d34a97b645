#pragma once
// The account `DataBuilder inspect` gives of a stored sprite, read by the engine's own reader:
// its rectangle, scale, pivot, bounds, texture region, atlas tags and geometry.
//
//   sprite 'TevraSplash-cube.png': rect (0, 0, 128, 128) at 100 pixels per unit, pivot (0.5, 0.5)
//     bounds centre (0, 0, 0) extent (0.64, 0.64, 0.1); texture region (0, 0, 128, 128)
//     4 vertices, 6 indices in 1 sub-mesh; no atlas tags
#include <cstddef>
#include <cstdint>
#include <string>

class Sprite;
class TypeTree;

// The account of the sprite whose bytes follow the tree (the engine's refusal when it does not
// read them).
std::string DescribeStoredSprite(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian);
std::string DescribeSprite(const Sprite& sprite);
