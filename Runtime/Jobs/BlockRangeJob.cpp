/*
 * Splits an item count into contiguous ranges and lets jobs claim indices from them without a
 * lock. A range's startIndex stays fixed after the split; claiming only shrinks rangeSize, so
 * indices leave from the end. A job drains its own range, then steals from later ones through the
 * same claim function.
 */
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicOps.h"

// Adding divisor - 1 before dividing could overflow for a large value; testing the remainder
// cannot.
static inline uint64_t DivideRoundingUp(uint64_t value, uint64_t divisor)
{
    return value / divisor + (value % divisor != 0 ? 1 : 0);
}

int CalculateJobCountForWorkers(int workerCount, uint64_t count, uint64_t minimumIndicesPerJob)
{
    if (count == 0)
        return 0;
    if (workerCount <= 0)
        return 1;
    if (minimumIndicesPerJob == 0)
        minimumIndicesPerJob = 1;
    uint64_t jobs = 2 * static_cast<uint64_t>(workerCount) + 2;
    const uint64_t byMinimum = DivideRoundingUp(count, minimumIndicesPerJob);
    if (byMinimum < jobs)
        jobs = byMinimum;
    // The cap is what lets callers pass an array of kMaxJobRanges entries whatever the worker
    // count.
    if (jobs > kMaxJobRanges)
        jobs = kMaxJobRanges;
    return static_cast<int>(jobs);
}

int CalculateJobCount(uint64_t count, uint64_t minimumIndicesPerJob)
{
    return CalculateJobCountForWorkers(GetJobQueueThreadCount(), count, minimumIndicesPerJob);
}

int CalculateJobBlockRangesForWorkers(int workerCount, BlockRange* ranges, uint64_t count,
                                      uint64_t minimumIndicesPerJob)
{
    FAIL_IF_V(ranges == nullptr && count > 0, 0, "CalculateJobBlockRanges was given no range array");
    const int jobs = CalculateJobCountForWorkers(workerCount, count, minimumIndicesPerJob);
    if (jobs == 0)
        return 0;
    const uint64_t perJob = DivideRoundingUp(count, static_cast<uint64_t>(jobs));
    // Rounding perJob up can need fewer ranges than jobs: 9 items for 8 jobs give perJob 2, so 5
    // ranges, the last holding 1 item.
    const int rangeCount = static_cast<int>(DivideRoundingUp(count, perJob));
    for (int i = 0; i < rangeCount; ++i)
    {
        ranges[i].startIndex = static_cast<uint64_t>(i) * perJob;
        ranges[i].rangeSize = i == rangeCount - 1 ? count - ranges[i].startIndex : perJob;
        ranges[i].rangesTotal = static_cast<uint64_t>(rangeCount);
    }
    return rangeCount;
}

int CalculateJobBlockRanges(BlockRange* ranges, uint64_t count, uint64_t minimumIndicesPerJob)
{
    return CalculateJobBlockRangesForWorkers(GetJobQueueThreadCount(), ranges, count, minimumIndicesPerJob);
}

// A snapshot: claims made meanwhile can lower the real end before the caller uses it.
uint64_t GetRangeEnd(const BlockRange* ranges, int rangeCount)
{
    for (int i = rangeCount - 1; i >= 0; --i)
    {
        const uint64_t size = AtomicLoad(&ranges[i].rangeSize);
        if (size != 0)
            return ranges[i].startIndex + size;
    }
    return 0;
}

uint64_t ClaimRangeIndices(BlockRange& range, uint64_t count, uint64_t& first)
{
    if (count == 0)
        return 0;
    uint64_t size = AtomicLoad(&range.rangeSize);
    while (size != 0)
    {
        const uint64_t claimed = size < count ? size : count;
        // One exchange reserves the whole block; if another thread got in first, size is reloaded
        // and the claim recomputed. With startIndex 100, size 10 and count 4, the size becomes 6
        // and first is 106, giving 106 to 109.
        if (AtomicCompareExchange(&range.rangeSize, &size, size - claimed))
        {
            first = range.startIndex + size - claimed;
            return claimed;
        }
    }
    return 0;
}

uint64_t StealRangeIndices(BlockRange* ranges, int rangeCount, int ownRange, uint64_t count, uint64_t& first)
{
    // Sizes never grow while jobs run, so a range found empty stays empty and a result of 0 is
    // final for this job.
    for (int i = rangeCount - 1; i > ownRange; --i)
    {
        const uint64_t claimed = ClaimRangeIndices(ranges[i], count, first);
        if (claimed != 0)
            return claimed;
    }
    return 0;
}

int64_t ClaimRangeIndex(BlockRange& range)
{
    uint64_t first;
    return ClaimRangeIndices(range, 1, first) != 0 ? static_cast<int64_t>(first) : -1;
}

int64_t StealRangeIndex(BlockRange* ranges, int rangeCount, int ownRange)
{
    uint64_t first;
    return StealRangeIndices(ranges, rangeCount, ownRange, 1, first) != 0 ? static_cast<int64_t>(first) : -1;
}
