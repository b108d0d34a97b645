#pragma once
// What the checked-reader tests and the serialization benchmark share: an array-of-elements
// holder, the plain stream and the type tree of a value, and a stream cut into blocks for
// readers that read through a block provider.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace serialize_test
{
template <class T>
struct Many
{
    std::vector<T> m_Items;
    static const char* GetTypeString() { return "Many"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Items, "m_Items");
    }
};

template <class T>
std::vector<uint8_t> Write(T& value)
{
    BinaryWrite writer;
    writer.Transfer(value, "Base");
    return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
}

template <class T>
void Generate(T& value, TypeTree& tree)
{
    TypeTreeGenerate generate(tree);
    generate.Transfer(value, "Base");
}

// Blocks of blockSize bytes over a stream, for readers that read through a block provider.
struct Blocks
{
    std::vector<const uint8_t*> pointers;
    MemoryCacherReadBlocks provider;
    Blocks(const std::vector<uint8_t>& bytes, size_t blockSize, size_t length)
        : pointers(MakePointers(bytes, blockSize)), provider(pointers.data(), pointers.size(), blockSize, length)
    {
    }
    static std::vector<const uint8_t*> MakePointers(const std::vector<uint8_t>& bytes, size_t blockSize)
    {
        std::vector<const uint8_t*> pointers;
        for (size_t offset = 0; offset < bytes.size(); offset += blockSize)
            pointers.push_back(bytes.data() + offset);
        return pointers;
    }
};

// Reads the object at [start, start + size) of the blocks into target through a reader that
// may have read other objects before; false when the reader failed.
template <class T>
bool ReadThroughBlocks(SafeBinaryRead& reader, const TypeTree& tree, Blocks& blocks, uint64_t start, uint64_t size,
                       uint32_t options, T& target)
{
    reader.Open(tree, start, size, options, kMemTempAlloc).InitRead(blocks.provider, start, size);
    reader.Transfer(target, "Base");
    return !reader.HasError();
}
} // namespace serialize_test
