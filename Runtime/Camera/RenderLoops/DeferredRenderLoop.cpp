/*
 * Renders opaque items into a G-buffer, lights them there and leaves the items that cannot go that
 * way to the caller. DoDeferredRenderLoop copies the items into a heap-allocated DeferredLoop and
 * schedules a job that sorts and routes them, while it prepares ambient, materials and targets
 * itself. The draw function gets the job's fence and walks the sorted list with its own copy of
 * the pass context. Once the fence is synced, the main function reads receiver bounds and layer
 * table from the loop and runs reflections, lights and the final pass. The global keywords are
 * restored at the end.
 */
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/BuiltinShaderMaterial.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Shadows/ShadowFade.h"
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/Camera/RenderLoops/LODFadeState.h"
#include "Runtime/Camera/RenderLoops/PerObjectPropertyCaches.h"
#include "Runtime/Camera/RenderLoops/RenderLoopMarkers.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
ProfilerMarker s_DeferredSortMarker(kProfilerCategoryRender, "RenderDeferred.Sort");
ProfilerMarker s_DeferredGBufferMarker(kProfilerCategoryRender, "RenderDeferred.GBuffer");
ProfilerMarker s_DeferredFinalPassMarker(kProfilerCategoryRender, "RenderDeferred.FinalPass");
ProfilerMarker s_DeferredCombineMarker(kProfilerCategoryRender, "RenderDeferred.CombineDepthNormals");
BuiltinVectorSlot s_DeferredWorldTransformParams("tevra_WorldTransformParams");
BuiltinVectorSlot s_DeferredLightmapFade("tevra_LightmapFade");
BuiltinVectorSlot s_DeferredAmbient("tevra_Ambient");

PPtr<Material> s_DeferredShadingMaterial;
PPtr<Material> s_DeferredReflectionsMaterial;

// The render-path slot of deferred sub-shaders in a runtime shader.
constexpr int kDeferredSubShaderPath = 4;
// Lightmap indices below this count as a real lightmap; 0xFFFE and 0xFFFF both count as none.
constexpr uint16_t kDeferredNoLightmap = 0xFFFE;
constexpr uint32_t kDeferredMinItemsPerJob = 128;
constexpr int kDeferredHDRKeyword = 23;
constexpr int kDeferredStereoCubemapKeyword = 31;
constexpr int kDeferredLightmapOnKeyword = 11;
constexpr int kDeferredLODCrossfadeKeyword = 24;
// Camera events of this loop.
constexpr int kDeferredEventBeforeGBuffer = 4;
constexpr int kDeferredEventAfterGBuffer = 5;
constexpr int kDeferredEventBeforeFinalPass = 8;
constexpr int kDeferredEventAfterFinalPass = 9;
// G-buffer built-in temporaries.
constexpr int kDeferredGBufferTypes[5] = {10, 11, 12, 13, 16};

// Keeps the sign and the upper seven exponent bits, a coarse distance band in which each step
// covers a factor of four: 2.0 up to just under 8.0 gives 0x40, 8.0 up to just under 32.0 gives
// 0x41. Items in one band are left to the later sort keys, so small differences in distance do not
// break up batches.
uint32_t DeferredDistanceTopByte(float distance)
{
    uint32_t bits;
    std::memcpy(&bits, &distance, sizeof(bits));
    return bits >> 24;
}

// An index already stored in the item wins; otherwise the shader is asked for its deferred
// sub-shader. A negative result means there is none. The job and the draw function both call this
// and rely on getting the same answer.
int DeferredSubShaderOf(const RenderLoopItem& item)
{
    if (item.subShaderIndex >= 0)
        return item.subShaderIndex;
    const ShaderImpl* runtime = item.shader != nullptr ? item.shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr ? runtime->GetRenderPathSubShader(kDeferredSubShaderPath) : -1;
}

// The probe usage sits in bits 15 to 17 of the renderer flags: 0x18000 gives 3. Routing and the
// stencil reference both depend on this mode, so they derive it here in one way.
int DeferredProbeModeOf(const RenderNode& node)
{
    ObjectProbeInputs inputs;
    inputs.probeUsage = (node.rendererData.rendererFlags >> 15) & 7u;
    inputs.realtimeLightmapIndex = node.rendererData.lightmapIndexDynamic;
    inputs.staticLightmapIndex = node.rendererData.lightmapIndex;
    inputs.lodMask = node.lodMask;
    return LightUtil::GetObjectProbeMode(0, inputs, false);
}

