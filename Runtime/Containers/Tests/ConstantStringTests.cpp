/*
 * Checks where a ConstantString keeps its characters and when they are freed. A text found in the
 * common block is pointed to in place and not counted. A text that is not common gets a heap block
 * with an 8-byte header before the characters, and copies share that block through a reference
 * count. The tests see this from outside: they compare c_str() pointers, read the count and the
 * stored label, and count allocations under a label of their own.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Containers/CommonStrings.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Containers/Tests/CountedLabel.h"

namespace
{
// Gives the block's own pointer for a common name, so tests can slice it or compare addresses. A
// name that is not common fails the calling test but still returns null.
const char* CommonText(const char* text)
{
    const char* common = FindCommonString(text, strlen(text));
    EXPECT_NE(nullptr, common) << text;
    return common;
}

// The label a heap text carries in its header, just before the characters.
int32_t StoredLabel(const ConstantString& s)
{
    // Valid only for a string that owns heap text: a common text has no header, so these four
    // bytes would belong to its neighbour in the block.
    int32_t label;
    memcpy(&label, s.c_str() - 4, sizeof(label));
    return label;
}
} // namespace

TEST(ConstantStringTests, CommonBlockHoldsTheNamesInStoredOrder)
{
    // Type trees name these texts by their byte offset in the block.
    const struct
    {
        const char* text;
        size_t offset;
    } cases[] = {
        {"AABB", 0},     {"Array", 49},   {"Base", 55},    {"data", 106},           {"int", 225},
        {"m_Name", 433}, {"string", 849}, {"vector", 990}, {"m_PrefabAsset", 1147},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.text, kCommonStringBlock + c.offset) << c.text;
    // "m_PrefabAsset" starts at 1147 and takes 13 characters and a zero byte, so the empty text
    // follows it directly at 1161.
    EXPECT_EQ(kCommonStringBlock + 1161, GetCommonEmptyString());
    EXPECT_STREQ("", GetCommonEmptyString());

    int count = 0;
    // Each step skips a text and its zero byte. An empty text still moves the pointer by one, so
    // the walk ends.
    for (const char* text = kCommonStringBlock; text < kCommonStringBlock + kCommonStringBlockSize;
         text += strlen(text) + 1)
        ++count;
    EXPECT_EQ(kCommonStringCount, count);
}

TEST(ConstantStringTests, CommonNamesPointIntoTheBlock)
{
    ConstantString s("m_Name", kMemString);
    EXPECT_EQ(kCommonStringBlock + 433, s.c_str());
    EXPECT_FALSE(s.owns_heap_text());
    EXPECT_EQ(0, s.get_reference_count());

    // A text equal to a common name but held elsewhere still maps onto the block.
    std::string copy = "PPtr<Transform>";
    s.assign(copy.c_str(), kMemString);
    EXPECT_TRUE(IsCommonString(s.c_str()));
    EXPECT_STREQ("PPtr<Transform>", s.c_str());
}

TEST(ConstantStringTests, OtherTextsGetACountedHeapCopyWithTheirLabel)
{
    std::string text = "MyCustomField";
    ConstantString s(text.c_str(), kMemSerialization);
    EXPECT_TRUE(s.owns_heap_text());
    EXPECT_NE(text.c_str(), s.c_str());
    EXPECT_STREQ("MyCustomField", s.c_str());
    EXPECT_EQ(1, s.get_reference_count());
    EXPECT_EQ(kMemSerializationId, StoredLabel(s));
    // The allocation starts 8 bytes before the characters. That start is what is 16-byte aligned,
    // so the characters themselves sit 8 bytes past a boundary.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(s.c_str() - 8) % 16);
    EXPECT_EQ(13u, s.size());
}

TEST(ConstantStringTests, CopiesShareOneBlockFreedByTheLastRelease)
{
    auto* a = new ConstantString("SharedText", kMemSerialization);
    auto* b = new ConstantString(*a);
    // Made under another label than the shared block, so the label check below shows that
    // assignment takes over the block itself and does not copy its text under c's label.
    auto* c = new ConstantString(kMemSerialization == kMemString ? "x" : "y", kMemString);
    *c = *a;
    EXPECT_EQ(3, a->get_reference_count());
    EXPECT_EQ(a->c_str(), b->c_str());
    EXPECT_EQ(a->c_str(), c->c_str());
    // The block keeps the label it was made with, whoever releases it.
    EXPECT_EQ(kMemSerializationId, StoredLabel(*c));

    // The string that made the block goes first: the count falls 3, 2, 1, and the text must stay
    // readable until the last holder is gone.
    delete a;
    EXPECT_EQ(2, b->get_reference_count());
    delete c;
    EXPECT_EQ(1, b->get_reference_count());
    EXPECT_STREQ("SharedText", b->c_str());
    delete b; // frees the block; a second free would be reported by the sanitizer
}

TEST(ConstantStringTests, DefaultIsTheCommonEmptyText)
{
    ConstantString s;
    EXPECT_EQ(GetCommonEmptyString(), s.c_str());
    EXPECT_TRUE(s.empty());
    EXPECT_FALSE(s.owns_heap_text());

    ConstantString fromNull(nullptr, kMemString);
    EXPECT_EQ(GetCommonEmptyString(), fromNull.c_str());
    ConstantString fromEmpty("", kMemString);
    EXPECT_EQ(GetCommonEmptyString(), fromEmpty.c_str());
}

TEST(ConstantStringTests, SelfAssignmentKeepsTheText)
{
    ConstantString s("NotACommonName", kMemString);
    ConstantString& alias = s;
    // Going through a reference keeps the self-assignment from being plain to the compiler. A
    // count of 1 afterwards means no reference was lost or added.
    s = alias;
    EXPECT_STREQ("NotACommonName", s.c_str());
    EXPECT_EQ(1, s.get_reference_count());

    // Assigning a string its own characters must not free them first.
    s.assign(s.c_str(), kMemString);
    EXPECT_STREQ("NotACommonName", s.c_str());
    EXPECT_EQ(1, s.get_reference_count());
    // The source lies inside the block being replaced: skipping "Not" and taking 4 characters
    // gives "ACom". The new text has to be copied before the old block is released.
    s.assign(s.c_str() + 3, 4, kMemString);
    EXPECT_STREQ("ACom", s.c_str());

    // Two strings sharing a block, assigned to each other.
    ConstantString t(s);
    // Both already hold the same block, so taking one reference and dropping one leaves the count
    // at 2.
    s = t;
    EXPECT_EQ(2, s.get_reference_count());
    EXPECT_STREQ("ACom", t.c_str());
}

TEST(ConstantStringTests, LengthFormTakesOnlyThoseCharacters)
{
    // The length decides, not the zero byte: the first 6 characters are "m_Name", which maps onto
    // the block although the source text goes on.
    ConstantString s("m_NameAndMore", 6, kMemString);
    EXPECT_EQ(CommonText("m_Name"), s.c_str());

    // A slice of a common name is not that name.
    s.assign(CommonText("m_Name"), 3, kMemString);
    EXPECT_TRUE(s.owns_heap_text());
    EXPECT_STREQ("m_N", s.c_str());

    // The end of a common name is itself a complete zero-terminated text.
    s.assign(CommonText("m_Name") + 2, 4, kMemString);
    // Only the content is checked, so the string may point into the block or own a copy.
    EXPECT_STREQ("Name", s.c_str());
}

TEST(ConstantStringTests, MoveLeavesTheSourceEmpty)
{
    ConstantString a("MovedText", kMemString);
    const char* text = a.c_str();
    ConstantString b(std::move(a));
    // The same pointer and a count of 1 show that the block changed hands without a copy. The
    // source stays usable as an empty string.
    EXPECT_EQ(text, b.c_str());
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(1, b.get_reference_count());

    ConstantString c("Other", kMemString);
    c = std::move(b);
    EXPECT_EQ(text, c.c_str());
    EXPECT_EQ(1, c.get_reference_count());
}

TEST(ConstantStringTests, Comparisons)
{
    ConstantString a("Alpha", kMemString);
    ConstantString b("Alpha", kMemString);
    ConstantString c("m_Name", kMemString);
    // Equal texts made separately get separate blocks, so equality has to compare characters.
    // "Alph" makes sure that a mere prefix does not match.
    EXPECT_NE(a.c_str(), b.c_str());
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == "Alpha");
    EXPECT_TRUE(a != "Alph");
    EXPECT_TRUE(c == "m_Name");
    EXPECT_TRUE(ConstantString() == nullptr);
}

TEST(ConstantStringTests, CountsStayExactAcrossThreads)
{
    ConstantString shared("ThreadShared", kMemString);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&shared]
            {
                // Each round takes two references to the shared block and drops both. Over 4
                // threads that is 160000 of each, so a single lost update would leave the final
                // count off 1 or free the block early.
                for (int i = 0; i < 20000; ++i)
                {
                    ConstantString copy(shared);
                    ConstantString other;
                    other = copy;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1, shared.get_reference_count());
    EXPECT_STREQ("ThreadShared", shared.c_str());
}

TEST(ConstantStringTests, HeapTextsTakeLengthPlusNineBytesFreedOnceWithTheirOwnLabel)
{
    // Declared outside the inner scope so that the strings are destroyed before the label's
    // allocator is removed.
    CountedLabel counted;
    {
        ConstantString common("m_GameObject", counted.label);
        EXPECT_EQ(0, counted.Allocations());

        auto* a = new ConstantString("HeapOwned", counted.label);
        EXPECT_EQ(1, counted.Allocations());
        // "HeapOwned" has 9 characters; the other 9 bytes are the 8-byte header and the closing
        // zero. Stepping back 8 from the characters gives the allocation's start, which the size
        // query needs.
        EXPECT_EQ(9u + 9u, counted.SizeOf(a->c_str() - 8));

        // Copies and releases happen without naming a label; the block's own label decides.
        auto* b = new ConstantString(*a);
        ConstantString c;
        c = *b;
        EXPECT_EQ(3, a->get_reference_count());
        delete a;
        delete b;
        EXPECT_EQ(1, counted.Allocations());
        // c is the last holder here, so the block is freed by the assignment while c itself lives
        // on.
        c = ConstantString();
        EXPECT_EQ(0, counted.Allocations());
    }
    EXPECT_EQ(0, counted.Allocations());
}
