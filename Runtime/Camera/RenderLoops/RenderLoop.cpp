/*
 * Turns a camera's culled render nodes into sorted-by-queue item lists and drives the whole frame
 * of that camera over them. PrepareRenderLoopContext must run before DoRenderLoop, which fills the
 * context's sort parameters, builds the opaque and transparent lists from them, and then draws
 * opaque geometry, sky, motion vectors, halos, opaque image effects and transparent geometry in
 * that order. The context is the state these steps share; it is reference counted and holds a
 * reference on the shared render data. On the deferred paths, objects drawn forward are also added
 * to the depth textures those paths returned, and the camera's target is bound again afterwards.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include <cmath>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Flares/HaloManager.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/DepthReplacementPasses.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopMarkers.h"
#include "Runtime/Camera/RenderLoops/ReplacementSubShader.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Threads/AtomicOps.h"

namespace
{
ProfilerMarker s_OpaqueGeometryMarker(kProfilerCategoryRender, "Render.OpaqueGeometry");
ProfilerMarker s_MotionVectorsMarker(kProfilerCategoryRender, "Render.MotionVectors");
ProfilerMarker s_TransparentGeometryMarker(kProfilerCategoryRender, "Render.TransparentGeometry");
ProfilerMarker s_ForwardObjectsIntoDepthMarker(kProfilerCategoryRender, "RenderDeferred.ForwardObjectsIntoDepth");
ProfilerMarker s_ForwardObjectsIntoDepthNormalsMarker(kProfilerCategoryRender,
                                                      "RenderDeferred.ForwardObjectsIntoDepthNormals");

// The depth surface the camera draws with: its explicit depth buffer, its target's, else the
// one bound now.
RenderSurfaceBase* CameraTargetDepthSurface(const Camera& camera)
{
    if (camera.GetTargetDepthBuffer() != nullptr)
        return camera.GetTargetDepthBuffer();
    if (RenderTexture* target = PPtr<RenderTexture>::FromInstanceID(camera.GetCurrentTargetTextureInstanceID()))
        return target->GetDepthSurface();
    // This fallback depends on what is bound at the time of the call, so callers must ask before
    // they bind another target.
    return GetGfxDevice().GetActiveRenderDepthSurface();
}

// The camera's own target bound again (with its explicit depth buffer when it has one), and its
// render set-up applied with the flags.
void RestoreCameraRenderSetup(Camera& camera, uint32_t setupFlags)
{
    RenderTexture* target = PPtr<RenderTexture>::FromInstanceID(camera.GetCurrentTargetTextureInstanceID());
    if (target != nullptr || camera.GetTargetDepthBuffer() == nullptr)
        RenderTexture::SetActive(target, 0, -1, 0);
    // Binding the target above also binds its own depth, so this second bind has to come last to
    // put the explicit depth buffer in its place.
    if (camera.GetTargetDepthBuffer() != nullptr && target != nullptr)
    {
        RenderSurfaceBase* color = target->GetColorSurface();
        RenderTexture::SetActive(1, &color, camera.GetTargetDepthBuffer(), target, 0, -1, 0, 0);
    }
    Camera::MatricesSnapshot snapshot;
    camera.GetMatricesSnapshot(snapshot);
    camera.SetupRender(snapshot, setupFlags);
}

// What a deferred path could not draw deferred, drawn forward over its result (without dynamic
// batching, and in deferred shading without fog, which its lighting already applied), then added
// to its depth textures.
void RenderDeferredForwardObjects(int renderingPath, RenderLoopContext& context, CullResults& results,
                                  bool ownDepthTarget, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                  const dynamic_array<RenderLoopItem>& items)
{
    if (items.empty())
        return;
    // The settings are fetched for deferred shading alone; on the pre-pass path the pointer stays
    // null and fog is left as it is.
    RenderSettings* settings = renderingPath == kRenderPathDeferred ? GetRenderSettings() : nullptr;
    const bool fog = settings != nullptr && settings->GetUseFog();
    // Switched off only if it was on, so that the matching call at the end puts back the state
    // found here. Both the forward draw and the depth pass run in between.
    if (fog)
        settings->SetUseFog(false);
    // The depth call that follows passes skipDepth as true, so these items can reach the
    // depth-normals texture but not the depth texture.
    DoForwardShaderRenderLoop(context, items, results, true, true, false);
    if (ShaderPassContext* passContext = GetGlobalShaderPassContextPtr())
        RenderForwardObjectsIntoDepthTextures(context, depthTexture, depthNormalsTexture, items, ownDepthTarget, true,
                                              kCameraRenderApplyViewport, *passContext);
    if (fog)
        settings->SetUseFog(true);
}

// The queue a material slot draws in: its own custom queue, else the chosen replacement
// sub-shader's, else its shader's active sub-shader's.
int ResolveItemRenderQueue(int32_t customQueue, const Shader* replacement, int replacementSubShader,
                           const Shader& materialShader)
{
    // Zero is a valid custom queue; a negative value means none is set. The custom queue wins even
    // over a replacement shader.
    if (customQueue >= 0)
        return customQueue;
    if (replacement != nullptr && replacement->GetRuntimeShader() != nullptr)
        return replacement->GetRuntimeShader()->GetSubShaderRenderQueue(replacementSubShader);
    // Also reached when a replacement shader has no runtime shader: the material's own shader then
    // decides. If that has none either, 2000 keeps the item in a defined place.
    const ShaderImpl* runtime = materialShader.GetRuntimeShader();
    if (runtime == nullptr)
        return 2000;
    return runtime->GetSubShaderRenderQueue(runtime->GetActiveSubShaderIndex());
}

// The view matrix the camera's transparent pass starts with, and the projection: jittered when
// asked (the only projection this camera keeps).
void SetCameraViewProjection(Camera& camera)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
}

// Inlined into the item loop, which computes one distance per node.
inline float RenderLoopItemSortDistance(const RenderLoopContext& context, const Vector3f& p, float bias, float& viewDepth)
{
    // Only the third row of the view matrix is needed. The view looks down negative z, so with an
    // identity matrix a point at z = -10 gives depth -10 and a viewDepth of 10 in front of the
    // camera.
    const Matrix4x4f& m = context.worldToCamera;
    const float depth = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
    viewDepth = -depth;
    // In every mode a smaller result means farther away, and a positive bias pushes the item
    // farther.
    switch (context.transparencySortMode)
    {
        case kTransparencySortCustomAxis:
        {
            const Vector3f& a = context.transparencySortAxis;
            return -(a.x * p.x + a.y * p.y + a.z * p.z + bias);
        }
        case kTransparencySortOrthographic: return depth - bias;
        default:
        {
            // Squared distance keeps the order and avoids the square root while there is no bias.
            // The bias is in units of distance, so it is added before squaring: at distance 5, no
            // bias gives -25, a bias of 2 gives -49. A bias of -8 makes h = -3, and the sign is
            // turned to give 9, still nearer than everything with a positive h.
            const Vector3f d = p - context.cameraPosition;
            const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
            if (bias == 0.0f)
                return -d2;
            const float h = std::sqrt(d2) + bias;
            return h >= 0.0f ? -(h * h) : h * h;
        }
    }
}
} // namespace

// The count starts at 1 for the creator, so one Release without further references deletes the
// context. The label is kept because the deletion needs it as well as the item arrays.
RenderLoopContext::RenderLoopContext(MemLabelId label)
    : memoryLabel(label),
      referenceCount(1),
      camera(nullptr),
      pixelRect(0.0f, 0.0f, 0.0f, 0.0f),
      cameraPosition(0.0f, 0.0f, 0.0f),
      transparencySortAxis(0.0f, 0.0f, 1.0f),
      cameraKind(1),
      transparencySortMode(kTransparencySortPerspective),
      replacementShader(false),
      rendererFrame(0),
      stackRenderMode(2),
      sharedRenderData(nullptr),
      nodeQueue(nullptr),
      opaqueItems(label),
      transparentItems(label),
      customNodes(label),
      owner(nullptr)
{
    worldToCamera.SetIdentity();
}

// Drops one reference and deletes the context with the last. fetch_sub returns the count before
// the subtraction, so 1 means this caller held the last one, and exactly one thread gets past the
// test.
void RenderLoopContext::Release()
{
    if (referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    AtomicMemoryBarrier();
    if (sharedRenderData != nullptr)
        sharedRenderData->Release();
    // Copied out first, as the label lives inside the object being destroyed.
    const MemLabelId label = memoryLabel;
    TEVRA_DELETE(this, label);
}

RenderLoop* CreateRenderLoop()
{
    return TEVRA_NEW(RenderLoop, kMemRenderer)();
}

// Accepts null. The context goes first, since the loop's pointer is the way to its reference; the
// label must match the one used in CreateRenderLoop.
void DestroyRenderLoop(RenderLoop* loop)
{
    if (loop == nullptr)
        return;
    ReleaseRenderLoopContext(*loop);
    TEVRA_DELETE(loop, kMemRenderer);
}

// Gives the loop a fresh context for one render, owned through loop.context until
// ReleaseRenderLoopContext. The item lists start empty and are filled in DoRenderLoop.
void PrepareRenderLoopContext(Camera* camera, SharedRenderData& shared, RenderLoop& loop)
{
    // A context a render left behind is dropped first: it must not leak.
    ReleaseRenderLoopContext(loop);
    RenderLoopContext* context = TEVRA_NEW(RenderLoopContext, kMemTempJobAlloc)(kMemTempJobAlloc);
    context->camera = camera;
    // Paired with the Release of the shared data in RenderLoopContext::Release. The node queue
    // pointer taken from it below has no reference of its own.
    shared.AddReference();
    context->sharedRenderData = &shared;
    context->nodeQueue = shared.nodeQueue;
    // No camera stack renders with another mode yet: the default stack mode.
    context->stackRenderMode = 2;
    context->owner = &loop;
    loop.context = context;
}

// The loop lets go of the pointer before the reference is dropped, so it never points at a deleted
// context. If another holder still has a reference, the context lives on. Calling it twice is
// harmless, because the second call finds null.
void ReleaseRenderLoopContext(RenderLoop& loop)
{
    RenderLoopContext* context = loop.context;
    loop.context = nullptr;
    if (context != nullptr)
        context->Release();
}

// Copies from the camera what sorting needs. It must run before BuildRenderLoopItems, whose
// distances read the view matrix, camera position, sort mode and axis stored here.
void SetupRenderLoopSortParameters(RenderLoopContext& context, const Camera& camera, bool replacementShader)
{
    context.worldToCamera = camera.GetWorldToCameraMatrix();
    context.cameraPosition = camera.GetCameraToWorldMatrix().GetPosition();
    context.pixelRect = camera.GetPixelRect();
    context.cameraKind = camera.GetCameraKind();
    // The graphics settings' sort while the camera keeps to the default, else its own.
    int mode = camera.GetTransparencySortMode();
    Vector3f axis = camera.GetTransparencySortAxis();
    if (camera.GetUseDefaultTransparencySort())
    {
        // Without graphics settings the default mode and the z axis stand.
        mode = kTransparencySortDefault;
        axis = Vector3f(0.0f, 0.0f, 1.0f);
        if (const GraphicsSettings* settings = GetGraphicsSettingsPtr())
        {
            mode = settings->GetTransparencySortMode();
            axis = settings->GetTransparencySortAxis();
        }
    }
    // Values out of range count as the default, and the default is then resolved by the
    // projection: an orthographic camera sorts by view depth, a perspective one by distance. The
    // context therefore never receives the default mode itself.
    if (mode < kTransparencySortDefault || mode > kTransparencySortCustomAxis)
        mode = kTransparencySortDefault;
    if (mode == kTransparencySortDefault)
        mode = camera.GetOrthographic() ? kTransparencySortOrthographic : kTransparencySortPerspective;
    context.transparencySortMode = mode;
    context.transparencySortAxis = axis;
    context.replacementShader = replacementShader;
}

// Gives callers outside this translation unit the same rule the item loop uses inlined, so that
// distances from both can be compared.
float ComputeItemSortDistance(const RenderLoopContext& context, const Vector3f& p, float bias, float& viewDepth)
{
    return RenderLoopItemSortDistance(context, p, bias, viewDepth);
}

// Makes one item for each node and material slot that has a shader, and files it as opaque or
// transparent by its queue. With a replacement shader, slots that match none of its sub-shaders
// are left out.
void BuildRenderLoopItems(RenderLoopContext& context, Shader* replacementShader, int32_t replacementTag)
{
    // Emptied before the queue is checked, so a context without nodes ends with empty lists and
    // not those of an earlier build.
    context.opaqueItems.resize_uninitialized(0);
    context.transparentItems.resize_uninitialized(0);
    if (context.nodeQueue == nullptr)
        return;
    const RenderNodeQueue& queue = *context.nodeQueue;
    const uint32_t nodeCount = queue.GetNodeCount();
    const dynamic_array<SortingGroupSortRecord>* groups =
        context.sharedRenderData != nullptr ? &context.sharedRenderData->sortingGroupRecords : nullptr;
    // An estimate of one opaque item per node; nodes with several materials can make the list grow
    // past it.
    context.opaqueItems.reserve(nodeCount);
    // A two-entry memory of shader queues that lasts for this call. Null entries never match,
    // because slots without a shader are skipped before the lookup.
    struct RenderLoopShaderQueue
    {
        const Shader* shader;
        int queue;
    } shaderQueues[2] = {{nullptr, 0}, {nullptr, 0}};
    int nextShaderQueue = 0;
    constexpr uint32_t kRenderLoopItemPrefetchDistance = 12;
    for (uint32_t n = 0; n < nodeCount; ++n)
    {
        const RenderNode& node = queue.GetNode(n);
        // The bound check keeps the prefetch from asking for nodes past the end during the last
        // twelve rounds.
        if (n + kRenderLoopItemPrefetchDistance < nodeCount)
            PrefetchRenderNode(queue.GetNode(n + kRenderLoopItemPrefetchDistance));
        // Shadow-casting mode 3: the node only casts shadows.
        if (((node.rendererData.rendererFlags >> 6) & 3u) == 3u)
            continue;
        // A node in a sorting group sorts as its group: the group's centre and key, no bias.
        Vector3f position = node.transformInfo.worldAABB.m_Center;
        float bias = node.sortBias;
        uint32_t sortingKey = node.rendererData.sortingKey;
        // The group index is the upper 20 bits: 0x00003005 gives group 3. 0xFFFFF means no group,
        // and an index beyond the records leaves the node with its own position, bias and key.
        const uint32_t group = node.rendererData.sortingGroupData >> 12;
        if (group != 0xFFFFFu && groups != nullptr && group < groups->size())
        {
            const SortingGroupSortRecord& record = (*groups)[group];
            position = record.position;
            bias = 0.0f;
            sortingKey = record.sortKey;
        }
        float viewDepth = 0.0f;
        // Computed once per node, so all its material slots share one distance and view depth.
        const float distance = RenderLoopItemSortDistance(context, position, bias, viewDepth);
        for (int slot = 0; slot < node.materialCount; ++slot)
        {
            const SharedMaterialData* material = node.materials != nullptr ? node.materials[slot].sharedMaterialData : nullptr;
            if (material == nullptr || material->shader == nullptr)
                continue;
            // Stays -1 without a replacement shader, and is stored like that in the item.
            int subShader = -1;
            if (replacementShader != nullptr)
            {
                subShader = SelectReplacementSubShader(*material->shader, replacementShader, replacementTag, *material);
                if (subShader < 0)
                    continue;
            }
            const int32_t customQueue = node.materials[slot].customRenderQueue;
            int queueValue;
            // Neither case may use the remembered queues: those are keyed by the shader alone,
            // while these results depend on the slot's custom queue or the chosen sub-shader.
            if (customQueue >= 0 || replacementShader != nullptr)
                queueValue = ResolveItemRenderQueue(customQueue, replacementShader, subShader, *material->shader);
            else
            {
                // Nodes' materials mostly share a few shaders: their queues are remembered.
                RenderLoopShaderQueue* known = nullptr;
                // At most one entry can match, as a shader is added only after a miss; the loop
                // needs no early exit.
                for (RenderLoopShaderQueue& entry : shaderQueues)
                    known = entry.shader == material->shader ? &entry : known;
                if (known == nullptr)
                {
                    // The entries are replaced in turn: after shaders A and B, a third shader C
                    // takes the place of A.
                    known = &shaderQueues[nextShaderQueue];
                    nextShaderQueue = (nextShaderQueue + 1) % 2;
                    *known = RenderLoopShaderQueue{material->shader,
                                                   ResolveItemRenderQueue(-1, nullptr, -1, *material->shader)};
                }
                queueValue = known->queue;
            }
            RenderLoopItem item;
            item.shader = replacementShader != nullptr ? replacementShader : material->shader;
            const bool instancing = material->IsInstancingEnabled();
            const uint32_t meshKey = uint32_t(node.meshWord);
            // Material ID 0x1234 with mesh word 0x56789 gives 0x23456789. The ID is cut to 12
            // bits, so equal keys do not prove equal materials: 0x2234 gives the same. With
            // instancing the mesh bits are zero and the key is 0x23400000; the mesh then goes into
            // instancingKey.
            item.materialMeshKey =
                ((uint32_t(material->materialID) & 0xFFFu) << 20) | (instancing ? 0u : (meshKey & 0xFFFFFu));
            item.nodeIndex = n;
            item.renderQueue = int16_t(queueValue);
            item.subMeshIndex = uint16_t(GetRenderNodeSlotSubMesh(node, slot));
            item.subShaderIndex = int16_t(subShader);
            item.nodeFlags = uint32_t(node.nodeFlags);
            // Stored shifted by one with bit 0 clear: slot 3 becomes 6, so a reader has to shift
            // it back.
            item.materialSlot = uint16_t(slot << 1);
            item.sortDistance = distance;
            item.viewDepth = viewDepth;
            // The mesh word's low 16 bits sit above the sub-mesh: 0x56789 with sub-mesh 2 gives
            // 0x67890002, the higher bits falling off. Items without instancing carry 0.
            item.instancingKey = instancing ? ((meshKey << 16) | item.subMeshIndex) : 0u;
            item.sortingKey = sortingKey;
            item.sortingGroup = node.rendererData.sortingGroupData;
            (queueValue <= kLastOpaqueRenderQueue ? context.opaqueItems : context.transparentItems).push_back(item);
        }
    }
}

// Draws the items again into the depth texture and then the depth-normals texture, each under its
// own conditions, and restores the camera's set-up after each pass. A null depth texture ends the
// call before either pass, which is how the forward path passes through here without effect.
void RenderForwardObjectsIntoDepthTextures(RenderLoopContext& context, Texture* depthTexture,
                                           Texture* depthNormalsTexture, const dynamic_array<RenderLoopItem>& items,
                                           bool depthIsOwnTarget, bool skipDepth, uint32_t setupFlags,
                                           ShaderPassContext& passContext)
{
    // Only the deferred paths hand textures here: what they drew forward is missing from them.
    if (depthTexture == nullptr || items.empty() || context.camera == nullptr || context.sharedRenderData == nullptr ||
        !IsGfxDevice())
        return;
    Camera& camera = *context.camera;
    SharedRenderData& shared = *context.sharedRenderData;
    // Taken before the first SetActive below: when it falls back to the bound depth surface, a
    // later call could return that of a texture being filled here.
    RenderSurfaceBase* cameraDepth = CameraTargetDepthSurface(camera);
    // Bit 1 of the camera's depth mode asks for the depth texture, bit 2 for depth-normals; mode 3
    // can run both passes.
    if (!skipDepth && GetGraphicsCaps().hasNativeDepthTexture && (camera.GetDepthTextureMode() & 1) != 0)
    {
        RenderLoopMarkerScope marker(s_ForwardObjectsIntoDepthMarker);
        RenderTexture* depth = static_cast<RenderTexture*>(depthTexture);
        // A depth texture that is its own target is bound with its own surfaces. Otherwise only
        // its colour is bound, together with the camera's depth surface.
        if (depthIsOwnTarget)
            RenderTexture::SetActive(depth, 0, -1, 0);
        else
        {
            RenderSurfaceBase* color = depth->GetColorSurface();
            RenderTexture::SetActive(1, &color, cameraDepth, depth, 0, -1, 0, 0);
        }
        RenderDepthPassForItems(items, shared, nullptr, 0, false, context.worldToCamera, passContext);
        RestoreCameraRenderSetup(camera, setupFlags);
    }
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (depthNormalsTexture == nullptr || (camera.GetDepthTextureMode() & 2) == 0 || settings == nullptr)
        return;
    const BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettings(BuiltinShaderType::DepthNormals);
    Shader* shader = entry.m_Shader;
    // Mode 0 means the built-in shader is turned off, so the texture keeps what the deferred path
    // wrote.
    if (entry.m_Mode == 0 || shader == nullptr)
        return;
    RenderLoopMarkerScope marker(s_ForwardObjectsIntoDepthNormalsMarker);
    RenderSurfaceBase* color = static_cast<RenderTexture*>(depthNormalsTexture)->GetColorSurface();
    // The camera's depth surface is bound beside the texture's colour, so the items meet the depth
    // already drawn for the scene.
    RenderTexture::SetActive(1, &color, cameraDepth, static_cast<RenderTexture*>(depthNormalsTexture), 0, -1, 0, 0);
    RenderReplacementPassForItems(items, shared, *shader, "RenderType", context.worldToCamera, passContext);
    RestoreCameraRenderSetup(camera, setupFlags);
}

// True when the settings hold an enabled motion vector shader that this device supports and a
// two-channel 16-bit float format can be rendered to. It asks nothing about a particular camera.
bool IsMotionVectorRenderingSupported()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return false;
    const BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettings(BuiltinShaderType::MotionVectors);
    const Shader* shader = entry.m_Shader;
    if (entry.m_Mode == 0 || shader == nullptr || !shader->IsSupported())
        return false;
    return GetGraphicsCaps().IsFormatSupported(kFormatRG16_SFloat, kUsageRender, 0);
}

// Renders one camera with the prepared context and does nothing without one. The context is not
// released here; that stays with the loop's owner.
void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results)
{
    RenderLoopContext* context = loop.context;
    if (context == nullptr || context->camera == nullptr)
        return;
    Camera& camera = *context->camera;
    if (HasRendererUpdateManager())
        context->rendererFrame = GetRendererUpdateManager().GetFrameIndex();

    // The order is fixed: the parameters feed the item distances, and the replacement flag comes
    // from the same cull results the items are built with.
    SetupRenderLoopSortParameters(*context, camera, results.replacementShader != nullptr);
    BuildRenderLoopItems(*context, results.replacementShader, results.replacementTag);
    // The projectors' nodes draw between the items at their queues.
    AddProjectorCustomNodes(*context);

    // The deferred paths' depth textures, which the transparent objects are added to as well.
    RenderTexture* transparentDepthTexture = nullptr;
    RenderTexture* transparentDepthNormalsTexture = nullptr;
    bool transparentOwnDepthTarget = false;
    {
        RenderLoopMarkerScope marker(s_OpaqueGeometryMarker);
        if (renderingPath == kRenderPathDeferred || renderingPath == kRenderPathPrePass)
        {
            // What cannot be drawn deferred is drawn forward into the same targets, uncleared.
            dynamic_array<RenderLoopItem> leftovers(kMemTempJobAlloc);
            // Filled in by the chosen path through reference parameters; a path that leaves them
            // null makes the later depth calls return at once.
            RenderTexture* depthTexture = nullptr;
            RenderTexture* depthNormalsTexture = nullptr;
            bool ownDepthTarget = false;
            if (renderingPath == kRenderPathDeferred)
                DoDeferredRenderLoop(*context, context->opaqueItems, leftovers, results, depthTexture,
                                     depthNormalsTexture, ownDepthTarget);
            else
                DoPrePassRenderLoop(*context, context->opaqueItems, leftovers, results, depthTexture,
                                    depthNormalsTexture, ownDepthTarget);
            // Has to happen inside this block, where the leftover list lives, and before the sky,
            // which fills what opaque geometry left.
            RenderDeferredForwardObjects(renderingPath, *context, results, ownDepthTarget, depthTexture,
                                         depthNormalsTexture, leftovers);
            // The pointers are carried out of the block for the transparent pass; the forward path
            // leaves the outer ones null.
            transparentDepthTexture = depthTexture;
            transparentDepthNormalsTexture = depthNormalsTexture;
            transparentOwnDepthTarget = ownDepthTarget;
        }
        else
            DoForwardShaderRenderLoop(*context, context->opaqueItems, results, true, false, true);
    }

    // The skybox fills what the opaque geometry left, when the camera clears to it.
    camera.RenderSkybox();

    {
        RenderLoopMarkerScope marker(s_MotionVectorsMarker);
        RenderMotionVectorPass(*context);
    }

    // Halos glow over the opaque world and the sky, but not in a replacement-shader render.
    if (HaloManager* halos = GetHaloManager())
    {
        HaloRenderContext haloContext;
        haloContext.cullingMask = camera.GetCullingMask();
        haloContext.suppressHalos = results.replacementShader != nullptr;
        haloContext.passContext = GetGlobalShaderPassContextPtr();
        if (halos->HasHalosToRender(haloContext))
            halos->RenderHalos(haloContext, camera.GetWorldToCameraMatrix());
    }

    // Runs before the transparent pass, so these effects work on an image without transparent
    // objects.
    camera.RenderOpaqueImageEffects();

    // The passes since the opaque geometry may have set other matrices, so the camera's are put
    // back before the transparent items are drawn.
    SetCameraViewProjection(camera);
    {
        RenderLoopMarkerScope marker(s_TransparentGeometryMarker);
        // Unlike the call for the deferred leftovers, the depth call after this one passes
        // skipDepth as false, so transparent items can go into both textures.
        DoForwardShaderRenderLoop(*context, context->transparentItems, results, false, false, false);
        if (ShaderPassContext* passContext = GetGlobalShaderPassContextPtr())
            RenderForwardObjectsIntoDepthTextures(*context, transparentDepthTexture, transparentDepthNormalsTexture,
                                                  context->transparentItems, transparentOwnDepthTarget, false, 36u,
                                                  *passContext);
    }
    // Leaves the device with the camera's matrices for whatever draws after this loop.
    SetCameraViewProjection(camera);
}
