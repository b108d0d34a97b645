// The small-block heap: blocks of every size class, frees from other threads, threads that end
// with live blocks, empty spans given back, and a used-up address range.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/SmallBlockHeap.h"
#include "Runtime/Allocator/Tests/BlockPattern.h"

namespace
{
constexpr size_t kTestReservation = size_t(256) << 20;

uintptr_t SpanOfBlock(const void* ptr)
{
    return reinterpret_cast<uintptr_t>(ptr) & ~(uintptr_t(SmallBlockHeap::kSpanSize) - 1);
}

std::vector<void*> AllocateBlocks(SmallBlockHeap& heap, size_t size, size_t count)
{
    std::vector<void*> blocks;
    for (size_t i = 0; i < count; ++i)
    {
        void* ptr = heap.Allocate(size);
        if (ptr == nullptr)
            break;
        blocks.push_back(ptr);
    }
    return blocks;
}
} // namespace

TEST(SmallBlockHeap, BlocksOfEverySizeAreAlignedAndSeparateAndTheirSpansComeBackWhenFreed)
{
    SmallBlockHeap heap(kTestReservation, 64);
    const size_t sizes[] = {1, 16, 17, 100, 512, 1000, 1024};
    struct Live
    {
        void* ptr;
        size_t size;
    };
    std::vector<Live> live;
    for (size_t size : sizes)
        for (size_t i = 0; i < 3000; ++i)
        {
            void* ptr = heap.Allocate(size);
            ASSERT_NE(nullptr, ptr) << size;
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(ptr) % 16) << size;
            EXPECT_TRUE(heap.Owns(ptr));
            const size_t room = SmallBlockHeap::BlockSize(ptr);
            EXPECT_TRUE(room >= size && room < size + 16 && room % 16 == 0) << size << " got " << room;
            FillPattern(ptr, size, static_cast<uint32_t>(live.size()));
            live.push_back({ptr, size});
        }
    // No two blocks share a byte: every pattern is intact.
    for (size_t i = 0; i < live.size(); ++i)
        ASSERT_TRUE(HoldsPattern(live[i].ptr, live[i].size, static_cast<uint32_t>(i))) << live[i].size;
    EXPECT_GT(heap.GetSpansInUse(), std::size(sizes));

    // Freed in another order than they were made.
    std::reverse(live.begin(), live.end());
    for (const Live& block : live)
        heap.Free(block.ptr);
    // Each size class keeps the span it allocates from; the others are empty and pooled.
    EXPECT_LE(heap.GetSpansInUse(), std::size(sizes));
    EXPECT_GT(heap.GetKeptEmptySpans(), 0u);

    // The same load again makes no new span.
    const size_t made = heap.GetSpansMade();
    std::vector<void*> again;
    for (size_t size : sizes)
    {
        std::vector<void*> blocks = AllocateBlocks(heap, size, 3000);
        ASSERT_EQ(3000u, blocks.size());
        again.insert(again.end(), blocks.begin(), blocks.end());
    }
    EXPECT_EQ(made, heap.GetSpansMade());
    for (void* ptr : again)
        heap.Free(ptr);
}

TEST(SmallBlockHeap, BlocksFreedOnAnotherThreadGoBackToTheirOwner)
{
    SmallBlockHeap heap(kTestReservation, 1024);
    constexpr size_t kCount = 20000;
    std::vector<void*> blocks = AllocateBlocks(heap, 64, kCount);
    ASSERT_EQ(kCount, blocks.size());
    const size_t spans = heap.GetSpansInUse();
    const size_t made = heap.GetSpansMade();

    std::thread(
        [&]
        {
            for (void* ptr : blocks)
                heap.Free(ptr);
        })
        .join();
    // Nothing is taken back before the owner runs out of room: the spans are still the owner's.
    EXPECT_EQ(spans, heap.GetSpansInUse());

    // The owner's next run of requests is served from those spans.
    for (int round = 0; round < 3; ++round)
    {
        std::vector<void*> next = AllocateBlocks(heap, 64, kCount);
        ASSERT_EQ(kCount, next.size());
        EXPECT_LE(heap.GetSpansInUse(), spans + 1) << round;
        std::thread(
            [&]
            {
                for (void* ptr : next)
                    heap.Free(ptr);
            })
            .join();
    }
    EXPECT_EQ(made, heap.GetSpansMade());
    // Spans emptied from another thread go back to the pool once the owner takes their blocks
    // back, and serve another size class (fewer spans of it than the emptied ones).
    constexpr size_t kOther = 2000;
    std::vector<void*> other = AllocateBlocks(heap, 512, kOther);
    ASSERT_EQ(kOther, other.size());
    const size_t otherSpans = (kOther + 126) / 127;
    EXPECT_LE(heap.GetSpansInUse(), otherSpans + 2);
    EXPECT_EQ(made, heap.GetSpansMade());
    for (void* ptr : other)
        heap.Free(ptr);
    EXPECT_LE(heap.GetSpansInUse(), 2u);
}

