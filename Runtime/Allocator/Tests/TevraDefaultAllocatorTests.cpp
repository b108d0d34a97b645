/*
 * Tests the default allocator over two heaps: the system's, and a substitute that places its
 * blocks at chosen offsets so that the padding before a pointer can be worked out in advance. The
 * substitute's settings are static and shared by the tests, so the fixture resets them before each
 * one, and a test must set them before it allocates. The tests on the substitute check alignment,
 * padding and contents through reallocation. Those on the system heap check ownership, statistics
 * and refused requests, and that the bookkeeping shrinks back once the blocks are freed.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "Runtime/Allocator/TevraDefaultAllocatorImpl.h"
#include "Runtime/Allocator/Tests/BlockPattern.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A system heap whose blocks start at a chosen distance past a 256-byte boundary, and whose
// reallocation always moves the block to the next distance in a cycle. That makes the
// header gap and its changes on reallocation predictable.
struct ShiftedHeap
{
    static inline size_t s_Shift = 0; // start = 32 + shift past a 256-byte boundary
    // Shifts that successive Realloc calls take in turn, starting over at the end; while it is
    // empty, Realloc uses s_Shift.
    static inline std::vector<size_t> s_ReallocShifts;
    static inline size_t s_ReallocCount = 0;

    static void* Malloc(size_t size) { return Place(size, s_Shift); }
    // Always places a new block, even when shrinking, so callers can't rely on the address staying
    // the same.
    static void* Realloc(void* ptr, size_t size)
    {
        size_t shift = s_ReallocShifts.empty() ? s_Shift : s_ReallocShifts[s_ReallocCount++ % s_ReallocShifts.size()];
        uint8_t* block = static_cast<uint8_t*>(Place(size, shift));
        // A failed placement leaves the old block allocated and unchanged, as realloc does.
        if (block == nullptr)
            return nullptr;
        // Like the system's realloc: the old contents move, up to the new size.
        memcpy(block, ptr, std::min(size, SizeOf(ptr)));
        // The old block goes only after the copy, which reads both its contents and the size
        // stored in front of it.
        Free(ptr);
        return block;
    }
    static void Free(void* ptr)
    {
        // Null has to be caught here, because OffsetOf reads the bytes before the pointer.
        if (ptr != nullptr)
            free(static_cast<uint8_t*>(ptr) - OffsetOf(ptr));
    }

    // Keeps the size and the distance to the raw start in the 16 bytes before the returned block.
    // The fixed 32 bytes leave room for both even with a shift of 0.
    static void* Place(size_t size, size_t shift)
    {
        // The total is rounded up because aligned_alloc wants a multiple of the alignment: size
        // 300 with shift 8 needs 340 bytes and gets 512.
        uint8_t* raw = static_cast<uint8_t*>(aligned_alloc(256, ((size + shift + 32 + 255) / 256) * 256));
        if (raw == nullptr)
            return nullptr;
        uint8_t* block = raw + 32 + shift;
        memcpy(block - 16, &size, sizeof(size));
        size_t offset = 32 + shift;
        memcpy(block - 8, &offset, sizeof(offset));
        return block;
    }
    // Valid only for pointers that came from Place, as is OffsetOf.
    static size_t SizeOf(void* block)
    {
        size_t size;
        memcpy(&size, static_cast<uint8_t*>(block) - 16, sizeof(size));
        return size;
    }
    static size_t OffsetOf(void* block)
    {
        size_t offset;
        memcpy(&offset, static_cast<uint8_t*>(block) - 8, sizeof(offset));
        return offset;
    }
};

using ShiftedAllocator = TevraDefaultAllocator<ShiftedHeap>;
using SystemAllocator = TevraDefaultAllocator<LowLevelAllocator>;

class TevraDefaultAllocatorTest : public testing::Test
{
protected:
    // Without the reset a test would inherit the last one's shifts;
    // ReallocateAcrossChangingGapsPreservesContents, for one, never sets s_Shift and starts from
    // 0.
    void SetUp() override
    {
        ShiftedHeap::s_Shift = 0;
        ShiftedHeap::s_ReallocShifts.clear();
        ShiftedHeap::s_ReallocCount = 0;
    }
};
} // namespace

TEST_F(TevraDefaultAllocatorTest, HeaderGapFollowsTheSystemBlockStart)
{
    struct Case
    {
        size_t shift;
        size_t alignment;
        size_t gap;
    };
    // The gap is what lies between the start + 8 and the next aligned address.
    const Case cases[] = {
        {8, 16, 0}, {0, 16, 8}, {8, 64, 16}, {0, 64, 24}, {24, 32, 0}, {40, 64, 48}, {8, 256, 208},
    };
    // For shift 40 and alignment 64 the block starts at 72, the header's 8 bytes lead to 80, and
    // the next multiple of 64 is 128, which leaves a gap of 48. For shift 24 and alignment 32, 56
    // + 8 is already 64, so there is no gap.
    for (const Case& c : cases)
    {
        ShiftedHeap::s_Shift = c.shift;
        ShiftedAllocator allocator("TEST");
        void* p = allocator.Allocate(100, c.alignment);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % c.alignment);
        EXPECT_EQ(c.gap != 0, ShiftedAllocator::HasGap(p)) << "shift " << c.shift << " alignment " << c.alignment;
        EXPECT_EQ(c.gap, ShiftedAllocator::GetGap(p));
        EXPECT_EQ(100u, allocator.GetPtrSize(p));
        if (c.gap >= 5)
        {
            // The gap's start is filled with 0xAB up to the gap word.
            const uint8_t* start = static_cast<uint8_t*>(p) - 8 - c.gap;
            // The last four bytes of the gap are left out because they hold the gap word; a gap of
            // 8 has four filled bytes.
            for (size_t i = 0; i < c.gap - 4; ++i)
                EXPECT_EQ(0xAB, start[i]);
        }
        EXPECT_TRUE(allocator.Contains(p));
        allocator.Deallocate(p);
        EXPECT_FALSE(allocator.Contains(p));
    }
}

TEST_F(TevraDefaultAllocatorTest, ReallocateToLargerAlignmentMovesDataToTheAlignedPosition)
{
    ShiftedHeap::s_Shift = 8;
    ShiftedHeap::s_ReallocShifts = {8};
    ShiftedAllocator allocator("TEST");
    void* p = allocator.Allocate(200, 16);
    ASSERT_FALSE(ShiftedAllocator::HasGap(p));
    FillPattern(p, 200, 3);
    // The new block also starts at 40, so the contents arrive at 48 and have to move up 80 bytes
    // to 128. The 200 bytes overlap their old place, so a plain forward copy would damage them.
    void* q = allocator.Reallocate(p, 300, 128);
    ASSERT_NE(nullptr, q);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(q) % 128);
    EXPECT_TRUE(ShiftedAllocator::HasGap(q));
    EXPECT_TRUE(HoldsPattern(q, 200, 3));
    EXPECT_EQ(300u, allocator.GetPtrSize(q));
    EXPECT_TRUE(allocator.Contains(q));
    allocator.Deallocate(q);
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
}

TEST_F(TevraDefaultAllocatorTest, ReallocateToSmallerAlignmentKeepsTheWholeBlock)
{
    // A 256-aligned block with a large gap, moved by the system to a start that needs no gap
    // for 16-byte alignment: the data behind the old gap must survive the resize.
    ShiftedHeap::s_Shift = 8;
    ShiftedHeap::s_ReallocShifts = {8};
    ShiftedAllocator allocator("TEST");
    void* p = allocator.Allocate(1000, 256);
    ASSERT_GE(ShiftedAllocator::GetGap(p), 200u);
    FillPattern(p, 1000, 11);
    // The old data begins 208 + 8 = 216 bytes into the system block. Resizing straight to the 1008
    // bytes of header and data would carry over only 792 of the 1000 bytes.
    void* q = allocator.Reallocate(p, 1000, 16);
    ASSERT_NE(nullptr, q);
    EXPECT_FALSE(ShiftedAllocator::HasGap(q));
    EXPECT_TRUE(HoldsPattern(q, 1000, 11));
    allocator.Deallocate(q);
}

TEST_F(TevraDefaultAllocatorTest, ReallocateAcrossChangingGapsPreservesContents)
{
    // One shift for each step below. With one Realloc per step the gap goes from 24 through 24, 0,
    // 8, 64 and 0 to 32, so the data moves both up and down.
    ShiftedHeap::s_ReallocShifts = {0, 8, 16, 24, 40, 56};
    ShiftedAllocator allocator("TEST");
    size_t size = 64;
    void* p = allocator.Allocate(size, 32);
    FillPattern(p, size, 5);
    const size_t sizes[] = {96, 40, 500, 500, 20, 1000};
    const size_t alignments[] = {64, 16, 32, 128, 16, 64};
    for (int i = 0; i < 6; ++i)
    {
        void* q = allocator.Reallocate(p, sizes[i], alignments[i]);
        ASSERT_NE(nullptr, q);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(q) % alignments[i]);
        // Only the smaller of the two sizes survives: going from 40 to 500 bytes keeps 40.
        const size_t kept = std::min(size, sizes[i]);
        EXPECT_TRUE(HoldsPattern(q, kept, 5)) << "step " << i;
        // Refilled to the full new size, since a grown tail doesn't hold the pattern the next step
        // checks.
        FillPattern(q, sizes[i], 5);
        p = q;
        size = sizes[i];
    }
    EXPECT_EQ(1, allocator.GetNumberOfAllocations());
    EXPECT_EQ(size, allocator.GetAllocatedMemorySize());
    allocator.Deallocate(p);
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
}

TEST_F(TevraDefaultAllocatorTest, ContainsOnlyItsOwnBlocks)
{
    SystemAllocator a("A");
    SystemAllocator b("B");
    void* fromA = a.Allocate(64, 16);
    void* fromB = b.Allocate(64, 16);
    void* fromMalloc = malloc(64);
    EXPECT_TRUE(a.Contains(fromA));
    EXPECT_FALSE(a.Contains(fromB));
    EXPECT_FALSE(b.Contains(fromA));
    EXPECT_FALSE(a.Contains(fromMalloc));
    EXPECT_FALSE(a.Contains(static_cast<uint8_t*>(fromA) + 16));
    EXPECT_FALSE(a.Contains(nullptr));
    // A refused free must leave the block with its owner, which the next line checks.
    EXPECT_FALSE(a.TryDeallocate(fromB));
    EXPECT_TRUE(b.Contains(fromB));
    EXPECT_TRUE(a.TryDeallocate(fromA));
    EXPECT_TRUE(b.TryDeallocate(fromB));
    free(fromMalloc);
}

TEST_F(TevraDefaultAllocatorTest, FreeingTheOnlyBlockReturnsTheOverhead)
{
    SystemAllocator allocator("TEST");
    const size_t before = allocator.GetAllocatorOverhead();
    // A system-heap block: header and four page-table nodes.
    void* p = allocator.Allocate(8192, 16);
    ASSERT_NE(nullptr, p);
    EXPECT_GE(allocator.GetAllocatorOverhead(), before + 1032u + 1032u + 264u + 68u);
    // The overhead is compared with no FrameMaintenance in between, so the free itself has to give
    // it back.
    allocator.Deallocate(p);
    EXPECT_EQ(before, allocator.GetAllocatorOverhead());
}

TEST_F(TevraDefaultAllocatorTest, StatisticsAndPageTableReturnToEmpty)
{
    SystemAllocator allocator("TEST");
    size_t expected = 0;
    // Adds up to 100 * 16 + 40 * 4950 = 199600 bytes.
    for (int i = 0; i < 100; ++i)
        expected += 16 + i * 40;
    // Twice: the first round may grow the page table's list of address regions, which stays.
    size_t overheadAfterFirstRound = 0;
    for (int round = 0; round < 2; ++round)
    {
        std::vector<void*> blocks;
        for (int i = 0; i < 100; ++i)
            blocks.push_back(allocator.Allocate(16 + i * 40, i % 2 ? 16 : 64));
        EXPECT_EQ(100, allocator.GetNumberOfAllocations());
        EXPECT_EQ(expected, allocator.GetAllocatedMemorySize());
        // Exact while everything is live; the second round reaches the same total, so the peak
        // doesn't grow.
        EXPECT_EQ(expected, allocator.GetPeakAllocatedMemorySize());
        EXPECT_GT(allocator.GetPageTable().GetOverhead(), 0u);
        for (void* p : blocks)
            allocator.Deallocate(p);
        EXPECT_EQ(0, allocator.GetNumberOfAllocations());
        EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
        EXPECT_EQ(0u, allocator.GetReservedMemorySize());
        // The peak is kept per stripe of the page table, to within a small granularity.
        EXPECT_LE(allocator.GetPeakAllocatedMemorySize(), expected);
        EXPECT_GE(allocator.GetPeakAllocatedMemorySize() +
                      AllocationPageTable::kStripeCount * AllocationPageTable::kPeakGranularity,
                  expected);
        if (round == 0)
            overheadAfterFirstRound = allocator.GetAllocatorOverhead();
        else
            EXPECT_EQ(overheadAfterFirstRound, allocator.GetAllocatorOverhead());
    }
    // Every node of the page table is gone, roots included; only the region list stays.
    const AllocationPageTable& table = allocator.GetPageTable();
    EXPECT_EQ(0, table.GetRegionCount());
    EXPECT_EQ(table.GetRegionListOverhead(), table.GetOverhead());
}

TEST_F(TevraDefaultAllocatorTest, RefusesForeignBlocksAndHugeSizes)
{
    SystemAllocator allocator("TEST");
    SystemAllocator other("OTHER");
    void* foreign = other.Allocate(32, 16);
    // Has to exist before the refused free, whose message it captures.
    LogCapture capture;
    allocator.Deallocate(foreign);
    EXPECT_TRUE(capture.Contains("freeing a block it does not own"));
    EXPECT_EQ(nullptr, allocator.Reallocate(foreign, 64, 16));
    EXPECT_TRUE(other.Contains(foreign));
    // The 8 header bytes bring this to SIZE_MAX, and 16 more for alignment would wrap it to 15, so
    // an unchecked sum would pass as a tiny request.
    EXPECT_EQ(nullptr, allocator.Allocate(SIZE_MAX - 8, 16));
    other.Deallocate(foreign);
}
