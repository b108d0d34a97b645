/*
 * Turns each batch of a batch renderer group into one render node per cull and draws the instances
 * that the group's culling callback reported visible. Preparation walks a row's run of group
 * entries; the job variant only defers them to the main thread, where the fill resolves mesh and
 * material and copies the visible matrices into the queue's pages. The filled node carries its own
 * callbacks: drawing then reads only that copied data, either through the pass's instancing
 * batcher or one draw per instance. Cleanup has to come after the last draw, since it destroys the
 * data that the draws read.
 */
#include "Runtime/Camera/InstancedMeshRenderer.h"
#include <new>
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/BatchRendererGroup.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderNodeBatch.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/GfxDevice/BuiltinInstancedProperties.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/InstancedDrawCallData.h"
#include "Runtime/GfxDevice/InstancedPropertyPacking.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/Graphics/Renderers/FillMeshRenderingData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshRenderingData.h"
#include "Runtime/Graphics/Renderers/RendererWorldData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
// A type-13 node's data (in the queue's pages): the mesh's drawing record and the matrices of the
// batch's visible instances, copied at preparation so that drawing reads nothing the group or
// its culling may change meanwhile.
struct InstancedMeshNodeData
{
    // Lives in the queue's pages like this struct, so cleanup runs its destructor and never
    // deletes it.
    MeshRenderingData* meshData;
    // Index of the group's context in the culling data; batchIndex then selects the visibility
    // record inside that context.
    int32_t groupSlot;
    int32_t batchIndex;
    // Number of matrices really copied, which is lower than the callback's count when some of its
    // indices were rejected. A node is only made when this is above zero.
    int32_t visibleCount;
    const Matrix4x4f* visibleMatrices;
};

