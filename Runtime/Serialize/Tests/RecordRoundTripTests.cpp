/*
 * Sends a filled test record and a few small values through the binary writer and readers, and
 * checks the type tree that describes the resulting bytes. One Transfer function per type drives
 * everything: the writer turns the fields into a stream, while the generator walks the same fields
 * to build the tree. That tree then serves SwapStream, which reverses the byte order in place, and
 * SafeBinaryRead, which reads the fields through it. A tree that disagrees with the stream on a
 * size or an alignment therefore shows up as a failed read or swap.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Serialize/Tests/SerializeTestRecord.h"

using namespace serialize_test;

namespace
{
// Floats are compared without a tolerance because a round trip has to preserve them exactly. Some
// members of m_Inner are not compared here; the callers cover those by writing the copy again and
// comparing bytes.
void ExpectSameRecord(const TestRecord& a, const TestRecord& b)
{
    EXPECT_EQ(a.m_Int, b.m_Int);
    EXPECT_EQ(a.m_Float, b.m_Float);
    EXPECT_EQ(a.m_Double, b.m_Double);
    EXPECT_EQ(a.m_Byte, b.m_Byte);
    EXPECT_EQ(a.m_Flag, b.m_Flag);
    EXPECT_EQ(a.m_Name, b.m_Name);
    // The loop below indexes both vectors up to a's size, so the sizes must agree first. A failing
    // ASSERT leaves only this function; the calling test goes on.
    ASSERT_EQ(a.m_Numbers.size(), b.m_Numbers.size());
    for (size_t i = 0; i < a.m_Numbers.size(); ++i)
        EXPECT_EQ(a.m_Numbers[i], b.m_Numbers[i]);
    EXPECT_EQ(a.m_Words, b.m_Words);
    EXPECT_EQ(a.m_Inner.m_Label, b.m_Inner.m_Label);
    EXPECT_EQ(a.m_Inner.m_Position.y, b.m_Inner.m_Position.y);
    ASSERT_EQ(a.m_Inners.size(), b.m_Inners.size());
    for (size_t i = 0; i < a.m_Inners.size(); ++i)
    {
        EXPECT_EQ(a.m_Inners[i].m_Small, b.m_Inners[i].m_Small);
        EXPECT_EQ(a.m_Inners[i].m_Label, b.m_Inners[i].m_Label);
        EXPECT_EQ(a.m_Inners[i].m_Position.x, b.m_Inners[i].m_Position.x);
    }
    EXPECT_EQ(a.m_Reference.GetInstanceID(), b.m_Reference.GetInstanceID());
    ASSERT_EQ(a.m_References.size(), b.m_References.size());
    // Equal sizes also hold for two empty vectors, so the record passed in must contain at least
    // one reference.
    EXPECT_EQ(a.m_References[0].GetInstanceID(), b.m_References[0].GetInstanceID());
    // Compares bit patterns, so 0.0 and -0.0 would count as different here, unlike in the
    // EXPECT_EQ lines.
    EXPECT_EQ(0, memcmp(a.m_Matrix.m_Data, b.m_Matrix.m_Data, sizeof(a.m_Matrix.m_Data)));
    EXPECT_EQ(a.m_Big, b.m_Big);
}
} // namespace

TEST(RecordRoundTripTests, PlainStreamRoundTripsByteForByte)
{
    TestRecord source = MakeFilledRecord();
    const std::vector<uint8_t> bytes = WriteRecord(source);
    ASSERT_FALSE(bytes.empty());

    TestRecord copy;
    BinaryRead reader(bytes.data(), bytes.size());
    reader.Transfer(copy, "Base");
    ASSERT_FALSE(reader.HasError());
    // Catches a reader that takes fewer bytes than the writer produced, for example by leaving out
    // padding at the end.
    EXPECT_TRUE(reader.AtEnd());
    ExpectSameRecord(source, copy);
    // Writing the copy again also covers what ExpectSameRecord leaves out, such as m_Inner.m_Small
    // and m_Inner.m_Position.x.
    EXPECT_EQ(bytes, WriteRecord(copy));
}

TEST(RecordRoundTripTests, MatrixIsStoredRowByRow)
{
    TestRecord record;
    for (int i = 0; i < 16; ++i)
        record.m_Matrix.m_Data[i] = static_cast<float>(i); // column by column in memory
    BinaryWrite writer;
    writer.Transfer(record.m_Matrix, "m_Matrix");
    // Sixteen floats of four bytes each, with no length in front.
    ASSERT_EQ(64u, writer.GetSize());
    float stored[16];
    memcpy(stored, writer.GetData(), sizeof(stored));
    // The second stored value is row 0, column 1, which sits in memory at 1 * 4 + 0 = 4.
    const float expected[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected[i], stored[i]) << i;
}

TEST(RecordRoundTripTests, BigEndianStreamReadsThroughItsTreeIntoTheSameRecord)
{
    TestRecord source = MakeFilledRecord();
    const std::vector<uint8_t> little = WriteRecord(source);
    TypeTree tree;
    GenerateRecordTree(source, tree);
    std::vector<uint8_t> big = little;
    ASSERT_TRUE(SwapStream(tree, big));
    // Without a visible difference, both passes of the loop below would read the same bytes and
    // the swap would go untested.
    ASSERT_NE(little, big);

    // The unswapped pass checks reading through the tree on its own, so a failure in the swapped
    // pass alone points to the byte order.
    for (const bool swapped : {false, true})
    {
        const std::vector<uint8_t>& bytes = swapped ? big : little;
        TestRecord copy;
        SafeBinaryRead reader(tree, bytes.data(), bytes.size(), swapped ? uint32_t(kTransferSwapEndian) : 0u);
        reader.Transfer(copy, "Base");
        ASSERT_FALSE(reader.HasError()) << swapped;
        ExpectSameRecord(source, copy);
        // Both passes compare with the little stream, because the byte order of the input must
        // leave no trace in the record.
        EXPECT_EQ(little, WriteRecord(copy)) << swapped;
    }
}

TEST(RecordRoundTripTests, ReferencesWithoutFileReferencesTakeTwelveBytes)
{
    PPtr<Object> reference = PPtr<Object>::FromInstanceID(-77);
    BinaryWrite writer;
    writer.Transfer(reference, "m_Reference");
    // Four bytes for the file ID and eight for the path ID. The instance ID travels in the first
    // four, and the path ID stays zero.
    ASSERT_EQ(12u, writer.GetSize());
    const std::vector<uint8_t> tail(writer.GetData() + 4, writer.GetData() + 12);
    EXPECT_EQ(std::vector<uint8_t>(8, 0), tail);
    PPtr<Object> back;
    BinaryRead reader(writer.GetData(), writer.GetSize());
    reader.Transfer(back, "m_Reference");
    EXPECT_EQ(-77, back.GetInstanceID());
}

namespace
{
// One row for each tree node, in pre-order. A byteSize of -1 means that the size varies with the
// content.
struct ExpectedNode
{
    int level;
    const char* name;
    const char* type;
    int32_t byteSize;
    int32_t index;
    uint32_t metaFlags;
};

struct Small
{
    uint8_t m_Flag = 0;
    int32_t m_Count = 0;
    core::string m_Name;
    Vector3f m_Position = Vector3f(0, 0, 0);
    PPtr<Object> m_Owner;

    static const char* GetTypeString() { return "Small"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Flag, "m_Flag", kMetaBoolean);
        // Pads the one-byte flag to four bytes so that m_Count starts on a multiple of four. In
        // the tree this adds no node; it sets kMetaAlignAfter on m_Flag.
        transfer.Align();
        transfer.Transfer(m_Count, "m_Count", kMetaUnindexed);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Position, "m_Position", 0x200000);
        transfer.Transfer(m_Owner, "m_Owner", kMetaStrongReference | 0x1);
    }
};
} // namespace

TEST(RecordRoundTripTests, GeneratedTreeHasTheSizesIndicesAndFlagsOfTheStream)
{
    // A varying size spreads upwards: the string makes Base -1 as well. Fixed sizes are sums, so
    // m_Position is 3 * 4 = 12 and m_Owner is 4 + 8 = 12. Flags given to a field reach its
    // children, as 0x200000 does for x, y and z.
    const ExpectedNode expected[] = {
        {0, "Base", "Small", -1, 0, kMetaAnyChildAligns},
        {1, "m_Flag", "UInt8", 1, 1, kMetaBoolean | kMetaAlignAfter},
        {1, "m_Count", "int", 4, 2, kMetaUnindexed},
        {1, "m_Name", "string", -1, 3, kMetaAnyChildAligns},
        {2, "Array", "Array", -1, 4, 0x1 | kMetaAlignAfter},
        {3, "size", "int", 4, 5, 0x1},
        {3, "data", "char", 1, 6, 0x1},
        {1, "m_Position", "Vector3f", 12, 7, 0x200000},
        {2, "x", "float", 4, 8, 0x200000},
        {2, "y", "float", 4, 9, 0x200000},
        {2, "z", "float", 4, 10, 0x200000},
        {1, "m_Owner", "PPtr<[UNREGISTERED]>", 12, 11, 0x41},
        {2, "m_FileID", "int", 4, 12, 0x800041},
        {2, "m_PathID", "SInt64", 8, 13, 0x800041},
    };
    Small small;
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    // Has to come before Transfer: the byte offsets checked below are relative to this object.
    generate.SetNativeObject(&small, sizeof(small));
    generate.Transfer(small, "Base");
    // Stops the test on a wrong count, since the loop would otherwise index past the end of
    // expected.
    ASSERT_EQ(static_cast<int>(std::size(expected)), tree.GetNodeCount()) << tree.Dump().c_str();
    for (int i = 0; i < tree.GetNodeCount(); ++i)
    {
        const ExpectedNode& e = expected[i];
        const TypeTreeNode& node = tree.GetNode(i);
        EXPECT_EQ(e.level, node.m_Level) << e.name;
        EXPECT_STREQ(e.name, tree.GetFieldName(i));
        if (strncmp(e.type, "PPtr<", 5) != 0)
        {
            EXPECT_STREQ(e.type, tree.GetTypeName(i));
        }
        EXPECT_EQ(e.byteSize, node.m_ByteSize) << e.name;
        EXPECT_EQ(e.index, node.m_Index) << e.name;
        EXPECT_EQ(e.metaFlags, node.m_MetaFlag) << e.name;
        EXPECT_EQ(e.name == std::string("Array") ? 1 : 0, node.m_TypeFlags) << e.name;
    }
    // Byte offsets: fields inside the object record theirs; the path ID is a temporary.
    EXPECT_EQ(offsetof(Small, m_Count), tree.GetByteOffset(2));
    EXPECT_EQ(offsetof(Small, m_Position), tree.GetByteOffset(7));
    // Node 12 is m_FileID, whose offset equals that of m_Owner itself because the instance ID lies
    // at the start of the reference.
    EXPECT_EQ(offsetof(Small, m_Owner), tree.GetByteOffset(12));
    EXPECT_EQ(0xFFFFFFFFu, tree.GetByteOffset(13));

    // Unindexed fields give up their number when asked to.
    TypeTree skipping;
    TypeTreeGenerate skip(skipping, kTransferSkipUnindexed);
    skip.Transfer(small, "Base");
    // m_Count loses its number and m_Name moves up from 3 to 2, so the remaining indices still
    // have no gap.
    EXPECT_EQ(-1, skipping.GetNode(2).m_Index);
    EXPECT_EQ(2, skipping.GetNode(3).m_Index);
    EXPECT_EQ(kTransferSkipUnindexed, skipping.GetFlagsAtGeneration());
}

TEST(RecordRoundTripTests, EveryNodeOfTheRecordTreeDescribesTheStream)
{
    TestRecord record = MakeFilledRecord();
    TypeTree tree;
    GenerateRecordTree(record, tree);
    // The root varies in size (strings and arrays); the matrix is 64 fixed bytes.
    EXPECT_EQ(-1, tree.GetNode(0).m_ByteSize);
    const int matrix = tree.FindChild(0, "m_Matrix");
    ASSERT_NE(TypeTree::kNone, matrix);
    EXPECT_EQ(64, tree.GetNode(matrix).m_ByteSize);
    EXPECT_EQ(16, tree.GetChildCount(matrix));
    // The second child is row 0, column 1, which matches the row-by-row order of the stream.
    EXPECT_STREQ("e01", tree.GetFieldName(tree.GetNextSibling(tree.GetFirstChild(matrix))));
    const int inner = tree.FindChild(0, "m_Inner");
    EXPECT_EQ(-1, tree.GetNode(inner).m_ByteSize);
    EXPECT_TRUE(tree.GetNode(inner).m_MetaFlag & kMetaAnyChildAligns);
    EXPECT_TRUE(tree.GetNode(tree.FindChild(inner, "m_Small")).m_MetaFlag & kMetaAlignAfter);
    // The reference's fields inherit the strong-reference flag.
    const int reference = tree.FindChild(0, "m_Reference");
    // The same value as in the smaller tree: 0x41 from the reference plus 0x800000 on its fields.
    EXPECT_EQ(0x800041u, tree.GetNode(tree.FindChild(reference, "m_PathID")).m_MetaFlag);
    // Indices run in pre-order without gaps.
    for (int i = 0; i < tree.GetNodeCount(); ++i)
        EXPECT_EQ(i, tree.GetNode(i).m_Index);
    // The tree's walk over the stream ends exactly at its end.
    std::vector<uint8_t> bytes = WriteRecord(record);
    EXPECT_TRUE(SwapStream(tree, bytes));
}

TEST(RecordRoundTripTests, Vector4fFlagsItsNodeAndReadsByName)
{
    Vector4f value(1, 2, 3, 4);
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    generate.Transfer(value, "m_Vector");
    ASSERT_EQ(5, tree.GetNodeCount());
    // The call passes no flags, so this one comes from the transfer of Vector4f itself.
    EXPECT_EQ(0x200000u, tree.GetNode(0).m_MetaFlag);
    EXPECT_EQ(16, tree.GetNode(0).m_ByteSize);
    EXPECT_STREQ("w", tree.GetFieldName(4));
    BinaryWrite writer;
    writer.Transfer(value, "m_Vector");
    Vector4f back(0, 0, 0, 0);
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    reader.Transfer(back, "m_Vector");
    EXPECT_EQ(4.0f, back.w);
    EXPECT_EQ(2.0f, back.y);
}
