/*
 * Draws opaque objects with light pre-pass rendering: their normals first, then the lights into a
 * light buffer, then the objects again reading that buffer. DoPrePassRenderLoop runs the stages in
 * this order, and DrawPrePassItems serves each object stage with a different light mode. Items
 * without a suitable sub-shader are collected once, in the geometry stage, for the forward loop.
 * The stages share the global pass context, whose keywords and stencil flag are changed on the way
 * and set again at the end of the stage that needs them.
 */
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include <algorithm>
#include "Runtime/Camera/BuiltinShaderMaterial.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Shadows/ShadowFade.h"
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/LODFadeState.h"
#include "Runtime/Camera/RenderLoops/PerObjectPropertyCaches.h"
#include "Runtime/Camera/RenderLoops/RenderLoopMarkers.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Shadows/ShadowKeywords.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/QualitySettings.h"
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
ProfilerMarker s_PrePassSortMarker(kProfilerCategoryRender, "RenderPrePass.Sort");
ProfilerMarker s_PrePassGeometryMarker(kProfilerCategoryRender, "RenderPrePass.GeometryPass");
ProfilerMarker s_PrePassLightingMarker(kProfilerCategoryRender, "RenderPrePass.Lighting");
ProfilerMarker s_PrePassLightMarker(kProfilerCategoryRender, "RenderPrePass.Light");
ProfilerMarker s_PrePassFinalMarker(kProfilerCategoryRender, "RenderPrePass.FinalPass");
ProfilerMarker s_PrePassCombineMarker(kProfilerCategoryRender, "RenderPrePass.CombineDepthNormals");
BuiltinVectorSlot s_PrePassWorldTransformParams("tevra_WorldTransformParams");
BuiltinVectorSlot s_PrePassLightmapFade("tevra_LightmapFade");

// Static, emptied at shutdown by the object's own destruction (the slot is a reference).
PPtr<Material> s_PrePassLightingMaterial;

constexpr int kPrePassSubShaderPath = 3;
// Lightmap indices below this value refer to a real lightmap.
constexpr uint16_t kPrePassNoLightmap = 0xFFFE;
constexpr int kPrePassNormalsType = 7;
constexpr int kPrePassLightBufferType = 8;
constexpr int kPrePassBaseDepthType = 6;
constexpr int kPrePassLODCrossfadeKeyword = 24;
constexpr int kPrePassHDRKeyword = 23;

// An index already chosen for the item wins over the lookup by render path. An index beyond the
// shader's count becomes -1 and a negative lookup result passes through, so callers only need to
// test for less than zero.
int PrePassSubShaderOf(const RenderLoopItem& item)
{
    const ShaderImpl* runtime = item.shader != nullptr ? item.shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return -1;
    const int index = item.subShaderIndex >= 0 ? item.subShaderIndex : runtime->GetRenderPathSubShader(kPrePassSubShaderPath);
    return index < runtime->GetSubShaderCount() ? index : -1;
}

// The probe usage is a three-bit field at bit 15 of the renderer flags: flags of 0x18000 give 3.
int PrePassProbeModeOf(const RenderNode& node)
{
    ObjectProbeInputs inputs;
    inputs.probeUsage = (node.rendererData.rendererFlags >> 15) & 7u;
    inputs.realtimeLightmapIndex = node.rendererData.lightmapIndexDynamic;
    inputs.staticLightmapIndex = node.rendererData.lightmapIndex;
    inputs.lodMask = node.lodMask;
    return LightUtil::GetObjectProbeMode(0, inputs, false);
}

// No pre-pass sub-shader: the forward loop draws the item.
bool IsPrePassLeftover(const RenderLoopItem& item)
{
    return PrePassSubShaderOf(item) < 0;
}

// A pass without a light mode tag cannot be switched off by the material. Otherwise its tag must
// be absent from the material's list of disabled passes.
bool PrePassPassEnabled(const ShaderPass& pass, const SharedMaterialData& material)
{
    const int32_t tag = FindShaderTag(pass.m_Tags, kTagLightMode);
    return tag == 0 || std::find(material.disabledPasses.begin(), material.disabledPasses.end(), tag) ==
                           material.disabledPasses.end();
}

