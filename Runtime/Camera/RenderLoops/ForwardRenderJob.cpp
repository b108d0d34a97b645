// The forward loop's render job: one scratch's range of sorted pass entries drawn in order, the
// callback nodes at their place in queue order, set-up skipped for entries whose state equals the
// previous one, and the draws fed to a batcher.
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include <algorithm>
#include <cstdint>
#include "Runtime/Camera/Lights/ForwardLightSetup.h"
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/RenderLoops/LODFadeState.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include "Runtime/Camera/Lights/LightmapShaderBindings.h"
#include "Runtime/Camera/Shadows/ShadowMaskState.h"
#include "Runtime/Graphics/LightmapSettings/SharedLightmapSettingsData.h"
#include "Runtime/Camera/RenderLoops/LightProbeSHState.h"
#include "Runtime/Camera/RenderLoops/PerObjectPropertyCaches.h"
#include "Runtime/Camera/RenderLoops/ReflectionProbeState.h"
#include "Runtime/Camera/RenderLoops/RenderLoopMarkers.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
ProfilerMarker s_RenderLoopJobMarker(kProfilerCategoryRender, "RenderForward.RenderLoopJob");
BuiltinVectorSlot s_WorldTransformParams("tevra_WorldTransformParams");

// Built-in keyword indices.
constexpr int kLODFadeCrossfadeKeyword = 24;
constexpr int kLightmapOnKeyword = 11;
constexpr int kDirLightmapCombinedKeyword = 12;
constexpr int kDynamicLightmapOnKeyword = 13;
constexpr int kShadowsShadowmaskKeyword = 15;

// Node bits added to a pass word.
constexpr uint32_t kStateNegativeScale = 1u << 15;
constexpr uint32_t kStateLODCrossFade = 1u << 16;
constexpr uint32_t kStateReceivesShadows = 1u << 17;

// What the set-up of the last full entry was made for. A value is built for each drawn entry and
// compared with the kept one to decide whether keywords, lights and the pass must be applied
// again.
struct ForwardDrawState
{
    const SharedMaterialData* material = nullptr;
    const Shader* shader = nullptr;
    const ShaderPass* pass = nullptr;
    uint32_t passWord = 0;
    // The static lightmap index in the low 16 bits and the dynamic one above it: static 3 with
    // dynamic 1 gives 3 + 65536 = 65539. One comparison then covers both.
    uint32_t lightmapWord = 0;
    // Points into the loop's array of light setups, which outlives the job, so the kept state can
    // hold the pointer from one entry to the next.
    const ForwardLightSetup* lightSetup = nullptr;

    // The plain words are compared first, because the light comparison walks both light lists. A
    // state without a light setup equals nothing, not even itself, so such entries go through the
    // full set-up each time.
    bool Same(const ForwardDrawState& other) const
    {
        if (material != other.material || pass != other.pass || passWord != other.passWord ||
            lightmapWord != other.lightmapWord)
            return false;
        if (lightSetup == nullptr || other.lightSetup == nullptr)
            return false;
        return lightSetup->SameLighting(*other.lightSetup);
    }
};

// Everything one run of the job carries from entry to entry. It lives on the stack of
// RenderForwardPassEntries. The batcher is declared ahead of the SH, LOD fade and reflection probe
// states because those are given its address, and members are destroyed in reverse order, so the
// batcher goes after them.
struct ForwardJobState
{
    ForwardJobState(RenderNodeQueue& queue, bool dynamicBatching, bool instancing)
        : batcher(queue, dynamicBatching, instancing, false)
    {
    }
    RenderNodeBatcher batcher;
    LightProbeSHState sh;
    LODFadeState lodFade;
    ReflectionProbeState reflectionProbes;
    // The loop's reflection-probe blend last given to reflectionProbes (none yet): the loop's
    // blends do not change while its jobs draw, so the same one needs no comparison.
    uint32_t reflectionBlend = UINT32_MAX;
    LightmapPropertyCache lightmaps;
    // Meaningful only while hasPrevious is true; a callback node clears that flag without touching
    // this value.
    ForwardDrawState previous;
    bool hasPrevious = false;
    // Set after an additive entry, whose draws leave the last light's values behind. The next
    // entry must then do its full set-up, whatever its state says.
    bool previousWasForwardAdd = false;
    // Index into the context's custom nodes. It only moves forward, so a node is passed once per
    // job whether or not it had a callback to run.
    uint32_t nextCustomNode = 0;
    // The highest render queue the job has come to. Callback nodes are looked at only when an
    // entry goes above it, not for every entry.
    int32_t queueReached = 0;
};

