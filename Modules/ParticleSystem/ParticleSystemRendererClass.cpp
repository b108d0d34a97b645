// The particle renderer's part in the frame: its class registration, its bounds from the particle
// system at the renderers' update, the geometry of each culling pass that sees it, and its render
// node with the draw callbacks that draw the geometry its jobs wrote.
#include <new>
#include "Modules/ParticleSystem/ParticleMeshDrawing.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticleTrailDrawing.h"
#include "Runtime/Graphics/Renderers/GeometryJobNodeData.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/RenderNodeBatch.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Camera/RendererSceneEntry.h"
#include "Runtime/Camera/RendererVisibilityListeners.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"
#include "Runtime/Graphics/Renderers/RenderNodeCallbacks.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Graphics/Renderers/RendererWorldData.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformWorldSpace.h"

namespace
{
// Quad nodes: bit 0 (16-bit indices).
constexpr int32_t kParticleQuadNodeFlags = 1;

// The stencil test of a mask interaction (the device keeps one state per description).
const DeviceStencilState* MaskStencilState(GfxDevice& device, int32_t mask)
{
    // Null stands for "no stencil test": the callers check the pointer and leave the device's
    // stencil state alone, so a mask value out of range draws like a node without a mask.
    if (mask <= kParticleMaskNone || mask > kParticleMaskOutside)
        return nullptr;
    GfxStencilState state;
    state.enabled = 1;
    state.readMask = 255;
    // The particles test the stencil buffer without changing it. Callers bind this state with
    // reference 1, so inside (1 <= stored) passes where the buffer holds 1 or more, and outside (1
    // > stored) passes where it holds 0.
    state.writeMask = 0;
    const uint8_t compare = mask == kParticleMaskInside ? 4 : 5; // less-equal, greater
    state.func[0] = state.func[1] = compare;
    return device.CreateStencilState(state);
}

using ParticleNodeData = ParticleRenderNodeData;

// The result is null when AttachParticleData got no page memory for the node, so callers test it
// before reading through it.
const ParticleNodeData* GetParticleNodeData(const RenderNode& node)
{
    return static_cast<const ParticleNodeData*>(node.customData);
}

// The quads of one node as indexed ranges of at most one index block each.
void AppendQuadRanges(const ParticleRendererRenderData& render, dynamic_array<DrawBuffersRange>& ranges)
{
    // A zero stride would make the division below fail, so such a node adds no range.
    if (render.stride == 0)
        return;
    uint32_t first = 0;
    // The draw addresses vertices by number, so the byte offset is rounded up to a whole vertex.
    // With a stride of 24, offset 96 gives (96 + 23) / 24 = 4, and offset 100 gives 123 / 24 = 5,
    // which starts at byte 120.
    const int32_t baseVertex = int32_t((render.vertexOffset + render.stride - 1) / render.stride);
    while (first < render.particleCount)
    {
        // The ranges reuse the same indices from indexOffset, so it is the base vertex that moves
        // on, by four for each quad already covered. If a block held 4 quads, 10 particles would
        // give ranges of 4, 4 and 2 quads at base vertices +0, +16 and +32.
        const uint32_t q = std::min(render.particleCount - first, kParticleQuadIndexBlock);
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = render.indexOffset;
        range.indexCount = 6 * q;
        range.baseVertex = baseVertex + int32_t(4 * first);
        range.firstVertex = 0;
        range.vertexCount = 4 * q;
        range.instanceCount = 1;
        ranges.push_back(range);
        first += q;
    }
}

// Selects the path through DrawInstancedNode. Null node data counts as not instanced, so callers
// may pass the pointer untested.
bool DrawsInstanced(const ParticleNodeData* data)
{
    return data != nullptr && DrawsInstancedMeshParticles(data->render);
}

// Tells whether a node has job-written vertices to draw. A missing vertex buffer or declaration
// rules it out just as an empty system does, and in mesh mode the mesh drawing code has the last
// word.
bool DrawsParticles(const ParticleNodeData* data)
{
    if (data == nullptr || data->render.particleCount == 0 || data->render.renderMode == kParticleRenderNone ||
        data->render.vertexRange.buffer == nullptr || data->render.declaration == nullptr)
        return false;
    return data->render.renderMode != kParticleRenderMesh || DrawsMeshParticleVertices(data->render);
}

// Bytes per index. Quads use two, in step with kParticleQuadNodeFlags. DrawNodeBatch compares this
// value between nodes because one DrawBuffers call takes a single index size.
int ParticleIndexSizeOf(const ParticleRendererRenderData& render)
{
    return render.renderMode == kParticleRenderMesh ? MeshParticleIndexSize(render) : 2;
}

void AppendParticleRanges(const ParticleRendererRenderData& render, dynamic_array<DrawBuffersRange>& ranges)
{
    if (render.renderMode == kParticleRenderMesh)
        AppendMeshParticleRange(render, ranges);
    else
        AppendQuadRanges(render, ranges);
}

// The texture sheet's sprite frames lie on their own texture, which the material's main texture
// gives way to.
void ApplySpriteTexture(GfxDevice& device, const ParticleRendererRenderData& render)
{
    // Zero means that the frames have no texture of their own, and the material's main texture
    // stays in place.
    if (render.spriteTexture == 0)
        return;
    // The name is looked up on the first call and the index kept for later ones.
    static const int32_t s_MainTex = FastPropertyName::FromName("_MainTex").index;
    ShaderPropertySheet sheet(kMemTempAlloc);
    // Callers apply this after the renderer's custom properties, so the sprite texture is the
    // later setting of the two.
    sheet.SetTextureByID(s_MainTex, render.spriteTexture, 2, 0);
    device.SetShaderPropertiesCopied(sheet);
}

// Draws the collected ranges in one call. The vertex buffer, stride, declaration, index size and
// mask are read from the first node alone, so a node that differs in one of them must not join the
// list; DrawNodeBatch flushes before that happens.
void DrawRanges(GfxDevice& device, const ParticleNodeData& first, const dynamic_array<DrawBuffersRange>& ranges)
{
    if (ranges.empty())
        return;
    if (const DeviceStencilState* stencil = MaskStencilState(device, first.maskInteraction))
        device.SetStencilState(stencil, 1);
    GfxBuffer* buffers[1] = {first.render.vertexRange.buffer};
    const uint32_t strides[1] = {first.render.stride};
    device.DrawBuffers(first.render.indexRange.buffer, ParticleIndexSizeOf(first.render), buffers, strides, 1, ranges.data(),
                       int(ranges.size()), first.render.declaration);
}

void DrawInstancedNode(GfxDevice& device, const ParticleNodeData& data, uint32_t channelMask)
{
    if (const DeviceStencilState* stencil = MaskStencilState(device, data.maskInteraction))
        device.SetStencilState(stencil, 1);
    DrawInstancedMeshParticles(device, data, channelMask);
}

// Slot 1: the trail strips of the items' nodes, drawn before the particles, in one call for each
// run of nodes sharing a trail range, vertex format and mask.
void DrawTrailItems(GfxDevice& device, const RenderNodeQueue& queue, const RenderBatchItem* items, int count)
{
    dynamic_array<DrawBuffersRange> ranges(kMemTempAlloc);
    const ParticleNodeData* first = nullptr;
    // Draws the pending run and resets it. A null first node marks that no run is open, so the
    // final flush after an empty loop does nothing.
    auto flush = [&] {
        if (first != nullptr && !ranges.empty())
        {
            if (const DeviceStencilState* stencil = MaskStencilState(device, first->maskInteraction))
                device.SetStencilState(stencil, 1);
            DrawParticleTrailRanges(device, first->render, ranges.data(), int(ranges.size()));
        }
        ranges.clear();
        first = nullptr;
    };
    for (int i = 0; i < count; ++i)
    {
        // A batch can mix trail and particle items. This pass takes sub-mesh 1, and
        // DrawNodeBatch's own loop takes sub-mesh 0 from the same list.
        if (items[i].subMeshIndex != 1 || items[i].nodeIndex >= queue.GetNodeCount())
            continue;
        const RenderNode& node = queue.GetNode(items[i].nodeIndex);
        const ParticleNodeData* data = GetParticleNodeData(node);
        DrawBuffersRange range;
        if (data == nullptr || !GetParticleTrailRange(data->render, range))
            continue;
        if (first != nullptr &&
            (!ShareParticleTrailDraw(first->render, data->render) || first->maskInteraction != data->maskInteraction))
            flush();
        // The earlier run has been drawn by now. If these properties were applied before that
        // flush, the earlier trails would be drawn with them.
        if (first == nullptr)
        {
            first = data;
            Renderer::ApplyCustomProperties(device, node, 1);
        }
        // The trail job is finished before its range joins the run, because flush draws the run
        // without waiting for jobs itself.
        FinishParticleTrailJob(device, data->render);
        ranges.push_back(range);
    }
    flush();
}

} // namespace

