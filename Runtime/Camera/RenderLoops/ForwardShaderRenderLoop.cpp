#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoopMarkers.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
ProfilerMarker s_OpaqueRenderMarker(kProfilerCategoryRender, "RenderForwardOpaque.Render");
ProfilerMarker s_AlphaRenderMarker(kProfilerCategoryRender, "RenderForwardAlpha.Render");

// The devices of this build run an asynchronous command's chunks one after another on the
// calling thread: one job, and at least this many entries in each.
constexpr int kForwardRenderJobCount = 1;
constexpr uint32_t kMinEntriesPerJob = 128;
constexpr uint16_t kNoBakedLightmap = 0xFFFE;
// Render paths of a runtime shader's sub-shader choice.
constexpr int kSubShaderPathVertex = 0;
constexpr int kSubShaderPathVertexLightmapped = 1;
constexpr int kSubShaderPathForward = 2;

uint32_t LightmapIndexWord(const RenderNode& node)
{
    return uint32_t(node.rendererData.lightmapIndex) | (uint32_t(node.rendererData.lightmapIndexDynamic) << 16);
}

uint32_t DistanceTopByte(float distance)
{
    uint32_t bits;
    std::memcpy(&bits, &distance, sizeof(bits));
    return bits >> 24;
}

bool IsStaticallyBatched(const RenderNode& node)
{
    return node.rendererData.staticBatchInfo.subMeshCount != 0;
}

// The shared tail of both orders: statically batched nodes first and among them by their
// combined mesh; the others by lightmaps, shader, material and mesh, and pass.
struct EntryOrderContext
{
    const ForwardShaderRenderLoop& loop;
    const RenderNodeQueue& queue;

    const RenderLoopItem& Item(const ForwardPassEntry& e) const { return loop.items[e.itemIndex]; }
    const RenderNode& Node(const ForwardPassEntry& e) const { return queue.GetNode(Item(e).nodeIndex); }

    // -1 a first, 1 b first, 0 not decided (both unbatched and equal so far).
    int CompareBatching(const ForwardPassEntry& a, const ForwardPassEntry& b, bool& decided) const
    {
        const RenderNode& na = Node(a);
        const RenderNode& nb = Node(b);
        const bool ba = IsStaticallyBatched(na), bb = IsStaticallyBatched(nb);
        decided = true;
        if (ba != bb)
            return ba ? -1 : 1;
        const RenderLoopItem& ia = Item(a);
        const RenderLoopItem& ib = Item(b);
        if (ba)
        {
            if (ia.materialMeshKey != ib.materialMeshKey)
                return ia.materialMeshKey < ib.materialMeshKey ? -1 : 1;
            if (na.meshWord != nb.meshWord)
                return na.meshWord < nb.meshWord ? -1 : 1;
            if (na.rendererData.staticBatchInfo.firstSubMesh != nb.rendererData.staticBatchInfo.firstSubMesh)
                return na.rendererData.staticBatchInfo.firstSubMesh < nb.rendererData.staticBatchInfo.firstSubMesh ? -1 : 1;
            return 0;
        }
        decided = false;
        const uint32_t la = LightmapIndexWord(na), lb = LightmapIndexWord(nb);
        if (la != lb)
            return la < lb ? -1 : 1;
        const int32_t sa = ia.shader->GetInstanceID(), sb = ib.shader->GetInstanceID();
        if (sa != sb)
            return sa < sb ? -1 : 1;
        if (ia.materialMeshKey != ib.materialMeshKey)
            return ia.materialMeshKey < ib.materialMeshKey ? -1 : 1;
        if (a.GetPassIndex() != b.GetPassIndex())
            return a.GetPassIndex() < b.GetPassIndex() ? -1 : 1;
        return 0;
    }
};

struct OpaqueEntryLess
{
    EntryOrderContext order;
    bool frontToBack;

    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const
    {
        const RenderLoopItem& ia = order.Item(a);
        const RenderLoopItem& ib = order.Item(b);
        if (ia.sortingKey != ib.sortingKey)
            return ia.sortingKey < ib.sortingKey;
        if (ia.renderQueue != ib.renderQueue)
            return ia.renderQueue < ib.renderQueue;
        const bool fa = (a.passWord & kForwardPassFirstOfItem) != 0, fb = (b.passWord & kForwardPassFirstOfItem) != 0;
        if (fa != fb)
            return fa;
        if (frontToBack)
        {
            const uint32_t da = DistanceTopByte(ia.sortDistance), db = DistanceTopByte(ib.sortDistance);
            if (da != db)
                return da < db;
        }
        bool decided = false;
        const int batching = order.CompareBatching(a, b, decided);
        if (batching != 0 || decided)
            return batching < 0;
        if (ia.instancingKey != ib.instancingKey)
            return ia.instancingKey > ib.instancingKey;
        if (ia.sortDistance != ib.sortDistance)
            return ia.sortDistance > ib.sortDistance;
        const int16_t pa = int16_t(order.Node(a).rendererData.rendererPriority);
        const int16_t pb = int16_t(order.Node(b).rendererData.rendererPriority);
        if (pa != pb)
            return pa > pb;
        return a.itemIndex < b.itemIndex;
    }
};

