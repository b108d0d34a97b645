/*
 * Turns prepared render nodes into short draw records, sorts them in a job and draws them through
 * an asynchronous device command. Each entry allocates an argument that holds a reference on the
 * shared render data, copies the settings the jobs need into it, fills its draws on the calling
 * thread and hands it to RunDepthReplacementPass, which deletes it. The records name nodes by
 * index and the jobs look them up again, so the node queue must keep its contents and order until
 * the jobs are done. Depth draws are merged into batches while their state stays the same;
 * replacement draws go out singly, pass by pass. Each job changes keywords in its own copy of the
 * caller's pass context.
 */
#include "Runtime/Camera/RenderLoops/DepthReplacementPasses.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/LODFadeState.h"
#include "Runtime/Camera/RenderLoops/PerObjectPropertyCaches.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopMarkers.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderLoops/ReplacementSubShader.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/Shadows/ShadowKeywords.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
ProfilerMarker s_DepthPassJobMarker(kProfilerCategoryRender, "DepthPass.Job");
ProfilerMarker s_ReplacementPassJobMarker(kProfilerCategoryRender, "ReplacementPass.Job");
BuiltinVectorSlot s_DepthPassShadowBias("tevra_LightShadowBias");
BuiltinVectorSlot s_DepthPassWorldTransformParams("tevra_WorldTransformParams");

// The devices of this build run an asynchronous command's jobs one after another.
constexpr int kDepthPassDeviceJobs = 1;
// A further job becomes worthwhile with each full 256 draws; CountDepthPassJobs still caps the
// number at what the device takes.
constexpr uint32_t kDepthPassDrawsPerJob = 256;
constexpr int kDepthPassLODCrossfadeKeyword = 24;
// The two flags sit above the low 15 bits, which hold the sub-shader index in
// DepthPassDrawState::subShaderWord. A new flag must stay clear of the 0x7FFF mask used there.
constexpr uint32_t kDepthPassStateNegativeScale = 1u << 15;
constexpr uint32_t kDepthPassStateLODCrossFade = 1u << 16;

bool DepthPassNodeIsShadowsOnly(const RenderNode& node)
{
    // A two-bit field at bits 6 and 7, of which the value 3 alone counts: flags 0xC0 give 3 and
    // match, 0x80 gives 2 and does not.
    return ((node.rendererData.rendererFlags >> 6) & 3u) == 3u;
}

bool DepthPassNodeIsStaticallyBatched(const RenderNode& node)
{
    // A node outside a static batch has a sub-mesh count of zero; the sort key then ignores the
    // mesh in its batch bits.
    return node.rendererData.staticBatchInfo.subMeshCount != 0;
}

bool DepthPassNodeNegativeScale(const RenderNode& node)
{
    // Mirrored nodes need a different world transform parameter, so this also splits batches in
    // the depth job.
    return (node.transformInfo.transformType & kTransformOddNegativeScale) != 0;
}

bool DepthPassNodeCrossFades(const RenderNode& node)
{
    return node.lodFadeMode == 2 || node.lodFadeMode == 3;
}

// Applies just the third row of the matrix, as the other view coordinates are not needed for
// sorting. With a third row of (0, 0, -1, 10) the point (4, 7, 3) gives -3 + 10 = 7.
float DepthPassViewDepth(const Matrix4x4f& m, const Vector3f& p)
{
    return m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
}

const SharedMaterialData* DepthPassSlotMaterial(const RenderNode& node, int slot)
{
    if (node.materials == nullptr || slot < 0 || slot >= node.materialCount)
        return nullptr;
    const SharedMaterialData* material = node.materials[slot].sharedMaterialData;
    return material != nullptr && material->shader != nullptr ? material : nullptr;
}