// Draws one sub-mesh of one node: 1 is the trail, 0 the particles, and other values draw nothing.
// The path matches DrawNodeBatch but covers a single node, so there are no runs to compare or
// flush.
void ParticleSystemRenderer::DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask,
                                      int subMeshIndex)
{
    if (nodeIndex >= queue.GetNodeCount() || !IsGfxDevice())
        return;
    const RenderNode& node = queue.GetNode(nodeIndex);
    const ParticleNodeData* data = GetParticleNodeData(node);
    GfxDevice& device = GetGfxDevice();
    if (subMeshIndex == 1)
    {
        device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
        // The trail goes through the batch routine as a list of one item, so single and batched
        // trails follow the same steps.
        const RenderBatchItem item{nodeIndex, 1, 1, 0};
        DrawTrailItems(device, queue, &item, 1);
        return;
    }
    if (subMeshIndex != 0 || (!DrawsParticles(data) && !DrawsInstanced(data)))
        return;
    // With the identity matrix the positions in the vertex buffer are used as they stand, with no
    // object transform on top.
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    Renderer::ApplyCustomProperties(device, node, 0);
    ApplySpriteTexture(device, data->render);
    if (DrawsInstanced(data))
    {
        DrawInstancedNode(device, *data, channelMask);
        return;
    }
    // The job that fills the vertex range is ended before the draw reads it. The slot is passed as
    // a local, so the node's const data keeps its value.
    uint32_t slot = data->render.particleJobSlot;
    device.EndGeometryJob(slot);
    dynamic_array<DrawBuffersRange> ranges(kMemTempAlloc);
    AppendParticleRanges(data->render, ranges);
    DrawRanges(device, *data, ranges);
}