// Draws the visible instances with one draw call each. It serves as the node's own draw callback
// and as the fallback of the batch callback when the pass has no instancing batcher.
void DrawInstancedMeshNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMeshIndex)
{
    if (nodeIndex >= queue.GetNodeCount() || !IsGfxDevice())
        return;
    const RenderNode& node = queue.GetNode(nodeIndex);
    const auto* data = static_cast<const InstancedMeshNodeData*>(node.customData);
    if (data == nullptr || data->meshData == nullptr || data->visibleCount <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    MeshDrawBuffers draw;
    // Buffers, range and declaration are looked up once and shared by every instance, because only
    // the world matrix changes inside the loop.
    if (!data->meshData->PrepareDraw(device, subMeshIndex, channelMask, draw))
        return;
    if (const RenderNodePropertyEntry* properties = GetRenderNodeProperties(node, 0))
        device.SetShaderPropertiesShared(*properties->sheet);
    // The world matrix is device state that outlives this call, so it is put back after the loop;
    // otherwise later draws would inherit the last instance's matrix.
    const Matrix4x4f previous = device.GetWorldMatrix();
    for (int32_t i = 0; i < data->visibleCount; ++i)
    {
        const Matrix4x4f& matrix = data->visibleMatrices[i];
        // The type is worked out per matrix because instances of one batch can differ: one scaled
        // by (-1, 1, 1) has an odd negative scale while its neighbour has not.
        device.SetWorldMatrixAndType(matrix, ComputeRendererTransformType(matrix));
        device.DrawBuffers(draw.indexBuffer, draw.indexStride, draw.vertexBuffers, draw.strides, draw.streamCount,
                           &draw.range, 1, draw.declaration);
    }
    device.SetWorldMatrix(previous);
}

// The renderer asks for light probe values given by its own properties (nothing the device holds).
constexpr uint32_t kLightProbeUsageCustomProvided = 4;

// One node's visible instances in instanced draws of the pass's instancing batcher: the visible
// matrices (resolved from the callback's indices at preparation, in order) are the draw's matrix
// array, instance k drawing the k-th visible one. The light probe values in force when the node
// was added come with the entry, unless the renderer provides its own.
void DrawInstancedMeshNodeInstanced(RenderNodeQueue& queue, const InstancingBatcher& instancing,
                                    const InstanceEntrySlot* entry, int shSlot, int occlusionSlot,
                                    uint32_t channelMask)
{
    // Slot 0 of an entry is the batch item; the slots after it carry the lighting vectors. The
    // caller has already checked the node index.
    const RenderBatchItem item = ReadBatchItem(entry[0]);
    const RenderNode& node = queue.GetNode(item.nodeIndex);
    const auto* data = static_cast<const InstancedMeshNodeData*>(node.customData);
    if (data == nullptr || data->meshData == nullptr || data->visibleCount <= 0)
        return;
    // On the heap: the instancing buffers' pack jobs share it until they are done.
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemShader);
    // The node's properties are copied because the matrix array is added next, and that must not
    // end up in the sheet the node refers to.
    if (const RenderNodePropertyEntry* properties = GetRenderNodeProperties(node, item.materialIndex))
        sheet->CopyFrom(*properties->sheet);
    // The array length equals the instance count given to the draw below, so every instance finds
    // its own matrix.
    sheet->SetArrayProperty(GetBuiltinInstancedProperties()[kInstancedObjectToWorld].arrayNameID, kShaderPropMatrix,
                            data->visibleMatrices, data->visibleCount);

    const Vector4f noAmbient[7] = {};
    Vector4f sh[7] = {};
    Vector4f occlusion(0.0f, 0.0f, 0.0f, 0.0f);
    // The light probe usage sits in bits 15 to 17 of the flags: 0x20000 shifted right by 15 is 4,
    // which means custom provided, so the entry's probe values are ignored.
    const bool deviceProbes = ((node.rendererData.rendererFlags >> 15) & 7u) != kLightProbeUsageCustomProvided;
    // Slot 0 is taken by the batch item, so a lighting slot of 0 means that the entry carries no
    // such values.
    const bool haveSH = deviceProbes && shSlot > 0;
    const bool haveOcclusion = deviceProbes && occlusionSlot > 0;
    auto slotVector = [entry](int slot) {
        const float* v = entry[slot].values;
        return Vector4f(v[0], v[1], v[2], v[3]);
    };
    // The seven vectors lie in consecutive slots: with shSlot 1 they are read from slots 1 to 7.
    for (int k = 0; haveSH && k < 7; ++k)
        sh[k] = slotVector(shSlot + k);
    if (haveOcclusion)
        occlusion = slotVector(occlusionSlot);
    // The shared pointer takes over the reference from Create and gives it back through Release,
    // not delete, as others may still hold the sheet. The probe vectors go in as two parts, the
    // first three and, from sh + 3, the remaining four.
    const InstancedDrawCallData call(
        std::shared_ptr<const ShaderPropertySheet>(sheet, [](const ShaderPropertySheet* s) { s->Release(); }),
        noAmbient, haveSH ? sh : nullptr, haveSH ? sh + 3 : nullptr, haveOcclusion ? &occlusion : nullptr);
    // One facing for the whole draw, that of the first visible instance (as instanced mesh batches
    // take their first node's).
    const bool oddNegativeScale =
        (ComputeRendererTransformType(data->visibleMatrices[0]) & kTransformOddNegativeScale) != 0;
    instancing.RenderProcedural(GetGfxDevice(), *call.sheet, oddNegativeScale, *data->meshData, item.subMeshIndex,
                                channelMask, &call, data->visibleCount);
}