// The slot must already have passed DepthPassSlotMaterial, because the materials array is indexed
// here without a check.
int DepthPassSlotQueue(const RenderNode& node, int slot, const Shader& shader)
{
    const int32_t custom = node.materials[slot].customRenderQueue;
    // Zero is a valid custom queue; a negative value means that none is set.
    if (custom >= 0)
        return custom;
    const ShaderImpl* runtime = shader.GetRuntimeShader();
    // Without a runtime shader the queue counts as 2000, which is within the opaque range, so the
    // slot is not dropped for its queue.
    return runtime != nullptr ? runtime->GetSubShaderRenderQueue(runtime->GetActiveSubShaderIndex()) : 2000;
}

// Appends at most one record for a slot. The tests run in this order because each needs the one
// before: the material for the queue and the sub-shader choice, and the sub-shader for the pass
// lookup.
void AddDepthPassDraw(const RenderNode& node, uint32_t nodeIndex, int slot, float depth, const Shader* replacement,
                      int32_t tag, dynamic_array<DepthPassDraw>& draws)
{
    const SharedMaterialData* material = DepthPassSlotMaterial(node, slot);
    if (material == nullptr)
        return;
    // The material shader's queue decides, also under a replacement shader.
    if (DepthPassSlotQueue(node, slot, *material->shader) > kLastOpaqueRenderQueue)
        return;
    const int subShader = SelectReplacementSubShader(*material->shader, replacement, tag, *material);
    if (subShader < 0)
        return;
    // The sub-shader index belongs to the shader that draws, so the pass lookup and the record
    // must both use this shader and not the material's when a replacement is given.
    const Shader* drawing = replacement != nullptr ? replacement : material->shader;
    // Only the existence of a pass matters here. The index is dropped, and DepthPassJob repeats
    // the lookup from the recorded shader and sub-shader.
    uint32_t passIndex = 0;
    if (drawing->GetShadowCasterPassToUse(subShader, passIndex) == nullptr)
        return;
    DepthPassDraw draw;
    draw.sortKey = ComputeDepthPassSortKey(material->materialID, node.meshWord,
                                           node.rendererData.staticBatchInfo.firstSubMesh,
                                           DepthPassNodeIsStaticallyBatched(node), depth, subShader);
    draw.nodeIndex = nodeIndex;
    draw.subShaderIndex = subShader;
    draw.shader = drawing;
    draw.materialSlot = slot;
    draws.push_back(draw);
}

// Differs from AddDepthPassDraw in testing neither the queue nor for a shadow caster pass: a slot
// is recorded as soon as a sub-shader is found for it.
void AddReplacementPassDraw(const RenderNode& node, uint32_t nodeIndex, int slot, float depth,
                            const Shader& replacement, int32_t tag, dynamic_array<ReplacementPassDraw>& draws)
{
    const SharedMaterialData* material = DepthPassSlotMaterial(node, slot);
    if (material == nullptr)
        return;
    const int subShader = SelectReplacementSubShader(*material->shader, &replacement, tag, *material);
    if (subShader < 0)
        return;
    ReplacementPassDraw draw;
    draw.sortKey = ComputeDepthPassSortKey(material->materialID, node.meshWord,
                                           node.rendererData.staticBatchInfo.firstSubMesh,
                                           DepthPassNodeIsStaticallyBatched(node), depth, subShader);
    draw.nodeIndex = nodeIndex;
    draw.subShaderIndex = subShader;
    draw.shader = &replacement;
    draw.materialSlot = slot;
    // The node's ordering values are copied into the record so that the sort can run on the
    // records alone, without reaching into the node queue.
    draw.sortingKey = node.rendererData.sortingKey;
    draw.sortingGroup = node.rendererData.sortingGroupData;
    draw.priority = uint16_t(node.rendererData.rendererPriority);
    draws.push_back(draw);
}