// Draws a batch in two passes over the same items, first the trails and then the particles, so
// that a trail in the batch does not cover the particles of another node in it. Consecutive
// particle nodes that can share a draw are gathered into one range list.
void ParticleSystemRenderer::DrawNodeBatch(RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channelMask)
{
    if (!IsGfxDevice() || batch.slots == nullptr || batch.slotCount <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    const auto* items = static_cast<const RenderBatchItem*>(batch.slots);
    DrawTrailItems(device, queue, items, batch.slotCount);
    dynamic_array<DrawBuffersRange> ranges(kMemTempAlloc);
    const ParticleNodeData* first = nullptr;
    auto flush = [&] {
        if (first != nullptr)
            DrawRanges(device, *first, ranges);
        ranges.clear();
        first = nullptr;
    };
    for (int i = 0; i < batch.slotCount; ++i)
    {
        if (items[i].nodeIndex >= queue.GetNodeCount() || items[i].subMeshIndex != 0)
            continue;
        const RenderNode& node = queue.GetNode(items[i].nodeIndex);
        const ParticleNodeData* data = GetParticleNodeData(node);
        if (DrawsInstanced(data))
        {
            // Instanced nodes draw on their own, from their meshes.
            flush();
            // The pending run was drawn just above, which keeps the order of the items and stops
            // these properties from reaching the earlier nodes.
            Renderer::ApplyCustomProperties(device, node, 0);
            ApplySpriteTexture(device, data->render);
            DrawInstancedNode(device, *data, channelMask);
            continue;
        }
        if (!DrawsParticles(data))
            continue;
        // One call covers the nodes of one buffer, layout and mask.
        if (first != nullptr && (first->render.vertexRange.buffer != data->render.vertexRange.buffer ||
                                 first->render.declaration != data->render.declaration ||
                                 first->render.stride != data->render.stride ||
                                 first->render.spriteTexture != data->render.spriteTexture ||
                                 ParticleIndexSizeOf(first->render) != ParticleIndexSizeOf(data->render) ||
                                 first->maskInteraction != data->maskInteraction))
            flush();
        // Properties and sprite texture are set once, for the node that opens the run. That is why
        // a different sprite texture has to end the run in the test above.
        if (first == nullptr)
        {
            first = data;
            Renderer::ApplyCustomProperties(device, node, 0);
            ApplySpriteTexture(device, data->render);
        }
        // Each node's job is ended as the node joins, so by the time flush draws the run, the
        // vertices of its ranges have been written.
        uint32_t slot = data->render.particleJobSlot;
        device.EndGeometryJob(slot);
        AppendParticleRanges(data->render, ranges);
    }
    flush();
}

namespace
{
// An instanced node's clean-up: its meshes' draw records let go of the meshes.
void CleanupParticleNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    // The data itself lives in the page memory and is not freed here; this callback just gives up
    // the mesh records.
    RenderNode& node = queue.GetNode(nodeIndex);
    if (auto* data = static_cast<ParticleNodeData*>(node.customData))
        ReleaseInstancedMeshes(*data);
}

// What a node adds for the renderer: a copy of its render data from the pages, its sorting offset,
// batching key and flags, and the particle callbacks (instanced nodes also their meshes' draw
// records).

void AttachParticleData(const ParticleSystemRenderer& renderer, RenderNode& node, PageAllocatorCursor& pageCursor,
                        RenderNodeReferenceRun* run)
{
    const ParticleRendererRenderData& render = renderer.GetRenderData();
    node.sortBias = renderer.GetSettings().sortingFudge;
    // The batching key mixes the vertex stream hash with the trail and lighting word. Hash 1 with
    // word 2 gives (33 ^ 2) * 1089 = 35 * 1089 = 38115. Different inputs can still meet in the
    // same key, so DrawNodeBatch compares the real layouts as well.
    node.meshWord = int32_t((renderer.GetStreamHash() * 33u ^ uint32_t(renderer.GetTrailLightingWord())) * 1089u);
    node.nodeFlags = renderer.GetRenderMode() == kParticleRenderMesh
                         ? MeshParticleNodeFlags(render)
                         : kParticleQuadNodeFlags;
    // These fields are cleared before the allocation, so that when it fails the node is left with
    // no data and no callbacks, and nothing stale can be called.
    node.customData = nullptr;
    node.drawCallback = nullptr;
    node.secondDrawCallback = nullptr;
    node.batchDrawCallback = nullptr;
    node.cleanupCallback = nullptr;
    void* memory = pageCursor.Allocate(sizeof(ParticleNodeData));
    if (memory == nullptr)
        return;
    auto* data = new (memory) ParticleRenderNodeData{render, renderer.GetMaskInteraction()};
    node.customData = data;
    // Mesh records are attached together with the clean-up that releases them; a node of another
    // kind has none and keeps a null clean-up callback.
    if (DrawsInstancedMeshParticles(render))
    {
        AttachInstancedMeshes(renderer, *data, pageCursor, run);
        node.cleanupCallback = &CleanupParticleNode;
    }
    node.drawCallback = &ParticleSystemRenderer::DrawNode;
    node.batchDrawCallback = &ParticleSystemRenderer::DrawNodeBatch;
}

// Turns a run of scene entries into nodes, starting at the row's cursor. Both entry points below
// share it; inJob decides whether a mesh upload is deferred or done on the spot, and where mesh
// references are recorded.
void PrepareParticleNodes(RenderNodePrepareRow& row, bool inJob)
{
    for (; row.cursor < row.listEnd; ++row.cursor)
    {
        const RendererSceneEntry& entry = row.CurrentEntry();
        // The run ends at the first entry that is not a particle renderer. The cursor is left on
        // that entry, not past it.
        if (entry.renderer == nullptr || int32_t(entry.renderer->GetRendererType()) != kRendererParticleSystem)
            break;
        if ((entry.packed & kSceneRemovalPending) != 0)
            continue;
        auto& renderer = static_cast<ParticleSystemRenderer&>(*static_cast<Renderer*>(entry.renderer));
        if (renderer.GetRenderData().particleCount == 0)
            continue;
        // Instanced nodes take their meshes' draw records; meshes still to upload wait for the
        // main thread.
        if (DrawsInstancedMeshParticles(renderer.GetRenderData()) && InstancedMeshesNeedUpload(renderer))
        {
            // A deferred renderer gets no node in this pass. The loop moves on, so one pending
            // upload does not hold up the other renderers in the row.
            if (inJob)
            {
                DeferRenderNodeToMainThread(row);
                continue;
            }
            UploadInstancedMeshes(renderer);
        }
        RenderNode* node = FillGeometryJobRenderNode(row, entry, renderer, inJob);
        if (node == nullptr)
            continue;
        AttachParticleData(renderer, *node, row.pageCursor, inJob ? &row.references : nullptr);
        // The write position moves after a node is complete. Entries skipped above leave it alone,
        // so the written nodes stay without gaps.
        ++row.writeIndex;
    }
}
} // namespace

