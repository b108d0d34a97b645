#pragma once
// Turning what culling found visible into render nodes. PrepareRenderNodeQueue schedules one job
// per block of visible entries (at least 128 each, at most 16 jobs); each job dispatches on the
// renderer type through the table of per-type callbacks and fills the nodes of its own block,
// deferring what cannot be filled off the main thread. A combine step closes the gaps the blocks
// left. FinishRenderNodeQueue waits, fills the deferred nodes on the main thread and lets the node
// providers (intermediate renderers) append theirs.
//
//   JobBatch batch;
//   RenderNodeQueuePrepareContext* context =
//       PrepareRenderNodeQueue(queue, lists, sceneData, listCount, &lods, 0, flags, batch);
//   ... other work ...
//   FinishRenderNodeQueue(context, providers, providerCount, batch);   // main thread
//
// The jobs read the renderers, meshes and materials throughout: the other work changes none of
// them (the jobs' references on shared records are added when each job ends).
#include <cstdint>
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/RenderNodeReferenceRun.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/AABB.h"

class JobBatch;
class RenderNodeQueue;
struct LODCameraResult;
struct RendererSceneEntry;
struct RenderNode;
struct RenderNodeQueuePrepareContext;

// Bits of the prepare flags.
enum RenderNodePrepareFlags : uint32_t
{
    kRenderNodeAddProjectors = 1,
    kRenderNodeUseLightingData = 2,
};

// The list culling never turns into nodes here.
constexpr int kRenderNodeSkippedList = 5;
constexpr int kMinRenderNodesPerJob = 128;

// One visible list of culling: indices into its scene data's entries.
struct RenderNodeVisibleList
{
    const int32_t* indices;
    int32_t count;
    int32_t thirdWord;
};

// The scene entries (and their bounds) a visible list's indices name.
struct RenderNodeListSceneData
{
    const AABB* bounds;
    const RendererSceneEntry* entries;
    int32_t count;
};

// What the lighting hands to node filling (the light probes to interpolate). Lighting is not
// built yet: the record is empty and interpolation finds no probes.
struct RenderNodeLightingData
{
    int32_t reserved = 0;
};

// What a renderer's node fill receives.
struct RenderNodePrepareInfo
{
    // Low 16 bits the LOD fade, the next 8 its mode; 0 without LOD group.
    int32_t lodValue;
    int32_t nodeIndex;
    PageAllocatorCursor* pageCursor;
    const RenderNodeLightingData* lightingData;
};

// One job's share of the preparation.
// Each job writes its own row for every node (cursor, write index, references): rows start on
// cache lines of their own, so that the jobs do not contend for the lines where they meet.
struct alignas(64) RenderNodePrepareRow
{
    struct Deferred
    {
        int32_t listIndex;
        int32_t position;
    };
    RenderNode* nodes;
    int32_t writeIndex;
    int32_t listIndex;
    int32_t cursor;
    PageAllocatorCursor pageCursor;
    const int32_t* listIndices;
    int32_t listEnd;
    int32_t listThirdWord;
    RenderNodeListSceneData sceneData;
    dynamic_array<Deferred> deferred;
    RenderNodeQueuePrepareContext* context;
    // The references the job's nodes take on shared records, added when the job's rows are done.
    RenderNodeReferenceRun references;

    RenderNodePrepareRow();
    // The scene entry the cursor names.
    const RendererSceneEntry& CurrentEntry() const;
    // The LOD value of the entry at the cursor (0 without LOD group index or mask).
    int32_t CurrentLODValue() const;
};

typedef void RenderNodePrepareFunc(RenderNodePrepareRow& row);
typedef uintptr_t RenderNodeCreatePrepareDataFunc(RenderNodeQueuePrepareContext& context);
typedef void RenderNodeDestroyPrepareDataFunc(uintptr_t data);

struct RenderNodeTypeCallbacks
{
    RenderNodeCreatePrepareDataFunc* createPrepareData;
    RenderNodeDestroyPrepareDataFunc* destroyPrepareData;
    RenderNodePrepareFunc* prepareOnMainThread;
    RenderNodePrepareFunc* prepareInJob;
};

// An object of the cull results that adds nodes of its own after the renderers' (intermediate
// renderers).
class RenderNodeProvider
{
public:
    virtual ~RenderNodeProvider() = default;
    // Fills nodes from firstIndex on; returns the next free index.
    virtual int AddRenderNodes(RenderNodeQueue& queue, int firstIndex, const LODCameraResult* lodData,
                               const RenderNodeLightingData* lightingData, PageAllocatorCursor& pageCursor) = 0;
    virtual void Release() = 0;
    virtual int GetNodeCount() const = 0;
};

struct RenderNodeQueuePrepareContext
{
    RenderNodeQueue* queue;
    int32_t filledCountAtStart;
    const RenderNodeVisibleList* lists;
    const RenderNodeListSceneData* sceneData;
    int32_t listCount;
    const LODCameraResult* lodData;
    int32_t jobCount;
    RenderNodePrepareRow rows[kMaxJobRanges];
    JobFence fence;
    dynamic_array<JobFence> dependencies;
    BlockRange ranges[kMaxJobRanges];
    uint32_t flags;
    uintptr_t typeData[16];
    RenderNodeLightingData lightingData;

    RenderNodeQueuePrepareContext();
};

// What culling hands over for one camera.
struct RenderNodeCullResults
{
    const RenderNodeVisibleList* lists = nullptr;
    const RenderNodeListSceneData* sceneData = nullptr;
    int32_t listCount = 0;
    const LODCameraResult* lodData = nullptr;
    RenderNodeProvider* const* providers = nullptr;
    int32_t providerCount = 0;
};

// One entry of the global table; called once per renderer kind from its static registration
// (type ids 0..15).
void RegisterRenderNodeTypeCallbacks(uint32_t typeId, RenderNodePrepareFunc* prepareOnMainThread,
                                     RenderNodePrepareFunc* prepareInJob,
                                     RenderNodeCreatePrepareDataFunc* createPrepareData = nullptr,
                                     RenderNodeDestroyPrepareDataFunc* destroyPrepareData = nullptr);
const RenderNodeTypeCallbacks& GetRenderNodeTypeCallbacks(uint32_t typeId);

// Null when there is nothing to fill (no visible entries and no extra nodes). The job waits in the
// batch for its kick.
RenderNodeQueuePrepareContext* PrepareRenderNodeQueue(RenderNodeQueue& queue, const RenderNodeVisibleList* lists,
                                                      const RenderNodeListSceneData* sceneData, int listCount,
                                                      const LODCameraResult* lodData, int extraNodeCount,
                                                      uint32_t flags, JobBatch& batch);
// Main thread. True when the node count differs from the one at the start; false for null.
bool FinishRenderNodeQueue(RenderNodeQueuePrepareContext* context, RenderNodeProvider* const* providers,
                           int providerCount, JobBatch& batch);
// Both halves for one camera.
bool PrepareRenderNodes(const RenderNodeCullResults& cullResults, uint32_t flags, RenderNodeQueue& queue);

// For a type's PrepareInJob: the entry at the cursor is filled on the main thread later.
void DeferRenderNodeToMainThread(RenderNodePrepareRow& row);
// The fills used for types without callbacks of their own: the job defers every entry not
// pending removal; the main thread calls each renderer's AddAsRenderNode.
void DefaultPrepareInJob(RenderNodePrepareRow& row);
void DefaultPrepareOnMainThread(RenderNodePrepareRow& row);