// A run of type-13 nodes under one pass: instanced draws when the pass is applied with its
// instancing variant, else each node's visible instances one by one.
void DrawInstancedMeshNodeBatch(RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channelMask)
{
    if (batch.slots == nullptr || batch.slotCount <= 0 || !IsGfxDevice())
        return;
    const auto* slots = static_cast<const InstanceEntrySlot*>(batch.slots);
    const InstancingBatcher* instancing = batch.settings != nullptr ? batch.settings->instancing : nullptr;
    int shSlot = 0, occlusionSlot = 0;
    int entries = batch.slotCount;
    // Without a batcher each slot is an entry of its own. With one, an entry spans several slots,
    // and this call also tells where the lighting values sit within it.
    if (instancing != nullptr)
        entries = instancing->GetLightingStride(batch.slotCount, &shSlot, &occlusionSlot);
    if (entries <= 0)
        return;
    // For example, 18 slots holding 2 entries give a stride of 9, room for the item, seven probe
    // vectors and one occlusion vector; entry 1 then starts at slot 9.
    const int stride = batch.slotCount / entries;
    for (int e = 0; e < entries; ++e)
    {
        const InstanceEntrySlot* entry = slots + size_t(e) * size_t(stride);
        const RenderBatchItem item = ReadBatchItem(*entry);
        // The instanced path fetches the node without a range check of its own, so a bad index has
        // to be stopped here. Only that entry is lost; the rest of the batch still draws.
        if (item.nodeIndex >= queue.GetNodeCount())
        {
            TEVRA_LOG_ERROR("Batch item %d names render node %u of %u; it is not drawn", e, item.nodeIndex,
                            queue.GetNodeCount());
            continue;
        }
        if (instancing != nullptr)
            DrawInstancedMeshNodeInstanced(queue, *instancing, entry, shSlot, occlusionSlot, channelMask);
        else
            DrawInstancedMeshNode(queue, item.nodeIndex, channelMask, item.subMeshIndex);
    }
}

// Undoes what the fill built in the node's custom data. Objects are destroyed in place without
// freeing, as their memory belongs to the queue's pages, and the pointer is cleared so that a
// second call does nothing.
void CleanupInstancedMeshNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    auto* data = static_cast<InstancedMeshNodeData*>(node.customData);
    if (data == nullptr)
        return;
    if (MeshRenderingData* mesh = data->meshData)
    {
        // The references are released before the record's destructor runs, because the pointers to
        // them are read from that record.
        if (mesh->mesh != nullptr)
            mesh->mesh->Release();
        if (mesh->additionalStreams != nullptr)
            mesh->additionalStreams->Release();
        mesh->~MeshRenderingData();
    }
    data->~InstancedMeshNodeData();
    node.customData = nullptr;
}

// The visible matrices of one batch, from the callback's indices; an index outside the batch
// is skipped with an error rather than read.
int32_t CopyInstancedMeshVisibleMatrices(const InstancedMeshRenderer& renderer, const BatchCullingContext& context,
                                         const BatchVisibility& visibility, Matrix4x4f* out)
{
    const int instances = renderer.GetInstanceCount();
    const int32_t count = visibility.visibleCount;
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // The sum is made in 64 bits so that a large offset plus i cannot overflow. A position at
        // or past the end of the index list becomes -1, which the next test rejects.
        const int64_t position = int64_t(visibility.offset) + i;
        const int32_t index = position < context.visibleIndicesCount ? context.visibleIndices[position] : -1;
        if (index < 0 || index >= instances)
        {
            TEVRA_LOG_ERROR("Batch %d of a batch renderer group names visible instance %d of %d; it is not drawn",
                            renderer.GetBatchIndex(), index, instances);
            continue;
        }
        // A separate write position keeps the output free of gaps: with 4 instances and the
        // indices 2, 9, 0, the output holds matrices 2 and 0 and the result is 2.
        out[written++] = renderer.GetMatrices()[index];
    }
    return written;
}

