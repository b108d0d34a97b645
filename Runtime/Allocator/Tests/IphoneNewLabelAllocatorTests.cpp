/*
 * Checks that all instances of IphoneNewLabelAllocator share one table of the system heap blocks
 * they allocate. A block from one instance can therefore be found, measured and freed through
 * another, and is then gone for both. Ownership is a lookup of the block's exact start address, so
 * foreign and interior pointers are turned away. Reallocation has to keep both the contents and
 * the table right, and FrameMaintenance trims the table without losing live entries.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Testing/LogCapture.h"

TEST(IphoneNewLabelAllocator, EveryInstanceKnowsEverySystemHeapBlock)
{
    IphoneNewLabelAllocator first("FIRST");
    IphoneNewLabelAllocator second("SECOND");
    void* p = first.Allocate(40, 16);
    ASSERT_NE(nullptr, p);
    EXPECT_TRUE(first.Contains(p));
    EXPECT_TRUE(second.Contains(p));
    EXPECT_EQ(40u, second.GetPtrSize(p));
    EXPECT_EQ(40u, IphoneNewLabelAllocator::TrackedBlockSize(p));
    EXPECT_TRUE(second.TryDeallocate(p));
    EXPECT_FALSE(first.Contains(p));
}

TEST(IphoneNewLabelAllocator, ForeignAndInteriorPointersAreNotBlocks)
{
    IphoneNewLabelAllocator allocator("TEST");
    void* fromMalloc = malloc(64);
    void* p = allocator.Allocate(64, 16);
    EXPECT_FALSE(allocator.Contains(fromMalloc));
    // Only a block's first address is in the table, so a pointer 16 bytes into a live block does
    // not count.
    EXPECT_FALSE(allocator.Contains(static_cast<uint8_t*>(p) + 16));
    EXPECT_FALSE(allocator.Contains(nullptr));
    EXPECT_EQ(0u, IphoneNewLabelAllocator::TrackedBlockSize(fromMalloc));
    // A refusal leaves the memory alone, which is why fromMalloc can still go to free at the end.
    EXPECT_FALSE(allocator.TryDeallocate(fromMalloc));
    {
        LogCapture capture;
        EXPECT_EQ(nullptr, allocator.Reallocate(fromMalloc, 128, 16));
        EXPECT_TRUE(capture.Contains("does not own"));
    }
    allocator.Deallocate(p);
    free(fromMalloc);
}

TEST(IphoneNewLabelAllocator, AlignmentsAndReallocationKeepContents)
{
    IphoneNewLabelAllocator allocator("TEST");
    struct Step
    {
        size_t size;
        size_t alignment;
    };
    // The steps grow and shrink the block while raising and lowering its alignment. The first one
    // starts from null and so acts as a plain allocation.
    const Step steps[] = {{10, 16}, {100, 16}, {50, 64}, {4000, 4096}, {30, 16}, {70000, 32}, {8, 16}};
    void* p = nullptr;
    size_t size = 0;
    for (const Step& step : steps)
    {
        void* q = allocator.Reallocate(p, step.size, step.alignment);
        ASSERT_NE(nullptr, q);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(q) % step.alignment);
        // Only the smaller of the two sizes survives a step: going from 100 to 50 bytes checks 50,
        // and from 50 to 4000 also 50.
        for (size_t i = 0; i < std::min(size, step.size); ++i)
            ASSERT_EQ(static_cast<uint8_t>(i * 13), static_cast<uint8_t*>(q)[i]);
        for (size_t i = 0; i < step.size; ++i)
            static_cast<uint8_t*>(q)[i] = static_cast<uint8_t>(i * 13);
        EXPECT_EQ(step.size, allocator.GetPtrSize(q));
        EXPECT_TRUE(allocator.Contains(q));
        // The block may stay where it is; if it moved, its old address must have left the table.
        if (p != nullptr && p != q)
        {
            EXPECT_FALSE(allocator.Contains(p));
        }
        p = q;
        size = step.size;
    }
    allocator.Deallocate(p);
    EXPECT_FALSE(allocator.Contains(p));
}

TEST(IphoneNewLabelAllocator, FailedAlignedReallocationLeavesTheBlock)
{
    IphoneNewLabelAllocator allocator("TEST");
    void* p = allocator.Allocate(32, 64);
    memset(p, 0x5A, 32);
    // Adding the alignment of 64 to this size would wrap around to 55. The request must fail
    // instead, and the caller still owns the old block.
    EXPECT_EQ(nullptr, allocator.Reallocate(p, SIZE_MAX - 8, 64));
    EXPECT_TRUE(allocator.Contains(p));
    EXPECT_EQ(0x5A, static_cast<uint8_t*>(p)[31]);
    allocator.Deallocate(p);
}

// Frame maintenance takes the shared table's emptied nodes out; the blocks still live stay
// known to every instance.
TEST(IphoneNewLabelAllocator, FrameMaintenanceKeepsLiveBlocksKnown)
{
    IphoneNewLabelAllocator first("FIRST");
    IphoneNewLabelAllocator second("SECOND");
    void* kept = first.Allocate(48, 16);
    void* freed[64];
    for (void*& p : freed)
        p = first.Allocate(3000, 16); // spread over several of the table's leaves
    for (void* p : freed)
        ASSERT_TRUE(first.TryDeallocate(p));
    // Called on the other instance on purpose, since the table it trims is common to both.
    second.FrameMaintenance(false);
    EXPECT_TRUE(first.Contains(kept));
    EXPECT_TRUE(second.Contains(kept));
    for (void* p : freed)
        EXPECT_FALSE(second.Contains(p));
    EXPECT_TRUE(second.TryDeallocate(kept));
    EXPECT_FALSE(first.Contains(kept));
}
