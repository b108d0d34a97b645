#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BitFieldTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

namespace
{
// A mask as a given version of the stored form held it.
struct StoredMaskOfVersion
{
    uint32_t bits;
    int16_t version;
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // States the version just to visitors that have SetVersion; for the others the call is
        // dropped at compile time and the bits alone are transferred.
        if constexpr (requires { transfer.SetVersion(version); })
            transfer.SetVersion(version);
        transfer.Transfer(bits, "m_Bits", 0x400001u);
    }
};

template <class T>
void GenerateMaskTree(T& value, TypeTree& tree)
{
    // The enclosing "Base" node makes the mask a child of the root, as a field of an object would
    // be. ReadThroughTree has to open the same "Base" of type "Holder" before it reads the value.
    TypeTreeGenerate generate(tree);
    generate.BeginTransfer("Base", "Holder", kMetaNone);
    generate.Transfer(value, "value");
    generate.EndTransfer();
}

template <class T>
std::vector<uint8_t> WriteMask(T& value)
{
    BinaryWrite writer;
    writer.Transfer(value, "value");
    EXPECT_TRUE(writer.EndWriting());
    return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
}

uint32_t ReadThroughTree(StoredMaskOfVersion stored)
{
    TypeTree tree;
    GenerateMaskTree(stored, tree);
    const std::vector<uint8_t> bytes = WriteMask(stored);
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    EXPECT_NE(reader.BeginTransfer("Base", "Holder", nullptr, true), SafeBinaryRead::kFieldMissing);
    BitField read;
    // A value that no case expects, so a field that was skipped rather than read shows up in the
    // result.
    read.m_Bits = 0x12345678u;
    reader.Transfer(read, "value");
    reader.EndTransfer();
    EXPECT_FALSE(reader.HasError());
    return read.m_Bits;
}
} // namespace

TEST(BitFieldTransfer, TheStoredFormIsOneFlaggedWordOfVersionTwo)
{
    BitField mask;
    mask.m_Bits = 0xA5u;
    TypeTree tree;
    GenerateMaskTree(mask, tree);
    // The root is the "Base" holder, so its first child is the mask.
    TypeTreeIterator node = tree.Root().Children();
    EXPECT_STREQ(node.Type(), "BitField");
    EXPECT_EQ(node.GetNode().m_Version, 2);
    TypeTreeIterator bits = node.Children();
    EXPECT_STREQ(bits.Name(), "m_Bits");
    EXPECT_STREQ(bits.Type(), "unsigned int");
    EXPECT_EQ(bits.GetNode().m_ByteSize, 4);
    EXPECT_EQ(bits.GetNode().m_MetaFlag & 0x400001u, 0x400001u);
    // The word of bits is the only child of the mask node.
    EXPECT_TRUE(bits.Next().IsNull());

    const std::vector<uint8_t> bytes = WriteMask(mask);
    // Four bytes are the bits alone: the version stands in the tree and takes no room in the data.
    ASSERT_EQ(bytes.size(), 4u);
    BinaryRead reader(bytes.data(), bytes.size());
    BitField read;
    reader.Transfer(read, "value");
    EXPECT_EQ(read.m_Bits, 0xA5u);
}

// The first version kept one bit for the whole upper half of the layers.
TEST(BitFieldTransfer, OnlyAFirstVersionMaskWithBitFiveIsWidened)
{
    struct Case
    {
        int16_t version;
        uint32_t stored;
        uint32_t read;
    };
    // 0x21 has bit 5 set, so version 1 reads it as 0x21 | 0xFFFF0000 = 0xFFFF0021 and keeps the
    // low bits. 0x01 lacks bit 5 and stays as it is. From version 2 on, bit 5 is an ordinary bit
    // and widens nothing.
    const Case cases[] = {
        {1, 0x21u, 0xFFFF0021u}, {1, 0x01u, 0x01u}, {1, 0x20u, 0xFFFF0020u},
        {2, 0x21u, 0x21u},       {2, 0x20u, 0x20u}, {3, 0x21u, 0x21u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadThroughTree(StoredMaskOfVersion{c.stored, c.version}), c.read) << c.version << " " << c.stored;
}
