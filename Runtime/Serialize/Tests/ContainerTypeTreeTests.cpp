#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Containers/CommonStrings.h"
#include "Runtime/Serialize/ConstantStringTransfer.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/RecordStreams.h"

namespace
{
struct Record
{
    core::string m_Name;
    std::vector<ConstantString> m_Names;
    std::pair<core::string, PPtr<Object>> m_Binding;
    dynamic_array<PPtr<Object>> m_References;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Names, "m_Names");
        transfer.Transfer(m_Binding, "m_Binding");
        transfer.Transfer(m_References, "m_References");
    }
};

// An older layout of the same record: no names, a single constant string.
struct OlderRecord
{
    core::string m_Name;
    ConstantString m_Label;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Label, "m_Label");
    }
};


std::string Describe(const TypeTree& tree)
{
    std::string lines;
    for (int i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeNode& node = tree.GetNode(i);
        lines +=
            std::string(static_cast<size_t>(node.m_Level) * 2, ' ') + tree.GetFieldName(i) + " " + tree.GetTypeName(i);
        if (node.m_MetaFlag & kMetaAlignAfter)
            lines += " align";
        lines += "\n";
    }
    return lines;
}

Record MakeRecord()
{
    Record record;
    record.m_Name = "Turret";
    for (const char* text : {"m_Name", "barrel", "", "PPtr<Transform>"})
        record.m_Names.emplace_back(text, kMemString);
    record.m_Binding = {core::string("_MainTex"), PPtr<Object>::FromInstanceID(-20)};
    record.m_References.push_back(PPtr<Object>::FromInstanceID(-12));
    record.m_References.push_back(PPtr<Object>::FromInstanceID(44));
    return record;
}
} // namespace

TEST(ContainerTypeTreeTests, ConstantStringVectorsAndPairsAreDeclaredAsStrings)
{
    Record record;
    TypeTree tree;
    GenerateRecordTree(record, tree, "Record");
    const std::string expected = "Base Record\n"
                                 "  m_Name string\n"
                                 "    Array Array align\n"
                                 "      size int\n"
                                 "      data char\n"
                                 "  m_Names vector\n"
                                 "    Array Array\n"
                                 "      size int\n"
                                 "      data string\n"
                                 "        Array Array align\n"
                                 "          size int\n"
                                 "          data char\n"
                                 "  m_Binding pair\n"
                                 "    first string\n"
                                 "      Array Array align\n"
                                 "        size int\n"
                                 "        data char\n"
                                 "    second PPtr<Object>\n"
                                 "      m_FileID int\n"
                                 "      m_PathID SInt64\n"
                                 "  m_References vector\n"
                                 "    Array Array\n"
                                 "      size int\n"
                                 "      data PPtr<Object>\n"
                                 "        m_FileID int\n"
                                 "        m_PathID SInt64\n";
    EXPECT_EQ(expected, Describe(tree));
}

TEST(ContainerTypeTreeTests, TypeTreeDrivenReadMatchesTheWrittenRecord)
{
    Record record = MakeRecord();
    TypeTree tree;
    GenerateRecordTree(record, tree, "Record");
    const std::vector<uint8_t> bytes = WriteRecord(record);

    Record back;
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    reader.BeginTransfer("Base", "Record", nullptr);
    back.Transfer(reader);
    reader.EndTransfer();
    EXPECT_FALSE(reader.HasError());

    EXPECT_EQ(record.m_Name, back.m_Name);
    ASSERT_EQ(record.m_Names.size(), back.m_Names.size());
    for (size_t i = 0; i < record.m_Names.size(); ++i)
        EXPECT_STREQ(record.m_Names[i].c_str(), back.m_Names[i].c_str()) << i;
    EXPECT_TRUE(IsCommonString(back.m_Names[0].c_str()));
    EXPECT_TRUE(IsCommonString(back.m_Names[3].c_str()));
    EXPECT_EQ(record.m_Binding.first, back.m_Binding.first);
    EXPECT_EQ(-20, back.m_Binding.second.GetInstanceID());
    ASSERT_EQ(2u, back.m_References.size());
    EXPECT_EQ(-12, back.m_References[0].GetInstanceID());
    EXPECT_EQ(44, back.m_References[1].GetInstanceID());
}

TEST(ContainerTypeTreeTests, FieldsTheStoredDataLacksKeepTheirValues)
{
    OlderRecord older;
    older.m_Name = "Older";
    older.m_Label.assign("a label", kMemString);
    TypeTree olderTree;
    GenerateRecordTree(older, olderTree, "Record");
    const std::vector<uint8_t> bytes = WriteRecord(older);

    Record current = MakeRecord();
    SafeBinaryRead reader(olderTree, bytes.data(), bytes.size());
    reader.BeginTransfer("Base", "Record", nullptr);
    current.Transfer(reader);
    reader.EndTransfer();
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(core::string("Older"), current.m_Name);
    EXPECT_EQ(4u, current.m_Names.size());
    EXPECT_EQ(core::string("_MainTex"), current.m_Binding.first);
    EXPECT_EQ(2u, current.m_References.size());

    // And the other way: a stored label the older record reads, a missing one it keeps.
    OlderRecord keeps;
    keeps.m_Label.assign("kept text", kMemString);
    const ConstantString before = keeps.m_Label;
    TypeTree currentTree;
    Record source = MakeRecord();
    GenerateRecordTree(source, currentTree, "Record");
    const std::vector<uint8_t> currentBytes = WriteRecord(source);
    SafeBinaryRead currentReader(currentTree, currentBytes.data(), currentBytes.size());
    currentReader.BeginTransfer("Base", "Record", nullptr);
    keeps.Transfer(currentReader);
    currentReader.EndTransfer();
    EXPECT_EQ(core::string("Turret"), keeps.m_Name);
    EXPECT_EQ(before.c_str(), keeps.m_Label.c_str());
    EXPECT_EQ(2, keeps.m_Label.get_reference_count());
}
