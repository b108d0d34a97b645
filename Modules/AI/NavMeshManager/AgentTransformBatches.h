#pragma once
// How the per-frame write-back of agents' transforms is split into jobs: agents sorted by
// (hierarchy, slot) are cut into at most 16 batches of about equal size, and a batch's end moves
// forward while the next agent's transform shares the previous one's hierarchy, so that no
// hierarchy is written by two jobs.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Transform/TransformAccess.h"

struct TransformHierarchy;

inline constexpr int32_t kMaxAgentTransformBatches = 16;

// Sorts the indices into accesses by (hierarchy, slot), then by index; the hierarchies go in the
// order they were made (their serials), null ones first. The moved hierarchies join the change
// queue in this order, which is the order other systems hear of the moves in (the physics scene
// updates its broad phase in it, and the order of the pairs the broad phase finds depends on
// that): it must repeat from run to run, which the hierarchies' addresses do not.
void SortAgentTransformIndices(dynamic_array<int32_t>& indices, const dynamic_array<TransformAccess>& accesses);

// hierarchies[i] is the hierarchy of the i-th sorted agent. Fills batchEnds with the end (one
// past the last agent) of each batch, in order; the batches cover all count agents.
void SplitAgentTransformBatches(const TransformHierarchy* const* hierarchies, int32_t count,
                                dynamic_array<int32_t>& batchEnds);