// Fills the node at the row's write index from the batch at the cursor; false when the batch
// draws nothing this cull.
bool FillInstancedMeshNode(RenderNodePrepareRow& row, const BatchRendererGroupCullingData& culling)
{
    const RendererSceneEntry& entry = row.CurrentEntry();
    const auto& renderer = *static_cast<const InstancedMeshRenderer*>(entry.renderer);
    const int slot = renderer.GetGroup().GetSlot();
    // The slot ties the group to its context for this cull; a group without one contributes no
    // node.
    if (slot < 0 || slot >= culling.contextCount)
        return false;
    const BatchCullingContext& context = culling.contexts[slot];
    const int batch = renderer.GetBatchIndex();
    if (batch < 0 || batch >= context.batchVisibilityCount || context.batchVisibility == nullptr)
        return false;
    const BatchVisibility& visibility = context.batchVisibility[batch];
    // -1 means the callback never said; a count past the batch is clamped by the copy's checks.
    if (visibility.visibleCount <= 0 || visibility.visibleCount > visibility.instancesCount)
    {
        if (visibility.visibleCount > visibility.instancesCount)
            TEVRA_LOG_ERROR("Batch %d of a batch renderer group claims %d visible of %d instances; it is not drawn",
                            batch, visibility.visibleCount, visibility.instancesCount);
        return false;
    }
    // The batch keeps IDs instead of pointers, so the mesh is looked up again on every cull and
    // the batch is dropped when it is gone.
    Mesh* mesh = DynamicObjectCast<Mesh>(Object::IDToPointer(renderer.GetMeshID()));
    if (mesh == nullptr)
        return false;
    // Pending mesh changes are applied before the sub-mesh count and the drawing record are taken
    // from the mesh.
    if (mesh->GetDirtyFlags() != 0)
        mesh->CreateMesh();

    PageAllocatorCursor& cursor = row.pageCursor;
    // Sized for the count the callback claimed, the most the copy can write; rejected indices just
    // leave the tail unused.
    auto* matrices = static_cast<Matrix4x4f*>(cursor.Allocate(sizeof(Matrix4x4f) * size_t(visibility.visibleCount)));
    void* memory = cursor.Allocate(sizeof(InstancedMeshNodeData));
    if (matrices == nullptr || memory == nullptr)
        return false;
    const int32_t drawn = CopyInstancedMeshVisibleMatrices(renderer, context, visibility, matrices);
    // This is the last early exit. Up to here the node is untouched, so returning needs no
    // cleanup; from here on it is filled through to its callbacks.
    if (drawn == 0)
        return false;

    const RenderNodeQueuePrepareContext& prepare = *row.context;
    RenderNode& node = row.nodes[row.writeIndex];
    renderer.FillRenderNodeData(uint32_t(row.CurrentLODValue()), node);
    ShaderPropertySheet* sheet = renderer.GetCustomPropertiesNoCreate();
    // A batch without custom properties passes a count of 0, so the null sheet is not counted as
    // an entry.
    BaseRenderer::FillCustomProperties(&sheet, sheet != nullptr ? 1 : 0, cursor, node);
    node.rendererInstanceID = 0;
    node.lodMask = entry.lodMask;
    if ((prepare.flags & kRenderNodeUseLightingData) != 0)
    {
        // The index is a local that starts at -1 on every cull, so nothing is remembered from the
        // previous probe lookup.
        int32_t cachedIndex = -1;
        renderer.FillProbeData(0, cachedIndex, -1, prepare.lightingData, node);
    }
    else
        BaseRenderer::ClearProbeData(node);
    // Set to empty first, so that a failed allocation below leaves a node with no materials rather
    // than a count without an array.
    node.materialCount = 0;
    node.materials = nullptr;
    if (auto* material = static_cast<RenderNodeMaterialEntry*>(cursor.Allocate(sizeof(RenderNodeMaterialEntry))))
    {
        Material* found = DynamicObjectCast<Material>(Object::IDToPointer(renderer.GetMaterialID(0)));
        // A missing material is replaced for drawing, but the custom render queue below still
        // depends on the one found, so the replacement gets -1.
        Material* drawnMaterial = found != nullptr ? found : Material::GetDefaultMaterialForEmptySlots();
        material->sharedMaterialData = drawnMaterial != nullptr ? drawnMaterial->AcquireSharedMaterialData() : nullptr;
        material->customRenderQueue = found != nullptr ? found->GetCustomRenderQueue() : -1;
        node.materials = material;
        node.materialCount = 1;
    }
    // The one material slot draws the batch's sub-mesh, clamped to the mesh's last.
    const int subMeshCount = mesh->GetSubMeshCount();
    const int subMesh = renderer.GetSubMeshIndex();
    // With 3 sub-meshes, index 5 becomes 2 and index -2 becomes 0; a mesh without sub-meshes also
    // gives 0.
    node.rendererData.staticBatchInfo.firstSubMesh =
        uint16_t(subMeshCount <= 0 ? 0 : (subMesh < 0 ? 0 : (subMesh >= subMeshCount ? subMeshCount - 1 : subMesh)));
    node.rendererData.staticBatchInfo.subMeshCount = 1;
    node.meshWord = int32_t(mesh->GetMeshID());
    // Not dynamically batched (the instances' matrices are not the node's), instanced where the
    // pass and the device allow.
    node.nodeFlags = int32_t(kRenderNodeWantsInstancing);
    // Constructed in the page memory reserved above. It stores the number of matrices copied, not
    // the number claimed, since the draws loop up to this value.
    auto* data = new (memory) InstancedMeshNodeData{FillMeshRenderingData(*mesh, nullptr, cursor), int32_t(slot),
                                                     int32_t(batch), drawn, matrices};
    node.customData = data;
    node.drawCallback = &DrawInstancedMeshNode;
    node.secondDrawCallback = nullptr;
    node.batchDrawCallback = &DrawInstancedMeshNodeBatch;
    node.cleanupCallback = &CleanupInstancedMeshNode;
    node.sourceRenderer = const_cast<InstancedMeshRenderer*>(&renderer);
    // Only this step adds the node to the row. After any earlier return the same node position is
    // used again by the next batch.
    ++row.writeIndex;
    return true;
}
} // namespace

