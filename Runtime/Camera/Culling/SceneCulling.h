#pragma once
// Scene culling: every non-empty node list of a cull becomes a visible index list. A list is cut
// into ranges of at least 256 nodes (one range without job workers); each range runs the renderer
// culling tests into its own slice of the list's buffer, and one combine step per list packs the
// slices together, so the list comes out dense and ascending whatever the worker count. All the
// lists' job groups go into one batch, wait for the occlusion fence and join into one fence.
//
//   JobFence sceneFence;
//   CullScene(sceneFence, occlusionFence, parameters, output);
//   SyncFence(sceneFence);        // output.lists[i] holds list i's visible node indices
#include <cstdint>
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Jobs/JobTypes.h"

struct BlockRange;

constexpr uint64_t kSceneCullingMinimumNodesPerJob = 256;

// The ranges one list of `nodeCount` nodes is cut into with `workerCount` job workers.
int CalculateSceneCullingRanges(BlockRange* ranges, uint64_t nodeCount, int workerCount);

// Schedules the culling of every list of parameters.nodeLists into the output's lists (whose
// buffers hold at least the list's node count) and returns at once.
void CullScene(JobFence& sceneFence, const JobFence& occlusionFence, const SceneCullingParameters& parameters,
               VisibilityOutput& output);

// Appends `other` to `list` and sorts it ascending; the list's buffer must hold both.
void MergeSortedIndexLists(IndexList& list, const IndexList& other);
int CountNonEmptyNodeLists(const CullingNodeList* nodeLists, int count);
