#pragma once
// CullResults: what one camera cull fills and the camera's render reads: the cull's job fences,
// its scene culling parameters, the visible index lists, the visible renderers by type, those
// that want "OnWillRenderObject", and the LOD selection. When drawing starts it builds one
// reference-counted SharedRenderData record, which work outliving the camera's render (the
// render thread's replay) keeps alive.
//
//   CullResults results;                 // on the camera render's stack
//   ... cull into it ...
//   SharedRenderData& shared = results.GetOrCreateSharedRenderData();
//   ... draw from shared ...
//   // ~CullResults waits for every fence and frees all culling memory
//
// Main thread only: jobs write into it only between scheduling and the fence the main thread
// waits for before reading.
#include <atomic>
#include <cstdint>
#include "Runtime/2D/Sorting/SortingGroupManager.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/Culling/PerObjectReflectionProbeCulling.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/RendererVisibilityListeners.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobTypes.h"

class BaseRenderer;
class RenderNodeQueue;
class Shader;
struct RenderNode;
struct ShadowCullData;
class ShadowCasterCullJob;

// A light whose shadows are rendered this frame: its shadow casters' visibility and the fence of
// their culling. The caster culling job (owned by the cull results; null until scheduled) holds
// the casters per scene node list.
struct BatchRendererGroupCullingData;

struct ShadowedLight
{
    int32_t activeLightIndex = -1;
    VisibilityOutput visibilityOutput{nullptr, 0, 0, nullptr};
    JobFence fence;
    void* occlusionVisibility = nullptr;
    ShadowCasterCullJob* casterCulling = nullptr;
    // The batch renderer groups' culling against the light's planes (null without groups).
    BatchRendererGroupCullingData* batchRendererGroupCulling = nullptr;
};

struct SharedRenderData
{
    MemLabelId memoryLabel;
    std::atomic<int> referenceCount;
    // Every visible renderer, lists in table order and each list ascending: what render-node
    // preparation turns into the frame's render nodes.
    dynamic_array<BaseRenderer*> visibleRenderers;
    // A copy of the cull's active lights; each record holds its own reference.
    dynamic_array<ActiveLight> activeLightArray;
    ActiveLights activeLights;
    dynamic_array<VisibleReflectionProbe> visibleReflectionProbes;
    PerObjectCullingResults perObjectResults;
    // The top-level sorting groups' records (centre, extents, sort key), indexed by a node's
    // sorting-group word >> 12.
    dynamic_array<SortingGroupSortRecord> sortingGroupRecords;
    // The frame's render nodes of the visible entries, in list order (owned; null until made).
    RenderNodeQueue* nodeQueue = nullptr;

    explicit SharedRenderData(MemLabelId label);
    // Waits for the per-object jobs, then drops the light references.
    ~SharedRenderData();
    SharedRenderData(const SharedRenderData&) = delete;
    SharedRenderData& operator=(const SharedRenderData&) = delete;
    void AddReference() { referenceCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys and frees the record when the count reaches zero.
    void Release();
};


class CullResults
{
public:
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // Waits for and clears every fence, in dependency order.
    void SyncAllFences();
    // Built on the first call: the visible renderers and their render nodes, then a copy of the
    // active lights (after the lights-ready fence) and of the visible reflection probes.
    SharedRenderData& GetOrCreateSharedRenderData();
    void ReleaseSharedRenderData();
    // Schedules per-object light and reflection-probe culling over the render nodes prepared from
    // the shared render data (nothing when per-object culling is off). The nodes must outlive the
    // record's per-object fences.
    void SchedulePerObjectCulling(const RenderNode* nodes, uint32_t nodeCount);

    JobFence occlusionFence;
    JobFence sceneCullingFence;
    JobFence lightsReadyFence;
    JobFence lightCullingFence;
    VisibilityOutput visibilityOutput;
    JobFence collectionFence;
    dynamic_array<BaseRenderer*> willRenderRenderers;
    dynamic_array<BaseRenderer*> visibleRenderersByType[kRendererVisibilityTypeCount];
    // Their instance IDs, list by list: scripts run between the cull and the render's use of the
    // lists, and a renderer they destroy must leave the lists first.
    dynamic_array<int32_t> visibleRendererIDsByType[kRendererVisibilityTypeCount];
    // The view of activeLightArray, complete once the lights-ready fence has.
    ActiveLights activeLights;
    dynamic_array<ActiveLight> activeLightArray;
    // One casts-shadows byte per gathered local light.
    dynamic_array<uint8_t> lightShadowBytes;
    dynamic_array<ShadowedLight> shadowedLights;
    JobFence probesReadyFence;
    JobFence probeCullingFence;
    dynamic_array<VisibleReflectionProbe> visibleReflectionProbes;
    SceneCullingParameters sceneCullingParameters;
    dynamic_array<LODSelection> lodSelection;
    // The batch renderer groups' culling of this cull (one reference held); null without groups.
    BatchRendererGroupCullingData* batchRendererGroupCulling = nullptr;
    JobFence shadowPreparationFence;
    // Null when lights are not culled.
    ShadowCullData* shadowCullData;
    Shader* replacementShader;
    int replacementTag;
    // Identity permutations over the active lights and the selected reflection probes.
    dynamic_array<int32_t> lightIndexList;
    dynamic_array<int32_t> probeIndexList;
    uint8_t cullingDone;
    // Set while the cull holds the renderer scene in pending mode; the destructor lets it go and
    // applies what scripts queued meanwhile.
    bool holdsScenePendingMode;
    SharedRenderData* sharedRenderData;

private:
    void PrepareSharedRenderNodes(int listCount, const CullingNodeList* nodeLists);
};

// A buffer of `count` entries (TempJobAlloc, 16-byte aligned), size 0, capacity count.
void AllocateIndexList(IndexList& list, uint32_t count);
void FreeIndexList(IndexList& list);
// `count` zero-filled lists, each with room for its node list's nodes.
void AllocateIndexLists(const CullingNodeList* nodeLists, int count, VisibilityOutput& output);
void FreeVisibilityOutput(VisibilityOutput& output);

// Hands each non-empty per-type list to its type's listeners.
void InvokeRendererTypeListeners(const dynamic_array<BaseRenderer*>* typeLists,
                                 const ListenerViewParameters& viewParameters);