// The argument both kinds of job share: the pass's node queue and settings and its draws. Holds
// a reference on the shared render data until it goes.
template <class Draw>
struct DepthReplacementPassArg : GfxDeviceAsyncArg
{
    explicit DepthReplacementPassArg(SharedRenderData& shared) : sharedRenderData(&shared)
    {
        // Paired with the Release in the destructor. The reference keeps the shared data, and with
        // it the node queue the jobs read, alive for as long as the argument exists.
        shared.AddReference();
    }
    ~DepthReplacementPassArg() { sharedRenderData->Release(); }
    // A member-wise copy would take no reference of its own, yet its destructor would release one,
    // so copying is ruled out.
    DepthReplacementPassArg(const DepthReplacementPassArg&) = delete;
    DepthReplacementPassArg& operator=(const DepthReplacementPassArg&) = delete;

    SharedRenderData* sharedRenderData;
    // Filled before the sort is scheduled, reordered in place by the sort job and only read by the
    // drawing jobs.
    dynamic_array<Draw> draws{kMemTempJobAlloc};
    Matrix4x4f worldToCamera;
    // Set by the depth entries alone; the replacement job does not read it.
    int shadowProjection = 1;
    bool dynamicBatching = false;
};

// What one drawing job has to itself: its pass context and its range [firstDraw, firstDraw +
// drawCount) of the sorted draws.
struct DepthReplacementPassScratch : GfxDeviceAsyncScratch
{
    DepthReplacementPassScratch() : GfxDeviceAsyncScratch(kMemTempJobAlloc) {}
    ShaderPassContext passContext;
    uint32_t firstDraw = 0;
    uint32_t drawCount = 0;
};

// This overload and the next let the job template below pick the right order from the type of the
// records.
void SortDepthReplacementDraws(dynamic_array<DepthPassDraw>& draws)
{
    SortDepthPassDraws(draws);
}

void SortDepthReplacementDraws(dynamic_array<ReplacementPassDraw>& draws)
{
    SortReplacementPassDraws(draws);
}

template <class Draw>
void SortDepthReplacementJob(void* userData)
{
    // The cast has to name the same Draw type the argument was created with, since userData
    // carries no type; RunDepthReplacementPass makes both from one template parameter.
    SortDepthReplacementDraws(static_cast<DepthReplacementPassArg<Draw>*>(userData)->draws);
}

// All that must match for a draw to go on under the pass applied last. If a new per-draw setting
// is made between Flush and ApplyPass in DepthPassJob, it belongs in here too, or draws with
// different values could share a batch.
struct DepthPassDrawState
{
    const SharedMaterialData* material = nullptr;
    const Shader* shader = nullptr;
    const ShaderPass* pass = nullptr;
    uint32_t passIndex = 0;
    // The sub-shader index in the low 15 bits, with the negative scale and cross-fade flags above
    // it.
    uint32_t subShaderWord = 0;

    bool operator==(const DepthPassDrawState& other) const
    {
        return material == other.material && shader == other.shader && pass == other.pass &&
               passIndex == other.passIndex && subShaderWord == other.subShaderWord;
    }
};

