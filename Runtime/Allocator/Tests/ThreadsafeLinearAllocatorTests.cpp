#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
constexpr int kBlockSize = 4096;
// Blocks large enough that small requests are carved from per-thread reservations.
constexpr int kReservingBlockSize = 64 * 1024;

class ThreadsafeLinearAllocatorTest : public testing::Test
{
protected:
    void SetUp() override { InitializeMemory(); }

    // Overflow allocations go to label 2 of the process-wide manager.
    static ThreadsafeLinearAllocator* Make(int maxBlocks, int lifetime, bool leakChecks = true,
                                           int blockSize = kBlockSize)
    {
        return new ThreadsafeLinearAllocator("ALLOC_TEST_JOB", blockSize, maxBlocks, lifetime, leakChecks,
                                             &GetMemoryManager());
    }
    static int CountOf(const std::string& text, const std::string& fragment)
    {
        int count = 0;
        for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
            ++count;
        return count;
    }
};
} // namespace

TEST_F(ThreadsafeLinearAllocatorTest, AllocationsComeFromTheCurrentBlock)
{
    std::unique_ptr<ThreadsafeLinearAllocator> allocator(Make(4, 4));
    EXPECT_EQ(1, allocator->GetBlockCount());
    EXPECT_EQ(0, allocator->GetCurrentBlockIndex());
    void* a = allocator->Allocate(100, 16);
    void* b = allocator->Allocate(100, 64);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(b) % 64);
    EXPECT_TRUE(allocator->Contains(a));
    EXPECT_FALSE(ThreadsafeLinearAllocator::IsOverflowAllocation(a));
    EXPECT_EQ(100u, allocator->GetPtrSize(b));
    EXPECT_EQ(2, allocator->GetBlockLiveAllocations(0));
    EXPECT_EQ(2, allocator->GetNumberOfAllocations());
    EXPECT_GT(allocator->GetAllocatedMemorySize(), 200u);
    allocator->Deallocate(a);
    allocator->Deallocate(b);
    EXPECT_EQ(0, allocator->GetBlockLiveAllocations(0));
    EXPECT_EQ(0, allocator->GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator->GetAllocatedMemorySize());
}

TEST_F(ThreadsafeLinearAllocatorTest, FullBlockMovesOnAndLargeRequestsGetLargerBlocks)
{
    std::unique_ptr<ThreadsafeLinearAllocator> allocator(Make(8, 4));
    void* a = allocator->Allocate(3000, 16);
    void* b = allocator->Allocate(3000, 16); // does not fit behind a
    EXPECT_EQ(2, allocator->GetBlockCount());
    EXPECT_EQ(1, allocator->GetCurrentBlockIndex());
    void* c = allocator->Allocate(10000, 16); // needs three standard blocks' worth
    EXPECT_EQ(3, allocator->GetBlockCount());
    EXPECT_EQ(3 * kBlockSize, allocator->GetBlockSize(2));
    EXPECT_FALSE(ThreadsafeLinearAllocator::IsOverflowAllocation(c));
    memset(c, 1, 10000);
    allocator->Deallocate(a);
    // Block 0 is free but too small; while the table has room, a new block is taken.
    void* d = allocator->Allocate(kBlockSize * 2, 16);
    EXPECT_FALSE(ThreadsafeLinearAllocator::IsOverflowAllocation(d));
    allocator->Deallocate(b);
    allocator->Deallocate(c);
    allocator->Deallocate(d);
}

TEST_F(ThreadsafeLinearAllocatorTest, RequestsAboveEightBlocksOverflowToLabel2)
{
    std::unique_ptr<ThreadsafeLinearAllocator> allocator(Make(4, 4));
    void* p = allocator->Allocate(8 * kBlockSize, 16);
    ASSERT_NE(nullptr, p);
    EXPECT_TRUE(ThreadsafeLinearAllocator::IsOverflowAllocation(p));
    EXPECT_EQ(1, allocator->GetOverflowAllocationCount());
    EXPECT_EQ(1, allocator->GetBlockCount());
    EXPECT_TRUE(allocator->Contains(p));
    memset(p, 3, 8 * kBlockSize);
    allocator->Deallocate(p);
    EXPECT_EQ(0, allocator->GetOverflowAllocationCount());
    EXPECT_FALSE(allocator->Contains(p));
}

