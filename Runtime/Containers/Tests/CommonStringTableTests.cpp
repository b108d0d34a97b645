#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Containers/CommonStrings.h"

TEST(CommonStringTableTests, HashIsFnv1a)
{
    EXPECT_EQ(0x811C9DC5u, CommonStringTable::Hash("", 0));
    EXPECT_EQ(0xE40C292Cu, CommonStringTable::Hash("a", 1));
    EXPECT_EQ(0xCAE8A266u, CommonStringTable::Hash("m_Name", 6));
}

TEST(CommonStringTableTests, FindsEveryCommonTextByContent)
{
    CommonStringTable table(kMemString);
    int found = 0;
    for (const char* text = kCommonStringBlock; text < kCommonStringBlock + kCommonStringBlockSize;
         text += strlen(text) + 1)
    {
        std::string copy(text);
        EXPECT_EQ(text, table.Find(copy.c_str())) << text;
        EXPECT_EQ(text, FindCommonString(copy.c_str(), copy.size())) << text;
        ++found;
    }
    EXPECT_EQ(kCommonStringCount, found);
}

TEST(CommonStringTableTests, RefusesTextsThatAreNotCommon)
{
    CommonStringTable table(kMemString);
    const char* misses[] = {"m_name", "m_Nam", "m_Name ", "Vector5f", "PPtr<Mesh>"};
    for (const char* text : misses)
    {
        EXPECT_EQ(nullptr, table.Find(text)) << text;
        EXPECT_EQ(nullptr, FindCommonString(text, strlen(text))) << text;
    }
    // A text with a zero byte inside is not the common name in front of it.
    const char withZero[] = "int\0list";
    EXPECT_EQ(nullptr, table.Find(withZero, sizeof(withZero) - 1));
    EXPECT_EQ(nullptr, FindCommonString(withZero, sizeof(withZero) - 1));
}

TEST(CommonStringTableTests, PointersIntoTheBlockAreReturnedUnchanged)
{
    CommonStringTable table(kMemString);
    const char* name = kCommonStringBlock + 433; // "m_Name"
    EXPECT_EQ(name, table.Find(name));
    // Even in the middle of a name: the rest of it is a terminated text in the block.
    EXPECT_EQ(name + 2, table.Find(name + 2));
    EXPECT_EQ(nullptr, table.Find(static_cast<const char*>(nullptr)));
    // With a length, only when the block's text there has exactly that length.
    EXPECT_EQ(name, table.Find(name, 6));
    EXPECT_EQ(nullptr, table.Find(name, 3));
    EXPECT_EQ(GetCommonEmptyString(), table.Find(""));
}

TEST(CommonStringTableTests, GlobalTableExistsAfterStartup)
{
    ASSERT_NE(nullptr, GetCommonStringTable());
    EXPECT_EQ(kCommonStringBlock + 849, GetCommonStringTable()->Find("string"));
}