// Walks its range of sorted draws and keeps a pending batch. A draw either joins that batch or has
// it flushed, sets up its own state and starts the next one.
void DepthPassJob(GfxDeviceAsyncScratch* baseScratch, const GfxDeviceAsyncArg* baseArg)
{
    DepthReplacementPassScratch& scratch = *static_cast<DepthReplacementPassScratch*>(baseScratch);
    const DepthReplacementPassArg<DepthPassDraw>& arg =
        *static_cast<const DepthReplacementPassArg<DepthPassDraw>*>(baseArg);
    RenderLoopMarkerScope marker(s_DepthPassJobMarker);
    GfxDevice& device = *scratch.device;
    RenderNodeQueue& queue = *arg.sharedRenderData->nodeQueue;
    ShaderPassContext& pass = scratch.passContext;
    RenderNodeBatcher batcher(queue, arg.dynamicBatching, true, false);
    LODFadeState lodFade;
    lodFade.Init(device, &batcher, false);
    device.SetViewMatrix(arg.worldToCamera);
    // The shadow caster pass is used here for the camera's depth, so its bias is zeroed to leave
    // the positions where they are.
    s_DepthPassShadowBias.Set(device, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    SetLightShadowKeywords(pass.keywords, kLightDirectional, 1, arg.shadowProjection, false, true);

    DepthPassDrawState previous;
    // Stays false until a pass has been applied, so the first draw cannot join a batch that has no
    // state behind it.
    bool hasPrevious = false;
    // The end is clamped to the number of draws, so a range reaching past the array stops at its
    // last record.
    const uint32_t end = std::min<uint32_t>(scratch.firstDraw + scratch.drawCount, uint32_t(arg.draws.size()));
    for (uint32_t d = scratch.firstDraw; d < end; ++d)
    {
        const DepthPassDraw& draw = arg.draws[d];
        const RenderNode& node = queue.GetNode(draw.nodeIndex);
        const SharedMaterialData* material = DepthPassSlotMaterial(node, draw.materialSlot);
        // A skipped draw leaves both the pending batch and the previous state untouched, so the
        // draw after it can still join.
        if (material == nullptr)
            continue;
        DepthPassDrawState state;
        state.material = material;
        state.shader = draw.shader;
        state.pass = draw.shader->GetShadowCasterPassToUse(draw.subShaderIndex, state.passIndex);
        if (state.pass == nullptr)
            continue;
        const bool negativeScale = DepthPassNodeNegativeScale(node);
        const bool crossFade = DepthPassNodeCrossFades(node);
        // For example, sub-shader 2 with a negative scale gives 0x8002, and with a cross fade as
        // well 0x18002. Draws that differ in either flag compare unequal and get a new batch.
        state.subShaderWord = (uint32_t(draw.subShaderIndex) & 0x7FFFu) |
                              (negativeScale ? kDepthPassStateNegativeScale : 0u) |
                              (crossFade ? kDepthPassStateLODCrossFade : 0u);
        lodFade.Set(node.lodFade, node.lodFadeMode);
        const int subMesh = GetRenderNodeSlotSubMesh(node, draw.materialSlot);
        // The batcher is asked only when the state matches. Joining skips the keyword, parameter
        // and pass setup below, which is valid only because nothing covered by the state has
        // changed since it was last done.
        if (hasPrevious && state == previous &&
            batcher.CanJoinBatch(draw.nodeIndex, draw.materialSlot) == kRenderNodeBatchJoins &&
            batcher.FitsPendingBatch(draw.nodeIndex))
        {
            batcher.Add(draw.nodeIndex, subMesh, draw.materialSlot);
            continue;
        }
        // The nodes waiting in the batch belong to the old state, so they must be drawn before the
        // keyword, the transform parameter or the pass changes.
        batcher.Flush();
        // Has to be settled before ApplyPass, which is given this context. Disabling matters as
        // much as enabling, since the keyword would otherwise carry over from an earlier
        // cross-fading draw.
        if (crossFade)
            pass.keywords.Enable(kDepthPassLODCrossfadeKeyword);
        else
            pass.keywords.Disable(kDepthPassLODCrossfadeKeyword);
        s_DepthPassWorldTransformParams.Set(device, Vector4f(0.0f, 0.0f, 0.0f, negativeScale ? -1.0f : 1.0f));
        batcher.ApplyPass(pass, *material, draw.shader, *const_cast<ShaderPass*>(state.pass), int(state.passIndex),
                          uint32_t(node.nodeFlags), false);
        previous = state;
        hasPrevious = true;
        batcher.Add(draw.nodeIndex, subMesh, draw.materialSlot);
    }
    // Inside the loop a batch is flushed only when a later draw cannot join it, so the last one is
    // still pending here.
    batcher.Flush();
    pass.keywords.Disable(kInstancingOnKeyword);
    pass.keywords.Disable(kProceduralInstancingOnKeyword);
}

// Unlike the depth job this one keeps no previous state and merges nothing: each record sets its
// own fade and transform parameter and then draws its passes.
void ReplacementPassJob(GfxDeviceAsyncScratch* baseScratch, const GfxDeviceAsyncArg* baseArg)
{
    DepthReplacementPassScratch& scratch = *static_cast<DepthReplacementPassScratch*>(baseScratch);
    const DepthReplacementPassArg<ReplacementPassDraw>& arg =
        *static_cast<const DepthReplacementPassArg<ReplacementPassDraw>*>(baseArg);
    RenderLoopMarkerScope marker(s_ReplacementPassJobMarker);
    GfxDevice& device = *scratch.device;
    RenderNodeQueue& queue = *arg.sharedRenderData->nodeQueue;
    ShaderPassContext& pass = scratch.passContext;
    RenderNodeBatcher batcher(queue, arg.dynamicBatching, false, false);
    LODFadeState lodFade;
    lodFade.Init(device, &batcher, false);
    device.SetViewMatrix(arg.worldToCamera);
    const uint32_t end = std::min<uint32_t>(scratch.firstDraw + scratch.drawCount, uint32_t(arg.draws.size()));
    for (uint32_t d = scratch.firstDraw; d < end; ++d)
    {
        const ReplacementPassDraw& draw = arg.draws[d];
        const RenderNode& node = queue.GetNode(draw.nodeIndex);
        const SharedMaterialData* material = DepthPassSlotMaterial(node, draw.materialSlot);
        const ShaderImpl* runtime = draw.shader->GetRuntimeShader();
        // Only the upper bound of the sub-shader index is tested, since negative ones were dropped
        // when the draws were built.
        if (material == nullptr || runtime == nullptr || draw.subShaderIndex >= runtime->GetSubShaderCount())
            continue;
        lodFade.Set(node.lodFade, node.lodFadeMode);
        s_DepthPassWorldTransformParams.Set(device,
                                            Vector4f(0.0f, 0.0f, 0.0f, DepthPassNodeNegativeScale(node) ? -1.0f : 1.0f));
        const SubShader& subShader = runtime->GetSubShader(draw.subShaderIndex);
        const int subMesh = GetRenderNodeSlotSubMesh(node, draw.materialSlot);
        // A node's slot is drawn with all its passes, in their order in the sub-shader, before the
        // next record begins.
        for (int p = 0; p < subShader.GetPassCount(); ++p)
            batcher.DrawSingle(pass, *material, draw.shader, *subShader.GetPass(p), p, draw.nodeIndex, subMesh,
                               draw.materialSlot, uint32_t(node.nodeFlags));
    }
    pass.keywords.Disable(kInstancingOnKeyword);
    pass.keywords.Disable(kProceduralInstancingOnKeyword);
}

// Sorts the draws in a job, cuts them into the device's jobs and runs those after the sort; the
// argument goes once every job has run.
template <class Draw>
void RunDepthReplacementPass(DepthReplacementPassArg<Draw>* arg, GfxDeviceAsyncFunc job,
                             ShaderPassContext& passContext)
{
    // Takes over the argument and deletes it on both ways out, so callers must not touch it after
    // the call. Draws can be empty even with nodes present, when no slot qualified.
    if (!IsGfxDevice() || arg->draws.empty())
    {
        TEVRA_DELETE(arg, kMemTempJobAlloc);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    JobFence sortFence;
    ScheduleJob(sortFence, &SortDepthReplacementJob<Draw>, arg);
    // The sort job may already be running, but it only reorders the records in place, so their
    // count can be read here.
    const uint32_t drawCount = uint32_t(arg->draws.size());
    const int jobs = CountDepthPassJobs(drawCount, kDepthPassDeviceJobs);
    // Cannot be zero: more than one job needs at least 256 draws. 600 draws in 3 jobs give 200
    // each; with a single job the range is the whole array.
    const uint32_t each = drawCount / uint32_t(jobs);
    dynamic_array<GfxDeviceAsyncScratch*> scratches(kMemTempAlloc);
    for (int j = 0; j < jobs; ++j)
    {
        DepthReplacementPassScratch* scratch = TEVRA_NEW(DepthReplacementPassScratch, kMemTempJobAlloc)();
        // Each job switches keywords while it draws, so it gets a copy; the caller's context and
        // those of other jobs are not affected.
        scratch->passContext.CopyFrom(passContext);
        scratch->firstDraw = uint32_t(j) * each;
        // The last job takes whatever the division left over: 700 draws in 3 jobs are cut into
        // 233, 233 and 234.
        scratch->drawCount = j + 1 == jobs ? drawCount - scratch->firstDraw : each;
        // The device drops one reference after running the job, this function the other.
        scratch->AddRef();
        scratches.push_back(scratch);
    }
    // The sort fence is passed along because the ranges only mean something once the records are
    // in their final order.
    device.ExecuteAsync(int(scratches.size()), job, scratches.data(), arg, sortFence);
    SyncFence(sortFence);
    for (GfxDeviceAsyncScratch* scratch : scratches)
        scratch->Release();
    TEVRA_DELETE(arg, kMemTempJobAlloc);
}

bool DepthPassDynamicBatching(bool disable)
{
    const BuildSettings* build = GetBuildSettingsPtr();
    // Batching stays off when the build settings are not available, as well as when the caller or
    // the settings turn it off.
    return !disable && build != nullptr && build->enableDynamicBatching;
}

int DepthPassShadowProjection()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Read on the calling thread and stored in the argument, so the job works with the value from
    // when the pass was set up. Without quality settings it falls back to 1.
    return quality != nullptr ? quality->GetCurrent().shadowProjection : 1;
}

bool DepthPassHasNodes(const SharedRenderData& shared)
{
    return shared.nodeQueue != nullptr && shared.nodeQueue->GetNodeCount() != 0;
}
} // namespace

