#pragma once
// Stored-form helpers of the particle value tests: a value's plain stream, its type tree, and a
// checked read of a stream through a tree.
#include <cstdint>
#include <cstring>
#include <vector>
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"

namespace particle_test
{
using Bytes = std::vector<uint8_t>;

template <class T>
Bytes Write(T& value)
{
    BinaryWrite writer;
    writer.Transfer(value, "Base");
    return Bytes(writer.GetData(), writer.GetData() + writer.GetSize());
}

template <class T>
void Generate(T& value, TypeTree& tree)
{
    TypeTreeGenerate generate(tree);
    generate.Transfer(value, "Base");
}

template <class T>
bool ReadBinary(const Bytes& bytes, T& value)
{
    BinaryRead reader(bytes.data(), bytes.size());
    reader.Transfer(value, "Base");
    return !reader.HasError();
}

template <class T>
bool ReadChecked(const TypeTree& tree, const Bytes& bytes, T& value)
{
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    reader.Transfer(value, "Base");
    return !reader.HasError();
}

// Marks every node of a type as stored by an older version.
inline void SetStoredVersion(TypeTree& tree, const char* typeName, int16_t version)
{
    for (int i = 0; i < tree.GetNodeCount(); ++i)
        if (std::strcmp(tree.GetTypeName(i), typeName) == 0)
            tree.GetNode(i).m_Version = version;
}
} // namespace particle_test
