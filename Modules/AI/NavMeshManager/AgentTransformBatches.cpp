#include "Modules/AI/NavMeshManager/AgentTransformBatches.h"
#include <algorithm>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/TransformHierarchy.h"

void SortAgentTransformIndices(dynamic_array<int32_t>& indices, const dynamic_array<TransformAccess>& accesses)
{
    for (size_t i = 0; i < indices.size(); ++i)
        FAIL_IF(indices[i] < 0 || size_t(indices[i]) >= accesses.size(),
                "SortAgentTransformIndices: index %d at %zu is outside %zu accesses", indices[i], i, accesses.size());
    const TransformAccess* data = accesses.data();
    std::sort(indices.begin(), indices.end(),
              [data](int32_t a, int32_t b)
              {
                  const TransformAccess& left = data[a];
                  const TransformAccess& right = data[b];
                  const uint64_t leftSerial = left.hierarchy != nullptr ? left.hierarchy->serial : 0;
                  const uint64_t rightSerial = right.hierarchy != nullptr ? right.hierarchy->serial : 0;
                  if (leftSerial != rightSerial)
                      return leftSerial < rightSerial;
                  if (left.index != right.index)
                      return left.index < right.index;
                  return a < b;
              });
}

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
        int32_t end = start + std::max((count - start) / (wanted - batch), 1);
        while (end < count && hierarchies[end] == hierarchies[end - 1])
            ++end;
        batchEnds.push_back(end);
        start = end;
    }
}
