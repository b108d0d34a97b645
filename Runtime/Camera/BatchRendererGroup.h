#pragma once
// Batch renderer groups: script-driven renderers whose batches culling treats as one extra node
// list per group slot, whose culling callback fills per batch the indices of the visible
// instances, and whose visible batches draw as render nodes of type 13. Each group takes a slot
// while it lives; slot k is culling's node list 6 + k. Without groups culling allocates nothing
// for them and the node list count stays 6.
//
//   BatchRendererGroup group(&MyCulling);           // MyCulling fills the context's visible counts
//   const int batch = group.AddBatch(meshID, 0, materialID, layer, bounds, 3);
//   group.SetInstanceMatrices(batch, matrices, 3);
//   ... cameras cull and draw the visible instances ...
//
// Main thread only.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Camera/RendererSceneEntry.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

struct LODParameters;
struct Plane;
class BatchRendererGroup;
class InstancedMeshRenderer;
class Matrix4x4f;

// One record per batch: where its visible indices start, its instance count, and how many of
// them the callback found visible (-1 until it says).
struct BatchVisibility
{
    int32_t offset;
    int32_t instancesCount;
    int32_t visibleCount;
};

// What one group's culling callback receives and fills. Script culling receives it by address as
// its record of the culling (the job fence first, as the script job handle's two words: the
// group, then the tag), so the layout is fixed.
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
static_assert(sizeof(JobFence) == 16 && offsetof(BatchCullingContext, cullingPlanes) == 16 &&
                  offsetof(BatchCullingContext, visibleIndices) == 32 &&
                  offsetof(BatchCullingContext, cullingPlanesCount) == 40 &&
                  offsetof(BatchCullingContext, visibleIndicesCount) == 48,
              "script culling reads and writes the context in this layout");

// The groups' culling of one cull: reference-counted (the cull results and every render node
// queue that draws type-13 nodes hold one), one context per slot.
struct BatchRendererGroupCullingData
{
    MemLabelId memoryLabel;
    std::atomic<int> referenceCount;
    BatchCullingContext* contexts;
    int32_t contextCount;
};

// A group's native culling: fills, per batch, the visible count and the visible indices (each an
// instance index of that batch) from the batch's offset on; returns the fence of the jobs it
// scheduled for that (an empty fence when it did the work itself).
typedef JobFence BatchRendererGroupCullingFunc(BatchRendererGroup& group, BatchCullingContext& context,
                                               const LODParameters& lodParameters);

class BatchRendererGroup
{
public:
    // Takes the first free slot (or a new one). The script object is what the script method
    // "InvokeOnPerformCulling" is called on when there is no native callback; the group keeps it
    // alive through a strong handle.
    explicit BatchRendererGroup(BatchRendererGroupCullingFunc* callback, ScriptingObjectPtr scriptObject = SCRIPTING_NULL);
    // Frees the slot, the batches and the script object's handle. Not while a cull that saw the
    // group is being drawn.
    ~BatchRendererGroup();
    BatchRendererGroup(const BatchRendererGroup&) = delete;
    BatchRendererGroup& operator=(const BatchRendererGroup&) = delete;

    // A batch of instanceCount instances (identity matrices until set) of one mesh and material
    // inside worldBounds; its index, or -1 (logged) for a negative count or more than
    // kMaxInstancesPerBatch.
    int AddBatch(int32_t meshID, int subMeshIndex, int32_t materialID, int32_t layer, const AABB& worldBounds,
                 int instanceCount);
    // The batches after it move down one index. False (logged) for an index out of range.
    bool RemoveBatch(int batchIndex);
    // count must equal the batch's instance count; false (logged) otherwise.
    bool SetInstanceMatrices(int batchIndex, const Matrix4x4f* matrices, int count);

    // The batch's shadow casting (0 off, 1 on, 2 two-sided, 3 shadows only); batches start at 1.
    // False (logged) for an index out of range.
    bool SetBatchCastShadows(int batchIndex, uint8_t mode);

    int GetSlot() const { return m_Slot; }
    int GetBatchCount() const { return int(m_Batches.size()); }
    int GetTotalInstanceCount() const;
    InstancedMeshRenderer* GetBatchRenderer(int batchIndex) const;
    BatchRendererGroupCullingFunc* GetCullingCallback() const { return m_Callback; }
    ScriptingObjectPtr GetScriptObject() const { return m_ScriptObject.Resolve(); }
    // One scene node and one box per batch, for culling.
    const RendererSceneEntry* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }

    // The scripting host's way of reaching "InvokeOnPerformCulling" (registered while its core
    // script classes are loaded); without it a group without native callback culls nothing
    // visible.
    typedef void ScriptCullingFunc(ScriptingObjectPtr scriptObject, BatchCullingContext& context,
                                   const LODParameters& lodParameters);
    static void SetScriptCullingFunc(ScriptCullingFunc* function);

    // The most instances one batch holds (the drawn matrix array's length).
    static constexpr int kMaxInstancesPerBatch = 1023;

private:
    BatchRendererGroupCullingFunc* m_Callback;
    ScriptingGCHandle m_ScriptObject;
    int m_Slot;
    dynamic_array<InstancedMeshRenderer*> m_Batches;
    dynamic_array<RendererSceneEntry> m_Nodes;
    dynamic_array<AABB> m_Bounds;
};

// The group in a slot (null for a free slot or one out of range).
BatchRendererGroup* GetBatchRendererGroupInSlot(int slot);

// The number of group slots (free ones included); each is node list 6 + slot.
int GetBatchRendererGroupSlotCount();
// Null when the slot list is empty; else one context per slot, each group's callback run.
BatchRendererGroupCullingData* CullBatchRendererGroups(int planeCount, const Plane* planes,
                                                       const LODParameters& lodParameters,
                                                       uint64_t sceneCullingMask);
// True while CullBatchRendererGroups runs the groups' callbacks, during which no group may be
// destroyed (the cull already reads their node arrays).
bool AreBatchRendererGroupsBeingCulled();
// Waits for and clears every slot's job fence; null is ignored.
void SyncBatchRendererGroupJobs(BatchRendererGroupCullingData* data);
// The culling data whose type-13 nodes the next render node preparation fills (a queue takes a
// reference for as long as its nodes live); null afterwards. Main thread.
void SetBatchRendererGroupCullingForPrepare(BatchRendererGroupCullingData* data);
BatchRendererGroupCullingData* GetBatchRendererGroupCullingForPrepare();
// Drops one reference; at zero frees the slots' arrays and the record. Null is ignored.
void ReleaseBatchRendererGroupCulling(BatchRendererGroupCullingData* data);
