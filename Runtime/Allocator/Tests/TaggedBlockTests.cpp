// The default allocator's blocks from the small-block heap carry the allocator's tag in their
// header instead of a page-table bit: told apart from other allocators' blocks, from pointers
// into blocks and from freed and kept blocks by the header alone, through reallocation and frees
// on other threads. Builds without the small-block heap (AddressSanitizer) register every block.
#include <gtest/gtest.h>
#include <cstdint>
#include <thread>
#include <vector>
#include "Runtime/Allocator/TevraDefaultAllocatorImpl.h"
#include "Runtime/Allocator/Tests/BlockPattern.h"

namespace
{
using TaggingAllocator = TevraDefaultAllocator<LowLevelAllocator>;

class TaggedBlockTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!TEVRA_SMALL_BLOCK_HEAP)
            GTEST_SKIP() << "every block comes from the system heap in this build";
    }
};
} // namespace

TEST_F(TaggedBlockTest, SmallBlocksAreTaggedLargerOnesRegistered)
{
    struct Case
    {
        size_t size;
        size_t alignment;
        bool tagged;
    };
    // Up to the heap's largest block with a 16-byte alignment; beyond it, system blocks.
    const Case cases[] = {{1, 16, true},    {64, 16, true},    {500, 16, true},
                          {1000, 16, true}, {2000, 16, false}, {100000, 16, false}};
    for (const Case& c : cases)
    {
        TaggingAllocator allocator("TEST");
        TaggingAllocator other("OTHER");
        void* p = allocator.Allocate(c.size, c.alignment);
        ASSERT_NE(nullptr, p) << c.size;
        FillPattern(p, c.size, 7);
        EXPECT_EQ(c.tagged ? 0 : 1, allocator.GetPageTable().GetLiveBlocks()) << c.size;
        EXPECT_EQ(1, allocator.GetNumberOfAllocations());
        EXPECT_EQ(c.size, allocator.GetPtrSize(p));
        EXPECT_EQ(8u, TaggingAllocator::GetGap(p));
        EXPECT_TRUE(allocator.Contains(p)) << c.size;
        EXPECT_FALSE(other.Contains(p)) << c.size;
        EXPECT_FALSE(other.TryDeallocate(p)) << "another allocator's block";
        EXPECT_TRUE(HoldsPattern(p, c.size, 7));
        EXPECT_TRUE(allocator.TryDeallocate(p));
        EXPECT_FALSE(allocator.Contains(p));
        EXPECT_FALSE(allocator.TryDeallocate(p)) << "freed twice";
        EXPECT_EQ(0, allocator.GetNumberOfAllocations());
        // A registered block the thread kept stays in the page table until it goes back.
        allocator.FrameMaintenance(false);
        EXPECT_EQ(0, allocator.GetPageTable().GetLiveBlocks());
    }
}

TEST_F(TaggedBlockTest, PointersIntoBlocksAndTheHeapAreRefused)
{
    TaggingAllocator allocator("TEST");
    uint8_t* p = static_cast<uint8_t*>(allocator.Allocate(512, 16));
    ASSERT_NE(nullptr, p);
    FillPattern(p, 512, 3);
    const uintptr_t span = reinterpret_cast<uintptr_t>(p) & ~(uintptr_t(SmallBlockHeap::kSpanSize) - 1);
    const void* refused[] = {
        p + 16,
        p + 256,
        p + 8,
        p + 1,                                    // into the block
        reinterpret_cast<const void*>(span + 16), // into the span's header
        reinterpret_cast<const void*>(span),      // the span itself
        nullptr,
    };
    for (const void* q : refused)
    {
        EXPECT_FALSE(allocator.Contains(q)) << q;
        EXPECT_FALSE(allocator.TryDeallocate(const_cast<void*>(q))) << q;
    }
    EXPECT_TRUE(HoldsPattern(p, 512, 3)) << "a refused free changed nothing";
    EXPECT_TRUE(allocator.TryDeallocate(p));
}