// The items' passes of one light mode, batched while nothing that the draws read changes; with a
// stencil state each draw writes its object's deferred stencil bits.
void DrawPrePassItems(RenderLoopContext& context, const dynamic_array<RenderLoopItem>& items, int lightMode,
                      const DeviceStencilState* stencil, const LightLayerTable& layerTable,
                      dynamic_array<RenderLoopItem>* leftovers)
{
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& pass = *GetGlobalShaderPassContextPtr();
    RenderNodeQueue& queue = *context.nodeQueue;
    RenderNodeBatcher batcher(queue, false, context.cameraKind != kCameraKindWithoutInstancing, false);
    LODFadeState lodFade;
    lodFade.Init(device, &batcher, false);
    // New for each call, so the first item writes its lightmap vectors whatever an earlier stage
    // left on the device.
    LightmapPropertyCache lightmaps;
    // Null matches no real material, so the first pass drawn opens a batch and applies its state.
    const SharedMaterialData* lastMaterial = nullptr;
    const ShaderPass* lastPass = nullptr;
    uint32_t lastKey = 0xFFFFFFFFu;
    for (const RenderLoopItem& item : items)
    {
        const int subShader = PrePassSubShaderOf(item);
        if (subShader < 0)
        {
            // Only the geometry stage passes a list. The other calls go through the same items
            // with null, which keeps a leftover from being added twice.
            if (leftovers != nullptr)
                leftovers->push_back(item);
            continue;
        }
        const RenderNode& node = queue.GetNode(item.nodeIndex);
        const int slot = item.GetMaterialSlot();
        const SharedMaterialData* material =
            node.materials != nullptr && slot < node.materialCount ? node.materials[slot].sharedMaterialData : nullptr;
        if (material == nullptr)
            continue;
        const bool negativeScale = (node.transformInfo.transformType & kTransformOddNegativeScale) != 0;
        const bool crossFade = node.lodFadeMode == 2 || node.lodFadeMode == 3;
        // Combines the probe mode, whether the object has a baked lightmap and the bits of its
        // layer. Masking the layer with 31 keeps the index inside a table of 32 layers.
        const uint32_t ref =
            DeferredObjectStencilRef(PrePassProbeModeOf(node), node.rendererData.lightmapIndex < kPrePassNoLightmap,
                                     layerTable.bits[uint32_t(node.layer) & 31u]);
        // Packs the sub-shader into bits 0 to 14, mirroring into bit 15, cross-fading into bit 16,
        // the stencil reference from bit 20 and the low four bits of the lightmap index on top.
        // Sub-shader 1, mirrored, with reference 0 and lightmap 2 gives 0x20008001.
        const uint32_t key = (uint32_t(subShader) & 0x7FFFu) | (negativeScale ? 1u << 15 : 0u) |
                             (crossFade ? 1u << 16 : 0u) | (ref << 20) | (uint32_t(node.rendererData.lightmapIndex) << 28);
        // Comes before the item joins a batch, because a change of lightmap vectors may flush
        // draws queued with the old ones.
        lightmaps.Set(device, batcher, node);
        lodFade.Set(node.lodFade, node.lodFadeMode);
        SubShader& sub = const_cast<SubShader&>(item.shader->GetRuntimeShader()->GetSubShader(subShader));
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            ShaderPass& shaderPass = *sub.GetPass(p);
            if (shaderPass.GetPassType() != lightMode || !PrePassPassEnabled(shaderPass, *material))
                continue;
            // A batch goes on only while material, pass and key stay the same, the batcher accepts
            // the node and there is room for it. The cheap comparisons come first, so the batcher
            // is asked only when they all match.
            if (material != lastMaterial || &shaderPass != lastPass || key != lastKey ||
                batcher.CanJoinBatch(item.nodeIndex, slot) != kRenderNodeBatchJoins ||
                !batcher.FitsPendingBatch(item.nodeIndex))
            {
                // The queued draws belong to the state set so far, so they must go out before
                // keywords, vectors or stencil change.
                batcher.Flush();
                lastMaterial = material;
                lastPass = &shaderPass;
                lastKey = key;
                // The keyword is set before ApplyPass, since the enabled keywords decide which
                // shader variant the pass uses.
                if (crossFade)
                    pass.keywords.Enable(kPrePassLODCrossfadeKeyword);
                else
                    pass.keywords.Disable(kPrePassLODCrossfadeKeyword);
                // The w component is -1 for an object with an odd number of negative scales, whose
                // winding is reversed, and 1 for the others.
                s_PrePassWorldTransformParams.Set(device, Vector4f(0, 0, 0, negativeScale ? -1.0f : 1.0f));
                batcher.ApplyPass(pass, *material, item.shader, shaderPass, p, uint32_t(node.nodeFlags), false);
                // Set after ApplyPass, so the object's reference is the one in force when the
                // batch is drawn. The device's own reference bits are added to it.
                if (stencil != nullptr)
                    device.SetStencilState(stencil, int(ref | uint32_t(device.GetStencilRefBits())));
            }
            batcher.Add(item.nodeIndex, item.subMeshIndex, slot);
        }
    }
    // The last batch is still pending when the loop ends. It has to go out before the instancing
    // keywords and the facing are reset for whatever draws next with the global context.
    batcher.Flush();
    pass.keywords.Disable(kInstancingOnKeyword);
    pass.keywords.Disable(kProceduralInstancingOnKeyword);
    device.SetBackfaceMode(false);
}