TEST_F(ThreadsafeLinearAllocatorTest, FullTableOverflowsUntilABlockEmpties)
{
    constexpr int kMaxBlocks = 64;
    std::unique_ptr<ThreadsafeLinearAllocator> allocator(Make(kMaxBlocks, 4));
    std::vector<void*> blocks;
    for (int i = 0; i < kMaxBlocks; ++i)
    {
        blocks.push_back(allocator->Allocate(kBlockSize - 64, 16));
        ASSERT_FALSE(ThreadsafeLinearAllocator::IsOverflowAllocation(blocks.back()));
    }
    EXPECT_EQ(kMaxBlocks, allocator->GetBlockCount());
    void* overflow = allocator->Allocate(kBlockSize - 64, 16);
    EXPECT_TRUE(ThreadsafeLinearAllocator::IsOverflowAllocation(overflow));
    EXPECT_EQ(-1, allocator->GetCurrentBlockIndex());

    // Freeing the last allocation of block 5 makes it current again.
    allocator->Deallocate(blocks[5]);
    EXPECT_EQ(5, allocator->GetCurrentBlockIndex());
    void* again = allocator->Allocate(100, 16);
    EXPECT_FALSE(ThreadsafeLinearAllocator::IsOverflowAllocation(again));
    EXPECT_EQ(1, allocator->GetBlockLiveAllocations(5));
    allocator->Deallocate(again);
    allocator->Deallocate(overflow);
    for (int i = 0; i < kMaxBlocks; ++i)
        if (i != 5)
            allocator->Deallocate(blocks[i]);
}

TEST_F(ThreadsafeLinearAllocatorTest, FullTableReplacesASmallFreeBlockForALargeRequest)
{
    std::unique_ptr<ThreadsafeLinearAllocator> allocator(Make(2, 4));
    void* a = allocator->Allocate(3000, 16);
    void* b = allocator->Allocate(3000, 16);
    allocator->Deallocate(a);
    // Block 0 is free but too small; the table is full, so block 0 gets larger memory.
    void* c = allocator->Allocate(3 * kBlockSize, 16);
    EXPECT_FALSE(ThreadsafeLinearAllocator::IsOverflowAllocation(c));
    EXPECT_EQ(0, allocator->GetCurrentBlockIndex());
    // Sized in whole standard blocks for the request including its alignment slack.
    EXPECT_EQ(4 * kBlockSize, allocator->GetBlockSize(0));
    EXPECT_EQ(static_cast<size_t>(5 * kBlockSize), allocator->GetReservedMemorySize());
    memset(c, 4, 3 * kBlockSize);
    allocator->Deallocate(b);
    allocator->Deallocate(c);
}

TEST_F(ThreadsafeLinearAllocatorTest, ReallocateKeepsOrMovesTheBlock)
{
    std::unique_ptr<ThreadsafeLinearAllocator> allocator(Make(4, 4));
    void* p = allocator->Allocate(200, 16);
    memset(p, 6, 200);
    EXPECT_EQ(p, allocator->Reallocate(p, 100, 16));
    void* q = allocator->Reallocate(p, 400, 16);
    EXPECT_NE(p, q);
    EXPECT_EQ(6, static_cast<uint8_t*>(q)[199]);
    EXPECT_EQ(400u, allocator->GetPtrSize(q));
    EXPECT_EQ(1, allocator->GetNumberOfAllocations());
    allocator->Deallocate(q);
}