// Shared by the main function, the sort job and the draw function. The main function fills the
// inputs before scheduling; the job then has items, marks, leftovers, layer table and receiver
// fields to itself until the fence is synced.
struct DeferredLoop : GfxDeviceAsyncArg
{
    explicit DeferredLoop(RenderLoopContext& inContext) : context(&inContext) {}
    RenderLoopContext* context;
    dynamic_array<RenderLoopItem> items{kMemTempJobAlloc};
    // Runs parallel to items after the sort. A 1 makes the draw function skip an item that has a
    // deferred sub-shader but was sent to the forward loop; leftovers without such a sub-shader
    // keep 0 and are dropped there by the sub-shader test.
    dynamic_array<uint8_t> forwardMarks{kMemTempJobAlloc};
    dynamic_array<RenderLoopItem>* leftovers = nullptr;
    LightLayerTable layerTable;
    uint32_t excludedLayers = 0;
    bool sortFlag = true;
    bool subtractiveMainLight = false;
    int shadowmaskMode = 0;
    bool forwardReceivers = false;
    // The bounds of every receiver of shadows within the shadow distance, deferred or forward.
    MinMaxAABB receiverBounds = MinMaxAABB::Empty();
    bool dynamicBatching = false;
    bool instancing = true;
    float shadowDistance = 0.0f;
    const ActiveLights* lights = nullptr;
};

// Holds a reference on the render loop context for its whole life, so the context outlasts the
// draws that use it. The pass context is a private copy, which lets the draw function switch
// keywords without touching the global one.
struct DeferredScratch : GfxDeviceAsyncScratch
{
    explicit DeferredScratch(RenderLoopContext& inContext) : GfxDeviceAsyncScratch(kMemTempJobAlloc), context(&inContext)
    {
        inContext.AddReference();
    }
    ~DeferredScratch() override { context->Release(); }
    ShaderPassContext passContext;
    RenderLoopContext* context;
    const DeviceStencilState* stencil = nullptr;
    uint32_t firstItem = 0;
    uint32_t endItem = 0;
};

// The sort, then the routing of every item to the G-buffer or the forward loop.
void SortAndPrepareDeferredItemsJob(void* userData)
{
    DeferredLoop& loop = *static_cast<DeferredLoop*>(userData);
    const RenderNodeQueue& queue = *loop.context->nodeQueue;
    {
        ProfilerMarkerScope marker(s_DeferredSortMarker);
        std::sort(loop.items.begin(), loop.items.end(), [&](const RenderLoopItem& a, const RenderLoopItem& b) {
            return CompareDeferredEntries(loop.sortFlag, queue, a, b);
        });
    }
    loop.forwardReceivers = false;
    loop.forwardMarks.resize_initialized(loop.items.size(), uint8_t(0));
    uint32_t deferredLayers = 0;
    for (size_t i = 0; i < loop.items.size(); ++i)
    {
        const RenderLoopItem& item = loop.items[i];
        const RenderNode& node = queue.GetNode(item.nodeIndex);
        // Runs before the routing test because forward items count as shadow receivers too; placed
        // after the continue it would miss them.
        const bool receiver = AddDeferredShadowReceiver(loop.receiverBounds, node, item.viewDepth, loop.shadowDistance);
        const DeferredItemRoute route =
            RouteDeferredItem(DeferredSubShaderOf(item), node.rendererData.lightmapIndex, DeferredProbeModeOf(node),
                              loop.subtractiveMainLight, loop.shadowmaskMode);
        if (route != kDeferredItemGBuffer)
        {
            loop.leftovers->push_back(item);
            if (route == kDeferredItemForwardMarked)
                loop.forwardMarks[i] = 1;
            loop.forwardReceivers = loop.forwardReceivers || receiver;
            continue;
        }
        deferredLayers |= 1u << (uint32_t(node.layer) & 31u);
    }
    // The table is built from the layers that both a light excludes and a G-buffer item uses; the
    // others need no stencil bit.
    BuildLightLayerTable(loop.layerTable, deferredLayers & loop.excludedLayers);
    PadDeferredShadowReceivers(loop.receiverBounds);
}