RenderTexture* MakePrePassLightBuffer(bool hdr, int width, int height, const char* name, RenderSurfaceBase* depth)
{
    // HDR light is accumulated in the device's default HDR format, LDR light in eight bits per
    // channel.
    const GraphicsFormat format =
        hdr ? GraphicsFormat(GetGraphicsCaps().defaultFormats[kDefaultFormatHDR]) : kFormatRGBA8_UNorm;
    RenderTexture* buffer = CreateDeferredTemporary(kPrePassLightBufferType, width, height, 0, format, 0, name);
    if (buffer == nullptr)
        return nullptr;
    RenderSurfaceBase* color = buffer->GetColorSurface();
    RenderTexture::SetActive(1, &color, depth, buffer, 0, -1, 0, 4u);
    // No light is zero added light in HDR, and one (exp2 of minus nothing) in the LDR encoding.
    const ColorRGBAf clear = hdr ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(1, 1, 1, 1);
    GetGfxDevice().Clear(kGfxClearColor, &clear, 1.0f, 0);
    return buffer;
}

// The base passes into a depth texture of their own, for devices whose depth buffer cannot be
// sampled (OpenGL ES 2).
RenderTexture* MakeBasePassDepthTexture(RenderLoopContext& context, const dynamic_array<RenderLoopItem>& items,
                                        int width, int height, const LightLayerTable& layerTable)
{
    RenderTexture* texture = CreateDeferredTemporary(kPrePassBaseDepthType, width, height, 2, kFormatDepthAuto, 0,
                                                     "Deferred BasePassDepth");
    // On failure the caller keeps the depth texture and depth surface it already had.
    if (texture == nullptr)
        return nullptr;
    RenderTexture::SetActive(texture);
    const ColorRGBAf black(0, 0, 0, 0);
    GetGfxDevice().Clear(kGfxClearColor | 2u | kGfxClearStencil, &black, 1.0f, 0);
    GetGfxDevice().SetViewMatrix(context.worldToCamera);
    // No stencil state and no list of leftovers: only depth is wanted here, and the geometry stage
    // has already collected the leftovers.
    DrawPrePassItems(context, items, kPassLightPrePassBase, nullptr, layerTable, nullptr);
    return texture;
}
} // namespace

// Asks the deferred order in both directions, because a single false cannot tell "b first" from a
// tie. Only a tie goes on to the renderer priority.
bool ComparePrePassEntries(bool sortFlag, const RenderNodeQueue& queue, const RenderLoopItem& a,
                           const RenderLoopItem& b)
{
    if (CompareDeferredEntries(sortFlag, queue, a, b))
        return true;
    if (CompareDeferredEntries(sortFlag, queue, b, a))
        return false;
    const RenderNode& na = queue.GetNode(a.nodeIndex);
    const RenderNode& nb = queue.GetNode(b.nodeIndex);
    const bool batched = na.rendererData.staticBatchInfo.subMeshCount != 0 || nb.rendererData.staticBatchInfo.subMeshCount != 0;
    // Priority decides only between two objects at the same distance, neither of them statically
    // batched. Other ties stay ties.
    if (batched || a.sortDistance != b.sortDistance)
        return false;
    // Compared as signed 16-bit values, the higher priority first.
    return int16_t(na.rendererData.rendererPriority) > int16_t(nb.rendererData.rendererPriority);
}

