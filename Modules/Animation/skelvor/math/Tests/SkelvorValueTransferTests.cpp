/*
 * Checks the stored forms of the vector types and of offset-pointer arrays against exact type
 * trees, exact bytes and read-backs. A record is described by a generated tree and written to
 * bytes, then read either directly in stored order or by the checked reader, which matches the
 * fields to that tree by name. Small stand-alone records imitate data whose layout differs from
 * the current types. The array tests also look at the allocator, to see where the elements ended
 * up and that empty or refused arrays took no memory.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "Modules/Animation/skelvor/math/SkelvorValueTransfer.h"
#include "Modules/Animation/skelvor/memory/ChainedAllocator.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeConversions.h"
#include "Runtime/Testing/RecordStreams.h"

using skelvor::OffsetPtr;
using skelvor::TransferOffsetPtrArray;
using skelvor::math::float3;
using skelvor::math::float4;
using skelvor::math::xform;
using skelvor::memory::ChainedAllocator;

// Test files are compiled in batches: their helpers get a namespace of their own.
namespace skelvor_value_transfer_tests
{
// A record holding every stored form of this file.
struct Holder
{
    // The defaults differ from float to float, so a swapped or skipped component shows up in a
    // comparison.
    float3 m_Position{1, 2, 3};
    float4 m_Weight{4, 5, 6, 7};
    xform m_X;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_Floats;
    uint32_t m_WordCount = 0;
    OffsetPtr<uint32_t> m_Words;
    // Must be set before any Transfer, even one that just builds a type tree, because the array
    // calls dereference it.
    ChainedAllocator* m_Allocator = nullptr;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Weight, "m_Weight");
        transfer.Transfer(m_X, "m_X");
        // The direct reader has no names to go by, so this order is the stored layout. Changing it
        // changes the bytes and the expected tree.
        TransferOffsetPtrArray(transfer, m_FloatCount, m_Floats, *m_Allocator, "m_Floats");
        TransferOffsetPtrArray(transfer, m_WordCount, m_Words, *m_Allocator, "m_Words");
    }
};

// An "xform" stored by an older writer without its rotation.
struct XformWithoutRotation
{
    float3 t;
    float3 s;
    // Gives the name of the real type, so the checked reader meets an "xform" that lacks one
    // child, not a different type.
    static const char* GetTypeString() { return "xform"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(s, "s");
    }
};

// A "float3" whose x was stored as an int.
struct IntegerFloat3
{
    int32_t x = 0;
    float y = 0, z = 0;
    // Named like the real type, so the mismatch is confined to x.
    static const char* GetTypeString() { return "float3"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

// A record of one field "m_Field".
template <class T>
struct OneField
{
    T m_Field;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Field, "m_Field");
    }
};


// Reads over whatever value already holds: a field absent from the tree keeps its content, which
// lets a test preset a field and see it survive. The result is false once the reader has recorded
// an error.
template <class T>
bool SafeRead(const TypeTree& tree, const std::vector<uint8_t>& bytes, T& value)
{
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    reader.BeginTransfer("Base", "Holder", nullptr);
    value.Transfer(reader);
    reader.EndTransfer();
    return !reader.HasError();
}

// Prints one line for each node, indented by two spaces a level: name, type, byte size and, if
// flagged, "simd". A float3 field directly below the root reads "  m_Position float3 12 simd".
std::string Describe(const TypeTree& tree)
{
    std::string lines;
    for (int i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeNode& node = tree.GetNode(i);
        lines += std::string(static_cast<size_t>(node.m_Level) * 2, ' ') + tree.GetFieldName(i) + " " +
                 tree.GetTypeName(i) + " " + std::to_string(node.m_ByteSize);
        if (node.m_MetaFlag & skelvor::math::kMetaSimdVector)
            lines += " simd";
        lines += "\n";
    }
    return lines;
}

void ExpectFloat3(const float3& expected, const float3& actual)
{
    EXPECT_EQ(expected.x, actual.x);
    EXPECT_EQ(expected.y, actual.y);
    EXPECT_EQ(expected.z, actual.z);
}

TEST(SkelvorValueTransferTests, TypeTreeDeclaresSimdNodesFloatLeavesAndVectorArrays)
{
    ChainedAllocator allocator(4096, kMemAnimation);
    Holder holder;
    // Building the tree allocates no elements, but Holder still needs an allocator to refer to.
    holder.m_Allocator = &allocator;
    TypeTree tree;
    GenerateRecordTree(holder, tree);
    // The SIMD flag of a float3 / float4 node is inherited by its floats.
    const std::string expected = "Base Holder -1\n"
                                 "  m_Position float3 12 simd\n"
                                 "    x float 4 simd\n"
                                 "    y float 4 simd\n"
                                 "    z float 4 simd\n"
                                 "  m_Weight float4 16 simd\n"
                                 "    x float 4 simd\n"
                                 "    y float 4 simd\n"
                                 "    z float 4 simd\n"
                                 "    w float 4 simd\n"
                                 "  m_X xform 40\n"
                                 "    t float3 12 simd\n"
                                 "      x float 4 simd\n"
                                 "      y float 4 simd\n"
                                 "      z float 4 simd\n"
                                 "    q float4 16 simd\n"
                                 "      x float 4 simd\n"
                                 "      y float 4 simd\n"
                                 "      z float 4 simd\n"
                                 "      w float 4 simd\n"
                                 "    s float3 12 simd\n"
                                 "      x float 4 simd\n"
                                 "      y float 4 simd\n"
                                 "      z float 4 simd\n"
                                 "  m_Floats vector -1\n"
                                 "    Array Array -1\n"
                                 "      size int 4\n"
                                 "      data float 4\n"
                                 "  m_Words vector -1\n"
                                 "    Array Array -1\n"
                                 "      size int 4\n"
                                 "      data unsigned int 4\n";
    // One comparison of the whole text covers order, nesting, sizes and flags together. The size
    // -1 marks nodes whose length depends on an array, and the root inherits it from its two
    // vectors. The xform line carries no flag of its own; its three children do.
    EXPECT_EQ(expected, Describe(tree));
}

TEST(SkelvorValueTransferTests, XformTakesFortyBytesAndReadsBackWithItsRotationOnItsSlot)
{
    // In memory an xform takes three 16-byte slots, 48 bytes. The stored 40 leave out the unused
    // fourth lane of t and of s.
    static_assert(offsetof(xform, q) == 16, "q starts the second 16-byte slot");
    xform written;
    written.t = float3(1, 2, 3);
    written.q = float4(0.5f, -0.5f, 0.25f, 0.75f);
    written.s = float3(7, 8, 9);
    BinaryWrite writer;
    writer.Transfer(written, "m_X");
    ASSERT_EQ(40u, writer.GetSize());
    const float expected[10] = {1, 2, 3, 0.5f, -0.5f, 0.25f, 0.75f, 7, 8, 9};
    // Comparing bytes shows that no padding is written: a stored fourth lane would put a 0 after
    // the 3 and shift the rotation.
    EXPECT_EQ(0, memcmp(expected, writer.GetData(), sizeof(expected)));

    xform back;
    BinaryRead reader(writer.GetData(), writer.GetSize());
    reader.Transfer(back, "m_X");
    EXPECT_FALSE(reader.HasError());
    // The reader must consume exactly what the writer produced, or the next field of a larger
    // record would start at the wrong place.
    EXPECT_TRUE(reader.AtEnd());
    ExpectFloat3(written.t, back.t);
    EXPECT_EQ(0.5f, back.q.x);
    EXPECT_EQ(-0.5f, back.q.y);
    EXPECT_EQ(0.25f, back.q.z);
    EXPECT_EQ(0.75f, back.q.w);
    ExpectFloat3(written.s, back.s);
}

TEST(SkelvorValueTransferTests, CheckedReadKeepsAMissingRotationAndStillReadsTheScale)
{
    OneField<XformWithoutRotation> stored;
    stored.m_Field.t = float3(1, 2, 3);
    stored.m_Field.s = float3(4, 5, 6);
    TypeTree tree;
    GenerateRecordTree(stored, tree);
    const std::vector<uint8_t> bytes = WriteRecord(stored);

    OneField<xform> current;
    // Deliberately not the identity, so a rotation that was kept can be told from one reset to its
    // default.
    current.m_Field.q = float4(0.1f, 0.2f, 0.3f, 0.4f);
    ASSERT_TRUE(SafeRead(tree, bytes, current));
    ExpectFloat3(float3(1, 2, 3), current.m_Field.t);
    EXPECT_EQ(0.1f, current.m_Field.q.x);
    EXPECT_EQ(0.4f, current.m_Field.q.w);
    // The stored scale directly follows the position. A reader going by position instead of by
    // name would have put 4, 5, 6 into the rotation.
    ExpectFloat3(float3(4, 5, 6), current.m_Field.s);
}

TEST(SkelvorValueTransferTests, CheckedReadConvertsAFieldStoredWithAnotherType)
{
    RegisterStandardTypeConversions(); // as the persistent manager does at start-up
    OneField<IntegerFloat3> stored;
    // A negative integer tells a conversion from a plain copy of the bits: the bits of -12 read as
    // a float are not a number.
    stored.m_Field = {-12, 2.5f, 3.5f};
    TypeTree tree;
    GenerateRecordTree(stored, tree);
    const std::vector<uint8_t> bytes = WriteRecord(stored);

    OneField<float3> current;
    ASSERT_TRUE(SafeRead(tree, bytes, current));
    ExpectFloat3(float3(-12, 2.5f, 3.5f), current.m_Field);
}

TEST(SkelvorValueTransferTests, OffsetPointerArraysRoundTripIntoTheAllocatorAndCountZeroStaysNull)
{
    ChainedAllocator source(4096, kMemAnimation);
    Holder written;
    written.m_Allocator = &source;
    ASSERT_TRUE(skelvor::ResizeOffsetPtrArray(written.m_FloatCount, written.m_Floats, source, 3));
    // Fills in 0.5, 1 and 1.5. The word array stays empty, so one record covers both a filled and
    // an empty array.
    for (uint32_t i = 0; i < 3; ++i)
        written.m_Floats[i] = 0.5f * float(i + 1);
    TypeTree tree;
    GenerateRecordTree(written, tree);
    const std::vector<uint8_t> bytes = WriteRecord(written);
    // Three floats after their count, then the empty array's count alone.
    ASSERT_EQ(12u + 16u + 40u + 4u + 12u + 4u, bytes.size());

    // Both readers get the same bytes and must end in the same state, since array reading has a
    // separate branch for the checked reader.
    for (const bool checked : {false, true})
    {
        SCOPED_TRACE(checked ? "checked read" : "binary read");
        // Each pass has an allocator of its own, apart from the source, so the ownership check
        // below proves that the elements were copied and do not point into the writer's memory.
        ChainedAllocator target(4096, kMemAnimation);
        Holder back;
        back.m_Allocator = &target;
        back.m_WordCount = 5; // replaced by the stored empty array
        if (checked)
            ASSERT_TRUE(SafeRead(tree, bytes, back));
        else
        {
            BinaryRead reader(bytes.data(), bytes.size());
            back.Transfer(reader);
            ASSERT_FALSE(reader.HasError());
        }
        ASSERT_EQ(3u, back.m_FloatCount);
        EXPECT_TRUE(target.Owns(back.m_Floats.Get(), 3 * sizeof(float)));
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(back.m_Floats.Get()) % 4);
        EXPECT_EQ(1.5f, back.m_Floats[2]);
        // The stored count of 0 has to overwrite the preset 5, otherwise a null pointer would be
        // left with a non-zero count.
        EXPECT_EQ(0u, back.m_WordCount);
        EXPECT_TRUE(back.m_Words.IsNull());
    }

    // An empty array allocates nothing at all.
    ChainedAllocator untouched(4096, kMemAnimation);
    // Starts at 7 to show that a resize to 0 resets the count as well as the pointer.
    uint32_t count = 7;
    OffsetPtr<float> data;
    ASSERT_TRUE(skelvor::ResizeOffsetPtrArray(count, data, untouched, 0));
    EXPECT_EQ(0u, count);
    EXPECT_TRUE(data.IsNull());
    // A null first block means the allocator was never asked for memory.
    EXPECT_EQ(nullptr, untouched.GetFirstBlock());
}

TEST(SkelvorValueTransferTests, ACountPastTheDataIsRefusedBeforeAnythingIsAllocated)
{
    // A count of 2^30 floats with 8 bytes behind it.
    const int32_t words[3] = {0x40000000, 0, 0};
    ChainedAllocator allocator(4096, kMemAnimation);
    uint32_t count = 0;
    OffsetPtr<float> data;
    BinaryRead reader(words, sizeof(words));
    // The 8 bytes after the count have room for two floats, while the count asks for 2^32 bytes, a
    // size that would wrap to 0 in 32 bits. The count is checked before the resize, so the read
    // fails with an empty array and without a block.
    TransferOffsetPtrArray(reader, count, data, allocator, "m_Floats");
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(0u, count);
    EXPECT_TRUE(data.IsNull());
    EXPECT_EQ(nullptr, allocator.GetFirstBlock());
}
} // namespace skelvor_value_transfer_tests
