/*
 * Checks that a streamed byte range survives both the plain stream and type tree reading, and that
 * equality looks at each of its three fields.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Streaming/StreamedResource.h"

namespace
{
StreamedResource Make(const char* source, uint64_t offset, uint64_t size)
{
    StreamedResource resource;
    resource.m_Source = source;
    resource.m_Offset = offset;
    resource.m_Size = size;
    return resource;
}
} // namespace

TEST(StreamedResourceTests, RecordRoundTripsThroughThePlainStream)
{
    // The offset needs more than 32 bits, so cutting it to 32 anywhere on the way would fail the
    // comparison.
    StreamedResource resource = Make("music", 0x123456789ull, 4096);
    BinaryWrite writer;
    writer.Transfer(resource, "m_Resource");
    ASSERT_EQ(28u, writer.GetSize()) << "4 + 5 characters + 3 padding + 8 + 8";
    StreamedResource back;
    BinaryRead reader(writer.GetData(), writer.GetSize());
    reader.Transfer(back, "m_Resource");
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(resource, back);
}

TEST(StreamedResourceTests, TypeTreeAndCheckedReading)
{
    StreamedResource resource = Make("clip.resS", 64, 1000);
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    generate.Transfer(resource, "Base");
    // The root's type name comes from GetTypeString, while "Base" is just the field name given to
    // the transfer.
    EXPECT_STREQ("StreamedResource", tree.GetTypeName(0));
    const int offset = tree.FindChild(0, "m_Offset");
    EXPECT_STREQ("UInt64", tree.GetTypeName(offset));
    EXPECT_EQ(8, tree.GetNode(offset).m_ByteSize);
    EXPECT_EQ(1u, tree.GetNode(offset).m_MetaFlag);
    EXPECT_STREQ("string", tree.GetTypeName(tree.FindChild(0, "m_Source")));

    BinaryWrite writer;
    writer.Transfer(resource, "Base");
    StreamedResource back;
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    reader.Transfer(back, "Base");
    EXPECT_EQ(resource, back);

    // A stored record without "m_Size" leaves the size as it was.
    TypeTree older;
    // This hand-built tree has a root and a single 8-byte field, so one uint64_t is the whole
    // stored data.
    older.AddNode("StreamedResource", "Base", 0, -1, 0);
    older.AddNode("UInt64", "m_Offset", 1, 8, 1);
    const uint64_t storedOffset = 12;
    // The starting values differ from the stored one so that each outcome shows: offset 1 must
    // become 12, while 99 and "kept" must survive.
    StreamedResource partial = Make("kept", 1, 99);
    SafeBinaryRead partialReader(older, &storedOffset, sizeof(storedOffset));
    partialReader.Transfer(partial, "Base");
    EXPECT_EQ(12u, partial.m_Offset);
    EXPECT_EQ(99u, partial.m_Size);
    EXPECT_STREQ("kept", partial.m_Source.c_str());
}

TEST(StreamedResourceTests, EqualityNeedsPathOffsetAndSize)
{
    EXPECT_EQ(Make("a", 1, 2), Make("a", 1, 2));
    // Each unequal pair differs in one field, in turn size, path and offset, so dropping one
    // comparison from the operator fails one of these lines.
    EXPECT_NE(Make("a", 1, 2), Make("a", 1, 3));
    EXPECT_NE(Make("a", 1, 2), Make("b", 1, 2));
    EXPECT_NE(Make("a", 1, 2), Make("a", 0, 2));
}
