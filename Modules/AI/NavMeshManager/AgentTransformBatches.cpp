/*
 * Cuts the sorted agents greedily, each batch taking an even share of what is left.
 */
#include "Modules/AI/NavMeshManager/AgentTransformBatches.h"
#include <algorithm>

void SplitAgentTransformBatches(const TransformHierarchy* const* hierarchies, int32_t count,
                                dynamic_array<int32_t>& batchEnds)
{
    batchEnds.clear();
    if (count <= 0)
        return;
    // About ten agents a job, at most 16 jobs.
    const int32_t wanted = std::min(count / 10 + 1, kMaxAgentTransformBatches);
    int32_t start = 0;
    for (int32_t batch = 0; batch < wanted && start < count; ++batch)
    {
        // With 25 agents, 3 batches end at 8, 16 and 25 if no hierarchy spans a cut; the last
        // divides by 1 and takes the rest.
        int32_t end = start + std::max((count - start) / (wanted - batch), 1);
        while (end < count && hierarchies[end] == hierarchies[end - 1])
            ++end;
        batchEnds.push_back(end);
        start = end;
    }
}
