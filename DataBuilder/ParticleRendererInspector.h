#pragma once
// The account `DataBuilder inspect` gives of a stored particle renderer, read by the engine's own
// reader (the renderer's stored-form transfer, with its upgrades): render and sort mode, the
// apparent size range, the stretching, the alignment, the stream list and the vertex layout it
// makes. The text and the JSON form come from one reading.
//
//   particle renderer: stretched, sort distance, size 0..0.5, length 2, velocity 0.04, alignment view,
//       streams 0 1 3 4 (default), stride 36
#include <cstddef>
#include <cstdint>
#include <string>

class TypeTree;

// False (text and json saying so) when the engine's reader refuses the bytes.
bool DescribeStoredParticleRenderer(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian,
                                    std::string& text, std::string& json);