TEST(SmallBlockHeap, AThreadThatEndsLeavesItsSpansToTheNextThread)
{
    SmallBlockHeap heap(kTestReservation, 1024);
    // Whole spans of 208-byte blocks: the thread leaves no room in the span it allocated from.
    constexpr size_t kCount = (SmallBlockHeap::kSpanSize - SmallBlockHeap::kSpanHeaderSize) / 208 * 32;
    std::vector<void*> blocks;
    std::thread([&] { blocks = AllocateBlocks(heap, 200, kCount); }).join();
    ASSERT_EQ(kCount, blocks.size());
    const size_t spans = heap.GetSpansInUse();
    const size_t made = heap.GetSpansMade();

    // Freed while no thread has the heap.
    for (size_t i = 0; i < blocks.size(); ++i)
        if (i % 2 == 0)
            heap.Free(blocks[i]);

    // The next thread adopts it: the freed blocks are served again, in the spans they were in.
    std::vector<void*> next;
    std::thread([&] { next = AllocateBlocks(heap, 200, kCount / 2); }).join();
    ASSERT_EQ(kCount / 2, next.size());
    EXPECT_EQ(spans, heap.GetSpansInUse());
    EXPECT_EQ(made, heap.GetSpansMade());
    std::vector<void*> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    for (void* ptr : next)
        EXPECT_TRUE(std::binary_search(sorted.begin(), sorted.end(), ptr));

    for (size_t i = 0; i < blocks.size(); ++i)
        if (i % 2 != 0)
            heap.Free(blocks[i]);
    for (void* ptr : next)
        heap.Free(ptr);
    // Taken back by the next thread that runs out of room in the class.
    std::thread(
        [&]
        {
            std::vector<void*> last = AllocateBlocks(heap, 200, kCount);
            for (void* ptr : last)
                heap.Free(ptr);
        })
        .join();
    EXPECT_LE(heap.GetSpansInUse(), 1u);
    EXPECT_EQ(made, heap.GetSpansMade());
}

TEST(SmallBlockHeap, EmptySpansBeyondTheKeptOnesGiveTheirPagesBack)
{
    constexpr size_t kPooled = 2;
    constexpr size_t kSpans = SmallBlockHeap::kKeptSpansPerThread + kPooled + 20;
    SmallBlockHeap heap(kTestReservation, kPooled);
    const long page = sysconf(_SC_PAGESIZE);
    const size_t perSpan = (SmallBlockHeap::kSpanSize - SmallBlockHeap::kSpanHeaderSize) / 1024;
    std::vector<void*> blocks = AllocateBlocks(heap, 1024, perSpan * kSpans);
    ASSERT_EQ(perSpan * kSpans, blocks.size());
    std::vector<uintptr_t> spans;
    for (void* ptr : blocks)
    {
        memset(ptr, 0xAA, 1024);
        spans.push_back(SpanOfBlock(ptr));
    }
    std::sort(spans.begin(), spans.end());
    spans.erase(std::unique(spans.begin(), spans.end()), spans.end());
    ASSERT_EQ(kSpans, spans.size());
    const uintptr_t current = SpanOfBlock(blocks.back());
    for (void* ptr : blocks)
        heap.Free(ptr);
    // The thread keeps some, the pool a few more.
    EXPECT_EQ(SmallBlockHeap::kKeptSpansPerThread + kPooled, heap.GetKeptEmptySpans());

    // The other spans, but for the one still serving, have only their first page resident.
    const size_t pages = SmallBlockHeap::kSpanSize / static_cast<size_t>(page);
    size_t returned = 0, kept = 0;
    for (uintptr_t span : spans)
    {
        std::vector<unsigned char> resident(pages);
        ASSERT_EQ(0, mincore(reinterpret_cast<void*>(span), SmallBlockHeap::kSpanSize, resident.data()));
        const bool anyResident =
            std::any_of(resident.begin() + (4096 / page), resident.end(), [](unsigned char r) { return (r & 1) != 0; });
        if (!anyResident)
            ++returned;
        else if (span != current)
            ++kept;
    }
    EXPECT_EQ(kSpans - 1 - SmallBlockHeap::kKeptSpansPerThread - kPooled, returned);
    EXPECT_EQ(SmallBlockHeap::kKeptSpansPerThread + kPooled, kept);

    // They serve again, and no new span is made for them.
    const size_t made = heap.GetSpansMade();
    blocks = AllocateBlocks(heap, 1024, perSpan * kSpans);
    ASSERT_EQ(perSpan * kSpans, blocks.size());
    EXPECT_EQ(made, heap.GetSpansMade());
    for (void* ptr : blocks)
        heap.Free(ptr);
}