TEST_F(ThreadsafeLinearAllocatorTest, LateFreeWarnsWithLifetimeAndAge)
{
    std::unique_ptr<ThreadsafeLinearAllocator> allocator(Make(4, 1));
    void* p = allocator->Allocate(10, 16);
    LogCapture capture;
    for (int frame = 0; frame < 3; ++frame)
        allocator->FrameMaintenance(false);
    allocator->Deallocate(p);
    EXPECT_TRUE(capture.Contains(
        "Internal: deleting an allocation that is older than its permitted lifetime of 1 frames (age = 3)"));
}

TEST_F(ThreadsafeLinearAllocatorTest, FreeWithinLifetimeIsQuiet)
{
    std::unique_ptr<ThreadsafeLinearAllocator> allocator(Make(4, 2));
    void* p = allocator->Allocate(10, 16);
    LogCapture capture;
    allocator->FrameMaintenance(false);
    allocator->FrameMaintenance(false);
    allocator->Deallocate(p);
    EXPECT_EQ("", capture.Text());
}

TEST_F(ThreadsafeLinearAllocatorTest, FrameMaintenanceReportsOldAllocations)
{
    std::unique_ptr<ThreadsafeLinearAllocator> allocator(Make(4, 4));
    void* p = allocator->Allocate(10, 16);
    LogCapture capture;
    for (int frame = 0; frame < 4; ++frame)
        allocator->FrameMaintenance(false);
    EXPECT_EQ("", capture.Text());
    allocator->FrameMaintenance(false);
    EXPECT_EQ(1, CountOf(capture.Text(), "Internal: JobTempAlloc has allocations that are more than 4 frames old - "
                                         "this is not allowed and likely a leak"));
    EXPECT_EQ(1, CountOf(capture.Text(), "To Debug, enable the define: TLA_DEBUG_STACK_LEAK in "
                                         "ThreadsafeLinearAllocator.cpp. This will output the callstacks "
                                         "of the leaked allocations"));
    capture.Clear();
    allocator->FrameMaintenance(true);
    EXPECT_EQ(1, CountOf(capture.Text(), "Internal: There are remaining Allocations on the JobTempAlloc. This is a "
                                         "leak, and will impact performance"));
    capture.Clear();
    allocator->Deallocate(p);
    allocator->FrameMaintenance(true);
    EXPECT_EQ(0, CountOf(capture.Text(), "remaining Allocations"));
}

TEST_F(ThreadsafeLinearAllocatorTest, WithoutLeakChecksNothingIsReported)
{
    std::unique_ptr<ThreadsafeLinearAllocator> allocator(Make(4, 15, false));
    void* p = allocator->Allocate(10, 16);
    LogCapture capture;
    for (int frame = 0; frame < 20; ++frame)
        allocator->FrameMaintenance(false);
    allocator->Deallocate(p);
    EXPECT_EQ("", capture.Text());
}

TEST_F(ThreadsafeLinearAllocatorTest, DoubleFreeIsReported)
{
    std::unique_ptr<ThreadsafeLinearAllocator> allocator(Make(4, 4));
    void* keep = allocator->Allocate(10, 16);
    void* p = allocator->Allocate(10, 16);
    allocator->Deallocate(p);
    LogCapture capture;
    allocator->Deallocate(p);
    EXPECT_TRUE(capture.Contains("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!"));
    EXPECT_EQ(1, allocator->GetBlockLiveAllocations(0));
    allocator->Deallocate(keep);
}