struct TransparentEntryLess
{
    EntryOrderContext order;

    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const
    {
        const RenderLoopItem& ia = order.Item(a);
        const RenderLoopItem& ib = order.Item(b);
        if (ia.sortingKey != ib.sortingKey)
            return ia.sortingKey < ib.sortingKey;
        if (ia.renderQueue != ib.renderQueue)
            return ia.renderQueue < ib.renderQueue;
        if (ia.sortDistance != ib.sortDistance)
            return ia.sortDistance < ib.sortDistance;
        const uint32_t kNoGroup = 0xFFFFF000u;
        if ((ia.sortingGroup < kNoGroup || ib.sortingGroup < kNoGroup) && ia.sortingGroup != ib.sortingGroup)
            return ia.sortingGroup < ib.sortingGroup;
        const int16_t pa = int16_t(order.Node(a).rendererData.rendererPriority);
        const int16_t pb = int16_t(order.Node(b).rendererData.rendererPriority);
        if (pa != pb)
            return pa < pb;
        if (ia.nodeIndex == ib.nodeIndex && ia.materialMeshKey != ib.materialMeshKey && ia.materialSlot != ib.materialSlot)
            return ia.materialSlot < ib.materialSlot;
        const bool fa = (a.passWord & kForwardPassFirstOfItem) != 0, fb = (b.passWord & kForwardPassFirstOfItem) != 0;
        if (fa != fb)
            return fa;
        bool decided = false;
        const int batching = order.CompareBatching(a, b, decided);
        if (batching != 0 || decided)
            return batching < 0;
        return a.itemIndex < b.itemIndex;
    }
};

struct SortJobData
{
    ForwardShaderRenderLoop* loop;
    bool opaque;
    bool frontToBack;
};

void SortEntriesJob(void* userData)
{
    const SortJobData& data = *static_cast<const SortJobData*>(userData);
    SortForwardPassEntries(*data.loop, data.opaque, data.frontToBack);
}

int32_t LightModeTagOf(const ShaderPass& pass)
{
    return FindShaderTag(pass.m_Tags, kTagLightMode);
}
} // namespace

ForwardShaderRenderLoop::ForwardShaderRenderLoop(RenderLoopContext& inContext)
    : memoryLabel(kMemTempJobAlloc),
      context(&inContext),
      items(kMemTempJobAlloc),
      lightSetups(kMemTempJobAlloc),
      entries(kMemTempJobAlloc),
      flags(0),
      vertexLit(false),
      pixelLightCount(0),
      softVegetation(false),
      queueStart(0),
      queueEnd(kLastOpaqueRenderQueue + 1)
{
}

ForwardShaderRenderLoopScratch::ForwardShaderRenderLoopScratch(RenderLoopContext& inContext)
    : GfxDeviceAsyncScratch(kMemTempJobAlloc),
      context(&inContext),
      firstEntry(0),
      endEntry(0),
      firstCustomNode(0),
      queueReached(0),
      queueStart(0),
      queueEnd(0),
      targetWidth(0),
      targetHeight(0),
      lastJob(false),
      notDistanceShadowmask(true)
{
    inContext.AddReference();
}

ForwardShaderRenderLoopScratch::~ForwardShaderRenderLoopScratch()
{
    context->Release();
}

bool AcceptForwardPass(const ShaderPass& pass, int lightMode, bool lightmapped, bool vertexLit,
                       bool hasAdditionalPixelLights, bool softVegetation, const SharedMaterialData* material)
{
    if ((pass.GetFlags() & kPassFlagSoftVegetation) != 0 && !softVegetation)
        return false;
    if (vertexLit)
    {
        if (lightMode != kPassAlways && lightMode != kPassVertex && lightMode != kPassVertexLM)
            return false;
        if ((lightMode == kPassVertex && lightmapped) || (lightMode == kPassVertexLM && !lightmapped))
            return false;
    }
    else
    {
        if (lightMode != kPassAlways && lightMode != kPassForwardBase && lightMode != kPassForwardAdd)
            return false;
        if (lightMode == kPassForwardAdd && !hasAdditionalPixelLights)
            return false;
    }
    if (material != nullptr && !material->disabledPasses.empty())
    {
        const int32_t tag = LightModeTagOf(pass);
        if (tag != 0 && std::find(material->disabledPasses.begin(), material->disabledPasses.end(), tag) !=
                            material->disabledPasses.end())
            return false;
    }
    return true;
}