// The callback nodes from the next one whose queue is not above `queue`.
void DrawCustomNodesUpTo(ForwardJobState& job, RenderLoopContext& context, ShaderPassContext& pass, int32_t queue,
                         bool inclusive)
{
    // The walk stops at the first node beyond the limit, so it relies on the custom nodes being in
    // ascending queue order. With inclusive set, a node at exactly `queue` is taken; without it,
    // that node stays for a later call.
    const dynamic_array<RenderLoopCustomNode>& nodes = context.customNodes;
    while (job.nextCustomNode < nodes.size())
    {
        const RenderLoopCustomNode& node = nodes[job.nextCustomNode];
        if (inclusive ? node.renderQueue > queue : node.renderQueue >= queue)
            break;
        if (node.kind == kRenderLoopCallbackNode && node.callback != nullptr)
        {
            // The callback may draw or change device state, so the draws gathered before it go out
            // first to keep their place in queue order. The instancing keywords are switched off
            // for it, and clearing hasPrevious makes the next entry set everything up again
            // instead of trusting state from before the callback.
            job.batcher.Flush();
            pass.keywords.Disable(kInstancingOnKeyword);
            pass.keywords.Disable(kProceduralInstancingOnKeyword);
            job.hasPrevious = false;
            node.callback(context, job.nextCustomNode, pass);
        }
        // Nodes of another kind, or with no callback, are stepped over here too; otherwise the
        // loop would stay on them for ever.
        ++job.nextCustomNode;
    }
}
} // namespace