// The sub-shader fills the top 8 bits, so draws of one sub-shader stay together; 14 bits of batch
// and 10 of depth follow. Example: material 10, mesh 0x12, first sub-mesh 0, not batched, depth
// 1.0 and sub-shader 0 give the low word 0x05000012 and the high word 0x00FFFCFE.
uint64_t ComputeDepthPassSortKey(int32_t materialID, int32_t meshKey, uint16_t firstSubMesh, bool staticallyBatched,
                                 float depth, int32_t subShader)
{
    const uint32_t k = uint32_t(meshKey);
    const uint32_t low = ((uint32_t(materialID) >> 1) << 24) | (k & 0xFFFFu) | (uint32_t(firstSubMesh) << 16);
    uint32_t depthBits;
    // Copies the bits of the float without converting its value; the shift below needs the raw
    // pattern.
    std::memcpy(&depthBits, &depth, sizeof(depthBits));
    // All ones for unbatched nodes, so these share one batch value and are next ordered by depth,
    // while the nodes of a static batch stay together by mesh.
    const uint32_t batch = staticallyBatched ? k : 0xFFFFFFFFu;
    // The shift by 22 keeps the sign, the exponent and one mantissa bit, so depth is coarse: 1.0
    // and 1.4 both give 254, 1.5 gives 255 and 2.0 gives 256. Draws within such a step are then
    // grouped by the low word.
    const uint32_t high = ((batch << 10) & 0xFFFFFFu) | (depthBits >> 22) | (uint32_t(subShader) << 24);
    return (uint64_t(high) << 32) | low;
}