// Threads allocating at once carve their spans from segments of their own.
TEST(SmallBlockHeap, ThreadsTakeTheirNewSpansFromSegmentsOfTheirOwn)
{
    SmallBlockHeap heap(kTestReservation, 16);
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    std::vector<std::vector<void*>> blocks(kThreads);
    // All are alive together: none adopts the heap of one that ended.
    std::barrier together(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                together.arrive_and_wait();
                blocks[t] = AllocateBlocks(heap, 64, 3000);
                together.arrive_and_wait();
            });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<uintptr_t> segments;
    for (const std::vector<void*>& own : blocks)
    {
        ASSERT_EQ(3000u, own.size());
        const uintptr_t segment = reinterpret_cast<uintptr_t>(own.front()) & ~(SmallBlockHeap::kSegmentSize - 1);
        for (void* ptr : own)
            EXPECT_EQ(segment, reinterpret_cast<uintptr_t>(ptr) & ~(SmallBlockHeap::kSegmentSize - 1));
        segments.push_back(segment);
    }
    std::sort(segments.begin(), segments.end());
    EXPECT_EQ(segments.end(), std::adjacent_find(segments.begin(), segments.end()));
    for (const std::vector<void*>& own : blocks)
        for (void* ptr : own)
            heap.Free(ptr);
}

TEST(SmallBlockHeap, AUsedUpRangeAnswersNullUntilABlockIsFreed)
{
    // The smallest reservation the heap makes.
    SmallBlockHeap heap(size_t(64) << 20, 0);
    std::vector<void*> blocks = AllocateBlocks(heap, 1024, size_t(1) << 20);
    const size_t perSpan = (SmallBlockHeap::kSpanSize - SmallBlockHeap::kSpanHeaderSize) / 1024;
    EXPECT_EQ((size_t(64) << 20) / SmallBlockHeap::kSpanSize * perSpan, blocks.size());
    EXPECT_EQ(nullptr, heap.Allocate(1024));
    EXPECT_EQ(nullptr, heap.Allocate(16));

    void* freed = blocks[blocks.size() / 2];
    heap.Free(freed);
    EXPECT_EQ(freed, heap.Allocate(1024));

    void* system = malloc(64);
    EXPECT_FALSE(heap.Owns(system));
    EXPECT_FALSE(heap.Owns(nullptr));
    free(system);
    for (void* ptr : blocks)
        heap.Free(ptr);
}