namespace
{
// The light's screen rectangle (viewport-relative) in target pixels, within the camera's pixel
// rectangle and the target.
Rectf LightScissorRect(const ActiveLight& light, const Rectf& cameraPixels, int targetWidth, int targetHeight)
{
    // The light's rectangle holds fractions of the camera's rectangle. With a camera at (0, 0) of
    // 1920 by 1080 and a light rectangle of x 0.25, y 0.5, width 0.5 and height 0.75, the corners
    // are (480, 540) and (1440, 1350); the clamp to the camera brings the lower value 1350 to
    // 1080, and the result is 960 wide and 540 high.
    const Rectf& r = light.screenRects[0];
    float x0 = cameraPixels.x + r.x * cameraPixels.width;
    float y0 = cameraPixels.y + r.y * cameraPixels.height;
    float x1 = x0 + r.width * cameraPixels.width;
    float y1 = y0 + r.height * cameraPixels.height;
    x0 = std::max(x0, std::max(cameraPixels.x, 0.0f));
    y0 = std::max(y0, std::max(cameraPixels.y, 0.0f));
    x1 = std::min(x1, cameraPixels.x + cameraPixels.width);
    y1 = std::min(y1, cameraPixels.y + cameraPixels.height);
    // A target of unknown size (0) bounds nothing.
    if (targetWidth > 0)
        x1 = std::min(x1, float(targetWidth));
    if (targetHeight > 0)
        y1 = std::min(y1, float(targetHeight));
    // A light wholly outside the camera or the target has its far edge before its near edge after
    // clamping. The size is then held at zero, so the scissor is empty and not negative.
    return Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

LightTextureRef CookieOf(const ActiveLight& light)
{
    // A light with no cookie returns the reference as it was constructed. Point lights look their
    // cookie up by direction and so need a cube texture; the other types use a 2D one.
    LightTextureRef cookie;
    if (light.hasCookie && light.cookieTextureID != 0)
    {
        cookie.id = TextureID(light.cookieTextureID);
        cookie.dimension = light.type == kLightPoint ? kTexDimCube : kTexDim2D;
    }
    return cookie;
}

// The fixed-function vertex lights of a vertex-lit pass: the setup's vertex lights (at most 8),
// each coloured by its weight and the last by the setup's fade, in view space.
void SetupVertexLitLights(const ForwardLightsBlock& block, const Matrix4x4f& worldToCamera, GfxDevice& device)
{
    static BuiltinVectorSlot s_Colors[] = {
        BuiltinVectorSlot("tevra_LightColor0"), BuiltinVectorSlot("tevra_LightColor1"),
        BuiltinVectorSlot("tevra_LightColor2"), BuiltinVectorSlot("tevra_LightColor3"),
        BuiltinVectorSlot("tevra_LightColor4"), BuiltinVectorSlot("tevra_LightColor5"),
        BuiltinVectorSlot("tevra_LightColor6"), BuiltinVectorSlot("tevra_LightColor7")};
    static BuiltinVectorSlot s_Positions[] = {
        BuiltinVectorSlot("tevra_LightPosition0"), BuiltinVectorSlot("tevra_LightPosition1"),
        BuiltinVectorSlot("tevra_LightPosition2"), BuiltinVectorSlot("tevra_LightPosition3"),
        BuiltinVectorSlot("tevra_LightPosition4"), BuiltinVectorSlot("tevra_LightPosition5"),
        BuiltinVectorSlot("tevra_LightPosition6"), BuiltinVectorSlot("tevra_LightPosition7")};
    static BuiltinVectorSlot s_SpotDirections[] = {
        BuiltinVectorSlot("tevra_SpotDirection0"), BuiltinVectorSlot("tevra_SpotDirection1"),
        BuiltinVectorSlot("tevra_SpotDirection2"), BuiltinVectorSlot("tevra_SpotDirection3"),
        BuiltinVectorSlot("tevra_SpotDirection4"), BuiltinVectorSlot("tevra_SpotDirection5"),
        BuiltinVectorSlot("tevra_SpotDirection6"), BuiltinVectorSlot("tevra_SpotDirection7")};
    static BuiltinVectorSlot s_Attenuations[] = {
        BuiltinVectorSlot("tevra_LightAtten0"), BuiltinVectorSlot("tevra_LightAtten1"),
        BuiltinVectorSlot("tevra_LightAtten2"), BuiltinVectorSlot("tevra_LightAtten3"),
        BuiltinVectorSlot("tevra_LightAtten4"), BuiltinVectorSlot("tevra_LightAtten5"),
        BuiltinVectorSlot("tevra_LightAtten6"), BuiltinVectorSlot("tevra_LightAtten7")};
    LightRenderParams records[VertexLightConstants::kMaxLights];
    const int count = std::min<int>(block.vertexLightCount, VertexLightConstants::kMaxLights);
    // The block keeps one list with the pixel lights first and the vertex lights behind them, and
    // the weights follow the same order. Both pointers are moved past the pixel lights so that
    // index i means the same light in each.
    const ActiveLight* const* lights = block.GetLights() + block.pixelLightCount;
    const float* weights = block.GetOcclusions() + block.pixelLightCount;
    int used = 0;
    for (int i = 0; i < count; ++i)
    {
        // Lights without data are left out and the records close up: `used` counts what was
        // written, while i keeps step with the weights.
        if (lights[i] == nullptr || lights[i]->data == nullptr)
            continue;
        LightRenderParams record = lights[i]->data->GetRenderParams();
        // The fade applies to the block's last vertex light only. With three vertex lights, a last
        // weight of 0.8 and a fade of 0.25, that light's colour is scaled by 0.2 and the other two
        // by their weights alone.
        const float factor = weights[i] * (i == block.vertexLightCount - 1 ? block.lastVertexLightFade : 1.0f);
        record.color = Vector4f(record.color.x * factor, record.color.y * factor, record.color.z * factor,
                                record.color.w * factor);
        records[used++] = record;
    }
    VertexLightConstants constants;
    LightUtil::SetupVertexLights(used, records, worldToCamera, constants);
    // All the slots are written, however few lights were used, so that no slot keeps a light set
    // for an earlier object.
    for (int i = 0; i < VertexLightConstants::kMaxLights; ++i)
    {
        s_Colors[i].Set(device, constants.color[i]);
        s_Positions[i].Set(device, constants.position[i]);
        s_SpotDirections[i].Set(device, constants.spotDirection[i]);
        s_Attenuations[i].Set(device, constants.attenuation[i]);
    }
}

// The node's shadow mask comes from the frame's lightmap snapshot (white without one).
void SetupShadowMaskOf(const ActiveLight* light, bool mixing, const SharedLightmapSettingsData* lightmaps,
                       uint16_t lightmapIndex, ShaderPassContext& pass, GfxDevice& device)
{
    // Without a light there is no mask to bind, and the keyword must be switched off explicitly:
    // the pass context is shared by the whole job and may still have it on from the entry before.
    if (light != nullptr && light->data != nullptr)
        SetupShadowMaskForLight(mixing, *light->data, lightmaps != nullptr ? lightmaps->m_Baked.data() : nullptr,
                                lightmaps != nullptr ? lightmaps->m_Baked.size() : 0, lightmapIndex, pass.keywords,
                                device.GetBuiltinParamValues());
    else
        pass.keywords.Disable(kShadowsShadowmaskKeyword);
}
} // namespace

// Draws the entries from firstEntry up to, but not including, endEntry. The loop is read only;
// what changes is the scratch's own pass context, the device and the job state on this stack. An
// entry goes through the same stages in order: callback nodes due before it, the comparison with
// the previous state, the per-object values, then either one draw per additional light or a place
// in the pending batch. An empty range still runs the code after the loop, so a list of callback
// nodes alone is drawn.
void RenderForwardPassEntries(GfxDeviceAsyncScratch* baseScratch, const GfxDeviceAsyncArg* arg)
{
    ForwardShaderRenderLoopScratch& scratch = *static_cast<ForwardShaderRenderLoopScratch*>(baseScratch);
    const ForwardShaderRenderLoop& loop = *static_cast<const ForwardShaderRenderLoop*>(arg);
    RenderLoopContext& context = *scratch.context;
    GfxDevice& device = *scratch.device;
    RenderLoopMarkerScope marker(s_RenderLoopJobMarker);
    RenderNodeQueue& queue = *context.nodeQueue;
    ShaderPassContext& pass = scratch.passContext;

    // Read before any light changes the scissor: local lights replace it for their own draw, and
    // both that path and the end of the job put this state back.
    const bool scissorWasOn = device.IsScissorEnabled();
    const Rectf scissor = device.GetScissorRect();
    ForwardJobState job(queue, (loop.flags & kForwardLoopDynamicBatching) != 0,
                        (loop.flags & kForwardLoopInstancing) != 0);
    // One place per entry is the upper bound, since an entry adds at most one node to the batcher.
    job.batcher.ReservePending(scratch.endEntry - scratch.firstEntry);
    job.sh.Init(device, &job.batcher, pass);
    job.lodFade.Init(device, &job.batcher, false);
    job.reflectionProbes.Init(device, &job.batcher);
    const ForwardLightPass lightPass{pass.keywords, pass.properties, device.GetBuiltinParamValues()};
    job.nextCustomNode = scratch.firstCustomNode;
    job.queueReached = scratch.queueReached;
    // Custom nodes below the list's queue range belong to the other list.
    while (job.nextCustomNode < context.customNodes.size() &&
           context.customNodes[job.nextCustomNode].renderQueue < scratch.queueStart)
        ++job.nextCustomNode;

    // The entries' items and nodes are read in sorted order, not in the order they lie in: each
    // is asked for ahead, the item first (it names the node), the node halfway, its material
    // entry when the node's line is in.
    constexpr uint32_t kEntryPrefetchDistance = 4;
    for (uint32_t e = scratch.firstEntry; e < scratch.endEntry; ++e)
    {
        // The distances are 8, 4 and 2 entries. At e = 10 the item of entry 18, the node of entry
        // 14 and the material of entry 12 are requested. Each look-ahead is tested against
        // endEntry, so none reads an entry beyond the job's range.
        if (e + 2 * kEntryPrefetchDistance < scratch.endEntry)
        {
            const RenderLoopItem* ahead = &loop.items[loop.entries[e + 2 * kEntryPrefetchDistance].itemIndex];
            __builtin_prefetch(ahead);
            // The item may straddle two cache lines, so its last byte is requested as well as its
            // first.
            __builtin_prefetch(reinterpret_cast<const char*>(ahead) + sizeof(RenderLoopItem) - 1);
        }
        if (e + kEntryPrefetchDistance < scratch.endEntry)
        {
            const RenderNode& ahead =
                queue.GetNode(loop.items[loop.entries[e + kEntryPrefetchDistance].itemIndex].nodeIndex);
            PrefetchRenderNode(ahead);
            PrefetchRenderNodeDrawing(ahead);
        }
        if (e + kEntryPrefetchDistance / 2 < scratch.endEntry)
        {
            const RenderLoopItem& next = loop.items[loop.entries[e + kEntryPrefetchDistance / 2].itemIndex];
            const RenderNode& ahead = queue.GetNode(next.nodeIndex);
            if (ahead.materials != nullptr && next.GetMaterialSlot() < ahead.materialCount)
                __builtin_prefetch(&ahead.materials[next.GetMaterialSlot()]);
        }
        const ForwardPassEntry& entry = loop.entries[e];
        const RenderLoopItem& item = loop.items[entry.itemIndex];
        const RenderNode& node = queue.GetNode(item.nodeIndex);
        const ForwardLightSetup& setup = loop.lightSetups[entry.itemIndex];
        const int slot = item.GetMaterialSlot();
        const SharedMaterialData* material =
            node.materials != nullptr && slot < node.materialCount ? node.materials[slot].sharedMaterialData : nullptr;
        // Nothing can be drawn without a material. The entry is left here, before it can move the
        // queue position or replace the previous state.
        if (material == nullptr)
            continue;

        // The first entry of a higher queue lets the callback nodes up to and including that queue
        // run before it. With opaque entries at 2000, 2000 and 2450 and a node at 2450, the node
        // runs after the second entry and ahead of the third.
        if (item.renderQueue > job.queueReached)
        {
            job.batcher.Flush();
            DrawCustomNodesUpTo(job, context, pass, item.renderQueue, true);
            job.queueReached = item.renderQueue;
        }

        ForwardDrawState state;
        state.material = material;
        state.shader = item.shader;
        state.pass = entry.pass;
        const bool negativeScale = (node.transformInfo.transformType & kTransformOddNegativeScale) != 0;
        const bool crossFade = node.lodFadeMode == 2 || node.lodFadeMode == 3;
        // Shadow receivers of a list that draws shadows (the loop gathered them by the same test).
        const bool receives =
            (loop.flags & kForwardLoopShadows) != 0 && ((node.rendererData.rendererFlags >> 8) & 1u) != 0 &&
            (loop.shadowCullData == nullptr ||
             IntersectsShadowCullingRegion(*loop.shadowCullData, node.transformInfo.worldAABB));
        state.passWord = entry.passWord | (uint32_t(item.subShaderIndex) & 0x7FFFu) |
                         (negativeScale ? kStateNegativeScale : 0u) | (crossFade ? kStateLODCrossFade : 0u) |
                         (receives ? kStateReceivesShadows : 0u);
        state.lightmapWord = uint32_t(node.rendererData.lightmapIndex) |
                             (uint32_t(node.rendererData.lightmapIndexDynamic) << 16);
        state.lightSetup = &setup;
        const int mode = entry.GetLightMode();

        bool fullSetup = true;
        // Set-up is skipped only if the state is equal and the batcher can also take the node into
        // its pending batch. An equal state whose node cannot join, or no longer fits, starts
        // again with a full set-up. Additive entries never skip it, since their state changes with
        // each light.
        if (mode != kPassForwardAdd && !job.previousWasForwardAdd && job.hasPrevious && state.Same(job.previous))
            fullSetup = job.batcher.CanJoinBatch(item.nodeIndex, slot) != kRenderNodeBatchJoins ||
                        !job.batcher.FitsPendingBatch(item.nodeIndex);
        if (fullSetup)
        {
            // Pending draws were gathered under the old keywords and values, so they must leave
            // before the lines below change any of them.
            job.batcher.Flush();
            job.previous = state;
            job.hasPrevious = true;
            if (crossFade)
                pass.keywords.Enable(kLODFadeCrossfadeKeyword);
            else
                pass.keywords.Disable(kLODFadeCrossfadeKeyword);
            // An odd negative scale mirrors the object; the sign in w lets a shader turn round
            // what depends on handedness. It is set only here because the scale bit is part of the
            // compared state.
            s_WorldTransformParams.Set(device, Vector4f(0.0f, 0.0f, 0.0f, negativeScale ? -1.0f : 1.0f));
        }
        job.previousWasForwardAdd = mode == kPassForwardAdd;

        // Per-object vectors.
        job.lightmaps.Set(device, job.batcher, node);
        job.lodFade.Set(node.lodFade, node.lodFadeMode);
        // SH: the base pass draws with its object's, every other pass with the defaults.
        if (mode == kPassForwardBase && setup.block != nullptr)
            job.sh.Set(pass, setup.block->shConstants, setup.HasSH());
        else
            job.sh.SetDefaults(pass);
        // The item's pair of reflection probes (the sky's where no probe applies).
        if (entry.itemIndex < loop.itemReflectionProbes.size() &&
            loop.itemReflectionProbes[entry.itemIndex] != job.reflectionBlend)
        {
            // Indices name entries of the loop's blend list, where 0 is the sky's. The job starts
            // with UINT32_MAX, which matches none of them, so the first entry with a valid index
            // sets its probes.
            job.reflectionBlend = loop.itemReflectionProbes[entry.itemIndex];
            job.reflectionProbes.Set(loop.reflectionProbeBlends[job.reflectionBlend]);
        }

        if (mode == kPassForwardAdd)
        {
            // One draw per additional pixel light, each scissored to its light's screen rectangle.
            const int count = setup.AdditionalPixelLightCount();
            // The block may be null when no additional light is counted, so its lists are read
            // only for a count above zero.
            const ActiveLight* const* lights = count != 0 ? setup.block->GetLights() : nullptr;
            const float* weights = count != 0 ? setup.block->GetOcclusions() : nullptr;
            for (int k = 0; k < count; ++k)
            {
                const ActiveLight& light = *lights[k];
                if (light.data == nullptr)
                    continue;
                // Only the last additional light is faded. With two lights of weight 1.0 and a
                // fade of 0.4, the first is drawn at 1.0 and the second at 0.4.
                const float blend = k == count - 1 ? setup.block->lastPixelLightFade : 1.0f;
                SetupForwardAddLight(*light.data, lightPass, CookieOf(light), loop.spotCookie, loop.attenuationTexture,
                                     weights[k] * blend);
                SetupShadowMaskOf(&light, scratch.notDistanceShadowmask, loop.lightmaps, node.rendererData.lightmapIndex,
                                  pass, device);
                SetupForwardShadowReceiver(FindForwardShadow(loop, &light), receives, pass.keywords, pass.properties,
                                           device.GetBuiltinParamValues());
                // A directional light reaches the whole screen, so only the other types are
                // limited to a rectangle.
                const bool local = light.type != kLightDirectional;
                if (local)
                    device.SetScissorRect(LightScissorRect(light, context.pixelRect, scratch.targetWidth,
                                                           scratch.targetHeight));
                // Drawn at once and not added to the batcher, because the light values and the
                // scissor set just above hold for this draw alone.
                job.batcher.DrawSingle(pass, *material, item.shader, *entry.pass, entry.GetPassIndex(), item.nodeIndex,
                                       item.subMeshIndex, slot, uint32_t(node.nodeFlags));
                if (local)
                {
                    // Put back after each local light, so that a directional light or another
                    // entry that follows is not cut to this light's rectangle.
                    if (scissorWasOn)
                        device.SetScissorRect(scissor);
                    else
                        device.DisableScissor();
                }
            }
            continue;
        }
        if (fullSetup)
        {
            if (mode == kPassVertex || mode == kPassVertexLM)
            {
                Matrix4x4f identity;
                identity.SetIdentity();
                device.SetWorldMatrix(identity);
                if (setup.block != nullptr)
                    SetupVertexLitLights(*setup.block, context.worldToCamera, device);
            }
            else if (mode == kPassForwardBase && setup.block != nullptr)
            {
                // Lights, shadow mask and shadow receiver are set for the whole batch, not per
                // object. That holds because the lighting, the lightmap indices and the receiver
                // bit all belong to the compared state.
                SetupForwardBaseLights(*setup.block, lightPass, loop.spotCookie, loop.attenuationTexture);
                SetupShadowMaskOf(setup.block->mainLight, scratch.notDistanceShadowmask, loop.lightmaps,
                                  node.rendererData.lightmapIndex, pass, device);
                SetupForwardShadowReceiver(FindForwardShadow(loop, setup.block->mainLight), receives, pass.keywords,
                                           pass.properties, device.GetBuiltinParamValues());
            }
            // Lightmapped nodes bind their lightmaps; without lightmap settings every node draws
            // unlightmapped.
            if (loop.lightmaps != nullptr)
                SetRendererLightmaps(*loop.lightmaps, node.rendererData.lightmapIndex,
                                     node.rendererData.lightmapIndexDynamic, pass.keywords,
                                     &device.GetBuiltinParamValues());
            else
            {
                // Switched off explicitly, as the scratch's pass context begins as a copy of the
                // global one and may bring these keywords along.
                pass.keywords.Disable(kLightmapOnKeyword);
                pass.keywords.Disable(kDirLightmapCombinedKeyword);
                pass.keywords.Disable(kDynamicLightmapOnKeyword);
            }
            // Comes after the keywords, lights and lightmaps above, since the pass is applied with
            // the context that carries them.
            job.batcher.ApplyPass(pass, *material, item.shader, *entry.pass, entry.GetPassIndex(),
                                  uint32_t(node.nodeFlags), (entry.passWord & kForwardPassItemHasTwo) != 0,
                                  loop.grabTable);
        }
        // Reached both after a full set-up and after a skipped one; in the second case the node
        // joins the draws already waiting under the same pass.
        job.batcher.Add(item.nodeIndex, item.subMeshIndex, slot);
    }

    // The last batch has no later entry to push it out. It must go before the keywords, the facing
    // and the scissor are reset below.
    job.batcher.Flush();
    pass.keywords.Disable(kInstancingOnKeyword);
    pass.keywords.Disable(kProceduralInstancingOnKeyword);
    device.SetBackfaceMode(false);
    if (scissorWasOn)
        device.SetScissorRect(scissor);
    else
        device.DisableScissor();
    // Callback nodes above the last entry's queue are still waiting, and only the last job may
    // draw them. The limit is exclusive: a node at queueEnd belongs to the list that starts there.
    if (scratch.lastJob)
        DrawCustomNodesUpTo(job, context, pass, scratch.queueEnd, false);
}