// Threads allocate, fill, check and free in small blocks, so that blocks fill up, get
// replaced, empty out and are reset while other threads still reserve in them.
TEST_F(ThreadsafeLinearAllocatorTest, ConcurrentAllocationsNeverOverlap)
{
    struct Case
    {
        int blockSize;
        int maxBlocks;
        size_t largest;
    };
    // The last case carves every request from threads' reservations, in two blocks that fill
    // and are reused over and over: reservations are taken back from threads still using them.
    const Case cases[] = {{kBlockSize, 6, 1500}, {kReservingBlockSize, 6, 1500}, {kReservingBlockSize, 2, 200}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.blockSize << " x " << c.maxBlocks);
        std::unique_ptr<ThreadsafeLinearAllocator> allocator(Make(c.maxBlocks, 15, false, c.blockSize));
        constexpr int kThreads = 8;
        constexpr int kRounds = 3000;
        std::atomic<int> corrupted{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back(
                [&, t]
                {
                    void* live[8] = {};
                    size_t sizes[8] = {};
                    for (int round = 0; round < kRounds; ++round)
                    {
                        const int slot = round % 8;
                        if (live[slot] != nullptr)
                        {
                            const uint8_t* bytes = static_cast<uint8_t*>(live[slot]);
                            for (size_t i = 0; i < sizes[slot]; ++i)
                                if (bytes[i] != static_cast<uint8_t>(t * 31 + slot))
                                {
                                    corrupted++;
                                    break;
                                }
                            allocator->Deallocate(live[slot]);
                        }
                        sizes[slot] = 16 + (round * 37 + t * 11) % (c.largest - 16);
                        live[slot] = allocator->Allocate(sizes[slot], round % 3 == 0 ? 64 : 16);
                        memset(live[slot], t * 31 + slot, sizes[slot]);
                    }
                    for (void* p : live)
                        allocator->Deallocate(p);
                });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(0, corrupted.load());
        EXPECT_EQ(0, allocator->GetNumberOfAllocations());
        EXPECT_EQ(0, allocator->GetOverflowAllocationCount());
        for (int i = 0; i < allocator->GetBlockCount(); ++i)
            EXPECT_EQ(0, allocator->GetBlockLiveAllocations(i));
    }
}

