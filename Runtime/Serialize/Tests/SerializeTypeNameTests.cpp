/*
 * Checks that the names of common types are the shared string block's own texts, down to the
 * address, and that a type outside the block keeps its own text. A generated tree must then point
 * at the same shared name.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Containers/CommonStrings.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// Its own name is not in the block but its field's type is, so one small type covers both cases.
struct Unlisted
{
    float m_Value = 0;
    static const char* GetTypeString() { return "Unlisted"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Value, "m_Value");
    }
};
} // namespace

TEST(SerializeTypeNameTests, CommonTypeNamesAreTheCommonBlocksTextsAndGeneratedTreesPointAtThem)
{
    struct Case
    {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {SerializeTypeName<float>(), "float"},         {SerializeTypeName<int32_t>(), "int"},
        {SerializeTypeName<uint8_t>(), "UInt8"},       {SerializeTypeName<int64_t>(), "SInt64"},
        {SerializeTypeName<core::string>(), "string"}, {SerializeTypeName<Vector3f>(), "Vector3f"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.text, c.name);
        EXPECT_TRUE(IsCommonString(c.name)) << c.text;
        // Compares pointers, not characters: an equal text stored elsewhere would fail.
        EXPECT_EQ(FindCommonString(c.text, strlen(c.text)), c.name) << c.text;
    }
    // Names the block lacks are the class's own text.
    EXPECT_STREQ("Unlisted", SerializeTypeName<Unlisted>());
    EXPECT_FALSE(IsCommonString(SerializeTypeName<Unlisted>()));

    // A generated tree names common types by the same address.
    Unlisted value;
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    generate.Transfer(value, "Base");
    // Node 0 is the root "Base" and node 1 is m_Value, the float checked next.
    ASSERT_EQ(2, tree.GetNodeCount());
    EXPECT_EQ(SerializeTypeName<float>(), tree.GetTypeName(1));
}
