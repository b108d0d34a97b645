/*
 * Tests how item counts are cut into ranges, how indices are claimed and stolen from those ranges,
 * and how items are packed into chunks. The first tests compare results with worked tables and
 * call sequences, in which each call depends on what earlier ones left in the ranges. One test
 * then runs claims and steals on several threads and counts how often each index was taken. The
 * last checks the chunk builder's ranges, chunks and sources against each other.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobChunkBuilder.h"

namespace
{
struct RangeCase
{
    int workers;
    uint64_t count, minimum;
    // Expected (start, size) pairs. An empty list means no ranges, except for the 1000000 case,
    // which is checked by its properties.
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
};

TEST(BlockRangeJob, CutsCountsIntoRanges)
{
    const RangeCase cases[] = {
        {3, 10, 1, {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 2}}},
        {0, 1000, 1, {{0, 1000}}}, // no workers: one range covers everything
        {5, 100, 64, {{0, 50}, {50, 50}}},
        {7, 7, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}},
        {7,
         10,
         0,
         {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}}}, // minimum 0 counts as 1
        {127, 1000000, 1, {}}, // capped at 16 ranges, checked below
        {1, 0, 1, {}},         // nothing to cut
        {1, 5, 100, {{0, 5}}},
    };
    for (const RangeCase& c : cases)
    {
        BlockRange ranges[kMaxJobRanges];
        int n = CalculateJobBlockRangesForWorkers(c.workers, ranges, c.count, c.minimum);
        // Recognised by its count. The ranges must follow one another without gap or overlap and
        // add up to the whole count.
        if (c.count == 1000000)
        {
            ASSERT_EQ(16, n);
            uint64_t covered = 0;
            for (int i = 0; i < n; ++i)
            {
                EXPECT_EQ(covered, ranges[i].startIndex);
                covered += ranges[i].rangeSize;
            }
            EXPECT_EQ(c.count, covered);
            continue;
        }
        ASSERT_EQ(c.ranges.size(), static_cast<size_t>(n)) << c.workers << " workers, " << c.count << " items";
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ(c.ranges[i].first, ranges[i].startIndex);
            EXPECT_EQ(c.ranges[i].second, ranges[i].rangeSize);
            // Each range carries the total number of ranges, not just its own bounds.
            EXPECT_EQ(static_cast<uint64_t>(n), ranges[i].rangesTotal);
        }
    }
}

TEST(BlockRangeJob, JobCountEdges)
{
    EXPECT_EQ(0, CalculateJobCountForWorkers(3, 0, 1));
    EXPECT_EQ(1, CalculateJobCountForWorkers(0, 50, 0));
    EXPECT_EQ(8, CalculateJobCountForWorkers(3, 1000, 0));
    // The largest 64-bit count must not wrap around in the calculation; the cap of 16 still
    // applies.
    EXPECT_EQ(16, CalculateJobCountForWorkers(128, ~0ull, 1));
    // A minimum far above the count still leaves one job for the 10 items.
    EXPECT_EQ(1, CalculateJobCountForWorkers(3, 10, ~0ull));
}

TEST(BlockRangeJob, StealingTakesTheLastIndicesOfLaterRanges)
{
    // Indices 0 and 1, an empty range, then 4 to 6. The thief owns range 0, so its steals must
    // pass over the empty range and take 6, 5 and 4.
    BlockRange ranges[3] = {{0, 2, 3}, {2, 0, 3}, {4, 3, 3}};
    EXPECT_EQ(7u, GetRangeEnd(ranges, 3));
    EXPECT_EQ(6, StealRangeIndex(ranges, 3, 0));
    EXPECT_EQ(5, StealRangeIndex(ranges, 3, 0));
    EXPECT_EQ(4, StealRangeIndex(ranges, 3, 0));
    // Range 0 still has two indices, but a thief does not steal from its own range.
    EXPECT_EQ(-1, StealRangeIndex(ranges, 3, 0));
    // The end follows what is left: range 0 stops at 2 now that the later ranges are empty.
    EXPECT_EQ(2u, GetRangeEnd(ranges, 3));
    EXPECT_EQ(1, ClaimRangeIndex(ranges[0]));
    EXPECT_EQ(0, ClaimRangeIndex(ranges[0]));
    EXPECT_EQ(-1, ClaimRangeIndex(ranges[0]));
    EXPECT_EQ(0u, GetRangeEnd(ranges, 3));
}

TEST(BlockRangeJob, BlockClaimsTakeFromTheEnd)
{
    BlockRange ranges[2] = {{0, 5, 2}, {5, 3, 2}};
    uint64_t first = 99;
    // Two of the indices 0 to 4 are taken from the end, 3 and 4, so first is 3.
    EXPECT_EQ(2u, ClaimRangeIndices(ranges[0], 2, first));
    EXPECT_EQ(3u, first);
    // Asking for more than is left gives the remainder: 0, 1 and 2.
    EXPECT_EQ(3u, ClaimRangeIndices(ranges[0], 10, first));
    EXPECT_EQ(0u, first);
    EXPECT_EQ(0u, ClaimRangeIndices(ranges[0], 10, first));
    // A request for nothing must leave the range alone; the steal below still finds all 3 of its
    // indices.
    EXPECT_EQ(0u, ClaimRangeIndices(ranges[1], 0, first));
    EXPECT_EQ(3u, StealRangeIndices(ranges, 2, 0, 4, first));
    EXPECT_EQ(5u, first);
    EXPECT_EQ(0u, StealRangeIndices(ranges, 2, 0, 4, first));
}

// Every thread works its own range, then steals from the later ones: each index is claimed
// exactly once.
TEST(BlockRangeJob, ConcurrentClaimsAndStealsTakeEachIndexOnce)
{
    constexpr uint64_t kCount = 20000;
    BlockRange ranges[kMaxJobRanges];
    const int n = CalculateJobBlockRangesForWorkers(7, ranges, kCount, 1);
    std::vector<std::atomic<int>> claimed(kCount);
    std::vector<std::thread> threads;
    // One thread per range. Steals go to later ranges alone, so range 0 is emptied by its own
    // thread and no range may be left without one.
    for (int own = 0; own < n; ++own)
    {
        threads.emplace_back(
            [&, own]
            {
                // Single indices and blocks of 7 mixed.
                int64_t index;
                uint64_t first, count;
                // Its own range comes first, and stealing starts once that is empty. The loop ends
                // when both return -1.
                while ((index = ClaimRangeIndex(ranges[own])) >= 0 || (index = StealRangeIndex(ranges, n, own)) >= 0)
                {
                    claimed[index].fetch_add(1);
                    // A steal of up to 7 after every single index makes both kinds of claim
                    // compete for the same ranges. Fewer than 7 may come back, hence the loop over
                    // count.
                    if ((count = StealRangeIndices(ranges, n, own, 7, first)) != 0)
                        for (uint64_t i = first; i < first + count; ++i)
                            claimed[i].fetch_add(1);
                }
            });
    }
    for (std::thread& t : threads)
        t.join();
    // 0 would mean a lost index and 2 one that was handed out twice.
    for (uint64_t i = 0; i < kCount; ++i)
        ASSERT_EQ(1, claimed[i].load()) << "index " << i;
}

TEST(JobChunkBuilder, FillsChunksAcrossSources)
{
    JobChunkBuilder builder(10);
    JobChunkAddResult a = builder.AddItems(7, 4);
    EXPECT_EQ(0u, a.firstRange);
    EXPECT_EQ(1u, a.rangeCount);
    JobChunkAddResult b = builder.AddItems(9, 15); // 6 fill chunk 0, 9 start chunk 1
    EXPECT_EQ(1u, b.firstRange);
    EXPECT_EQ(2u, b.rangeCount);
    // Chunk 1 holds 9 items, so this one fills it to 10 and no third chunk is started.
    JobChunkAddResult c = builder.AddItems(3, 1);
    EXPECT_EQ(3u, c.firstRange);
    EXPECT_EQ(1u, c.rangeCount);
    JobChunkAddResult none = builder.AddItems(4, 0);
    EXPECT_EQ(0u, none.rangeCount);

    ASSERT_EQ(2u, builder.GetChunks().size());
    EXPECT_EQ(0u, builder.GetChunks()[0].firstRange);
    EXPECT_EQ(2u, builder.GetChunks()[0].rangeCount);
    EXPECT_EQ(10u, builder.GetChunks()[0].itemCount);
    EXPECT_EQ(2u, builder.GetChunks()[1].firstRange);
    EXPECT_EQ(2u, builder.GetChunks()[1].rangeCount);
    EXPECT_EQ(10u, builder.GetChunks()[1].itemCount);

    // Starts count within a source, not within a chunk: the 15 items of source 9 split into 0 to 5
    // and 6 to 14.
    const std::pair<uint32_t, uint32_t> expected[] = {{0, 4}, {0, 6}, {6, 9}, {0, 1}};
    const uint32_t sources[] = {7, 9, 9, 3};
    ASSERT_EQ(4u, builder.GetRanges().size());
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i].first, builder.GetRanges()[i].start);
        EXPECT_EQ(expected[i].second, builder.GetRanges()[i].length);
        EXPECT_EQ(sources[i], builder.GetRangeSources()[i]);
    }
    // A capacity of 0 is raised to 1, so 3 items need three chunks and one range in each.
    JobChunkBuilder zero(0);
    EXPECT_EQ(1u, zero.GetChunkCapacity());
    EXPECT_EQ(3u, zero.AddItems(1, 3).rangeCount);
}
} // namespace