// Threads that allocate and free pairs from their reservations all the time, newest first, so
// that the reservations never move on by themselves, while another thread fills the two blocks
// with large allocations over and over: every block is reused only after the pairing threads'
// reservations in it were taken back in the middle of their allocations and frees. No bytes are
// handed out twice and every count comes back to zero.
TEST_F(ThreadsafeLinearAllocatorTest, ReservationsTakenBackWhileTheirThreadsAllocateAndFree)
{
    std::unique_ptr<ThreadsafeLinearAllocator> allocator(Make(2, 15, false, kReservingBlockSize));
    constexpr int kPairingThreads = 6;
    constexpr int kFillRounds = 2000;
    constexpr size_t kLargeSize = kReservingBlockSize / 4 - 200;
    std::atomic<bool> filled{false};
    std::atomic<int> corrupted{0};
    std::atomic<int64_t> pairs{0};
    const auto intact = [](const void* ptr, size_t size, uint8_t fill)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(ptr);
        for (size_t i = 0; i < size; ++i)
            if (bytes[i] != fill)
                return false;
        return true;
    };
    std::atomic<int> started{0};
    // Pairs each pairing thread has finished so far.
    std::atomic<int64_t> progress[kPairingThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kPairingThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                std::mt19937 random(977 + t);
                const auto allocate = [&](size_t& size, uint8_t fill)
                {
                    size = 16 + random() % 112;
                    void* ptr = allocator->Allocate(size, 16);
                    memset(ptr, fill, size);
                    return ptr;
                };
                const auto release = [&](void* ptr, size_t size, uint8_t fill)
                {
                    if (!intact(ptr, size, fill))
                        corrupted++;
                    allocator->Deallocate(ptr);
                };
                const uint8_t outerFill = static_cast<uint8_t>(1 + t * 2);
                const uint8_t innerFill = static_cast<uint8_t>(2 + t * 2);
                int64_t count = 0;
                while (!filled.load(std::memory_order_relaxed))
                {
                    // Frees newest first, one pair at a time or one pair inside another: the
                    // bytes go back to the reservation each time, so it never fills up.
                    size_t outerSize = 0;
                    void* outer = allocate(outerSize, outerFill);
                    if (count++ == 0)
                        started++;
                    if (random() % 4 == 0)
                    {
                        size_t innerSize = 0;
                        void* inner = allocate(innerSize, innerFill);
                        release(inner, innerSize, innerFill);
                    }
                    release(outer, outerSize, outerFill);
                    progress[t].store(count, std::memory_order_release);
                }
                pairs += count;
            });
    while (started.load() != kPairingThreads)
        std::this_thread::yield();

    // Three large allocations stay alive: the fourth of each block moves on to the other one,
    // which is reset only once the pairing threads' reservations in it are taken back. While a
    // pairing thread keeps an allocation in it, large ones overflow for a moment: after an
    // overflow the filler waits until every pairing thread has finished a pair since, so that
    // the rounds are not used up while a descheduled thread holds its allocation (a loaded
    // machine).
    const auto waitForEveryPairingThread = [&]
    {
        int64_t seen[kPairingThreads];
        for (int t = 0; t < kPairingThreads; ++t)
            seen[t] = progress[t].load(std::memory_order_acquire);
        for (int t = 0; t < kPairingThreads; ++t)
            while (progress[t].load(std::memory_order_acquire) == seen[t])
                std::this_thread::yield();
    };
    int inBlocks = 0;
    {
        void* live[3] = {};
        for (int round = 0; inBlocks < kFillRounds && round < 100 * kFillRounds; ++round)
        {
            void*& slot = live[round % 3];
            if (slot != nullptr)
            {
                if (!intact(slot, kLargeSize, 0xEE))
                    corrupted++;
                allocator->Deallocate(slot);
            }
            slot = allocator->Allocate(kLargeSize, 16);
            ASSERT_NE(nullptr, slot);
            memset(slot, 0xEE, kLargeSize);
            if (!ThreadsafeLinearAllocator::IsOverflowAllocation(slot))
                ++inBlocks;
            else
                waitForEveryPairingThread();
        }
        for (void* ptr : live)
        {
            if (!intact(ptr, kLargeSize, 0xEE))
                corrupted++;
            allocator->Deallocate(ptr);
        }
    }
    filled = true;
    for (std::thread& thread : threads)
        thread.join();
    allocator->ReleaseThreadReservation();

    EXPECT_EQ(0, corrupted.load());
    EXPECT_GT(pairs.load(), 0);
    // Far more than two blocks' worth found room in the two blocks.
    EXPECT_EQ(kFillRounds, inBlocks);
    EXPECT_EQ(2, allocator->GetBlockCount());
    EXPECT_EQ(0, allocator->GetNumberOfAllocations());
    EXPECT_EQ(0, allocator->GetOverflowAllocationCount());
    EXPECT_EQ(0u, allocator->GetAllocatedMemorySize());
    for (int i = 0; i < allocator->GetBlockCount(); ++i)
        EXPECT_EQ(0, allocator->GetBlockLiveAllocations(i));
}