TEST(SmallBlockHeap, BlocksHandedBetweenThreadsKeepTheirContents)
{
    SmallBlockHeap heap(kTestReservation, 16);
    constexpr int kThreads = 4;
    constexpr int kRounds = 4000;
    struct Handed
    {
        void* ptr;
        size_t size;
        uint32_t seed;
    };
    std::mutex lock;
    std::vector<Handed> queues[kThreads];
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                std::vector<Handed> own;
                for (int round = 0; round < kRounds; ++round)
                {
                    const size_t size = 1 + static_cast<size_t>((round * 37 + t * 101) % 1024);
                    const uint32_t seed = static_cast<uint32_t>(t * kRounds + round);
                    void* ptr = heap.Allocate(size);
                    if (ptr == nullptr)
                    {
                        failures.fetch_add(1);
                        continue;
                    }
                    FillPattern(ptr, size, seed);
                    // Every other block goes to the next thread to free.
                    if (round % 2 == 0)
                    {
                        std::lock_guard<std::mutex> guard(lock);
                        queues[(t + 1) % kThreads].push_back({ptr, size, seed});
                    }
                    else
                        own.push_back({ptr, size, seed});
                    std::vector<Handed> mine;
                    {
                        std::lock_guard<std::mutex> guard(lock);
                        mine.swap(queues[t]);
                    }
                    if (round % 3 == 0 && !own.empty())
                    {
                        mine.push_back(own.back());
                        own.pop_back();
                    }
                    for (const Handed& block : mine)
                    {
                        if (!HoldsPattern(block.ptr, block.size, block.seed))
                            failures.fetch_add(1);
                        heap.Free(block.ptr);
                    }
                }
                for (const Handed& block : own)
                {
                    if (!HoldsPattern(block.ptr, block.size, block.seed))
                        failures.fetch_add(1);
                    heap.Free(block.ptr);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::vector<Handed>& queue : queues)
        for (const Handed& block : queue)
        {
            if (!HoldsPattern(block.ptr, block.size, block.seed))
                failures.fetch_add(1);
            heap.Free(block.ptr);
        }
    EXPECT_EQ(0, failures.load());
}

// One thread allocates while others free its blocks as they come: the owner takes spans back
// while the freeing threads queue them again.
TEST(SmallBlockHeap, AnOwnerAllocatesWhileOtherThreadsFreeItsBlocks)
{
    SmallBlockHeap heap(kTestReservation, 4);
    constexpr int kFreers = 3;
    constexpr int kBlocks = 60000;
    std::mutex lock;
    std::vector<std::pair<void*, uint32_t>> handed;
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> freers;
    for (int t = 0; t < kFreers; ++t)
        freers.emplace_back(
            [&]
            {
                for (;;)
                {
                    std::vector<std::pair<void*, uint32_t>> batch;
                    {
                        std::lock_guard<std::mutex> guard(lock);
                        const size_t take = std::min<size_t>(handed.size(), 16);
                        batch.assign(handed.end() - static_cast<std::ptrdiff_t>(take), handed.end());
                        handed.resize(handed.size() - take);
                    }
                    if (batch.empty())
                    {
                        if (done.load())
                        {
                            std::lock_guard<std::mutex> guard(lock);
                            if (handed.empty())
                                return;
                        }
                        std::this_thread::yield();
                        continue;
                    }
                    for (const auto& [ptr, seed] : batch)
                    {
                        if (!HoldsPattern(ptr, 48, seed))
                            failures.fetch_add(1);
                        heap.Free(ptr);
                    }
                }
            });
    for (int i = 0; i < kBlocks; ++i)
    {
        void* ptr = heap.Allocate(48);
        if (ptr == nullptr)
        {
            failures.fetch_add(1);
            break;
        }
        FillPattern(ptr, 48, static_cast<uint32_t>(i));
        std::lock_guard<std::mutex> guard(lock);
        handed.emplace_back(ptr, static_cast<uint32_t>(i));
    }
    done.store(true);
    for (std::thread& thread : freers)
        thread.join();
    EXPECT_EQ(0, failures.load());
}

#if TEVRA_SMALL_BLOCK_HEAP
TEST(SmallBlockHeap, TheDefaultAllocatorsHeapMovesABlockThatOutgrowsItsClass)
{
    auto* ptr = static_cast<uint8_t*>(LowLevelAllocator::Malloc(100));
    ASSERT_NE(nullptr, ptr);
    EXPECT_TRUE(SmallBlockHeap::Shared().Owns(ptr));
    FillPattern(ptr, 100, 7);
    // Within its class it stays.
    EXPECT_EQ(ptr, LowLevelAllocator::Realloc(ptr, 112));
    EXPECT_EQ(ptr, LowLevelAllocator::Realloc(ptr, 40));
    // Beyond it, it moves with its bytes, and beyond the heap's sizes to the system heap.
    auto* moved = static_cast<uint8_t*>(LowLevelAllocator::Realloc(ptr, 600));
    ASSERT_NE(nullptr, moved);
    EXPECT_TRUE(HoldsPattern(moved, 100, 7));
    auto* large = static_cast<uint8_t*>(LowLevelAllocator::Realloc(moved, 5000));
    ASSERT_NE(nullptr, large);
    EXPECT_FALSE(SmallBlockHeap::Shared().Owns(large));
    EXPECT_TRUE(HoldsPattern(large, 100, 7));
    LowLevelAllocator::Free(large);
}
#endif