void BuildForwardPassEntries(ForwardShaderRenderLoop& loop)
{
    const RenderNodeQueue& queue = *loop.context->nodeQueue;
    loop.lightSetups.resize_uninitialized(loop.items.size());
    loop.entries.resize_uninitialized(0);
    loop.entries.reserve(loop.items.size());
    for (uint32_t i = 0; i < loop.items.size(); ++i)
    {
        RenderLoopItem& item = loop.items[i];
        const RenderNode& node = queue.GetNode(item.nodeIndex);
        ForwardLightSetup& setup = loop.lightSetups[i];
        setup = ForwardLightSetup{0, false, false, 0, 0, 0.0f};
        const bool lightmapped = node.rendererData.lightmapIndex < kNoBakedLightmap;
        if (lightmapped)
            setup.flags |= kForwardLightBakedLightmap;
        const ShaderImpl* runtime = item.shader != nullptr ? item.shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
            continue;
        int subShader = item.subShaderIndex;
        bool vertexLitItem = loop.vertexLit;
        if (subShader < 0)
        {
            if (!loop.vertexLit)
                subShader = runtime->GetRenderPathSubShader(kSubShaderPathForward);
            if (subShader < 0)
            {
                subShader = runtime->GetRenderPathSubShader(lightmapped ? kSubShaderPathVertexLightmapped
                                                                        : kSubShaderPathVertex);
                vertexLitItem = true;
            }
            if (subShader < 0)
                continue;
        }
        if (subShader >= runtime->GetSubShaderCount())
            continue;
        item.subShaderIndex = int16_t(subShader);
        if (vertexLitItem)
            setup.flags |= kForwardLightVertexLit;
        const SubShader& sub = runtime->GetSubShader(subShader);
        if (!vertexLitItem)
        {
            if (!sub.m_HasForwardAdd)
                setup.flags |= kForwardLightNoForwardAdd;
            if (sub.m_ForwardBaseOnlyDirectional)
                setup.flags |= kForwardLightDirectionalOnly;
        }
        // The light block: no per-object light lists exist yet, so no additional pixel lights.
        const bool additional = setup.additionalPixelLightCount != 0 && (setup.flags & kForwardLightNoForwardAdd) == 0;
        const int slot = item.GetMaterialSlot();
        const SharedMaterialData* material =
            node.materials != nullptr && slot < node.materialCount ? node.materials[slot].sharedMaterialData : nullptr;
        int accepted = 0;
        for (int p = 0; p < sub.GetPassCount() && accepted < 2; ++p)
        {
            const ShaderPass& pass = *sub.GetPass(p);
            if (AcceptForwardPass(pass, pass.GetPassType(), lightmapped, vertexLitItem, additional, loop.softVegetation,
                                  material))
                ++accepted;
        }
        bool first = true;
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            ShaderPass& pass = *sub.GetPass(p);
            const int mode = pass.GetPassType();
            if (!AcceptForwardPass(pass, mode, lightmapped, vertexLitItem, additional, loop.softVegetation, material))
                continue;
            uint32_t word = uint32_t(p & 0xFF) | (uint32_t(mode & 0xFF) << 8);
            if (first)
                word |= kForwardPassFirstOfItem;
            if (accepted >= 2)
                word |= kForwardPassItemHasTwo;
            if (pass.GetKind() == ShaderPass::kPassGrab)
            {
                word |= kForwardPassGrabDone;
                loop.flags |= kForwardLoopGrabPass;
            }
            first = false;
            loop.entries.push_back(ForwardPassEntry{&pass, i, word});
        }
    }
}

void SortForwardPassEntries(ForwardShaderRenderLoop& loop, bool opaque, bool frontToBack)
{
    const EntryOrderContext order{loop, *loop.context->nodeQueue};
    if (opaque)
        std::sort(loop.entries.begin(), loop.entries.end(), OpaqueEntryLess{order, frontToBack});
    else
        std::sort(loop.entries.begin(), loop.entries.end(), TransparentEntryLess{order});
}