// A freed block the thread keeps is neither contained nor freed again; the thread's next request
// of its size takes it back tagged. Past what the thread keeps, blocks go back to the heap.
TEST_F(TaggedBlockTest, KeptAndReturnedBlocksAreNotTheAllocators)
{
    TaggingAllocator allocator("TEST");
    void* kept = allocator.Allocate(96, 16);
    ASSERT_NE(nullptr, kept);
    allocator.Deallocate(kept);
    EXPECT_FALSE(allocator.Contains(kept));
    EXPECT_FALSE(allocator.TryDeallocate(kept));
    void* again = allocator.Allocate(96, 16);
    EXPECT_EQ(kept, again) << "the kept block serves the next request of its size";
    EXPECT_TRUE(allocator.Contains(again));
    EXPECT_EQ(96u, allocator.GetPtrSize(again));

    std::vector<void*> blocks;
    for (int i = 0; i < 64; ++i)
        blocks.push_back(allocator.Allocate(200, 16));
    for (void* b : blocks)
        allocator.Deallocate(b);
    for (void* b : blocks)
        EXPECT_FALSE(allocator.TryDeallocate(b));
    EXPECT_EQ(1, allocator.GetNumberOfAllocations());
    allocator.Deallocate(again);
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
}

TEST_F(TaggedBlockTest, ReallocationKeepsTheContentsAcrossTaggedAndRegisteredBlocks)
{
    TaggingAllocator allocator("TEST");
    void* p = allocator.Allocate(100, 16);
    ASSERT_NE(nullptr, p);
    FillPattern(p, 100, 11);
    // Tagged to tagged, to a system block, back to a tagged one, and a larger alignment.
    const size_t sizes[] = {400, 5000, 300, 60};
    size_t held = 100;
    for (size_t size : sizes)
    {
        p = allocator.Reallocate(p, size, size == 60 ? 64 : 16);
        ASSERT_NE(nullptr, p) << size;
        const size_t kept = size < held ? size : held;
        EXPECT_TRUE(HoldsPattern(p, kept, 11)) << size;
        FillPattern(p, size, 11);
        held = size;
        EXPECT_EQ(size, allocator.GetPtrSize(p));
        EXPECT_TRUE(allocator.Contains(p));
        EXPECT_EQ(1, allocator.GetNumberOfAllocations());
        EXPECT_EQ(size, allocator.GetAllocatedMemorySize());
    }
    allocator.Deallocate(p);
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    allocator.FrameMaintenance(false);
    EXPECT_EQ(0, allocator.GetPageTable().GetLiveBlocks());
}

// Blocks allocated on one thread and freed on another: kept by the freeing thread until it ends,
// then given back with their tags cleared.
TEST_F(TaggedBlockTest, BlocksFreedOnAnotherThreadLeaveWithIt)
{
    TaggingAllocator allocator("TEST");
    std::vector<void*> blocks;
    for (int i = 0; i < 200; ++i)
    {
        blocks.push_back(allocator.Allocate(16 + (i % 10) * 48, 16));
        FillPattern(blocks.back(), 16, static_cast<uint32_t>(i));
    }
    std::thread freeing(
        [&]
        {
            for (void* b : blocks)
                EXPECT_TRUE(allocator.TryDeallocate(b));
        });
    freeing.join();
    for (void* b : blocks)
        EXPECT_FALSE(allocator.Contains(b));
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    // The heap serves the freed places again, to this allocator or another.
    TaggingAllocator other("OTHER");
    for (int i = 0; i < 200; ++i)
    {
        void* b = other.Allocate(16 + (i % 10) * 48, 16);
        EXPECT_TRUE(other.Contains(b));
        EXPECT_FALSE(allocator.Contains(b));
        other.Deallocate(b);
    }
}

// Tag numbers come back with their allocators: however many allocators a process makes one
// after another, each tags its blocks and tells them from another's.
TEST_F(TaggedBlockTest, TagsOutliveManyAllocators)
{
    TaggingAllocator lasting("LASTING");
    void* held = lasting.Allocate(48, 16);
    for (int i = 0; i < 600; ++i)
    {
        TaggingAllocator passing("PASSING");
        void* p = passing.Allocate(48, 16);
        ASSERT_TRUE(passing.Contains(p)) << i;
        EXPECT_FALSE(lasting.Contains(p));
        EXPECT_FALSE(passing.Contains(held));
        EXPECT_EQ(0, passing.GetPageTable().GetLiveBlocks()) << i;
        passing.Deallocate(p);
    }
    EXPECT_TRUE(lasting.Contains(held));
    lasting.Deallocate(held);
}
