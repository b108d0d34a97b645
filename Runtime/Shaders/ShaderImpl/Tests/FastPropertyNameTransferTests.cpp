// Shader property names are stored as their names and interned again on reading.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyNameTransfer.h"

namespace
{
struct Binding
{
    // The tests give this field a name and leave the other unset in the records they write, so a
    // real id and the value -1 are both stored.
    FastPropertyName m_Property;
    FastPropertyName m_Unset;

    // The one template serves writing, reading and type tree generation, so the order of the calls
    // is the order of the stored bytes.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Property, "m_Property");
        transfer.Transfer(m_Unset, "m_Unset");
    }
};

// The same record as an older build stored it, with texts in place of property names.
struct TextBinding
{
    // Field names and order must match those of Binding, or neither the bytes nor the type trees
    // could be equal. The second default is the text that an unset property name is stored as.
    core::string m_Property{"_DetailTex"};
    core::string m_Unset{"<noninit>"};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Property, "m_Property");
        transfer.Transfer(m_Unset, "m_Unset");
    }
};

template <class T>
std::vector<uint8_t> Write(T& value)
{
    BinaryWrite writer;
    value.Transfer(writer);
    EXPECT_FALSE(writer.HasError());
    // Copies the bytes out, because the writer that holds them ends with this function.
    return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
}

template <class T>
void Generate(T& value, TypeTree& tree)
{
    TypeTreeGenerate generate(tree);
    // The fields need a root node around them. Both records use the same root name and type, so
    // their trees can differ only in the fields.
    generate.BeginTransfer("Base", "Binding", kMetaNone);
    value.Transfer(generate);
    generate.EndTransfer();
}

// Turns each node into one line, indented by two blanks per level, with field name, type name and
// meta flag, so that two trees compare as text and a failure shows the node that differs.
std::vector<std::string> Describe(const TypeTree& tree)
{
    std::vector<std::string> lines;
    for (int i = 0; i < tree.GetNodeCount(); ++i)
        lines.push_back(std::string(static_cast<size_t>(tree.GetNode(i).m_Level) * 2, ' ') + tree.GetFieldName(i) +
                        " " + tree.GetTypeName(i) + " " + std::to_string(tree.GetNode(i).m_MetaFlag));
    return lines;
}
} // namespace

TEST(FastPropertyNameTransferTest, StoredAsTheNameAndInternedOnReading)
{
    Binding binding;
    binding.m_Property.Init("_BumpMap");
    TextBinding texts;
    texts.m_Property = "_BumpMap";
    const std::vector<uint8_t> bytes = Write(binding);
    EXPECT_EQ(Write(texts), bytes) << "the bytes of the names as engine strings";

    Binding back;
    // Both fields start with other names, so the test sees the read replace an id and also sees it
    // reset m_Unset to the uninitialised value.
    back.m_Property.Init("_Other");
    back.m_Unset.Init("_Set");
    BinaryRead reader(bytes.data(), bytes.size());
    back.Transfer(reader);
    EXPECT_FALSE(reader.HasError());
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(binding.m_Property, back.m_Property);
    EXPECT_EQ(FastPropertyName::kNotInitialized, back.m_Unset.index);

    // _BumpMap alone has eight characters, so six bytes end before the first name is complete.
    BinaryRead truncated(bytes.data(), 6);
    Binding untouched;
    untouched.m_Property.Init("_Kept");
    const FastPropertyName kept = untouched.m_Property;
    untouched.Transfer(truncated);
    EXPECT_TRUE(truncated.HasError());
    EXPECT_EQ(kept, untouched.m_Property) << "a failed read leaves the id";
}

TEST(FastPropertyNameTransferTest, TypeTreeIsAStringsAndOlderTextsReadThroughIt)
{
    Binding binding;
    TextBinding texts;
    TypeTree propertyTree, textTree;
    Generate(binding, propertyTree);
    Generate(texts, textTree);
    EXPECT_EQ(Describe(textTree), Describe(propertyTree));

    const std::vector<uint8_t> bytes = Write(texts);
    Binding back;
    back.m_Unset.Init("_Set");
    // The tree has to describe the stored bytes and not the type that is read into, so it is the
    // one generated from TextBinding.
    SafeBinaryRead reader(textTree, bytes.data(), bytes.size());
    // Opens the root under the name and type that Generate gave it, so that the field transfers
    // run inside it.
    reader.BeginTransfer("Base", "Binding", nullptr);
    back.Transfer(reader);
    reader.EndTransfer();
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(FastPropertyName::FromName("_DetailTex"), back.m_Property);
    EXPECT_EQ(FastPropertyName::kNotInitialized, back.m_Unset.index);
}
