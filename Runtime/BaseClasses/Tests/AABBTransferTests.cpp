// The stored form of bounding boxes, which the reference transfers' group of routines handles.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// Wraps the box in a named field, because the transfers work on an object's fields. The struct
// adds no type-tree node of its own, so the box is node 0 below.
struct Bounds
{
    AABB m_Bounds;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Bounds, "m_Bounds");
    }
};
} // namespace

// The stream holds the center and then the extent, three 4-byte floats each and nothing between
// them: 24 bytes. A change of order or padding would make data written earlier unreadable.
TEST(AABBTransfer, PlainStreamIsSixFloats)
{
    Bounds bounds{AABB(Vector3f{1, 2, 3}, Vector3f{4, 5, 6})};
    BinaryWrite writer;
    bounds.Transfer(writer);
    ASSERT_EQ(24u, writer.GetSize());
    float floats[6];
    memcpy(floats, writer.GetData(), sizeof(floats));
    const float expected[6] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], floats[i]) << i;

    // Reading back checks one value from each half, so swapped halves would show.
    Bounds back{};
    BinaryRead reader(writer.GetData(), writer.GetSize());
    back.Transfer(reader);
    EXPECT_EQ(3.0f, back.m_Bounds.m_Center.z);
    EXPECT_EQ(4.0f, back.m_Bounds.m_Extent.x);
}

TEST(AABBTransfer, TypeTreeAndCheckedReadingUnderAnotherTypeName)
{
    Bounds bounds{AABB(Vector3f{1, 2, 3}, Vector3f{4, 5, 6})};
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    bounds.Transfer(generate);
    // One node for the box, one for each of its two vectors and three floats under each vector: 1
    // + 2 + 6 = 9. In depth-first order m_Center is node 1, its x node 2 and m_Extent node 5.
    ASSERT_EQ(9, tree.GetNodeCount());
    EXPECT_EQ("AABB", core::string(tree.GetTypeName(0)));
    EXPECT_EQ(24, tree.GetNode(0).m_ByteSize);
    EXPECT_EQ("m_Center", core::string(tree.GetFieldName(1)));
    EXPECT_EQ("Vector3f", core::string(tree.GetTypeName(1)));
    EXPECT_EQ("x", core::string(tree.GetFieldName(2)));
    EXPECT_EQ("float", core::string(tree.GetTypeName(2)));
    EXPECT_EQ("m_Extent", core::string(tree.GetFieldName(5)));

    // Stored by an older writer that named the members' type differently.
    core::string(tree.GetTypeName(1)) = "Vector3";
    core::string(tree.GetTypeName(5)) = "float3";
    BinaryWrite writer;
    bounds.Transfer(writer);
    Bounds back{};
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    back.Transfer(reader);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(2.0f, back.m_Bounds.m_Center.y);
    EXPECT_EQ(6.0f, back.m_Bounds.m_Extent.z);
}
