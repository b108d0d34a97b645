#pragma once
// How the per-frame write-back of agents' transforms is split into jobs: agents sorted by
// (hierarchy, slot) are cut into at most 16 batches of about equal size, and a batch's end moves
// forward while the next agent's transform shares the previous one's hierarchy, so that no
// hierarchy is written by two jobs.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

struct TransformHierarchy;

inline constexpr int32_t kMaxAgentTransformBatches = 16;

// hierarchies[i] is the hierarchy of the i-th sorted agent. Fills batchEnds with the end (one
// past the last agent) of each batch, in order; the batches cover all count agents.
void SplitAgentTransformBatches(const TransformHierarchy* const* hierarchies, int32_t count,
                                dynamic_array<int32_t>& batchEnds);