// The instances carry their own matrices, so the renderer itself stays at identity and the world
// bounds serve as local bounds too. The batch index starts at -1, which the fill refuses, so
// nothing is drawn until a real index is set.
InstancedMeshRenderer::InstancedMeshRenderer(BatchRendererGroup& group, int32_t meshID, int subMeshIndex,
                                             int32_t materialID, int32_t layer, const AABB& worldBounds,
                                             int instanceCount)
    : BaseRenderer(kRendererBatchGroup),
      m_Group(&group),
      m_MeshID(meshID),
      m_SubMeshIndex(subMeshIndex),
      m_MaterialID(materialID),
      m_Layer(layer),
      m_BatchIndex(-1),
      m_Matrices(kMemRenderer)
{
    m_TransformInfo.worldMatrix = Matrix4x4f::identity;
    m_TransformInfo.prevWorldMatrix = Matrix4x4f::identity;
    m_TransformInfo.localAABB = worldBounds;
    m_TransformInfo.worldAABB = worldBounds;
    m_TransformInfo.transformType = 0;
    m_TransformInfo.transformFrame = 0;
    // Every instance starts at identity, so the matrix array has its full length before any matrix
    // is supplied.
    m_Matrices.resize_initialized(size_t(instanceCount), Matrix4x4f::identity);
}

// Consumes the run of batch group entries at the cursor and adds at most one node for each. The
// cursor is left on the first entry of another renderer type, or at the end of the list.
void PrepareInstancedMeshNodesOnMainThread(RenderNodePrepareRow& row)
{
    const auto* culling =
        reinterpret_cast<const BatchRendererGroupCullingData*>(row.context->typeData[kRendererBatchGroup]);
    while (row.cursor < row.listEnd)
    {
        const RendererSceneEntry& entry = row.CurrentEntry();
        if (entry.renderer == nullptr || entry.renderer->GetRendererType() != kRendererBatchGroup)
            break;
        // Entries awaiting removal are passed over, as are all of them when this cull has no data
        // for batch groups.
        if ((entry.packed & kSceneRemovalPending) == 0 && culling != nullptr)
            FillInstancedMeshNode(row, *culling);
        // The cursor moves on whether or not a node was made; a batch that draws nothing would
        // otherwise keep the loop on the same entry.
        ++row.cursor;
    }
}

// Walks the same run as the main thread version but only defers, because the fill looks up objects
// by ID and may rebuild a mesh.
void PrepareInstancedMeshNodesInJob(RenderNodePrepareRow& row)
{
    while (row.cursor < row.listEnd)
    {
        const RendererSceneEntry& entry = row.CurrentEntry();
        if (entry.renderer == nullptr || entry.renderer->GetRendererType() != kRendererBatchGroup)
            break;
        if ((entry.packed & kSceneRemovalPending) == 0)
            DeferRenderNodeToMainThread(row);
        ++row.cursor;
    }
}