// One chunk of the G-buffer draws.
void DrawDeferredGBufferItems(GfxDeviceAsyncScratch* baseScratch, const GfxDeviceAsyncArg* arg)
{
    DeferredScratch& scratch = *static_cast<DeferredScratch*>(baseScratch);
    const DeferredLoop& loop = *static_cast<const DeferredLoop*>(arg);
    GfxDevice& device = *scratch.device;
    RenderNodeQueue& queue = *scratch.context->nodeQueue;
    ShaderPassContext& pass = scratch.passContext;
    RenderNodeBatcher batcher(queue, loop.dynamicBatching, loop.instancing, false);
    LODFadeState lodFade;
    lodFade.Init(device, &batcher, false);
    LightmapPropertyCache lightmaps;
    // Items with a null material are skipped, so the first one drawn differs from these start
    // values and sets up its state.
    const SharedMaterialData* lastMaterial = nullptr;
    const ShaderPass* lastPass = nullptr;
    uint32_t lastFlags = 0xFFFFFFFFu;
    uint32_t lastLightmap = 0xFFFFFFFFu;
    uint32_t lastRef = 0xFFFFFFFFu;
    for (uint32_t i = scratch.firstItem; i < scratch.endItem && i < loop.items.size(); ++i)
    {
        if (loop.forwardMarks[i] != 0)
            continue;
        const RenderLoopItem& item = loop.items[i];
        const int subShader = DeferredSubShaderOf(item);
        const ShaderImpl* runtime = item.shader != nullptr ? item.shader->GetRuntimeShader() : nullptr;
        if (subShader < 0 || runtime == nullptr || subShader >= runtime->GetSubShaderCount())
            continue;
        const RenderNode& node = queue.GetNode(item.nodeIndex);
        const int slot = item.GetMaterialSlot();
        const SharedMaterialData* material =
            node.materials != nullptr && slot < node.materialCount ? node.materials[slot].sharedMaterialData : nullptr;
        if (material == nullptr)
            continue;
        const bool negativeScale = (node.transformInfo.transformType & kTransformOddNegativeScale) != 0;
        const bool crossFade = node.lodFadeMode == 2 || node.lodFadeMode == 3;
        // State key of the item: sub-shader in bits 0 to 14, mirrored scale in bit 15, LOD
        // cross-fade in bit 16. Sub-shader 2 with a mirrored transform gives 0x8002.
        const uint32_t flags = (uint32_t(subShader) & 0x7FFFu) | (negativeScale ? 1u << 15 : 0u) | (crossFade ? 1u << 16 : 0u);
        // Static index in the low half, realtime index in the high half: 3 and 0xFFFF give
        // 0xFFFF0003. CompareDeferredEntries packs them the same way.
        const uint32_t lightmapWord =
            uint32_t(node.rendererData.lightmapIndex) | (uint32_t(node.rendererData.lightmapIndexDynamic) << 16);
        lightmaps.Set(device, batcher, node);
        lodFade.Set(node.lodFade, node.lodFadeMode);
        const int layerBit = loop.layerTable.bits[uint32_t(node.layer) & 31u];
        const uint32_t ref = DeferredObjectStencilRef(DeferredProbeModeOf(node),
                                                      node.rendererData.lightmapIndex < kDeferredNoLightmap, layerBit);
        SubShader& sub = const_cast<SubShader&>(runtime->GetSubShader(subShader));
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            ShaderPass& shaderPass = *sub.GetPass(p);
            if (shaderPass.GetPassType() != kPassDeferred)
                continue;
            const int32_t tag = FindShaderTag(shaderPass.m_Tags, kTagLightMode);
            if (tag != 0 && std::find(material->disabledPasses.begin(), material->disabledPasses.end(), tag) !=
                                material->disabledPasses.end())
                continue;
            // One draw has one stencil reference, so ref is part of the comparison. A sub-shader
            // with two deferred passes changes lastPass twice per item, so its items start a new
            // batch each time.
            const bool same = material == lastMaterial && &shaderPass == lastPass && flags == lastFlags &&
                              lightmapWord == lastLightmap && ref == lastRef;
            if (!same || batcher.CanJoinBatch(item.nodeIndex, slot) != kRenderNodeBatchJoins ||
                !batcher.FitsPendingBatch(item.nodeIndex))
            {
                // Pending nodes must be drawn before any of the state below changes, otherwise
                // they would be drawn with the state of this item.
                batcher.Flush();
                lastMaterial = material;
                lastPass = &shaderPass;
                lastFlags = flags;
                lastLightmap = lightmapWord;
                lastRef = ref;
                if (crossFade)
                    pass.keywords.Enable(kDeferredLODCrossfadeKeyword);
                else
                    pass.keywords.Disable(kDeferredLODCrossfadeKeyword);
                pass.keywords.Disable(kDeferredLightmapOnKeyword);
                s_DeferredWorldTransformParams.Set(device, Vector4f(0, 0, 0, negativeScale ? -1.0f : 1.0f));
                batcher.ApplyPass(pass, *material, item.shader, shaderPass, p, uint32_t(node.nodeFlags), false);
                // Comes after ApplyPass so that this stencil state is the last one set before the
                // batch is drawn. The OR keeps the bits the device itself wants in the reference.
                device.SetStencilState(scratch.stencil, int(ref | uint32_t(device.GetStencilRefBits())));
            }
            batcher.Add(item.nodeIndex, item.subMeshIndex, slot);
        }
    }
    // The last batch has no following item to push it out.
    batcher.Flush();
    pass.keywords.Disable(kInstancingOnKeyword);
    pass.keywords.Disable(kProceduralInstancingOnKeyword);
    device.SetBackfaceMode(false);
}