bool UseFrontToBackSorting(int opaqueSortMode)
{
    if (opaqueSortMode == 1)
        return true;
    if (opaqueSortMode == 2)
        return false;
    return !GetGraphicsCaps().hasHiddenSurfaceRemoval;
}

void DoForwardShaderRenderLoop(RenderLoopContext& context, const dynamic_array<RenderLoopItem>& items,
                               CullResults& results, bool opaque, bool disableDynamicBatching, bool clearCamera)
{
    if (context.nodeQueue == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    Camera* camera = context.camera;
    ForwardShaderRenderLoop* loop = TEVRA_NEW(ForwardShaderRenderLoop, kMemTempJobAlloc)(context);
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality != nullptr)
    {
        loop->pixelLightCount = quality->GetCurrent().pixelLightCount;
        loop->softVegetation = quality->GetCurrent().softVegetation;
    }
    // Shadows are drawn by a later stage of the loop: none are collected here.
    loop->items.assign(items.begin(), items.end());
    loop->vertexLit = results.sceneCullingParameters.renderingPath == kRenderPathVertexLit;
    if (loop->vertexLit)
        loop->pixelLightCount = 0;
    loop->queueStart = opaque ? 0 : kLastOpaqueRenderQueue + 1;
    loop->queueEnd = opaque ? kLastOpaqueRenderQueue + 1 : kRenderQueueEnd;
    BuildForwardPassEntries(*loop);

    // The sort runs as a job; the render command waits for it.
    SortJobData sortData{loop, opaque, opaque && UseFrontToBackSorting(0)};
    JobFence sortFence;
    ScheduleJob(sortFence, &SortEntriesJob, &sortData);

    {
        RenderLoopMarkerScope marker(opaque ? s_OpaqueRenderMarker : s_AlphaRenderMarker);
        device.SetViewMatrix(context.worldToCamera);
        if (clearCamera)
        {
            // Camera clear: Camera::Clear clears the camera's target here, after the shadow maps.
            // CAMERA CLEAR CALL SITE
        }
        // The ambient values of the render settings are set here once the render settings exist.
        if (camera != nullptr)
            camera->ExecuteCameraEvent(opaque ? kCameraEventBeforeForwardOpaque : kCameraEventBeforeForwardAlpha);

        const BuildSettings* build = GetBuildSettingsPtr();
        if (build != nullptr && build->enableDynamicBatching && !disableDynamicBatching)
            loop->flags |= kForwardLoopDynamicBatching;
        if (context.cameraKind != kCameraKindWithoutInstancing)
            loop->flags |= kForwardLoopInstancing;

        SyncFence(sortFence);
        const uint32_t entryCount = uint32_t(loop->entries.size());
        const int jobs = (loop->flags & kForwardLoopGrabPass) != 0 ? 1 : kForwardRenderJobCount;
        const uint32_t perJob = std::max(kMinEntriesPerJob, entryCount / uint32_t(jobs) + 1);
        dynamic_array<GfxDeviceAsyncScratch*> scratches(kMemTempAlloc);
        const ShaderPassContext* global = GetGlobalShaderPassContextPtr();
        uint32_t first = 0;
        do
        {
            ForwardShaderRenderLoopScratch* scratch =
                TEVRA_NEW(ForwardShaderRenderLoopScratch, kMemTempJobAlloc)(context);
            if (global != nullptr)
                scratch->passContext.CopyFrom(*global);
            scratch->firstEntry = first;
            scratch->endEntry = std::min(entryCount, first + perJob);
            scratch->queueStart = loop->queueStart;
            scratch->queueEnd = loop->queueEnd;
            scratch->firstCustomNode = 0;
            scratch->queueReached = loop->queueStart;
            scratch->targetWidth = device.GetActiveRenderTargetWidth();
            scratch->targetHeight = device.GetActiveRenderTargetHeight();
            scratch->AddRef();
            scratches.push_back(scratch);
            first = scratch->endEntry;
        } while (first < entryCount);
        static_cast<ForwardShaderRenderLoopScratch*>(scratches.back())->lastJob = true;
        // With more than one job, each would first be given the custom node and queue it starts
        // at; the devices of this build run one job, which starts at the first custom node.
        device.ExecuteAsync(int(scratches.size()), &RenderForwardPassEntries, scratches.data(), loop, JobFence());
        for (GfxDeviceAsyncScratch* scratch : scratches)
            scratch->Release();

        device.SetViewMatrix(context.worldToCamera);
        if (camera != nullptr)
            camera->ExecuteCameraEvent(opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha);
    }
    TEVRA_DELETE(loop, kMemTempJobAlloc);
}
