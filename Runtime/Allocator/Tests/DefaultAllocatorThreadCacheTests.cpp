// The default allocator's per-thread side: blocks a thread keeps after freeing them, blocks freed
// on another thread than the one that allocated them, threads ending with kept blocks, and
// statistics summed over threads.
#include <gtest/gtest.h>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>
#include "Runtime/Allocator/TevraDefaultAllocatorImpl.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using SystemAllocator = TevraDefaultAllocator<LowLevelAllocator>;

struct Request
{
    size_t size;
    size_t alignment;
};
// Blocks the freeing thread may keep, up to the largest kept size, and blocks beyond it or with a
// larger alignment.
const Request kRequests[] = {{1, 16}, {8, 16}, {64, 16}, {500, 16}, {4096, 16}, {4097, 16}, {20000, 16}, {64, 64}};
constexpr size_t kLargestRequest = 20000;

// No block of the allocator is left in its page table.
void ExpectEmptyTable(const SystemAllocator& allocator)
{
    EXPECT_EQ(0, allocator.GetPageTable().GetLiveBlocks());
}
} // namespace

TEST(DefaultAllocatorThreadCache, FreedBlocksAreNeitherContainedNorFreedTwice)
{
    SystemAllocator allocator("TEST");
    for (const Request& r : kRequests)
    {
        void* p = allocator.Allocate(r.size, r.alignment);
        ASSERT_NE(nullptr, p);
        memset(p, 0x5A, r.size);
        EXPECT_TRUE(allocator.Contains(p));
        EXPECT_EQ(1, allocator.GetNumberOfAllocations());
        EXPECT_EQ(r.size, allocator.GetAllocatedMemorySize());

        allocator.Deallocate(p);
        EXPECT_FALSE(allocator.Contains(p)) << r.size;
        EXPECT_EQ(0, allocator.GetNumberOfAllocations());
        EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
        EXPECT_EQ(0u, allocator.GetReservedMemorySize());

        LogCapture capture;
        EXPECT_FALSE(allocator.TryDeallocate(p)) << r.size;
        allocator.Deallocate(p);
        EXPECT_TRUE(capture.Contains("freeing a block it does not own")) << r.size;
        EXPECT_EQ(nullptr, allocator.Reallocate(p, 2 * r.size, 16)) << r.size;
        EXPECT_TRUE(capture.Contains("reallocating a block it does not own")) << r.size;
        EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    }
}

TEST(DefaultAllocatorThreadCache, ReusedBlocksHoldTheirNewSize)
{
    SystemAllocator allocator("TEST");
    // Each freed block may serve the next request of a size it has room for: the new block is
    // live, of the new size, writable over all of it, and resizable.
    const size_t sizes[] = {64, 50, 64, 17, 32, 512, 500, 497, 1, 4096, 3000, 2999, 600, 513};
    for (size_t size : sizes)
    {
        void* p = allocator.Allocate(size, 16);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 16);
        EXPECT_TRUE(allocator.Contains(p));
        EXPECT_EQ(size, allocator.GetPtrSize(p));
        EXPECT_EQ(size, allocator.GetAllocatedMemorySize());
        memset(p, 0xC3, size);
        void* grown = allocator.Reallocate(p, size + 100, 16);
        ASSERT_NE(nullptr, grown);
        EXPECT_EQ(0xC3, static_cast<uint8_t*>(grown)[size - 1]);
        void* shrunk = allocator.Reallocate(grown, size, 16);
        ASSERT_NE(nullptr, shrunk);
        allocator.Deallocate(shrunk);
        EXPECT_FALSE(allocator.Contains(shrunk));
    }
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    // Asking for the overhead gives the thread's kept blocks back.
    allocator.GetAllocatorOverhead();
    ExpectEmptyTable(allocator);
}

