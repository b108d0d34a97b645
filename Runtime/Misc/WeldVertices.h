#pragma once
// Welding of mesh vertices: vertices that share a position (and, when attributes are given,
// nearly equal attributes) become one; the vertex arrays are compacted in place, unique vertices
// keep the order of their first occurrence, and the index list is rewritten to the survivors.
//
//   dynamic_array<Vector3f> positions = ...;
//   dynamic_array<uint32_t> triangles = ..., remap;
//   if (WeldVertexPositions(positions, triangles, remap))
//       ...;   // positions shrank; remap[old vertex] is its surviving vertex
//
// Refused with a logged error, everything left as it was and remap emptied: an index at or
// beyond the vertex count, an attribute array shorter than the positions, more vertices than a
// signed 32-bit index can name.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3.h"

// Per-vertex attributes taking part in the weld: the four floats match within 1e-6 of each other,
// the four words bit for bit.
struct WeldVertexAttributes
{
    float values[4];
    uint32_t words[4];
};
static_assert(sizeof(WeldVertexAttributes) == 32, "eight 32-bit words per vertex");

// True when at least one vertex was merged. `attributes` is empty or holds one record per vertex.
bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<WeldVertexAttributes>& attributes,
                  dynamic_array<uint32_t>& indices, dynamic_array<uint32_t>& remap);

// Positions alone.
bool WeldVertexPositions(dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& indices,
                         dynamic_array<uint32_t>& remap);
