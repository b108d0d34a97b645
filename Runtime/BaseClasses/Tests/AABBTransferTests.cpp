// The stored form of bounding boxes, which the reference transfers' group of routines handles.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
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
    ASSERT_EQ(9, tree.GetNodeCount());
    EXPECT_EQ("AABB", tree.GetNode(0).type);
    EXPECT_EQ(24, tree.GetNode(0).byteSize);
    EXPECT_EQ("m_Center", tree.GetNode(1).name);
    EXPECT_EQ("Vector3f", tree.GetNode(1).type);
    EXPECT_EQ("x", tree.GetNode(2).name);
    EXPECT_EQ("float", tree.GetNode(2).type);
    EXPECT_EQ("m_Extent", tree.GetNode(5).name);

    // Stored by an older writer that named the members' type differently.
    tree.GetNode(1).type = "Vector3";
    tree.GetNode(5).type = "float3";
    BinaryWrite writer;
    bounds.Transfer(writer);
    Bounds back{};
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    back.Transfer(reader);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(2.0f, back.m_Bounds.m_Center.y);
    EXPECT_EQ(6.0f, back.m_Bounds.m_Extent.z);
}