// A thread's scratch freed newest first is carved again from the same bytes, and freeing in
// any other order never hands out bytes that are still live: a random run of allocations of
// mixed sizes and alignments and frees of the newest or of any live one keeps every live
// allocation's bytes, alignment and size, and ends with nothing counted.
TEST_F(ThreadsafeLinearAllocatorTest, FreedLastCarveIsReusedWithoutOverlappingLiveAllocations)
{
    std::unique_ptr<ThreadsafeLinearAllocator> allocator(Make(4, 4, true, kReservingBlockSize));
    void* first = allocator->Allocate(100, 16);
    allocator->Deallocate(first);
    void* again = allocator->Allocate(100, 16);
    EXPECT_EQ(first, again);
    void* later = allocator->Allocate(60, 8);
    allocator->Deallocate(again); // not the last carve: its bytes stay out of use
    void* third = allocator->Allocate(100, 16);
    EXPECT_NE(again, third);
    allocator->Deallocate(third);
    allocator->Deallocate(later);

    struct Live
    {
        uint8_t* ptr;
        size_t size;
        uint8_t fill;
    };
    std::vector<Live> live;
    std::mt19937 random(1234);
    const size_t alignments[] = {1, 8, 16, 32, 64};
    for (int step = 0; step < 4000; ++step)
    {
        const bool allocate = live.empty() || (live.size() < 40 ? random() % 3 != 0 : random() % 2 == 0);
        if (allocate)
        {
            const size_t size = random() % 900;
            const size_t alignment = alignments[random() % 5];
            uint8_t* ptr = static_cast<uint8_t*>(allocator->Allocate(size, alignment));
            ASSERT_NE(nullptr, ptr);
            ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(ptr) % alignment);
            for (const Live& other : live)
                ASSERT_TRUE(ptr + size <= other.ptr || other.ptr + other.size <= ptr)
                    << "step " << step << ": a new allocation overlaps a live one";
            const uint8_t fill = static_cast<uint8_t>(step);
            memset(ptr, fill, size);
            live.push_back({ptr, size, fill});
            continue;
        }
        // Mostly the newest, sometimes any.
        const size_t index = random() % 4 != 0 ? live.size() - 1 : random() % live.size();
        const Live entry = live[index];
        ASSERT_EQ(entry.size, allocator->GetPtrSize(entry.ptr));
        for (size_t i = 0; i < entry.size; ++i)
            ASSERT_EQ(entry.fill, entry.ptr[i]) << "step " << step << ": live bytes were overwritten";
        allocator->Deallocate(entry.ptr);
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(index));
    }
    for (const Live& entry : live)
    {
        for (size_t i = 0; i < entry.size; ++i)
            ASSERT_EQ(entry.fill, entry.ptr[i]);
        allocator->Deallocate(entry.ptr);
    }
    EXPECT_EQ(0, allocator->GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator->GetAllocatedMemorySize());
    allocator->ReleaseThreadReservation();
    for (int i = 0; i < allocator->GetBlockCount(); ++i)
        EXPECT_EQ(0, allocator->GetBlockLiveAllocations(i));
}

// Small allocations made from one thread's reservation and freed by another: the counts are
// exact while the maker still holds its reservation, and nothing is left once they are freed.
TEST_F(ThreadsafeLinearAllocatorTest, ReservedAllocationsFreedByAnotherThread)
{
    std::unique_ptr<ThreadsafeLinearAllocator> allocator(Make(2, 4, true, kReservingBlockSize));
    constexpr int kCount = 10;
    void* blocks[kCount] = {};
    std::atomic<int> stage{0};
    std::thread maker(
        [&]
        {
            for (void*& block : blocks)
                block = allocator->Allocate(40, 16);
            stage = 1;
            while (stage.load() != 2)
                std::this_thread::yield();
        });
    while (stage.load() != 1)
        std::this_thread::yield();
    EXPECT_EQ(kCount, allocator->GetBlockLiveAllocations(0));
    EXPECT_EQ(kCount, allocator->GetNumberOfAllocations());
    EXPECT_GE(allocator->GetAllocatedMemorySize(), static_cast<size_t>(kCount * 40));
    EXPECT_LT(allocator->GetAllocatedMemorySize(), static_cast<size_t>(kCount * 128));
    for (void* block : blocks)
        allocator->Deallocate(block);
    EXPECT_EQ(0, allocator->GetBlockLiveAllocations(0));
    EXPECT_EQ(0, allocator->GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator->GetAllocatedMemorySize());
    {
        LogCapture capture;
        allocator->FrameMaintenance(true);
        EXPECT_EQ("", capture.Text());
    }
    stage = 2;
    maker.join();
    EXPECT_EQ(0, allocator->GetBlockLiveAllocations(0));
}

// A thread that ends while it holds a reservation hands it back: its block can empty and be
// made current again once the table is full.
TEST_F(ThreadsafeLinearAllocatorTest, ThreadEndingHandsItsReservationBack)
{
    std::unique_ptr<ThreadsafeLinearAllocator> allocator(Make(1, 4, true, kReservingBlockSize));
    std::thread worker([&] { allocator->Deallocate(allocator->Allocate(40, 16)); });
    worker.join();
    void* first = allocator->Allocate(kReservingBlockSize / 2, 16);
    void* overflow = allocator->Allocate(kReservingBlockSize / 2, 16);
    ASSERT_FALSE(ThreadsafeLinearAllocator::IsOverflowAllocation(first));
    ASSERT_TRUE(ThreadsafeLinearAllocator::IsOverflowAllocation(overflow));
    EXPECT_EQ(-1, allocator->GetCurrentBlockIndex());
    allocator->Deallocate(first);
    EXPECT_EQ(0, allocator->GetCurrentBlockIndex());
    allocator->Deallocate(overflow);
}