void BuildDepthPassDrawsForAllNodes(const RenderNodeQueue& queue, const Matrix4x4f& worldToCamera,
                                    const Shader* replacement, int32_t replacementTag,
                                    dynamic_array<DepthPassDraw>& draws)
{
    for (uint32_t n = 0; n < queue.GetNodeCount(); ++n)
    {
        const RenderNode& node = queue.GetNode(n);
        if (DepthPassNodeIsShadowsOnly(node) || node.materials == nullptr || node.materialCount <= 0)
            continue;
        // One depth per node, taken at the centre of its bounds and shared by all its slots.
        const float depth = DepthPassViewDepth(worldToCamera, node.transformInfo.worldAABB.m_Center);
        for (int slot = 0; slot < node.materialCount; ++slot)
            AddDepthPassDraw(node, n, slot, depth, replacement, replacementTag, draws);
    }
}

void BuildDepthPassDrawsForItems(const RenderNodeQueue& queue, const dynamic_array<RenderLoopItem>& items,
                                 const Shader* replacement, int32_t replacementTag,
                                 dynamic_array<DepthPassDraw>& draws)
{
    for (const RenderLoopItem& item : items)
    {
        // Items carry an index into the queue from elsewhere, so one beyond its nodes is skipped.
        // A bad material slot is caught later by DepthPassSlotMaterial.
        if (item.nodeIndex >= queue.GetNodeCount())
            continue;
        // An item stands for a single slot and brings its own sort distance, which takes the place
        // of the view depth; that is why this walk needs no camera matrix.
        AddDepthPassDraw(queue.GetNode(item.nodeIndex), item.nodeIndex, item.GetMaterialSlot(), item.sortDistance,
                         replacement, replacementTag, draws);
    }
}

