/*
 * Lists for each render node the visible reflection probes that apply to it, as indices into the
 * probe array. Range jobs fill private lists with list-relative offsets, then a combine job joins
 * them into the results and frees the job data. The pass has its own fence and result arrays,
 * separate from those of the light pass.
 */
#include "Runtime/Camera/Culling/PerObjectReflectionProbeCulling.h"
#include <algorithm>
#include <cmath>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
struct PerObjectProbeJobData
{
    const RenderNode* nodes;
    uint32_t nodeCount;
    const VisibleReflectionProbe* probes;
    uint32_t probeCount;
    PerObjectCullingResults* results;
    uint32_t* offsets;
    dynamic_array<int32_t> lists[kMaxJobRanges];
    BlockRange ranges[kMaxJobRanges];
    int rangeCount;
};

// A two-bit field in bits 13 and 14; at 0 the node gets an empty list.
uint32_t GetReflectionProbeUsage(const RenderNode& node)
{
    return (node.rendererData.rendererFlags >> 13) & 3u;
}

void PerObjectProbeCullingJob(void* userData, unsigned int jobIndex)
{
    PerObjectProbeJobData& data = *static_cast<PerObjectProbeJobData*>(userData);
    const BlockRange& range = data.ranges[jobIndex];
    dynamic_array<int32_t>& list = data.lists[jobIndex];
    const uint32_t end = uint32_t(range.startIndex + range.rangeSize);
    for (uint32_t i = uint32_t(range.startIndex); i < end; ++i)
    {
        data.offsets[i] = uint32_t(list.size());
        const RenderNode& node = data.nodes[i];
        if (GetReflectionProbeUsage(node) == 0)
            continue;
        // Any value but -1 ties the node to one probe, matched by scene index, which then makes up
        // its whole list. If that probe is not among the visible ones, the node falls back to the
        // overlap test.
        const int16_t fixedProbe = node.reflectionProbeIndices[0];
        if (data.probeCount != 0 && fixedProbe != -1)
        {
            bool found = false;
            for (uint32_t p = 0; p < data.probeCount && !found; ++p)
            {
                if (data.probes[p].sceneIndex == int64_t(fixedProbe))
                {
                    list.push_back(int32_t(p));
                    found = true;
                }
            }
            if (found)
                continue;
        }
        // Hits stay in probe array order; the volume serves only as a yes or no and is not stored.
        for (uint32_t p = 0; p < data.probeCount; ++p)
        {
            if (GetBoxIntersectionVolume(node.reflectionProbeBounds, data.probes[p].bounds) > 0.0f)
                list.push_back(int32_t(p));
        }
    }
}

void PerObjectProbeCullingCombineJob(void* userData)
{
    PerObjectProbeJobData* data = static_cast<PerObjectProbeJobData*>(userData);
    PerObjectCullingResults& results = *data->results;
    size_t total = 0;
    for (int j = 0; j < data->rangeCount; ++j)
        total += data->lists[j].size();
    results.probeIndices.clear();
    results.probeIndices.reserve(total, true);
    results.probeOffsets.resize_uninitialized(size_t(data->nodeCount) + 1, true);
    uint32_t running = 0;
    for (int j = 0; j < data->rangeCount; ++j)
    {
        const BlockRange& range = data->ranges[j];
        const uint32_t end = uint32_t(range.startIndex + range.rangeSize);
        // If the first job listed 7 probes, a node at offset 2 in the second job starts at 9.
        for (uint32_t i = uint32_t(range.startIndex); i < end; ++i)
            results.probeOffsets[i] = data->offsets[i] + running;
        const dynamic_array<int32_t>& list = data->lists[j];
        results.probeIndices.insert(results.probeIndices.end(), list.begin(), list.end());
        running += uint32_t(list.size());
    }
    results.probeOffsets[data->nodeCount] = running;
    TEVRA_FREE(kMemTempJobAlloc, data->offsets);
    // Runs the destructor by hand to release the per-job lists, which freeing the raw block would
    // not do.
    data->~PerObjectProbeJobData();
    TEVRA_FREE(kMemTempJobAlloc, data);
}
} // namespace

// Returns -1 when the boxes are apart on some axis, otherwise the shared volume, raised to at
// least 0.00001. Boxes spanning 0 to 2 and 1 to 4 on each axis give 1. Boxes that merely touch, or
// a flat box, would give 0, and the floor makes them count as hits for callers testing above zero.
float GetBoxIntersectionVolume(const AABB& a, const AABB& b)
{
    float volume = 1.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = std::max(a.m_Center[axis] - a.m_Extent[axis], b.m_Center[axis] - b.m_Extent[axis]);
        const float high = std::min(a.m_Center[axis] + a.m_Extent[axis], b.m_Center[axis] + b.m_Extent[axis]);
        if (!(low <= high))
            return -1.0f;
        volume *= high - low;
    }
    return std::max(volume, 0.00001f);
}

void CullPerObjectReflectionProbes(const RenderNode* nodes, uint32_t nodeCount, const VisibleReflectionProbe* probes,
                                   uint32_t probeCount, PerObjectCullingResults& results)
{
    if (nodeCount == 0 || probeCount == 0 || nodes == nullptr || probes == nullptr)
        return;
    // The previous run's combine job must finish before these results are filled again.
    SyncFence(results.probeFence);
    void* memory = TEVRA_MALLOC(kMemTempJobAlloc, sizeof(PerObjectProbeJobData));
    PerObjectProbeJobData* data = new (memory) PerObjectProbeJobData();
    data->nodes = nodes;
    data->nodeCount = nodeCount;
    data->probes = probes;
    data->probeCount = probeCount;
    data->results = &results;
    data->offsets = static_cast<uint32_t*>(TEVRA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(uint32_t) * nodeCount, 16));
    // Widened to 64 bits, since the product of two 32-bit counts can overflow. The minimum range
    // size is the node count over the number of pair blocks, never below one node.
    const uint64_t pairs = uint64_t(nodeCount) * probeCount;
    const uint64_t blocks = (pairs + kPerObjectProbePairsPerJob - 1) / kPerObjectProbePairsPerJob;
    const uint64_t minimumNodes = std::max<uint64_t>(blocks != 0 ? nodeCount / blocks : 1, 1);
    data->rangeCount = CalculateJobBlockRanges(data->ranges, nodeCount, minimumNodes);
    for (int j = 0; j < data->rangeCount; ++j)
        data->lists[j].reserve(size_t(data->ranges[j].rangeSize) * 2);
    // The combine job frees the data, so it is off limits after this call; nodes and probes are
    // held by pointer and must stay alive and unchanged until the fence completes.
    ScheduleJobForEach(results.probeFence, PerObjectProbeCullingJob, data, unsigned(data->rangeCount),
                       PerObjectProbeCullingCombineJob, 0);
}