// Below 1 this is the sRGB curve, from 1 upwards a plain power of 2.2, so bright colours keep
// growing: 0.5 gives about 0.214, 1.0 gives 1, 2.0 gives about 4.59. Negative inputs take the
// linear part, so pow never sees a negative base.
float DeferredGammaToLinear(float x)
{
    if (x <= 0.04045f)
        return x / 12.92f;
    if (x < 1.0f)
        return std::pow((x + 0.055f) / 1.055f, 2.4f);
    return std::pow(x, 2.2f);
}

// Takes the sRGB encoding off the 8-bit format and passes other formats through. The result is the
// fallback for targets 2 and 3.
GraphicsFormat DeferredLinearFormat(GraphicsFormat format)
{
    return format == kFormatRGBA8_SRGB ? kFormatRGBA8_UNorm : format;
}

void BindDeferredTargets(int count, RenderTexture* const* textures, RenderSurfaceBase* depth, uint32_t flags)
{
    RenderSurfaceBase* colors[5] = {};
    for (int i = 0; i < count; ++i)
        colors[i] = textures[i] != nullptr ? textures[i]->GetColorSurface() : nullptr;
    RenderTexture::SetActive(count, colors, depth, textures[0], 0, -1, 0, flags);
}
} // namespace

// Order for std::sort, from the strongest key to the weakest: sorting key, render queue, optional
// distance band, then keys that bring items with equal state together for batching. Statically
// batched items and the others are ordered by different keys, so the test that separates the two
// groups has to come before those.
bool CompareDeferredEntries(bool sortFlag, const RenderNodeQueue& queue, const RenderLoopItem& a,
                            const RenderLoopItem& b)
{
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.renderQueue != b.renderQueue)
        return a.renderQueue < b.renderQueue;
    if (sortFlag)
    {
        const uint32_t da = DeferredDistanceTopByte(a.sortDistance), db = DeferredDistanceTopByte(b.sortDistance);
        if (da != db)
            return da < db;
    }
    const RenderNode& na = queue.GetNode(a.nodeIndex);
    const RenderNode& nb = queue.GetNode(b.nodeIndex);
    const bool ba = na.rendererData.staticBatchInfo.subMeshCount != 0;
    const bool bb = nb.rendererData.staticBatchInfo.subMeshCount != 0;
    if (ba != bb)
        return ba;
    if (ba)
    {
        if (a.materialMeshKey != b.materialMeshKey)
            return a.materialMeshKey < b.materialMeshKey;
        if (na.meshWord != nb.meshWord)
            return na.meshWord < nb.meshWord;
        return na.rendererData.staticBatchInfo.firstSubMesh < nb.rendererData.staticBatchInfo.firstSubMesh;
    }
    const uint32_t la = uint32_t(na.rendererData.lightmapIndex) | (uint32_t(na.rendererData.lightmapIndexDynamic) << 16);
    const uint32_t lb = uint32_t(nb.rendererData.lightmapIndex) | (uint32_t(nb.rendererData.lightmapIndexDynamic) << 16);
    if (la != lb)
        return la < lb;
    if (a.materialMeshKey != b.materialMeshKey)
        return a.materialMeshKey < b.materialMeshKey;
    if (a.instancingKey != b.instancingKey)
        return a.instancingKey > b.instancingKey;
    return a.sortDistance > b.sortDistance;
}

