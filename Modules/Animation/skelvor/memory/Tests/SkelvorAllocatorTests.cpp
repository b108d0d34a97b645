/*
 * Checks the three allocators by the addresses they return and the memory they take from a
 * recording label. The in-place tests compare offsets in a local buffer. The chained tests walk
 * the block list and compare it with the label's counts of live blocks, allocations and frees. In
 * the chained and heap tests the label is declared before the allocator, so it is still alive when
 * the allocator's destructor gives blocks back.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include "Modules/Animation/skelvor/memory/ChainedAllocator.h"
#include "Modules/Animation/skelvor/memory/HeapAllocator.h"
#include "Modules/Animation/skelvor/memory/InPlaceAllocator.h"
#include "Runtime/Testing/RecordingAllocator.h"

using skelvor::memory::ChainedAllocator;
using skelvor::memory::HeapAllocator;
using skelvor::memory::InPlaceAllocator;

// Test files are compiled in batches: their helpers get a namespace of their own.
namespace skelvor_allocator_tests
{
// A recording label that can be told to run out of memory.
class FailingAllocator : public RecordingAllocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        return m_Fail ? nullptr : RecordingAllocator::Allocate(size, alignment);
    }
    // Switched in the middle of a test, so one chain can meet both successful and failed requests.
    bool m_Fail = false;
};

// Walks the links from the first block, so it also shows that an appended block can be reached
// from the head of the chain.
size_t BlockCount(const ChainedAllocator& allocator)
{
    size_t count = 0;
    for (const ChainedAllocator::Block* block = allocator.GetFirstBlock(); block != nullptr; block = block->next)
        ++count;
    return count;
}

// Tests one given block, where Owns would accept any block of the chain; the tests use it to tell
// which block served a request.
bool InBlock(const ChainedAllocator::Block* block, const void* p, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(p);
    return bytes >= block->data && bytes + size <= block->data + block->capacity;
}

// Each step starts from the cursor the previous one left, so the order of the table matters. After
// the first byte the cursor is 1; the request for 8 bytes at alignment 8 rounds it up to 8 and
// leaves 16.
TEST(SkelvorInPlaceAllocatorTests, CutsAlignedBytesUntilTheBufferIsFull)
{
    struct Step
    {
        size_t size;
        size_t alignment;
        // A signed type, so that -1 can stand for a null result.
        ptrdiff_t offset; // expected offset in the buffer; -1: null
        ptrdiff_t cursor; // cursor offset afterwards
    };
    // One 64-byte buffer, the requests in turn.
    const Step steps[] = {
        {1, 1, 0, 1},    {8, 8, 8, 16},    // rounded up to the alignment
        {4, 16, 16, 20}, {60, 4, -1, 20},  // would pass the end: nothing changes
        {44, 4, 20, 64}, {1, 1, -1, 64},   // exactly full, then nothing more
        {SIZE_MAX, 1, -1, 64},             // a size that would wrap the address around
    };
    // Offsets are measured from the buffer's start, which must itself meet the largest alignment
    // requested, or the rounding would shift them.
    alignas(64) uint8_t buffer[64];
    InPlaceAllocator allocator(buffer, sizeof(buffer));
    for (const Step& step : steps)
    {
        void* p = allocator.Allocate(step.size, step.alignment);
        if (step.offset < 0)
            EXPECT_EQ(nullptr, p) << step.size;
        else
            EXPECT_EQ(buffer + step.offset, p) << step.size;
        // Checked after failures too: a refused request must leave the cursor where it was, so
        // that a smaller one can still fit. After 60 bytes are refused at offset 20, the 44 that
        // remain are served.
        EXPECT_EQ(buffer + step.cursor, allocator.GetCursor()) << step.size;
    }
}

TEST(SkelvorInPlaceAllocatorTests, TwoHalvesFillSixtyFourBytesAndAThirdRequestGetsNull)
{
    alignas(16) uint8_t buffer[64];
    InPlaceAllocator allocator(buffer, sizeof(buffer));
    void* first = allocator.Allocate(32, 8);
    void* second = allocator.Allocate(32, 8);
    EXPECT_EQ(buffer, first);
    EXPECT_EQ(buffer + 32, second);
    EXPECT_EQ(nullptr, allocator.Allocate(32, 8));
    EXPECT_EQ(buffer + 64, allocator.GetCursor());
    // Giving an allocation back frees nothing: the buffer stays full.
    allocator.Deallocate(first);
    EXPECT_EQ(nullptr, allocator.Allocate(8, 8));
}

// The block size is a minimum: 10000 exceeds 4096, so the second block takes the request's own
// size and is full at once. The third request looks only at that current block and therefore opens
// another of 4096 bytes.
TEST(SkelvorChainedAllocatorTests, ALargeRequestGetsItsOwnBlockAndTheNextSmallOneANewBlock)
{
    RecordingAllocator label;
    ChainedAllocator allocator(4096, label.Label());
    void* small = allocator.Allocate(16, 16);
    ASSERT_NE(nullptr, small);
    const ChainedAllocator::Block* first = allocator.GetFirstBlock();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(4096u, first->capacity);

    void* large = allocator.Allocate(10000, 16);
    ASSERT_NE(nullptr, large);
    const ChainedAllocator::Block* own = allocator.GetCurrentBlock();
    EXPECT_NE(first, own);
    EXPECT_EQ(10000u, own->capacity);
    EXPECT_TRUE(InBlock(own, large, 10000));
    // Writes the whole range, so a data area smaller than its stated capacity could show up as a
    // memory error.
    memset(large, 0xAB, 10000);

    // The first block still has 4080 free bytes, which are never used again.
    void* next = allocator.Allocate(16, 16);
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(3u, BlockCount(allocator));
    EXPECT_FALSE(InBlock(first, next, 16));
    EXPECT_EQ(4096u, allocator.GetCurrentBlock()->capacity);
    EXPECT_TRUE(InBlock(allocator.GetCurrentBlock(), next, 16));
    // The new block is linked directly behind the large one, which keeps the chain in order of
    // creation.
    EXPECT_EQ(own->next, allocator.GetCurrentBlock());
    EXPECT_EQ(3u, label.LiveBlocks());

    allocator.Release();
    EXPECT_EQ(0u, label.LiveBlocks());
    EXPECT_EQ(nullptr, allocator.GetFirstBlock());
    EXPECT_EQ(nullptr, allocator.GetCurrentBlock());
}

// The first request ends at a + 3, so alignment 4 puts b at a + 4 and the cursor at a + 9. The
// next multiple of 128 is a + 64 or a + 128, depending on where the block starts; both lie well
// inside the 4096 bytes, so one block is enough.
TEST(SkelvorChainedAllocatorTests, AllocationsFollowEachOtherAtTheirAlignment)
{
    RecordingAllocator label;
    ChainedAllocator allocator(4096, label.Label());
    uint8_t* a = static_cast<uint8_t*>(allocator.Allocate(3, 64));
    uint8_t* b = static_cast<uint8_t*>(allocator.Allocate(5, 4));
    uint8_t* c = static_cast<uint8_t*>(allocator.Allocate(1, 128));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(a) % 64);
    EXPECT_EQ(a + 4, b);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(c) % 128);
    EXPECT_GT(c, b);
    EXPECT_EQ(1u, BlockCount(allocator));
    EXPECT_TRUE(allocator.Owns(c, 1));
}

// The inner scope ends the allocator's life before the label is asked again, which makes the
// destructor's release visible in the counts.
TEST(SkelvorChainedAllocatorTests, DeallocateFreesNothingUntilTheOwnerReleases)
{
    RecordingAllocator label;
    {
        ChainedAllocator allocator(256, label.Label());
        void* p = allocator.Allocate(64, 8);
        ASSERT_NE(nullptr, p);
        allocator.Deallocate(p);
        EXPECT_EQ(0, label.Frees());
        EXPECT_TRUE(allocator.Owns(p, 64));
        memset(p, 0x5A, 64); // still the allocator's memory
        void* q = allocator.Allocate(64, 8);
        // Both requests fit the 256-byte block, so a different address shows that the returned 64
        // bytes were not handed out again.
        EXPECT_NE(p, q);
    }
    // The destructor releases the chain.
    EXPECT_EQ(0u, label.LiveBlocks());
    EXPECT_EQ(1, label.Frees());
}

TEST(SkelvorChainedAllocatorTests, ReserveZeroDoesNothing)
{
    RecordingAllocator label;
    ChainedAllocator allocator(4096, label.Label());
    allocator.Reserve(0);
    EXPECT_EQ(nullptr, allocator.GetFirstBlock());
    EXPECT_EQ(0, label.Allocations());
}

TEST(SkelvorChainedAllocatorTests, ReservedBlockServesTheAllocationsThatFollow)
{
    RecordingAllocator label;
    ChainedAllocator allocator(4096, label.Label());
    allocator.Reserve(100);
    const ChainedAllocator::Block* reserved = allocator.GetFirstBlock();
    ASSERT_NE(nullptr, reserved);
    EXPECT_EQ(reserved, allocator.GetCurrentBlock());
    EXPECT_EQ(100u, reserved->capacity);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(reserved) + 32, reserved->data);
    // The label sees the whole block: 100 rounded up to 112, plus 32 for the header. The capacity
    // checked above remains the 100 bytes asked for.
    EXPECT_EQ(112u + 32u, label.SizeOf(reserved));

    // 60 is a multiple of 4, so the second request needs no padding and the two fill the 100 bytes
    // exactly. Padding between them would push the second into a new block.
    void* a = allocator.Allocate(60, 4);
    void* b = allocator.Allocate(40, 4);
    EXPECT_EQ(reserved->data, a);
    EXPECT_TRUE(InBlock(reserved, b, 40));
    EXPECT_EQ(1u, BlockCount(allocator));
    // Full: the next request opens an ordinary block after it.
    void* c = allocator.Allocate(4, 4);
    EXPECT_EQ(2u, BlockCount(allocator));
    EXPECT_EQ(4096u, allocator.GetCurrentBlock()->capacity);
    EXPECT_TRUE(InBlock(allocator.GetCurrentBlock(), c, 4));

    // A reserve with blocks in place links the new block after the current one.
    allocator.Reserve(48);
    EXPECT_EQ(3u, BlockCount(allocator));
    EXPECT_EQ(48u, allocator.GetCurrentBlock()->capacity);
    // Reserve made its block current although the ordinary one still had room, so this request
    // starts at the new block's first byte.
    EXPECT_EQ(allocator.GetCurrentBlock()->data, allocator.Allocate(48, 16));
}

// Covers failure on an empty chain and on one with a block in place. In both cases the block is
// obtained before any link or cursor changes, so a failure has nothing to undo.
TEST(SkelvorChainedAllocatorTests, OutOfMemoryGivesNullAndLeavesTheChainAsItWas)
{
    FailingAllocator label;
    ChainedAllocator allocator(4096, label.Label());
    label.m_Fail = true;
    EXPECT_EQ(nullptr, allocator.Allocate(16, 16));
    EXPECT_EQ(nullptr, allocator.GetFirstBlock());
    allocator.Reserve(256);
    EXPECT_EQ(nullptr, allocator.GetFirstBlock());

    label.m_Fail = false;
    // Leaves 96 of the 4096 bytes: too few for the 200 asked for next, which forces a new block,
    // but enough for the last 16.
    void* p = allocator.Allocate(4000, 16);
    ASSERT_NE(nullptr, p);
    const ChainedAllocator::Block* current = allocator.GetCurrentBlock();
    label.m_Fail = true;
    EXPECT_EQ(nullptr, allocator.Allocate(200, 16));
    allocator.Reserve(64);
    EXPECT_EQ(current, allocator.GetCurrentBlock());
    EXPECT_EQ(nullptr, current->next);
    // What is left of the current block is still served.
    EXPECT_NE(nullptr, allocator.Allocate(16, 16));
    EXPECT_EQ(1u, BlockCount(allocator));
}

// Unlike the other two allocators, Deallocate gives the memory back to the label at once, so the
// live count drops while the allocator still exists.
TEST(SkelvorHeapAllocatorTests, AllocatesAlignedUnderItsLabelAndFreesOneByOne)
{
    RecordingAllocator label;
    HeapAllocator allocator(label.Label());
    void* p = allocator.Allocate(100, 64);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 64);
    EXPECT_EQ(1u, label.LiveBlocks());
    allocator.Deallocate(p);
    EXPECT_EQ(0u, label.LiveBlocks());
}
} // namespace skelvor_allocator_tests
