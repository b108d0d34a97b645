/*
 * Culls each node list in parallel and packs the surviving indices into one dense list. CullScene
 * cuts a list into ranges and schedules them behind the occlusion fence; CullSceneRange filters
 * its range into the part of the output buffer that starts at the same index and records the
 * count; CullSceneCombine closes the gaps and sets the list's size. SceneCullingJobData links the
 * three and is freed by the combine step.
 */
#include "Runtime/Camera/Culling/SceneCulling.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Culling/RendererCulling.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
struct SceneCullingJobData
{
    const SceneCullingParameters* parameters;
    const CullingNodeList* nodeList;
    int listIndex;
    IndexList* output;
    BlockRange ranges[kMaxJobRanges];
    uint32_t survivors[kMaxJobRanges];
    uint64_t rangeCount;
};

void CullSceneRange(void* userData, unsigned int rangeIndex)
{
    SceneCullingJobData& data = *static_cast<SceneCullingJobData*>(userData);
    const BlockRange& range = data.ranges[rangeIndex];
    const SceneCullingParameters& parameters = *data.parameters;
    const CullingNodeList& nodeList = *data.nodeList;
    // The slice starts where the range starts, so the range jobs write to separate parts of one
    // buffer and need no lock.
    IndexList slice{data.output->indices + range.startIndex, 0, int32_t(range.rangeSize)};
    // Visibility, layer distance and planes in one pass: each is a filter, so the order of the
    // tests does not change which nodes survive.
    CullSceneNodeRange(slice, parameters, nodeList.nodes, nodeList.bounds, uint32_t(range.startIndex),
                       uint32_t(range.startIndex + range.rangeSize));
    if (parameters.nodeFilter != nullptr && slice.size != 0)
    {
        const uint32_t before = slice.size;
        // Range jobs may run at once, so the filter and its user data have to allow concurrent
        // calls.
        parameters.nodeFilter(nodeList.bounds, nodeList.nodes, slice, parameters.nodeFilterUserData);
        slice.size = std::min(slice.size, before); // a filter only removes
    }
    data.survivors[rangeIndex] = slice.size;
}

void CullSceneCombine(void* userData)
{
    SceneCullingJobData* data = static_cast<SceneCullingJobData*>(userData);
    int32_t* indices = data->output->indices;
    uint32_t total = data->survivors[0];
    for (uint64_t r = 1; r < data->rangeCount; ++r)
    {
        const uint32_t count = data->survivors[r];
        // With ranges at 0 and 256 and 200 and 150 survivors, 150 indices move from 256 to 200.
        // Source and destination overlap there, hence memmove. Going upwards keeps indices that
        // have not been moved yet from being overwritten.
        if (count != 0 && data->ranges[r].startIndex != total)
            std::memmove(indices + total, indices + data->ranges[r].startIndex, count * sizeof(int32_t));
        total += count;
    }
    data->output->size = total;
    TEVRA_FREE(kMemTempJobAlloc, data);
}
} // namespace

int CalculateSceneCullingRanges(BlockRange* ranges, uint64_t nodeCount, int workerCount)
{
    return CalculateJobBlockRangesForWorkers(workerCount, ranges, nodeCount, kSceneCullingMinimumNodesPerJob);
}

void CullScene(JobFence& sceneFence, const JobFence& occlusionFence, const SceneCullingParameters& parameters,
               VisibilityOutput& output)
{
    const int listCount = parameters.nodeLists != nullptr && output.lists != nullptr
                              ? std::min(parameters.nodeListCount, output.listCount)
                              : 0;
    constexpr int kStackFences = 2000 / sizeof(JobFence);
    JobFence stackFences[kStackFences];
    JobFence* fences = stackFences;
    if (listCount > kStackFences)
        fences = new (TEVRA_MALLOC(kMemTempAlloc, sizeof(JobFence) * size_t(listCount))) JobFence[listCount];
    unsigned int fenceCount = 0;
    const int workerCount = GetJobQueueThreadCount();
    {
        JobBatch batch(JobBatch::kFlagNoDefaultDependency);
        for (int i = 0; i < listCount; ++i)
        {
            const CullingNodeList& nodeList = parameters.nodeLists[i];
            if (nodeList.nodeCount == 0)
            {
                output.lists[i].size = 0;
                continue;
            }
            IndexList& list = output.lists[i];
            // The kernel may write a slot for each node, kept or not, so the buffer must hold the
            // full node count rather than the expected survivors. A list that is too small is
            // logged and emptied, and the others go on.
            if (list.indices == nullptr || list.capacity < 0 || uint64_t(list.capacity) < nodeList.nodeCount)
            {
                TEVRA_LOG_ERROR("Scene culling: visible list %d holds %d entries, its node list has %llu nodes", i,
                                list.capacity, static_cast<unsigned long long>(nodeList.nodeCount));
                list.size = 0;
                continue;
            }
            auto* data = static_cast<SceneCullingJobData*>(TEVRA_MALLOC(kMemTempJobAlloc, sizeof(SceneCullingJobData)));
            // Pointers are stored, not copies, so the parameters, node lists and output lists must
            // stay alive and in place until sceneFence completes.
            data->parameters = &parameters;
            data->nodeList = &nodeList;
            data->listIndex = i;
            data->output = &output.lists[i];
            data->rangeCount = uint64_t(CalculateSceneCullingRanges(data->ranges, nodeList.nodeCount, workerCount));
            std::fill(data->survivors, data->survivors + kMaxJobRanges, 0u);
            batch.ScheduleJobForEach(fences[fenceCount++], CullSceneRange, data, unsigned(data->rangeCount),
                                     CullSceneCombine, occlusionFence);
        }
        CombineJobFences(sceneFence, &batch, fences, fenceCount, kMemTempJobAlloc);
        batch.Kick();
    }
    // Only the fence array is released here; the job data may still be in use and belongs to
    // CullSceneCombine.
    if (fences != stackFences)
        TEVRA_FREE(kMemTempAlloc, fences);
}

void MergeSortedIndexLists(IndexList& list, const IndexList& other)
{
    std::copy(other.indices, other.indices + other.size, list.indices + list.size);
    list.size += other.size;
    // Duplicates stay: {2, 7} with {3, 7} gives {2, 3, 7, 7}.
    std::sort(list.indices, list.indices + list.size);
}

int CountNonEmptyNodeLists(const CullingNodeList* nodeLists, int count)
{
    int nonEmpty = 0;
    for (int i = 0; i < count; ++i)
        nonEmpty += nodeLists[i].nodeCount != 0 ? 1 : 0;
    return nonEmpty;
}
