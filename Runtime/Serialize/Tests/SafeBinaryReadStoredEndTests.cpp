// The end of a stored object as its stored tree walks it: what a reader of data that stores no
// sizes (entries that follow each other) steps over, read or not.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

using namespace serialize_test;

namespace
{
struct Entry
{
    int32_t m_Value = 0;
    core::string m_Label;
    bool m_Flag = false;
    dynamic_array<int16_t> m_Shorts{kMemTempAlloc};

    static const char* GetTypeString() { return "Entry"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Label, "m_Label");
        transfer.Transfer(m_Flag, "m_Flag");
        transfer.Transfer(m_Shorts, "m_Shorts");
    }
};

Entry MakeEntry(const char* label, std::initializer_list<int16_t> shorts)
{
    Entry entry;
    entry.m_Value = 9;
    entry.m_Label = label;
    entry.m_Flag = true;
    for (int16_t value : shorts)
        entry.m_Shorts.push_back(value);
    return entry;
}
} // namespace

// Two entries back to back, each read from where the one before ended: the first one's end is
// found whether its fields were read or not, and the second one reads whole from there.
TEST(SafeBinaryReadStoredEndTests, TheEndOfAStoredObjectIsWhereTheNextOneStarts)
{
    Entry first = MakeEntry("odd", {1, 2, 3});
    Entry second = MakeEntry("second", {-4});
    TypeTree tree;
    Generate(first, tree);
    std::vector<uint8_t> bytes = Write(first);
    const size_t firstSize = bytes.size();
    const std::vector<uint8_t> tail = Write(second);
    bytes.insert(bytes.end(), tail.begin(), tail.end());

    for (const bool readFirst : {false, true})
    {
        SCOPED_TRACE(readFirst ? "first read" : "first passed over");
        Blocks blocks(bytes, 16, bytes.size());
        SafeBinaryRead reader;
        reader.Open(tree, 0, bytes.size(), kTransferNoOptions, kMemTempAlloc)
            .InitRead(blocks.provider, 0, bytes.size());
        Entry read;
        if (readFirst)
        {
            reader.Transfer(read, "Base");
            EXPECT_EQ(read.m_Label, "odd");
        }
        uint64_t end = 0;
        ASSERT_TRUE(reader.GetStoredObjectEnd(end));
        EXPECT_EQ(end, firstSize);

        SafeBinaryRead next;
        Entry readSecond;
        ASSERT_TRUE(ReadThroughBlocks(next, tree, blocks, end, bytes.size() - end, kTransferNoOptions, readSecond));
        EXPECT_EQ(readSecond.m_Label, "second");
        ASSERT_EQ(readSecond.m_Shorts.size(), 1u);
        EXPECT_EQ(readSecond.m_Shorts[0], -4);
        ASSERT_TRUE(next.GetStoredObjectEnd(end));
        EXPECT_EQ(end, bytes.size());
    }
}

// An object that does not fit what is left has no end: every cut is refused with the log line.
TEST(SafeBinaryReadStoredEndTests, AnObjectCutShortHasNoEnd)
{
    Entry entry = MakeEntry("label", {5, 6});
    TypeTree tree;
    Generate(entry, tree);
    const std::vector<uint8_t> bytes = Write(entry);
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        LogCapture log;
        SafeBinaryRead reader(tree, bytes.data(), length);
        uint64_t end = 0;
        EXPECT_FALSE(reader.GetStoredObjectEnd(end)) << length;
        EXPECT_TRUE(reader.HasError()) << length;
        EXPECT_TRUE(log.Contains("does not match its type tree")) << length;
    }
}