// The per-frame counts are kept per thread: an allocation made on one thread and freed on
// another, by a thread that has ended meanwhile, still counts once and leaves once.
TEST_F(ThreadsafeLinearAllocatorTest, AllocationsFreedByAnotherThreadAfterTheirThreadEnded)
{
    std::unique_ptr<ThreadsafeLinearAllocator> allocator(Make(4, 1));
    constexpr int kCount = 5;
    void* blocks[kCount] = {};
    std::thread maker(
        [&]
        {
            for (void*& block : blocks)
                block = allocator->Allocate(32, 16);
        });
    maker.join();
    EXPECT_EQ(kCount, allocator->GetNumberOfAllocations());

    // The made allocations are old now: the frame that holds them is reported.
    {
        LogCapture capture;
        allocator->FrameMaintenance(false);
        allocator->FrameMaintenance(false);
        EXPECT_TRUE(capture.Contains("JobTempAlloc has allocations that are more than 4 frames old")) << capture.Text();
    }
    std::thread freer(
        [&]
        {
            for (void* block : blocks)
                allocator->Deallocate(block);
        });
    freer.join();
    EXPECT_EQ(0, allocator->GetNumberOfAllocations());
    LogCapture capture;
    allocator->FrameMaintenance(false);
    allocator->FrameMaintenance(true);
    EXPECT_EQ("", capture.Text());
}

// Counts read while other threads allocate and free are never below zero, and add up once
// they stop.
TEST_F(ThreadsafeLinearAllocatorTest, AllocationCountReadWhileThreadsAllocate)
{
    std::unique_ptr<ThreadsafeLinearAllocator> allocator(Make(8, 15, false));
    constexpr int kThreads = 4;
    constexpr int kKept = 10;
    std::atomic<bool> stop{false};
    std::atomic<int> negative{0};
    std::vector<std::thread> threads;
    std::vector<void*> kept[kThreads];
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 20000; ++round)
                    allocator->Deallocate(allocator->Allocate(24, 16));
                for (int i = 0; i < kKept; ++i)
                    kept[t].push_back(allocator->Allocate(24, 16));
            });
    std::thread reader(
        [&]
        {
            while (!stop.load())
                if (allocator->GetNumberOfAllocations() < 0)
                    negative++;
        });
    for (std::thread& thread : threads)
        thread.join();
    stop = true;
    reader.join();
    EXPECT_EQ(0, negative.load());
    EXPECT_EQ(kThreads * kKept, allocator->GetNumberOfAllocations());
    for (std::vector<void*>& blocks : kept)
        for (void* block : blocks)
            allocator->Deallocate(block);
    EXPECT_EQ(0, allocator->GetNumberOfAllocations());
}

// A block becomes reusable once its last allocation is freed, even while another thread holds
// a reservation in it that it no longer carves from: at the block sizes the memory manager uses,
// with the table full, the emptied block is made current again when no block is current, and
// is taken when the current block fills.
class ThreadsafeLinearAllocatorReuseTest : public ThreadsafeLinearAllocatorTest, public testing::WithParamInterface<int>
{
protected:
    static constexpr int kMaxBlocks = 64;
    static constexpr int kHeldBlock = 5;

