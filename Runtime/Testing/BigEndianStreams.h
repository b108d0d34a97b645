#pragma once
// Test helper: an object's stream written in this machine's (little-endian) order, swapped into
// big-endian order through its type tree, as the serialized-file writer stores a big-endian
// file; the objects held by reference are swapped through the layouts given for their classes.
//
//   ASSERT_TRUE(SwapStreamToBigEndian(tree, bytes, &layouts, &error)) << error;
#include <cstdint>
#include <string>
#include <vector>

class ReferenceTypeLayouts;
class TypeTree;

// False (the bytes unchanged, the reason in error) when the tree does not describe the stream.
bool SwapStreamToBigEndian(const TypeTree& tree, std::vector<uint8_t>& bytes, const ReferenceTypeLayouts* layouts,
                           std::string* error);