// Adds a single renderer outside the row preparation. It returns -1 for an empty system and passes
// on a negative index from the base class; the particle data is attached only once a valid node
// exists.
int32_t ParticleSystemRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    if (m_RenderData.particleCount == 0)
        return -1;
    if (DrawsInstancedMeshParticles(m_RenderData))
        UploadInstancedMeshes(*this);
    const int32_t index = Renderer::AddAsRenderNode(queue, info);
    if (index < 0)
        return index;
    AttachParticleData(*this, queue.GetNode(uint32_t(index)), *info.pageCursor, nullptr);
    return index;
}

void ParticleSystemRenderer::PrepareOnMainThread(RenderNodePrepareRow& row)
{
    PrepareParticleNodes(row, false);
}

void ParticleSystemRenderer::PrepareInJob(RenderNodePrepareRow& row)
{
    PrepareParticleNodes(row, true);
}

namespace
{
// The renderer's boxes from its system's bounds: in world space for a world-space system, else in
// the system's space carried to world (the axes of a view-aligned system stretched to the
// longest, since its quads turn with the camera).
void UpdateParticleRenderer(ParticleSystemRenderer& renderer, const Matrix4x4f& world, const RendererUpdateJobData& data)
{
    const ParticleSystem* system = GetParticleSystemOf(renderer);
    if (system == nullptr)
    {
        // Without a particle system the renderer still gets valid boxes: a box of zero size at its
        // transform's position.
        const AABB point(world.GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
        StoreRendererWorldData(renderer, world, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), point, data);
        return;
    }
    const ParticleRuntimeState& state = system->GetRuntimeState();
    // An AABB holds a centre and half sizes. Bounds from (0, 0, 0) to (2, 4, 6) become centre (1,
    // 2, 3) with extents (1, 2, 3).
    const AABB bounds((state.boundsMin + state.boundsMax) * 0.5f, (state.boundsMax - state.boundsMin) * 0.5f);
    if (system->GetReadOnlyState().moveWithTransform == kParticleSystemSimulationSpaceWorld)
    {
        StoreRendererWorldData(renderer, world, TransformRendererBounds(state.worldToSimulation, bounds), bounds, data);
        return;
    }
    // A copy, because the stretching below must not change the matrix the simulation uses.
    Matrix4x4f toWorld = state.simulationToWorld;
    if (renderer.GetRenderAlignment() == kParticleAlignView)
    {
        // The length of a matrix column is the scale along that axis. Axis scales of 1, 2 and 3
        // all become 3, which leaves room for a quad however it is turned towards the camera.
        float longest = 0.0f;
        for (int axis = 0; axis < 3; ++axis)
            longest = std::max(longest, Magnitude(Vector3f(toWorld.Get(0, axis), toWorld.Get(1, axis), toWorld.Get(2, axis))));
        for (int axis = 0; axis < 3; ++axis)
        {
            const float length =
                Magnitude(Vector3f(toWorld.Get(0, axis), toWorld.Get(1, axis), toWorld.Get(2, axis)));
            // A collapsed axis has no direction to stretch, and dividing by its length would give
            // huge or infinite values.
            if (length <= 1e-9f)
                continue;
            for (int row = 0; row < 3; ++row)
                toWorld.Get(row, axis) *= longest / length;
        }
    }
    StoreRendererWorldData(renderer, world, bounds, TransformRendererBounds(toWorld, bounds), data);
}

void UpdateParticleRendererTransforms(RendererUpdateJobData* data, void*, const TransformAccess* transforms,
                                      const uint64_t*, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformHierarchy& hierarchy = *transforms[i].hierarchy;
        const int32_t slot = static_cast<int32_t>(transforms[i].index);
        Matrix4x4f world;
        CalculateLocalToWorldMatrix(hierarchy, slot, world);
        // When the job data names a renderer, just that one is updated. Without one, the loop
        // below searches the transform's game object and updates each particle renderer on it that
        // is in the scene.
        if (data->renderer != nullptr)
        {
            if (data->renderer->GetRendererType() == kRendererParticleSystem)
                UpdateParticleRenderer(*static_cast<ParticleSystemRenderer*>(data->renderer), world, *data);
            continue;
        }
        const Transform* transform = hierarchy.transforms[slot];
        const GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        for (int c = 0; c < gameObject->GetComponentCount(); ++c)
        {
            auto* renderer = DynamicObjectCast<ParticleSystemRenderer>(gameObject->GetComponentPairAtIndex(c).component);
            if (renderer != nullptr && renderer->IsInScene())
                UpdateParticleRenderer(*renderer, world, *data);
        }
    }
}