    // Fills every block with one allocation of three quarters of it; while block kHeldBlock is
    // current, `holder` takes a reservation there and frees what it carved from it.
    void Fill(ThreadsafeLinearAllocator& allocator, std::thread& holder)
    {
        const int blockSize = GetParam();
        for (int i = 0; i < kMaxBlocks; ++i)
        {
            m_Blocks.push_back(allocator.Allocate(blockSize / 4 * 3, 16));
            ASSERT_FALSE(ThreadsafeLinearAllocator::IsOverflowAllocation(m_Blocks.back()));
            ASSERT_EQ(i, allocator.GetCurrentBlockIndex());
            if (i != kHeldBlock)
                continue;
            holder = std::thread(
                [&]
                {
                    void* carved = allocator.Allocate(40, 16);
                    m_HolderBlockOk = allocator.Contains(carved) && allocator.GetBlockLiveAllocations(kHeldBlock) == 2;
                    allocator.Deallocate(carved);
                    m_Stage = 1;
                    while (m_Stage.load() != 2)
                        std::this_thread::yield();
                });
            while (m_Stage.load() != 1)
                std::this_thread::yield();
            ASSERT_TRUE(m_HolderBlockOk);
            ASSERT_EQ(1, allocator.GetBlockLiveAllocations(kHeldBlock));
        }
    }

    void Finish(ThreadsafeLinearAllocator& allocator, std::thread& holder)
    {
        m_Stage = 2;
        if (holder.joinable())
            holder.join();
        for (void* block : m_Blocks)
            if (block != nullptr)
                allocator.Deallocate(block);
        EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    }

    std::vector<void*> m_Blocks;
    std::atomic<int> m_Stage{0};
    bool m_HolderBlockOk = false;
};

TEST_P(ThreadsafeLinearAllocatorReuseTest, EmptiedBlockBecomesCurrentWhenNoneIs)
{
    std::unique_ptr<ThreadsafeLinearAllocator> allocator(Make(kMaxBlocks, 4, true, GetParam()));
    std::thread holder;
    Fill(*allocator, holder);
    void* overflow = allocator->Allocate(GetParam() / 4 * 3, 16);
    EXPECT_TRUE(ThreadsafeLinearAllocator::IsOverflowAllocation(overflow));
    EXPECT_EQ(-1, allocator->GetCurrentBlockIndex());

    allocator->Deallocate(m_Blocks[kHeldBlock]);
    m_Blocks[kHeldBlock] = nullptr;
    EXPECT_EQ(kHeldBlock, allocator->GetCurrentBlockIndex());
    void* again = allocator->Allocate(GetParam() / 4 * 3, 16);
    EXPECT_FALSE(ThreadsafeLinearAllocator::IsOverflowAllocation(again));
    EXPECT_EQ(1, allocator->GetBlockLiveAllocations(kHeldBlock));
    m_Blocks.push_back(again);
    allocator->Deallocate(overflow);
    Finish(*allocator, holder);
}

TEST_P(ThreadsafeLinearAllocatorReuseTest, FullCurrentBlockMovesToTheEmptiedBlock)
{
    std::unique_ptr<ThreadsafeLinearAllocator> allocator(Make(kMaxBlocks, 4, true, GetParam()));
    std::thread holder;
    Fill(*allocator, holder);
    allocator->Deallocate(m_Blocks[kHeldBlock]);
    m_Blocks[kHeldBlock] = nullptr;
    EXPECT_EQ(kMaxBlocks - 1, allocator->GetCurrentBlockIndex());

    // Does not fit behind the last block's allocation: the emptied block takes it.
    void* next = allocator->Allocate(GetParam() / 4 * 3, 16);
    m_Blocks.push_back(next);
    EXPECT_FALSE(ThreadsafeLinearAllocator::IsOverflowAllocation(next));
    EXPECT_EQ(kHeldBlock, allocator->GetCurrentBlockIndex());
    EXPECT_EQ(1, allocator->GetBlockLiveAllocations(kHeldBlock));
    EXPECT_EQ(0, allocator->GetOverflowAllocationCount());
    Finish(*allocator, holder);
}

// The memory manager's block sizes: 256 KB below 2048 MB of memory, 1 MB from there.
INSTANTIATE_TEST_SUITE_P(ProductionBlockSizes, ThreadsafeLinearAllocatorReuseTest, testing::Values(256 * 1024, 1024 * 1024));