// Items without a deferred sub-shader are plain leftovers. Marked ones have one but still go to
// the forward loop because of their baked light: with a subtractive main light, static lightmap 3
// is marked, and so is index 0xFFFF with probe mode 2, while 0xFFFF with probe mode 1 goes to the
// G-buffer.
DeferredItemRoute RouteDeferredItem(int deferredSubShader, uint16_t staticLightmap, int lightProbeMode,
                                    bool subtractiveMainLight, int shadowmaskMode)
{
    if (deferredSubShader < 0)
        return kDeferredItemLeftover;
    const bool lightmapped = staticLightmap < kDeferredNoLightmap;
    if ((lightmapped || lightProbeMode >= 2) && subtractiveMainLight)
        return kDeferredItemForwardMarked;
    if (lightmapped && shadowmaskMode == 2)
        return kDeferredItemForwardMarked;
    return kDeferredItemGBuffer;
}

// Bit 0x80 is in each result; 0x40 joins it for an object with neither a static lightmap nor probe
// mode 2 or higher. With layer bit 3 that gives 0xC8. The G-buffer write mask 0xCF lets through
// bits 0 to 3, 6 and 7, so layerBit must be negative for none or lie in 0 to 3.
uint32_t DeferredObjectStencilRef(int lightProbeMode, bool staticLightmap, int layerBit)
{
    uint32_t ref = lightProbeMode < 2 && !staticLightmap ? 0xC0u : 0x80u;
    if (layerBit >= 0)
        ref |= 1u << layerBit;
    return ref;
}

Material* GetDeferredShadingMaterial()
{
    return s_DeferredShadingMaterial;
}