// A view found these particle renderers visible: their geometry is built for it before its nodes
// are prepared.
void OnParticleRenderersVisible(BaseRenderer* const* renderers, size_t count, const ListenerViewParameters& view)
{
    dynamic_array<ParticleSystemRenderer*> visible(kMemTempAlloc);
    visible.reserve(count);
    // The downcast is sound because this listener is registered for kRendererParticleSystem.
    for (size_t i = 0; i < count; ++i)
        visible.push_back(static_cast<ParticleSystemRenderer*>(static_cast<Renderer*>(renderers[i])));
    ParticleGeometryJob::Schedule(visible.data(), visible.size(), ParticleGeometryJob::ViewFromListener(view));
}

void OnParticleRendererMeshDeleted(Object* receiver, int, MessageData& data)
{
    static_cast<ParticleSystemRenderer*>(receiver)->OnMeshChanged(static_cast<const Mesh*>(data.GetObject()));
}

void InitializeParticleSystemRendererClass()
{
    MessageHandler& handler = GetMessageHandler();
    // A negative identifier means the message has not been registered, so there is nothing to
    // attach the callback to.
    if (kOnDidModifyMeshDelete.GetMessageID() >= 0)
    {
        handler.RegisterMessageCallback(TypeOf<ParticleSystemRenderer>(), kOnDidModifyMeshDelete,
                                        &OnParticleRendererMeshDeleted, nullptr);
        // A support table built earlier does not know the new callback, so it is built again.
        if (handler.IsSupportTableBuilt())
            handler.BuildSupportTable();
    }
    RegisterRenderNodeTypeCallbacks(kRendererParticleSystem, &ParticleSystemRenderer::PrepareOnMainThread,
                                    &ParticleSystemRenderer::PrepareInJob);
    if (HasRendererUpdateManager())
        GetRendererUpdateManager().RegisterRendererType(kRendererParticleSystem, 0, &UpdateParticleRendererTransforms,
                                                        &CreateRendererJobDataDefault,
                                                        &CreateRendererJobDataForRendererDefault,
                                                        &FinishRendererJobDataDefault);
    GetRendererVisibilityListeners(kRendererParticleSystem).Register(&OnParticleRenderersVisible);
}

// Takes back the visibility listener, the node callbacks and the update registration. The manager
// is checked again, since it may be gone by the time the class is cleaned up.
void CleanupParticleSystemRendererClass()
{
    GetRendererVisibilityListeners(kRendererParticleSystem).Unregister(&OnParticleRenderersVisible);
    RegisterRenderNodeTypeCallbacks(kRendererParticleSystem, nullptr, nullptr);
    if (HasRendererUpdateManager())
        GetRendererUpdateManager().UnregisterRendererType(kRendererParticleSystem);
}
} // namespace

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(ParticleSystemRenderer, kClassIDParticleSystemRenderer, kTypeNoFlags,
                                      &InitializeParticleSystemRendererClass, nullptr,
                                      &CleanupParticleSystemRendererClass)