void BuildReplacementPassDrawsForAllNodes(const RenderNodeQueue& queue, const Matrix4x4f& worldToCamera,
                                          const Shader& replacement, int32_t tag,
                                          dynamic_array<ReplacementPassDraw>& draws)
{
    for (uint32_t n = 0; n < queue.GetNodeCount(); ++n)
    {
        const RenderNode& node = queue.GetNode(n);
        if (node.materials == nullptr || node.materialCount <= 0)
            continue;
        // Computed as in the depth walk, so both passes build their keys from the same measure.
        const float depth = DepthPassViewDepth(worldToCamera, node.transformInfo.worldAABB.m_Center);
        for (int slot = 0; slot < node.materialCount; ++slot)
            AddReplacementPassDraw(node, n, slot, depth, replacement, tag, draws);
    }
}

void BuildReplacementPassDrawsForItems(const RenderNodeQueue& queue, const dynamic_array<RenderLoopItem>& items,
                                       const Shader& replacement, int32_t tag,
                                       dynamic_array<ReplacementPassDraw>& draws)
{
    for (const RenderLoopItem& item : items)
    {
        if (item.nodeIndex >= queue.GetNodeCount())
            continue;
        // The item's sort distance serves as the depth, and its slot is the only one of the node
        // that this item adds.
        AddReplacementPassDraw(queue.GetNode(item.nodeIndex), item.nodeIndex, item.GetMaterialSlot(),
                               item.sortDistance, replacement, tag, draws);
    }
}

void SortDepthPassDraws(dynamic_array<DepthPassDraw>& draws)
{
    // std::sort is not stable, so records equal in key and slot, such as two nodes with the same
    // mesh and material at a similar depth, may end up in any order.
    std::sort(draws.begin(), draws.end(), [](const DepthPassDraw& a, const DepthPassDraw& b) {
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey;
        return a.materialSlot < b.materialSlot;
    });
}

void SortReplacementPassDraws(dynamic_array<ReplacementPassDraw>& draws)
{
    std::sort(draws.begin(), draws.end(), [](const ReplacementPassDraw& a, const ReplacementPassDraw& b) {
        // The node's sorting key outranks the packed key, so state grouping happens only among
        // nodes with equal sorting keys.
        if (a.sortingKey != b.sortingKey)
            return a.sortingKey < b.sortingKey;
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey;
        return a.priority > b.priority;
    });
}

int CountDepthPassJobs(uint32_t drawCount, int deviceJobs)
{
    // Adding one gives a small pass its job: 255 draws yield 1, 256 yield 2 and 600 yield 3.
    const uint32_t byDraws = drawCount / kDepthPassDrawsPerJob + 1;
    // A device count of zero or less is raised to 1 before the cast to unsigned, where a negative
    // number would turn into a huge one.
    return int(std::max<uint32_t>(1, std::min<uint32_t>(uint32_t(std::max(deviceJobs, 1)), byDraws)));
}