void DoPrePassRenderLoop(RenderLoopContext& context, const dynamic_array<RenderLoopItem>& opaqueItems,
                         dynamic_array<RenderLoopItem>& leftovers, CullResults& results, RenderTexture*& depthTexture,
                         RenderTexture*& depthNormalsTexture, bool& ownDepthTarget)
{
    // The outputs are reset before the first return, so a caller never sees pointers from an
    // earlier camera.
    depthTexture = nullptr;
    depthNormalsTexture = nullptr;
    ownDepthTarget = false;
    ShaderPassContext* global = GetGlobalShaderPassContextPtr();
    if (global == nullptr || context.camera == nullptr || context.nodeQueue == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.camera;
    const RenderNodeQueue& queue = *context.nodeQueue;

    // Sorting works on a copy; the caller's list keeps its order.
    dynamic_array<RenderLoopItem> items(kMemTempJobAlloc);
    items.assign(opaqueItems.begin(), opaqueItems.end());
    {
        RenderLoopMarkerScope marker(s_PrePassSortMarker);
        const bool sortFlag = UseFrontToBackSorting(camera.GetOpaqueSortMode());
        std::sort(items.begin(), items.end(), [&](const RenderLoopItem& a, const RenderLoopItem& b) {
            return ComparePrePassEntries(sortFlag, queue, a, b);
        });
    }
    if (const RenderSettings* render = GetRenderSettings())
        render->SetupAmbientShaderValues(device);
    s_PrePassLightmapFade.Set(device, Vector4f(0, 0, 1, 1));

    RenderTexture* cameraTarget = PPtr<RenderTexture>::FromInstanceID(camera.GetCurrentTargetTextureInstanceID());
    // Read before a temporary texture becomes active. Without a camera target, the device's active
    // depth surface is the only way to reach the camera's depth.
    RenderSurfaceBase* depthSurface =
        cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : device.GetActiveRenderDepthSurface();
    const Rectf pixels = camera.GetPixelRect();
    // Without a target the textures must reach the far edge of the camera's rectangle: x 100 and
    // width 800 give 900.
    const int width = cameraTarget != nullptr ? cameraTarget->GetDataWidth() : int(pixels.x + pixels.width);
    const int height = cameraTarget != nullptr ? cameraTarget->GetDataHeight() : int(pixels.y + pixels.height);
    const bool hdr = camera.IsHDRInUse();
    // An empty list that outlives the call, so the reference below is valid even without shared
    // render data.
    static const ActiveLights s_NoPrePassLights;
    const ActiveLights& lights = context.sharedRenderData != nullptr ? context.sharedRenderData->activeLights : s_NoPrePassLights;
    LightLayerTable layerTable;
    BuildLightLayerTable(layerTable, ExcludedLightLayers(lights));
    // Stays off through the geometry and lighting stages, where the stencil state is set directly,
    // and is turned on again before the final stage.
    global->setStencilState = false;
    if (hdr)
        global->keywords.Enable(kPrePassHDRKeyword);
    else
        global->keywords.Disable(kPrePassHDRKeyword);

    // Geometry: normals and specular power.
    RenderTexture* normals = nullptr;
    {
        RenderLoopMarkerScope marker(s_PrePassGeometryMarker);
        device.SetUserBackfaceMode(false);
        GfxStencilState stencilDesc;
        stencilDesc.enabled = 1;
        // 0xCF is binary 11001111, so the geometry stage leaves stencil bits 4 and 5 as they are.
        stencilDesc.writeMask = 0xCF;
        stencilDesc.func[0] = stencilDesc.func[1] = 8;
        stencilDesc.pass[0] = stencilDesc.pass[1] = 2;
        const DeviceStencilState* stencil = device.CreateStencilState(stencilDesc);
        normals = CreateDeferredTemporary(kPrePassNormalsType, width, height, 0, kFormatRGBA8_UNorm, 0,
                                          "Deferred NormalsSpec");
        // A camera that does not clear keeps the depth and stencil drawn before it. Only the new
        // normals texture is cleared then.
        const bool clearNothing = camera.GetClearFlags() == Camera::kDontClear;
        if (normals != nullptr)
        {
            RenderSurfaceBase* color = normals->GetColorSurface();
            RenderTexture::SetActive(1, &color, depthSurface, normals, 0, -1, 0, clearNothing ? 4u : 12u);
            const ColorRGBAf zero(0, 0, 0, 0);
            device.Clear(clearNothing ? kGfxClearColor : (kGfxClearColor | 2u | kGfxClearStencil), &zero, 1.0f, 0);
        }
        device.SetViewMatrix(context.worldToCamera);
        camera.ExecuteCameraEvent(4);
        // Room for one leftover in sixteen items: 1600 items reserve 100 more places. More
        // leftovers only make the array grow.
        leftovers.reserve(leftovers.size() + items.size() / 16);
        DrawPrePassItems(context, items, kPassLightPrePassBase, stencil, layerTable, &leftovers);
        camera.ExecuteCameraEvent(5);
    }
    // Until a depth texture is made below, the output points to the normals and ownDepthTarget
    // stays false. Callers must read the two together.
    depthTexture = normals;

    // The receivers of shadows, and whether the forward loop draws one of them.
    MinMaxAABB receivers = MinMaxAABB::Empty();
    bool forwardReceivers = false;
    {
        const QualitySettings* quality = GetQualitySettingsPtr();
        // Without quality settings the shadow distance is zero.
        const float shadowDistance = quality != nullptr ? quality->GetCurrent().shadowDistance : 0.0f;
        for (const RenderLoopItem& item : items)
        {
            // Evaluated in a statement of its own, since the || below stops at the first forward
            // receiver and the bounds have to grow with the later items too.
            const bool receiver = AddDeferredShadowReceiver(receivers, queue.GetNode(item.nodeIndex), item.viewDepth,
                                                            shadowDistance);
            forwardReceivers = forwardReceivers || (receiver && IsPrePassLeftover(item));
        }
        PadDeferredShadowReceivers(receivers);
    }
    // Needs the complete receiver bounds, so it follows the loop over the items. What it prepares
    // is held until ReleasePreparedLights at the end.
    PreparedLightList prepared;
    PrepareLights(prepared, lights, results, camera.GetPersistentShadowMaps(), receivers, int32_t(pixels.width),
                  int32_t(pixels.height));

    if (device.GetRenderer() == kGfxRendererOpenGLES20)
    {
        if (RenderTexture* baseDepth = MakeBasePassDepthTexture(context, items, width, height, layerTable))
        {
            depthTexture = baseDepth;
            ownDepthTarget = true;
            // The lights then test against the redrawn depth, since the light buffer is created
            // with this surface.
            depthSurface = baseDepth->GetDepthSurface();
        }
    }
    else if (normals != nullptr)
    {
        // The resolve call is given no source surface, so the camera's depth is made active again
        // first, together with the normals.
        RenderSurfaceBase* color = normals->GetColorSurface();
        RenderTexture::SetActive(1, &color, depthSurface, normals, 0, -1, 0, 0);
        if (RenderTexture* resolved = MakeResolvedDepthTexture(device, width, height, 2))
        {
            // If the resolve fails, depthTexture goes on pointing to the normals.
            depthTexture = resolved;
            ownDepthTarget = true;
        }
    }

    // Lighting into the light buffer.
    RenderTexture* lightBuffer = nullptr;
    {
        RenderLoopMarkerScope marker(s_PrePassLightingMarker);
        const GraphicsSettings* settings = GetGraphicsSettingsPtr();
        if (settings != nullptr)
            PrepareBuiltinShaderMaterial(settings->GetBuiltinShaderSettings(BuiltinShaderType::LegacyDeferred),
                                         s_PrePassLightingMaterial, 2);
        // Without a lighting material the stage is skipped, events 6 and 7 included, and the final
        // stage falls back to a constant texture.
        if (Material* lighting = s_PrePassLightingMaterial)
        {
            LoadLightMeshes();
            // The depth globals are replaced only by a texture made here on a device with native
            // depth textures. In other cases they keep their value.
            if (ownDepthTarget && GetGraphicsCaps().hasNativeDepthTexture)
            {
                SetDeferredGlobalTexture(*global, FastPropertyName::FromName("_CameraDepthTexture").index, depthTexture);
                SetDeferredGlobalTexture(*global, FastPropertyName::FromName("_LastCameraDepthTexture").index,
                                         depthTexture);
            }
            SetDeferredGlobalTexture(*global, FastPropertyName::FromName("_CameraNormalsTexture").index, normals);
            SetDeferredGlobalTexture(*global, FastPropertyName::FromName("_LastCameraNormalsTexture").index, normals);
            // Light is summed in linear values, so conversion on write is off for the whole stage.
            // The old setting comes back after the last light buffer has been cleared.
            const bool srgb = device.GetSRGBWrite();
            device.SetSRGBWrite(false);
            device.SetUserBackfaceMode(false);
            // A default description, used after the lights to take their stencil state off the
            // device.
            GfxStencilState disabledDesc;
            const DeviceStencilState* disabled = device.CreateStencilState(disabledDesc);
            {
                DeviceMatrixScope matrices(device);
                Matrix4x4f identity;
                identity.SetIdentity();
                device.SetWorldMatrix(identity);
                camera.ExecuteCameraEvent(6);
                const DeferredLightingState state =
                    MakeDeferredLightingState(forwardReceivers, SetupCameraShadowFade(results));
                // Creates the light buffer at the first light, so a scene without lights never
                // pays for one of full size. Each later light adds to the same buffer.
                auto drawLight = [&](PreparedLight& light) {
                    if (lightBuffer == nullptr)
                        lightBuffer = MakePrePassLightBuffer(hdr, width, height, "Light Buffer", depthSurface);
                    RenderDeferredLight(context, *lighting, light, layerTable, hdr, hdr ? 1 : 0, false,
                                        &s_PrePassLightMarker, state);
                };
                for (PreparedLight& light : prepared.lights)
                    drawLight(light);
                // The main light is kept apart from the list and drawn after it.
                if (prepared.mainLight.light != nullptr)
                    drawLight(prepared.mainLight);
                // The lights leave their shadow keywords in the global context, and the final
                // stage would otherwise choose its variants with them.
                ClearShadowKeywords(global->keywords);
            }
            // The lights set the fades of their own class; the final pass reads the loop's.
            s_PrePassLightmapFade.Set(device, Vector4f(0, 0, 1, 1));
            device.SetStencilState(disabled, 0);
            // No light was drawn: a cleared buffer of 16 by 16 reads the same at each point as a
            // full-sized one would.
            if (lightBuffer == nullptr)
                lightBuffer = MakePrePassLightBuffer(hdr, 16, 16, "Fake Light Buffer", nullptr);
            device.SetSRGBWrite(srgb);
            camera.ExecuteCameraEvent(7);
        }
    }
    global->setStencilState = true;

    // Final: the objects again, lit by the buffer.
    {
        RenderLoopMarkerScope marker(s_PrePassFinalMarker);
        device.SetUserBackfaceMode(false);
        RenderSurfaceBase* color = cameraTarget != nullptr ? cameraTarget->GetColorSurface() : device.GetActiveRenderColorSurface(0);
        RenderSurfaceBase* targetDepth = cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : depthSurface;
        RenderTexture::SetActive(1, &color, targetDepth, cameraTarget, 0, -1, 0, 0);
        camera.Clear(true);
        // The constant textures match the clear colours of MakePrePassLightBuffer: black for HDR,
        // white for the LDR encoding, both meaning no light.
        const Texture* buffer = lightBuffer;
        if (buffer == nullptr)
            buffer = hdr ? static_cast<Texture*>(GetBlackTexture()) : static_cast<Texture*>(GetWhiteTexture());
        SetDeferredGlobalTexture(*global, FastPropertyName::FromName("_LightBuffer").index, buffer);
        camera.ExecuteCameraEvent(8);
        device.SetViewMatrix(context.worldToCamera);
        // Draws the same sorted items with their final passes. The stencil argument is null, so
        // the passes' own stencil states apply again.
        DrawPrePassItems(context, items, kPassLightPrePassFinal, nullptr, layerTable, nullptr);
        camera.ExecuteCameraEvent(9);
    }

    // Bit 2 of the depth texture mode asks for depth and normals in one texture. Otherwise the
    // output stays null.
    if ((camera.GetDepthTextureMode() & 2) != 0)
    {
        RenderLoopMarkerScope marker(s_PrePassCombineMarker);
        depthNormalsTexture = MakeCombinedDepthNormalsTexture(camera, *global);
        // Combining renders into another texture, so the camera's target is made active again for
        // the loops that follow.
        RenderTexture::SetActive(cameraTarget);
    }
    device.SetViewMatrix(context.worldToCamera);
    device.SetUserBackfaceMode(false);
    // The prepared lights are released only after the last stage that can use them.
    ReleasePreparedLights(prepared);
    // The keyword sits in the global context and would otherwise carry over into later rendering.
    global->keywords.Disable(kPrePassHDRKeyword);
}
