#pragma once
// The stored forms of type trees inside serialized files. By the file's version:
//   10, and 12 to 17: blob of 24-byte nodes; 18 and later: blob of 32-byte nodes
//     (node count u32, string buffer size u32 when the count is not 0, the nodes, the strings);
//   1 to 9, and 11: recursive form, one record per node in pre-order.
// Integers are in the file's byte order; swap says it differs from the machine's.
//
//   const uint8_t* cursor = metadata;
//   TypeTree tree;
//   if (!ReadTypeTree(tree, cursor, metadata + size, 22, false)) ... // refused, logged
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

class TypeTree;

// Reads one stored tree into a freshly constructed tree and moves the cursor past it. Every size,
// offset, level and count is checked before use: false (with a log entry for a malformed tree)
// when the data runs past end or describes no valid tree.
bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int fileVersion, bool swap);

// Appends the tree in the stored form of that file version.
void WriteTypeTree(const TypeTree& tree, dynamic_array<uint8_t>& out, int fileVersion, bool swap);

// Checks what readers rely on: names resolve inside their buffers, the root is at level 0 and
// each node at most one level below the one before, no node is 50 levels deep or holds more
// than 5000 children, and array nodes hold their "size" and "data" children. Logs the first
// fault.
bool IsTypeTreeWellFormed(const TypeTree& tree);
