/*
 * Tests a stack allocator with a fixed block of 4096 bytes that passes requests it cannot hold to
 * an overflow label of the memory manager. Blocks may be freed in any order, but the top moves
 * back only when the top block itself is freed, and then passes over freed blocks beneath it.
 * Callers use the stack for overflow blocks as well, and it routes sizes, reallocations and frees
 * to the right place. The fixture is built anew for each test, so every test starts with an empty
 * stack.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class StackAllocatorTest : public testing::Test
{
protected:
    // Members are constructed before SetUp runs, so the stack receives the manager's address
    // before InitializeMemory is called. The requests made in the test bodies come after both.
    void SetUp() override { InitializeMemory(); }
    // Overflowing requests go to label 2 of the process-wide manager.
    StackAllocator m_Stack{"ALLOC_TEMP_THREAD", 4096, kMemTempOverflow, &GetMemoryManager()};
};
} // namespace

TEST_F(StackAllocatorTest, FreeingBelowTheTopIsReclaimedWithTheTop)
{
    void* a = m_Stack.Allocate(100, 16);
    void* b = m_Stack.Allocate(200, 16);
    ASSERT_TRUE(m_Stack.InBlock(a));
    ASSERT_TRUE(m_Stack.InBlock(b));
    EXPECT_EQ(b, m_Stack.GetTop());
    m_Stack.Deallocate(a);
    EXPECT_EQ(b, m_Stack.GetTop());
    // The count drops at once although the memory stays taken: a is only marked as freed while b
    // lies above it.
    EXPECT_EQ(1, m_Stack.GetNumberOfAllocations());
    m_Stack.Deallocate(b);
    // Freeing b also passes over the freed a, which leaves no top at all.
    EXPECT_EQ(nullptr, m_Stack.GetTop());
    EXPECT_EQ(0, m_Stack.GetNumberOfAllocations());
    EXPECT_EQ(0u, m_Stack.GetAllocatedMemorySize());
    // The whole block is free again: the next allocation starts where the first did.
    void* c = m_Stack.Allocate(100, 16);
    EXPECT_EQ(a, c);
    m_Stack.Deallocate(c);
}

TEST_F(StackAllocatorTest, FreedTopIsReusedByTheNextAllocation)
{
    void* a = m_Stack.Allocate(64, 16);
    void* b = m_Stack.Allocate(64, 16);
    m_Stack.Deallocate(b);
    void* c = m_Stack.Allocate(64, 16);
    EXPECT_EQ(b, c);
    m_Stack.Deallocate(c);
    m_Stack.Deallocate(a);
}

TEST_F(StackAllocatorTest, AlignmentAndOverflow)
{
    void* small = m_Stack.Allocate(3, 16);
    void* aligned = m_Stack.Allocate(10, 256);
    EXPECT_TRUE(m_Stack.InBlock(aligned));
    // The 3-byte block leaves the stack at an offset unlikely to suit 256, so the allocator has to
    // pad up to the boundary.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(aligned) % 256);
    // Larger than what is left: served by the overflow label, freed back to it.
    void* big = m_Stack.Allocate(8000, 16);
    ASSERT_NE(nullptr, big);
    EXPECT_FALSE(m_Stack.InBlock(big));
    BaseAllocator* overflow = GetMemoryManager().GetAllocator(kMemTempOverflow);
    EXPECT_TRUE(overflow->Contains(big));
    // Contains also answers for overflow blocks, while InBlock covers only the stack's own 4096
    // bytes.
    EXPECT_TRUE(m_Stack.Contains(big));
    EXPECT_EQ(8000u, m_Stack.GetPtrSize(big));
    memset(big, 1, 8000);
    m_Stack.Deallocate(big);
    EXPECT_FALSE(overflow->Contains(big));
    m_Stack.Deallocate(aligned);
    m_Stack.Deallocate(small);
    EXPECT_EQ(nullptr, m_Stack.GetTop());
}

TEST_F(StackAllocatorTest, GrowingTheTopStaysInPlace)
{
    void* a = m_Stack.Allocate(64, 16);
    void* top = m_Stack.Allocate(64, 16);
    memset(top, 7, 64);
    // Nothing lies above the top block, so it can extend into the free space as long as the 4096
    // bytes suffice.
    void* grown = m_Stack.Reallocate(top, 1000, 16);
    EXPECT_EQ(top, grown);
    EXPECT_EQ(1000u, m_Stack.GetPtrSize(grown));
    // Byte 63 is the last one of the original 64.
    EXPECT_EQ(7, static_cast<uint8_t*>(grown)[63]);

    // A block below the top shrinks in place but moves to grow.
    void* shrunk = m_Stack.Reallocate(a, 32, 16);
    EXPECT_EQ(a, shrunk);
    memset(shrunk, 9, 32);
    // The block above is in the way, so the 32 bytes are copied to a new top block. The old place
    // counts as freed, which keeps the number of allocations at 2.
    void* moved = m_Stack.Reallocate(shrunk, 100, 16);
    EXPECT_NE(shrunk, moved);
    EXPECT_EQ(9, static_cast<uint8_t*>(moved)[31]);
    EXPECT_EQ(2, m_Stack.GetNumberOfAllocations());

    // Growing past the block's end moves the data to the overflow label.
    void* outside = m_Stack.Reallocate(moved, 10000, 16);
    EXPECT_FALSE(m_Stack.InBlock(outside));
    EXPECT_EQ(9, static_cast<uint8_t*>(outside)[31]);
    m_Stack.Deallocate(outside);
    // With the moved block gone, this is the top again. Freeing it also takes back the vacated
    // first block below.
    m_Stack.Deallocate(grown);
    EXPECT_EQ(nullptr, m_Stack.GetTop());
    EXPECT_EQ(0, m_Stack.GetNumberOfAllocations());
}

TEST_F(StackAllocatorTest, ReleasingEverythingAtOnce)
{
    m_Stack.Allocate(10, 16);
    void* b = m_Stack.Allocate(20, 16);
    m_Stack.Allocate(30, 16);
    // Leaves a freed block between two live ones, so the release has to cope with both kinds.
    m_Stack.Deallocate(b);
    m_Stack.FreeAllAllocations();
    EXPECT_EQ(nullptr, m_Stack.GetTop());
    EXPECT_EQ(0, m_Stack.GetNumberOfAllocations());
    EXPECT_EQ(0u, m_Stack.GetAllocatedMemorySize());
}

TEST_F(StackAllocatorTest, DoubleFreeIsReportedAndIgnored)
{
    void* a = m_Stack.Allocate(10, 16);
    void* b = m_Stack.Allocate(10, 16);
    m_Stack.Deallocate(a);
    LogCapture capture;
    // The block still lies under b, so its memory has not been reused and its freed mark can be
    // recognised.
    m_Stack.Deallocate(a);
    EXPECT_TRUE(capture.Contains("freeing a block twice"));
    // The second free must not lower the count again: b is still live.
    EXPECT_EQ(1, m_Stack.GetNumberOfAllocations());
    m_Stack.Deallocate(b);
    EXPECT_EQ(nullptr, m_Stack.GetTop());
}
