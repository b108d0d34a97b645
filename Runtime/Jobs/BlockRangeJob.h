#pragma once
// Cutting an iteration count into job ranges, and work stealing over those ranges.
//
//     BlockRange ranges[kMaxJobRanges];
//     int n = CalculateJobBlockRanges(ranges, itemCount, 64);
//     ScheduleJobForEach(fence, ProcessRange, &data, n, nullptr);
//     // in job j: take indices of ranges[j] with ClaimRangeIndex, then help the later
//     // ranges with StealRangeIndex until it returns -1 (or use the block forms, which claim
//     // several indices per atomic operation).
#include <cstdint>

constexpr int kMaxJobRanges = 16;

struct BlockRange
{
    uint64_t startIndex;
    uint64_t rangeSize; // indices not yet claimed; decremented atomically while jobs run
    uint64_t rangesTotal;
};
static_assert(sizeof(BlockRange) == 24, "a job range is three words");

// Jobs to cut `count` items into: 1 without workers, else min(2 x workers + 2, ceil(count /
// minimum), 16); 0 for no items. A minimum of 0 counts as 1.
int CalculateJobCount(uint64_t count, uint64_t minimumIndicesPerJob);
int CalculateJobCountForWorkers(int workerCount, uint64_t count, uint64_t minimumIndicesPerJob);

// Writes the ranges (at most kMaxJobRanges) and returns how many.
int CalculateJobBlockRanges(BlockRange* ranges, uint64_t count, uint64_t minimumIndicesPerJob);
int CalculateJobBlockRangesForWorkers(int workerCount, BlockRange* ranges, uint64_t count,
                                      uint64_t minimumIndicesPerJob);

// start + size of the last range that still has indices, 0 when all are empty.
uint64_t GetRangeEnd(const BlockRange* ranges, int rangeCount);
// Claims the last unclaimed index of one range; -1 when it has none left.
int64_t ClaimRangeIndex(BlockRange& range);
// Claims the last index of the last range after `ownRange` that has any left; -1 when none has.
int64_t StealRangeIndex(BlockRange* ranges, int rangeCount, int ownRange);

// Block forms for cheap items: claim up to `count` indices at once, [first, first + claimed).
// Return how many were claimed, 0 when there were none.
uint64_t ClaimRangeIndices(BlockRange& range, uint64_t count, uint64_t& first);
uint64_t StealRangeIndices(BlockRange* ranges, int rangeCount, int ownRange, uint64_t count, uint64_t& first);