void RenderDepthPassForItems(const dynamic_array<RenderLoopItem>& items, SharedRenderData& shared,
                             const Shader* replacement, int32_t replacementTag, bool disableDynamicBatching,
                             const Matrix4x4f& worldToCamera, ShaderPassContext& passContext)
{
    // Tested before the argument is made, so an early return has no reference to give back and
    // nothing to delete.
    if (items.empty() || shared.nodeQueue == nullptr)
        return;
    // The argument belongs to this function until RunDepthReplacementPass takes it over; a return
    // added in between would have to delete it.
    auto* arg = TEVRA_NEW(DepthReplacementPassArg<DepthPassDraw>, kMemTempJobAlloc)(shared);
    arg->worldToCamera = worldToCamera;
    arg->shadowProjection = DepthPassShadowProjection();
    arg->dynamicBatching = DepthPassDynamicBatching(disableDynamicBatching);
    BuildDepthPassDrawsForItems(*shared.nodeQueue, items, replacement, replacementTag, arg->draws);
    RunDepthReplacementPass(arg, &DepthPassJob, passContext);
}

void RenderDepthPassForAllNodes(SharedRenderData& shared, const Shader* replacement, int32_t replacementTag,
                                bool disableDynamicBatching, const Matrix4x4f& worldToCamera,
                                ShaderPassContext& passContext)
{
    if (!DepthPassHasNodes(shared))
        return;
    auto* arg = TEVRA_NEW(DepthReplacementPassArg<DepthPassDraw>, kMemTempJobAlloc)(shared);
    arg->worldToCamera = worldToCamera;
    arg->shadowProjection = DepthPassShadowProjection();
    arg->dynamicBatching = DepthPassDynamicBatching(disableDynamicBatching);
    // The same matrix that the job sets as its view gives the depths for sorting.
    BuildDepthPassDrawsForAllNodes(*shared.nodeQueue, worldToCamera, replacement, replacementTag, arg->draws);
    RunDepthReplacementPass(arg, &DepthPassJob, passContext);
}

void RenderReplacementPassForItems(const dynamic_array<RenderLoopItem>& items, SharedRenderData& shared,
                                   const Shader& replacement, const char* tagName, const Matrix4x4f& worldToCamera,
                                   ShaderPassContext& passContext)
{
    if (items.empty() || shared.nodeQueue == nullptr)
        return;
    // A missing name is replaced so that the tag lookup is not handed a null pointer.
    const int32_t tag = ShaderTags::GetTagID(tagName != nullptr ? tagName : "");
    auto* arg = TEVRA_NEW(DepthReplacementPassArg<ReplacementPassDraw>, kMemTempJobAlloc)(shared);
    arg->worldToCamera = worldToCamera;
    // This entry has no switch against dynamic batching, so the build setting alone decides.
    arg->dynamicBatching = DepthPassDynamicBatching(false);
    BuildReplacementPassDrawsForItems(*shared.nodeQueue, items, replacement, tag, arg->draws);
    RunDepthReplacementPass(arg, &ReplacementPassJob, passContext);
}

void RenderReplacementPassForAllNodes(SharedRenderData& shared, const Shader& replacement, const char* tagName,
                                      const Matrix4x4f& worldToCamera, ShaderPassContext& passContext)
{
    if (!DepthPassHasNodes(shared))
        return;
    const int32_t tag = ShaderTags::GetTagID(tagName != nullptr ? tagName : "");
    auto* arg = TEVRA_NEW(DepthReplacementPassArg<ReplacementPassDraw>, kMemTempJobAlloc)(shared);
    arg->worldToCamera = worldToCamera;
    arg->dynamicBatching = DepthPassDynamicBatching(false);
    // Must be complete before the next call, which schedules the sort on these draws.
    BuildReplacementPassDrawsForAllNodes(*shared.nodeQueue, worldToCamera, replacement, tag, arg->draws);
    RunDepthReplacementPass(arg, &ReplacementPassJob, passContext);
}
