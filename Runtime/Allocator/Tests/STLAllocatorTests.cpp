/*
 * Runs standard containers on an allocator that carries a memory label, and uses a recording
 * allocator behind that label to count what they take and return. The containers live in inner
 * scopes, so the counts can be checked again after their destructors have run. The last test
 * covers labels fixed by the type and the rule for equality.
 */
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Testing/RecordingAllocator.h"

TEST(STLAllocator, VectorAllocatesGrowsAndFreesUnderItsLabel)
{
    RecordingAllocator recorder;
    {
        std::vector<int64_t, stl_allocator<int64_t>> values{stl_allocator<int64_t>(recorder.Label())};
        for (int64_t i = 0; i < 1000; ++i)
            values.push_back(i * 3);
        EXPECT_EQ(999 * 3, values.back());
        EXPECT_EQ(1u, recorder.LiveBlocks()) << "each growth freed the block it replaced";
        EXPECT_GE(recorder.Allocations(), 2);
        // Only the current buffer is still live, so frees trail allocations by exactly one.
        EXPECT_EQ(recorder.Allocations() - 1, recorder.Frees());
        EXPECT_GE(recorder.SizeOf(values.data()), values.capacity() * sizeof(int64_t));

        std::vector<int64_t, stl_allocator<int64_t>> copy(values);
        EXPECT_EQ(recorder.Label(), copy.get_allocator().GetLabel()) << "a copy allocates under the same label";
        EXPECT_EQ(2u, recorder.LiveBlocks());
    }
    EXPECT_EQ(0u, recorder.LiveBlocks());
    EXPECT_EQ(recorder.Allocations(), recorder.Frees());
}

TEST(STLAllocator, RebindingKeepsTheLabel)
{
    RecordingAllocator recorder;
    {
        // A node container allocates its nodes through an allocator rebound from the one given.
        typedef std::pair<const int, std::string> Entry;
        std::map<int, std::string, std::less<int>, stl_allocator<Entry>> names{stl_allocator<Entry>(recorder.Label())};
        names[1] = "one";
        names[2] = "two";
        // One node per entry. The strings use their own default allocator, so they would not show
        // up here.
        EXPECT_EQ(2u, recorder.LiveBlocks());
        EXPECT_EQ("two", names[2]);
    }
    EXPECT_EQ(0u, recorder.LiveBlocks());
}

TEST(STLAllocator, LabelOfTheTypeAndEquality)
{
    // The extra parentheses keep the macro from splitting its arguments at the comma in the
    // template list.
    EXPECT_EQ(kMemTempAlloc, (stl_allocator<int, kMemTempAllocId>().GetLabel()));
    EXPECT_EQ(kMemSTL, stl_allocator<char>().GetLabel());
    // Equality goes by label and not by element type, since a block may be freed through any
    // allocator with the same label.
    EXPECT_TRUE(stl_allocator<int>() == stl_allocator<double>());
    EXPECT_FALSE(stl_allocator<int>() == stl_allocator<int>(kMemString));

    // Temporary-label blocks are served and returned like any other.
    std::vector<uint16_t, stl_allocator<uint16_t, kMemTempAllocId>> scratch(500, 7);
    EXPECT_EQ(7, scratch[499]);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(scratch.data()) % 16);
}
