#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <vector>
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// An element that stores nothing.
struct Holder
{
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }
};

struct Record
{
    std::vector<Holder> m_List;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_List, "m_List");
    }
};

// "Base" holding "m_List", a vector whose elements hold one field of no bytes; the element
// node declares the size given.
void BuildTree(TypeTree& tree, int32_t declaredElementSize)
{
    tree.AddNode("Record", "Base", 0, -1, kMetaNone);
    tree.AddNode("vector", "m_List", 1, -1, kMetaNone);
    tree.AddNode("Array", "Array", 2, -1, kMetaNone);
    tree.AddNode("int", "size", 3, 4, kMetaNone);
    tree.AddNode("Holder", "data", 3, declaredElementSize, kMetaNone);
    tree.AddNode("Nothing", "m_Nothing", 4, 0, kMetaNone);
}

std::vector<uint8_t> Stream(int32_t count, size_t trailingBytes)
{
    std::vector<uint8_t> bytes(4 + trailingBytes, 0);
    memcpy(bytes.data(), &count, 4);
    return bytes;
}
} // namespace

TEST(SafeBinaryReadTests, ArraysOfElementsThatStoreNothingAreBoundedWhateverSizeTheyDeclare)
{
    struct Case
    {
        int32_t declaredElementSize;
        int32_t count;
        size_t trailingBytes;
        bool refused;
    };
    // Such elements take no bytes, so the stream's length does not bound their count: a
    // count of 100000 backed by as many stray bytes is refused as well.
    const Case cases[] = {
        {0, 3, 0, false},           {-1, 3, 0, false},     {0, 100000, 100000, true},
        {-1, 100000, 100000, true}, {-1, 100000, 0, true},
    };
    for (const Case& c : cases)
    {
        TypeTree tree;
        BuildTree(tree, c.declaredElementSize);
        const std::vector<uint8_t> bytes = Stream(c.count, c.trailingBytes);
        LogCapture capture;
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        Record record;
        reader.BeginTransfer("Base", "Record", nullptr);
        record.Transfer(reader);
        reader.EndTransfer();
        EXPECT_EQ(c.refused, reader.HasError()) << c.declaredElementSize << " " << c.count;
        if (c.refused)
        {
            EXPECT_TRUE(record.m_List.empty());
            EXPECT_TRUE(capture.Contains("array larger than the stream")) << capture.Text();
        }
        else
            EXPECT_EQ(static_cast<size_t>(c.count), record.m_List.size());
    }
}

// Fields are found by name whatever order they are asked in; of two stored siblings of one
// name the first one after the last field found answers, as a search in stored order would.
TEST(SafeBinaryReadTests, FieldsAreFoundInAnyOrderAndRepeatedNamesKeepTheSearchOrder)
{
    struct Case
    {
        std::vector<const char*> stored;
        std::vector<const char*> asked;
        std::vector<int32_t> expected; // -1: kept (not stored)
    };
    const Case cases[] = {
        {{"a", "b", "c"}, {"a", "b", "c"}, {1, 2, 3}}, {{"a", "b", "c"}, {"c", "b", "a"}, {3, 2, 1}},
        {{"a", "b", "c"}, {"a", "c", "b"}, {1, 3, 2}}, {{"a", "b", "c"}, {"a", "missing", "b", "c"}, {1, -1, 2, 3}},
        {{"a", "a", "b"}, {"a", "a", "b"}, {1, 1, 3}}, {{"a", "a", "b"}, {"b", "a"}, {3, 1}},
        {{"a", "b", "b"}, {"a", "b", "b"}, {1, 2, 2}},
    };
    for (const Case& c : cases)
    {
        TypeTree tree;
        tree.AddNode("Record", "Base", 0, -1, kMetaNone);
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < c.stored.size(); ++i)
        {
            tree.AddNode("int", c.stored[i], 1, 4, kMetaNone);
            const int32_t value = static_cast<int32_t>(i + 1);
            bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&value),
                         reinterpret_cast<const uint8_t*>(&value) + 4);
        }
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        ASSERT_NE(SafeBinaryRead::kFieldMissing, reader.BeginTransfer("Base", "Record", nullptr));
        std::vector<int32_t> values;
        for (const char* name : c.asked)
        {
            int32_t value = -1;
            reader.Transfer(value, name);
            values.push_back(value);
        }
        reader.EndTransfer();
        EXPECT_FALSE(reader.HasError());
        EXPECT_EQ(c.expected, values) << c.stored.size() << " stored, first asked " << c.asked[0];
    }
}