TEST(DefaultAllocatorThreadCache, BlocksFreedOnAnotherThreadAndThatThreadEnding)
{
    SystemAllocator allocator("TEST");
    constexpr int kBlocks = 200;
    std::vector<void*> blocks;
    for (int i = 0; i < kBlocks; ++i)
        blocks.push_back(allocator.Allocate(kRequests[i % 8].size, kRequests[i % 8].alignment));
    EXPECT_EQ(kBlocks, allocator.GetNumberOfAllocations());

    // Another thread frees them all (keeping some), and allocates and frees more of its own.
    std::thread freeing(
        [&]
        {
            for (void* p : blocks)
                EXPECT_TRUE(allocator.TryDeallocate(p));
            for (void* p : blocks)
                EXPECT_FALSE(allocator.Contains(p));
            for (int i = 0; i < kBlocks; ++i)
                allocator.Deallocate(allocator.Allocate(kRequests[i % 8].size, 16));
        });
    freeing.join();
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    // The thread ended: what it kept went back to the system.
    ExpectEmptyTable(allocator);

    // And the other way round: blocks of a thread that ended, freed here.
    std::vector<void*> fromThread;
    std::thread allocating(
        [&]
        {
            for (int i = 0; i < kBlocks; ++i)
                fromThread.push_back(allocator.Allocate(64, 16));
        });
    allocating.join();
    EXPECT_EQ(kBlocks, allocator.GetNumberOfAllocations());
    EXPECT_EQ(kBlocks * 64u, allocator.GetAllocatedMemorySize());
    for (void* p : fromThread)
        allocator.Deallocate(p);
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    allocator.FrameMaintenance(false);
    ExpectEmptyTable(allocator);
}

TEST(DefaultAllocatorThreadCache, StatisticsSummedWhileThreadsAllocate)
{
    SystemAllocator allocator("TEST");
    constexpr int kThreads = 8;
    constexpr int kHeld = 50;
    constexpr size_t kSize = 96;
    std::barrier holding(kThreads + 1);
    std::barrier release(kThreads + 1);
    std::atomic<bool> stop{false};

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                // Churn while the statistics are read, then hold a known set.
                for (int i = 0; i < 2000; ++i)
                    allocator.Deallocate(allocator.Allocate(kRequests[(i + t) % 8].size, 16));
                std::vector<void*> held;
                for (int i = 0; i < kHeld; ++i)
                    held.push_back(allocator.Allocate(kSize, 16));
                holding.arrive_and_wait();
                release.arrive_and_wait();
                // Freed on another thread than the one that allocated them.
                std::thread(
                    [&held, &allocator]
                    {
                        for (void* p : held)
                            allocator.Deallocate(p);
                    })
                    .join();
            });
    std::thread reader(
        [&]
        {
            while (!stop.load())
            {
                EXPECT_GE(allocator.GetNumberOfAllocations(), 0);
                EXPECT_LE(allocator.GetAllocatedMemorySize(),
                          static_cast<size_t>(kThreads) * (kHeld * kSize + kLargestRequest));
            }
        });

    holding.arrive_and_wait();
    EXPECT_EQ(kThreads * kHeld, allocator.GetNumberOfAllocations());
    EXPECT_EQ(kThreads * kHeld * kSize, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(kThreads * kHeld * (kSize + DefaultAllocatorBlock::kBlockOverhead), allocator.GetReservedMemorySize());
    EXPECT_GE(allocator.GetPeakAllocatedMemorySize() + kThreads * DefaultAllocatorThreadCaches::kPeakGranularity,
              kThreads * kHeld * kSize);
    release.arrive_and_wait();
    for (std::thread& thread : threads)
        thread.join();
    stop.store(true);
    reader.join();

    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    allocator.GetAllocatorOverhead();
    ExpectEmptyTable(allocator);
}

TEST(DefaultAllocatorThreadCache, AllocatorDestroyedWhileAThreadKeepsItsBlocks)
{
    std::atomic<int> step{0};
    auto* allocator = new SystemAllocator("TEST");
    // The thread keeps freed blocks of the allocator, which is destroyed before the thread
    // ends: the blocks go back with the allocator (a leak check would see them otherwise), and
    // the thread's end no longer reaches it.
    std::thread keeping(
        [&]
        {
            for (int i = 0; i < 100; ++i)
                allocator->Deallocate(allocator->Allocate(kRequests[i % 5].size, 16));
            step.store(1);
            while (step.load() != 2)
                std::this_thread::yield();
        });
    while (step.load() != 1)
        std::this_thread::yield();
    EXPECT_EQ(0, allocator->GetNumberOfAllocations());
    EXPECT_GT(allocator->GetPageTable().GetLiveBlocks(), 0);
    delete allocator;
    step.store(2);
    keeping.join();
}
