#pragma once
// Batch renderer groups: script-driven renderers whose batches culling treats as one extra node
// list per group slot, whose culling callback fills per batch the indices of the visible
// instances, and whose visible batches draw as render nodes of type 13. No code of this engine
// adds a group, so the slot list stays empty: culling allocates nothing for groups, the node list
// count stays 6, and type-13 nodes are never prepared; the hooks keep the culling record and the
// render node type table complete.
//
//   BatchRendererGroupCullingData* groups = CullBatchRendererGroups(planeCount, planes, lod, mask);
//   ...                                        // null while no group exists
//   ReleaseBatchRendererGroupCulling(groups);
//
// Main thread only.
#include <atomic>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/JobTypes.h"

struct LODParameters;
struct Plane;
class BatchRendererGroup;

// One record per batch: where its visible indices start, its instance count, and how many of
// them the callback found visible (-1 until it says).
struct BatchVisibility
{
    int32_t offset;
    int32_t instancesCount;
    int32_t visibleCount;
};

// What one group's culling callback receives and fills.
struct BatchCullingContext
{
    JobFence cullingJobsFence;
    Plane* cullingPlanes;
    BatchVisibility* batchVisibility;
    int32_t* visibleIndices;
    int32_t cullingPlanesCount;
    int32_t batchVisibilityCount;
    int32_t visibleIndicesCount;
};

// The groups' culling of one cull: reference-counted (the cull results and every render node
// queue that draws type-13 nodes hold one), one context per slot.
struct BatchRendererGroupCullingData
{
    MemLabelId memoryLabel;
    std::atomic<int> referenceCount;
    BatchCullingContext* contexts;
    int32_t contextCount;
};

// The number of group slots (free ones included); each is node list 6 + slot.
int GetBatchRendererGroupSlotCount();
// Null when the slot list is empty; else one context per slot, each group's callback run.
BatchRendererGroupCullingData* CullBatchRendererGroups(int planeCount, const Plane* planes,
                                                       const LODParameters& lodParameters,
                                                       uint64_t sceneCullingMask);
// Waits for and clears every slot's job fence; null is ignored.
void SyncBatchRendererGroupJobs(BatchRendererGroupCullingData* data);
// Drops one reference; at zero frees the slots' arrays and the record. Null is ignored.
void ReleaseBatchRendererGroupCulling(BatchRendererGroupCullingData* data);
