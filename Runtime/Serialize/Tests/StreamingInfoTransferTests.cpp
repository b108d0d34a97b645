/*
 * Checks how a StreamingInfo, a record of offset, size and path, passes through the binary writer,
 * the two readers and the type tree generator. The helpers turn a holder object into bytes or into
 * a tree, and the tests read the bytes back into a fresh holder and compare the fields. BinaryRead
 * works from the bytes alone, while SafeBinaryRead also needs a tree generated from the layout
 * that wrote them. The checked reader is further given swapped bytes and an older layout, and both
 * readers meet a damaged path length.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/Tests/SerializeTestRecord.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The integers on either side of the record act as guards: a transfer that takes too many or too
// few bytes for the record shifts m_After, and the comparison then fails.
struct Holder
{
    int32_t m_Before = 0;
    StreamingInfo m_StreamData;
    int32_t m_After = 0;

    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Before, "m_Before");
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
        transfer.Transfer(m_After, "m_After");
    }
};

// An older layout: the record under another type name and without its path.
struct OldInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    static const char* GetTypeString() { return "StreamedDataInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
    }
};

// Shares the type name "Holder" with the current struct, so the two layouts differ only in the
// middle field.
struct OldHolder
{
    int32_t m_Before = 0;
    OldInfo m_StreamData;
    int32_t m_After = 0;
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Before, "m_Before");
        transfer.Transfer(m_StreamData, "m_StreamData");
        transfer.Transfer(m_After, "m_After");
    }
};

// The values make the bytes easy to tell apart: 300 is 1 * 256 + 44, and a five-character path
// needs three bytes of padding to reach the next multiple of four.
Holder MakeHolder()
{
    Holder holder;
    holder.m_Before = 7;
    holder.m_StreamData.offset = 0x1000;
    holder.m_StreamData.size = 300;
    holder.m_StreamData.path = "abcde";
    holder.m_After = -9;
    return holder;
}

template <class T>
std::vector<uint8_t> Write(T& object)
{
    BinaryWrite writer;
    writer.Transfer(object, "Base");
    return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
}

template <class T>
void Generate(T& object, TypeTree& tree)
{
    TypeTreeGenerate generate(tree);
    generate.Transfer(object, "Base");
}

void ExpectSame(const Holder& a, const Holder& b)
{
    EXPECT_EQ(a.m_Before, b.m_Before);
    EXPECT_EQ(a.m_StreamData.offset, b.m_StreamData.offset);
    EXPECT_EQ(a.m_StreamData.size, b.m_StreamData.size);
    EXPECT_EQ(a.m_StreamData.path, b.m_StreamData.path);
    EXPECT_EQ(a.m_After, b.m_After);
}
} // namespace

// The 28 expected bytes are 4 for m_Before, 4 for the offset, 4 for the size, 4 for the path
// length, 5 characters, 3 zero bytes of padding and 4 for m_After. The final F7 FF FF FF is -9 in
// little-endian two's complement.
TEST(StreamingInfoTransferTests, PlainStreamHoldsOffsetSizeAndAlignedPath)
{
    Holder holder = MakeHolder();
    const std::vector<uint8_t> bytes = Write(holder);
    const uint8_t expected[] = {7, 0, 0,   0,   0x00, 0x10, 0,   0, 44, 1, 0,    0,    5,    0,
                                0, 0, 'a', 'b', 'c',  'd',  'e', 0, 0,  0, 0xF7, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(sizeof(expected), bytes.size());
    EXPECT_EQ(0, memcmp(expected, bytes.data(), bytes.size()));

    Holder back;
    BinaryRead reader(bytes.data(), bytes.size());
    reader.Transfer(back, "Base");
    EXPECT_FALSE(reader.HasError());
    // Reaching the end shows that the reader skipped the same padding that the writer added.
    EXPECT_TRUE(reader.AtEnd());
    ExpectSame(holder, back);
}

TEST(StreamingInfoTransferTests, TreeDescribesOffsetSizeAndPath)
{
    Holder holder;
    TypeTree tree;
    Generate(holder, tree);
    TypeTreeIterator field = tree.Root().Children().Next();
    ASSERT_FALSE(field.IsNull());
    EXPECT_STREQ("m_StreamData", field.Name());
    EXPECT_STREQ("StreamingInfo", field.Type());
    // The path has no fixed length, so the record containing it has none either, and both report
    // -1.
    EXPECT_EQ(-1, field.GetNode().m_ByteSize);
    struct Child
    {
        const char* name;
        const char* type;
        int32_t size;
    };
    const Child children[] = {{"offset", "unsigned int", 4}, {"size", "unsigned int", 4}, {"path", "string", -1}};
    TypeTreeIterator child = field.Children();
    for (const Child& c : children)
    {
        ASSERT_FALSE(child.IsNull()) << c.name;
        EXPECT_STREQ(c.name, child.Name());
        EXPECT_STREQ(c.type, child.Type());
        EXPECT_EQ(c.size, child.GetNode().m_ByteSize) << c.name;
        child = child.Next();
    }
    EXPECT_TRUE(child.IsNull());
    // Steps from offset to size to path, then down to the path's first child. The alignment mark
    // sits on that array node, which is where the padding after the characters comes from.
    TypeTreeIterator array = field.Children().Next().Next().Children();
    ASSERT_FALSE(array.IsNull());
    EXPECT_STREQ("Array", array.Type());
    EXPECT_NE(0, array.GetNode().m_MetaFlag & kMetaAlignAfter);
}

TEST(StreamingInfoTransferTests, CheckedReadFollowsTheStoredTreeInEitherByteOrder)
{
    Holder holder = MakeHolder();
    const std::vector<uint8_t> little = Write(holder);
    TypeTree tree;
    Generate(holder, tree);
    std::vector<uint8_t> big = little;
    // Swapping follows the tree because the width of each value must be known: the integers are
    // reversed, while the characters of the path have to keep their order.
    ASSERT_TRUE(serialize_test::SwapStream(tree, big));
    for (const bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped);
        Holder back;
        const std::vector<uint8_t>& bytes = swapped ? big : little;
        SafeBinaryRead reader(tree, bytes.data(), bytes.size(), swapped ? uint32_t(kTransferSwapEndian) : 0u);
        reader.Transfer(back, "Base");
        EXPECT_FALSE(reader.HasError());
        ExpectSame(holder, back);
    }
}

TEST(StreamingInfoTransferTests, CheckedReadAcceptsAnotherTypeNameAndKeepsWhatIsNotStored)
{
    OldHolder old;
    old.m_Before = 3;
    old.m_StreamData.offset = 64;
    old.m_StreamData.size = 12;
    old.m_After = 5;
    const std::vector<uint8_t> bytes = Write(old);
    TypeTree tree;
    Generate(old, tree);

    Holder back;
    // Set before the read so that an untouched path can be told from one that was cleared.
    back.m_StreamData.path = "kept";
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    reader.Transfer(back, "Base");
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(3, back.m_Before);
    EXPECT_EQ(64u, back.m_StreamData.offset);
    EXPECT_EQ(12u, back.m_StreamData.size);
    EXPECT_EQ(core::string("kept"), back.m_StreamData.path);
    EXPECT_EQ(5, back.m_After);
}

TEST(StreamingInfoTransferTests, PathLongerThanTheStreamIsRefused)
{
    Holder holder = MakeHolder();
    std::vector<uint8_t> bytes = Write(holder);
    // Still positive as a signed 32-bit value, so a test for negative lengths alone would let it
    // through; it has to be compared with the bytes that remain.
    const int32_t huge = 0x7FFFFFF0;
    // The path length starts at byte 12, after three four-byte integers.
    memcpy(bytes.data() + 12, &huge, 4);
    TypeTree tree;
    Generate(holder, tree);
    {
        LogCapture capture;
        Holder back;
        BinaryRead reader(bytes.data(), bytes.size());
        reader.Transfer(back, "Base");
        EXPECT_TRUE(reader.HasError());
        EXPECT_TRUE(back.m_StreamData.path.empty());
    }
    {
        LogCapture capture;
        Holder back;
        // The tree describes the layout correctly, so the damaged length is the sole reason for
        // this reader to fail.
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        reader.Transfer(back, "Base");
        EXPECT_TRUE(reader.HasError());
        EXPECT_TRUE(back.m_StreamData.path.empty());
    }
}