// The outputs are cleared before anything else, so an early return leaves the caller with null
// textures and ownDepthTarget false. Both early returns come before the loop is allocated, so
// there is nothing to free on those paths.
void DoDeferredRenderLoop(RenderLoopContext& context, const dynamic_array<RenderLoopItem>& opaqueItems,
                          dynamic_array<RenderLoopItem>& leftovers, CullResults& results, RenderTexture*& depthTexture,
                          RenderTexture*& depthNormalsTexture, bool& ownDepthTarget)
{
    depthTexture = nullptr;
    depthNormalsTexture = nullptr;
    ownDepthTarget = false;
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    ShaderPassContext* global = GetGlobalShaderPassContextPtr();
    if (settings == nullptr || global == nullptr || context.camera == nullptr || context.nodeQueue == nullptr ||
        !IsGfxDevice())
        return;
    PrepareBuiltinShaderMaterial(settings->GetBuiltinShaderSettings(BuiltinShaderType::Deferred),
                                 s_DeferredShadingMaterial, 2);
    Material* shading = s_DeferredShadingMaterial;
    if (shading == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.camera;
    // Keywords are toggled on the global context below; this copy puts the caller's set back at
    // the end.
    const ShaderKeywordSet savedKeywords = global->keywords;

    DeferredLoop* loop = TEVRA_NEW(DeferredLoop, kMemTempJobAlloc)(context);
    const BuildSettings* build = GetBuildSettingsPtr();
    loop->dynamicBatching = build != nullptr && build->enableDynamicBatching;
    loop->instancing = context.cameraKind != kCameraKindWithoutInstancing;
    // A copy, because the job sorts in place and the caller's list is const.
    loop->items.assign(opaqueItems.begin(), opaqueItems.end());
    loop->sortFlag = UseFrontToBackSorting(camera.GetOpaqueSortMode());
    SharedRenderData* shared = context.sharedRenderData;
    static const ActiveLights s_NoDeferredLights;
    loop->lights = shared != nullptr ? &shared->activeLights : &s_NoDeferredLights;
    loop->subtractiveMainLight = loop->lights->hasMainLight && loop->lights->count != 0 &&
                                 loop->lights->lights[0].bakedLightingClass == 1;
    loop->shadowmaskMode = 0;
    loop->leftovers = &leftovers;
    loop->excludedLayers = ExcludedLightLayers(*loop->lights);
    if (const QualitySettings* quality = GetQualitySettingsPtr())
        loop->shadowDistance = quality->GetCurrent().shadowDistance;
    // Room for every item on this thread: the job only appends, so the caller's list never
    // reallocates on a worker (whose temporary allocator the caller's label may name).
    leftovers.reserve(leftovers.size() + loop->items.size());
    JobFence prepared;
    // The inputs the job reads have to be set by now. Until SyncFence this thread may ask for the
    // size of items, which the job leaves alone, but must not read their order, the marks, the
    // leftovers or the receiver bounds.
    ScheduleJob(prepared, &SortAndPrepareDeferredItemsJob, loop);

    // Ambient for the G-buffer pass, linear when the project renders in linear space.
    ColorRGBAf ambient(0, 0, 0, 1);
    if (const RenderSettings* render = GetRenderSettings())
    {
        ambient = render->GetAmbientSkyColor();
        render->SetupAmbientShaderValues(device);
    }
    const PlayerSettings* player = GetPlayerSettings();
    if (player != nullptr && player->GetDesiredColorSpace() == 1)
        ambient = ColorRGBAf(DeferredGammaToLinear(ambient.r), DeferredGammaToLinear(ambient.g),
                             DeferredGammaToLinear(ambient.b), ambient.a);
    s_DeferredAmbient.Set(device, Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));

    RenderTexture* cameraTarget = PPtr<RenderTexture>::FromInstanceID(camera.GetCurrentTargetTextureInstanceID());
    // The camera's own depth buffer has priority, then that of its target texture, then the one
    // active on the device. Reflections, lights and the final pass use the same surface, since it
    // carries the G-buffer's stencil bits.
    RenderSurfaceBase* depthSurface =
        camera.GetTargetDepthBuffer() != nullptr
            ? camera.GetTargetDepthBuffer()
            : (cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : device.GetActiveRenderDepthSurface());
    const bool hdr = camera.IsHDRInUse();
    // Reflections need their material and a mode other than 0.
    const BuiltinShaderSettings& reflectionSetting =
        settings->GetBuiltinShaderSettings(BuiltinShaderType::DeferredReflections);
    PrepareBuiltinShaderMaterial(reflectionSetting, s_DeferredReflectionsMaterial, 1);
    Material* reflections = reflectionSetting.m_Mode != 0 ? static_cast<Material*>(s_DeferredReflectionsMaterial) : nullptr;
    // The G-buffer has the size of what the camera draws into.
    const Rectf pixels = camera.GetPixelRect();
    // Without a target texture the size runs to the far edges of the pixel rectangle, so an offset
    // still fits: x 100 with width 800 gives 900 columns.
    const int width = cameraTarget != nullptr ? cameraTarget->GetDataWidth() : int(pixels.x + pixels.width);
    const int height = cameraTarget != nullptr ? cameraTarget->GetDataHeight() : int(pixels.y + pixels.height);
    // Has to happen before the global context is copied for the draw function. It stays false
    // through the lights and goes back to true before the final pass.
    global->setStencilState = false;
    s_DeferredLightmapFade.Set(device, Vector4f(0, 0, 1, 1));
    if (hdr)
        global->keywords.Enable(kDeferredHDRKeyword);
    else
        global->keywords.Disable(kDeferredHDRKeyword);

    // The G-buffer.
    RenderTexture* gbuffer[5] = {};
    int targetCount = 4;
    {
        RenderLoopMarkerScope marker(s_DeferredGBufferMarker);
        device.SetUserBackfaceMode(false);
        GfxStencilState stencilDesc;
        stencilDesc.enabled = 1;
        stencilDesc.readMask = 0xFF;
        // Leaves bits 0x10 and 0x20 alone; 0x10 is the volume bit that marked reflection boxes
        // test.
        stencilDesc.writeMask = 0xCF;
        stencilDesc.func[0] = stencilDesc.func[1] = 8;
        stencilDesc.pass[0] = stencilDesc.pass[1] = 2;
        const DeviceStencilState* stencil = device.CreateStencilState(stencilDesc);
        const GraphicsCaps& caps = GetGraphicsCaps();
        const GraphicsFormat ldr = GraphicsFormat(caps.defaultFormats[kDefaultFormatLDR]);
        const GraphicsFormat linear = DeferredLinearFormat(ldr);
        const GraphicsFormat wide = caps.IsFormatSupported(kFormatRGB10A2_UNorm, kUsageRender, 0) ? kFormatRGB10A2_UNorm : linear;
        const GraphicsFormat formats[4] = {ldr, ldr, wide, wide};
        const char* const name = "Deferred GBuffer";
        for (int t = 0; t < 4; ++t)
        {
            // In HDR the light is gathered straight in the camera's target, so no fourth temporary
            // is made and the final pass has nothing to copy.
            if (t == 3 && hdr)
                gbuffer[t] = cameraTarget;
            else
                gbuffer[t] = CreateDeferredTemporary(kDeferredGBufferTypes[t], width, height, 0, formats[t], 0, name);
        }
        const bool clearNothing = camera.GetClearFlags() == Camera::kDontClear;
        const uint32_t loadFlags = clearNothing ? 5u : 13u;
        if (hdr)
        {
            // The camera's own clear gives this target its background. It is kept out of the zero
            // clear that follows, which would wipe it.
            RenderTexture::SetActive(cameraTarget, 0, -1, 0, loadFlags);
            camera.Clear(true);
        }
        const ColorRGBAf zero(0, 0, 0, 0);
        const int cleared = hdr ? 3 : 4;
        if (gbuffer[0] != nullptr && gbuffer[1] != nullptr && gbuffer[2] != nullptr && (hdr || gbuffer[3] != nullptr))
        {
            BindDeferredTargets(cleared, gbuffer, depthSurface, loadFlags);
            // With kDontClear just colour is cleared, so the earlier depth and stencil contents
            // are not reset here.
            device.Clear(clearNothing ? kGfxClearColor : (kGfxClearColor | 2u | kGfxClearStencil), &zero, 1.0f, 0);
            // The clear ran on three colour targets in HDR; the fourth joins here for drawing.
            if (cleared != targetCount)
                BindDeferredTargets(targetCount, gbuffer, depthSurface, 1u);
        }
        device.SetViewMatrix(context.worldToCamera);
        camera.ExecuteCameraEvent(kDeferredEventBeforeGBuffer);

        DeferredScratch* scratch = TEVRA_NEW(DeferredScratch, kMemTempJobAlloc)(context);
        scratch->passContext.CopyFrom(*global);
        scratch->stencil = stencil;
        scratch->firstItem = 0;
        // The end may lie past the list, as the draw function also checks the size: 10 items give
        // 128, 300 give 301.
        scratch->endItem = std::max<uint32_t>(kDeferredMinItemsPerJob, uint32_t(loop->items.size()) + 1);
        // One reference for the device, which drops it after the chunk ran; ours goes below.
        scratch->AddRef();
        GfxDeviceAsyncScratch* scratches[1] = {scratch};
        device.ExecuteAsync(1, &DrawDeferredGBufferItems, scratches, loop, prepared);
        // From here on the results of the job can be read: receiver bounds, layer table, forward
        // receivers and leftovers.
        SyncFence(prepared);
        camera.ExecuteCameraEvent(kDeferredEventAfterGBuffer);
        scratch->Release();
    }

    PreparedLightList prepared_lights;
    PrepareLights(prepared_lights, *loop->lights, results, camera.GetPersistentShadowMaps(), loop->receiverBounds,
                  int32_t(pixels.width), int32_t(pixels.height));

    // The depth the lights read.
    RenderTexture* resolved = MakeResolvedDepthTexture(device, width, height, 2);
    if (resolved != nullptr)
    {
        depthTexture = resolved;
        ownDepthTarget = true;
    }
    static const int32_t s_DepthName = FastPropertyName::FromName("_CameraDepthTexture").index;
    static const int32_t s_LastDepthName = FastPropertyName::FromName("_LastCameraDepthTexture").index;
    static const int32_t s_GBufferNames[5] = {FastPropertyName::FromName("_CameraGBufferTexture0").index,
                                              FastPropertyName::FromName("_CameraGBufferTexture1").index,
                                              FastPropertyName::FromName("_CameraGBufferTexture2").index,
                                              FastPropertyName::FromName("_CameraGBufferTexture3").index,
                                              FastPropertyName::FromName("_CameraGBufferTexture4").index};
    if (GetGraphicsCaps().hasNativeDepthTexture && resolved != nullptr)
    {
        SetDeferredGlobalTexture(*global, s_DepthName, resolved);
        SetDeferredGlobalTexture(*global, s_LastDepthName, resolved);
    }
    for (int t = 0; t < targetCount; ++t)
        SetDeferredGlobalTexture(*global, s_GBufferNames[t], gbuffer[t]);
    if (reflections != nullptr)
    {
        RenderTexture* buffer = RenderDeferredReflections(context, *reflections, hdr, depthSurface, width, height);
        AddReflectionsToLighting(context, *reflections, buffer, gbuffer[3], depthSurface, hdr);
    }
    // The reflections step binds targets of its own, so the lighting target goes back in before
    // the lights.
    if (gbuffer[3] != nullptr)
        BindDeferredTargets(1, &gbuffer[3], depthSurface, 0);

    s_DeferredLightmapFade.Set(device, Vector4f(0, 0, 1, 1));
    RenderDeferredLights(context, *shading, prepared_lights, gbuffer, loop->layerTable, hdr, depthSurface,
                         MakeDeferredLightingState(loop->forwardReceivers, SetupCameraShadowFade(results)));

    global->setStencilState = true;
    global->keywords.Disable(kDeferredStereoCubemapKeyword);
    // HDR light is already in the camera's target, so no copy is needed; both events still run, so
    // commands attached to them do not depend on the mode.
    if (hdr)
    {
        camera.ExecuteCameraEvent(kDeferredEventBeforeFinalPass);
        camera.ExecuteCameraEvent(kDeferredEventAfterFinalPass);
    }
    else
    {
        RenderLoopMarkerScope marker(s_DeferredFinalPassMarker);
        device.SetUserBackfaceMode(false);
        RenderSurfaceBase* color =
            cameraTarget != nullptr ? cameraTarget->GetColorSurface() : device.GetActiveRenderColorSurface(0);
        RenderTexture::SetActive(1, &color, depthSurface, cameraTarget, 0, -1, 0, 0);
        // Off for the copy and for commands in the first of the two events; the old setting is
        // back before the second.
        const bool srgb = device.GetSRGBWrite();
        device.SetSRGBWrite(false);
        static const int32_t s_StencilNonBackground = FastPropertyName::FromName("_StencilNonBackground").index;
        // 128 is 0x80, the bit that DeferredObjectStencilRef puts into each reference.
        global->properties.SetFloat(s_StencilNonBackground, 0, 128.0f);
        camera.Clear(true);
        shading->SetTexture(FastPropertyName::FromName("_LightBuffer"), gbuffer[3]);
        camera.ExecuteCameraEvent(kDeferredEventBeforeFinalPass);
        {
            // Closed before the second camera event, so commands there do not see the matrices of
            // the full-screen quad.
            DeviceMatrixScope saved(device);
            LoadFullScreenOrthoMatrix(device, 0.0f, camera.GetFar());
            Matrix4x4f identity;
            identity.SetIdentity();
            device.SetWorldMatrix(identity);
            if (shading->SetPass(1, *global) >= 0)
                DrawScreenRect(device, camera, Rectf(0, 0, 1, 1), camera.GetNear() * 1.001f);
        }
        device.SetSRGBWrite(srgb);
        camera.ExecuteCameraEvent(kDeferredEventAfterFinalPass);
    }

    if ((camera.GetDepthTextureMode() & 2) != 0)
    {
        RenderLoopMarkerScope marker(s_DeferredCombineMarker);
        depthNormalsTexture = MakeCombinedDepthNormalsTexture(camera, *global);
    }
    // With a depth buffer of the camera's own and no target texture, neither bind runs and the
    // current targets stay. With both, the second bind pairs the texture's colour with that depth
    // buffer.
    if (cameraTarget != nullptr || camera.GetTargetDepthBuffer() == nullptr)
        RenderTexture::SetActive(cameraTarget, 0, -1, 0);
    if (camera.GetTargetDepthBuffer() != nullptr && cameraTarget != nullptr)
    {
        RenderSurfaceBase* color = cameraTarget->GetColorSurface();
        RenderTexture::SetActive(1, &color, camera.GetTargetDepthBuffer(), cameraTarget, 0, -1, 0, 0);
    }
    device.SetViewMatrix(context.worldToCamera);
    device.SetUserBackfaceMode(false);
    // The last G-buffer batch may have left w at -1 for a mirrored object, which would carry over
    // into what is drawn next.
    s_DeferredWorldTransformParams.Set(device, Vector4f(0, 0, 0, 1));
    ReleasePreparedLights(prepared_lights);
    global->keywords = savedKeywords;
    TEVRA_DELETE(loop, kMemTempJobAlloc);
}
