#pragma once
// Triangle strips to plain triangle lists. Triangle k of a strip of n indices is (k, k + 1, k + 2);
// triangles with two equal indices (the joints between strips) are dropped, and odd triangles
// swap their first two indices so that every triangle keeps the winding of the first.
//
//   dynamic_array<uint32_t> triangles;
//   AppendStripTriangles(strip, count, triangles);
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

size_t CountStripTriangles(const uint16_t* indices, size_t count);
size_t CountStripTriangles(const uint32_t* indices, size_t count);

// The destination has room for 3 * CountStripTriangles(indices, count) indices.
void DestripifyIndices(const uint16_t* indices, size_t count, uint32_t* destination);
void DestripifyIndices(const uint32_t* indices, size_t count, uint32_t* destination);

// Writes the triangles behind the array's previous end.
void AppendStripTriangles(const uint16_t* indices, size_t count, dynamic_array<uint32_t>& output);
void AppendStripTriangles(const uint32_t* indices, size_t count, dynamic_array<uint32_t>& output);
