/*
 * Turns a mesh and its range of sub-meshes into bounds and render nodes. Waking and the setters
 * lead to UpdateCachedMesh, which resolves the stored references and moves the object-user links;
 * the meshes' messages come back through the callbacks below and mark the bounds out of date.
 * Bounds and node fills read the cached pointers, so a new ID has no effect before it is resolved.
 * Node preparation walks a row of scene entries: the job form defers an entry that needs an
 * upload, a load or a default material, and the main-thread form does that work itself, both
 * through FillFromPrepareRow.
 */
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include <algorithm>
#include <cmath>
#include <new>
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/MeshBatchRendering.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Renderers/MeshRenderingData.h"
#include "Runtime/Graphics/Renderers/FillMeshRenderingData.h"
#include "Runtime/Graphics/Renderers/RenderNodeCallbacks.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Graphics/Renderers/RendererWorldData.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The preparation reads every renderer once, and the frame's draws have pushed the renderers out
// of the caches since the last frame: each renderer's object is asked for some entries ahead, and
// once it has arrived its game object (the layer) and material list, nearer.
constexpr int32_t kPrepareRendererAhead = 8;
// With the cursor at 10, entry 18 has its object fetched, while entry 14, whose object was asked
// for at cursor 6, has its parts fetched.
constexpr int32_t kPrepareRendererPartsAhead = 4;

// Inlined by force: a call of a function that does nothing but prefetch counts as free of effects
// to the optimiser, which drops it.
[[gnu::always_inline]] inline void PrefetchRendererAhead(const RenderNodePrepareRow& row)
{
    const int32_t far = row.cursor + kPrepareRendererAhead;
    if (far < row.listEnd)
        if (const BaseRenderer* renderer = row.sceneData.entries[row.listIndices[far]].renderer)
        {
            const char* first = reinterpret_cast<const char*>(renderer);
            for (size_t offset = 0; offset < sizeof(MeshRenderer); offset += 64)
                __builtin_prefetch(first + offset);
            // The start need not lie on a line boundary, so steps of 64 can stop short of the last
            // line: 256 bytes starting 32 into a line touch five lines, and the loop reaches four.
            __builtin_prefetch(first + sizeof(MeshRenderer) - 1);
        }
    // Nearer, the renderer is read: only one the scene still holds (a renderer pending removal may
    // be gone; a prefetch of its address above is harmless, a read is not).
    const int32_t near = row.cursor + kPrepareRendererPartsAhead;
    if (near < row.listEnd)
        if (const RendererSceneEntry& entry = row.sceneData.entries[row.listIndices[near]];
            entry.renderer != nullptr && (entry.packed & kSceneRemovalPending) == 0)
            if (const BaseRenderer* renderer = entry.renderer; renderer->GetRendererType() == kRendererMesh)
            {
                const MeshRenderer& mesh = *static_cast<const MeshRenderer*>(static_cast<const Renderer*>(renderer));
                __builtin_prefetch(mesh.GetGameObjectPtr());
                mesh.PrefetchMaterialList();
            }
}

Mesh* ResolveMesh(int32_t id)
{
    return id != 0 ? static_cast<Mesh*>(PPtr<Mesh>::FromInstanceID(id)) : nullptr;
}

void OnMeshRendererMeshModified(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshModified();
}

void OnMeshRendererMeshDeleted(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshDeleted();
}

void SetMeshNodeCallbacks(RenderNode& node)
{
    // The draw and clean-up callbacks work on the node's custom data, so callers set them after
    // checking that the block exists.
    node.drawCallback = &DrawUtil::DrawMeshNode;
    node.secondDrawCallback = nullptr;
    node.batchDrawCallback = &RenderMeshNodeBatch;
    node.cleanupCallback = &DrawUtil::CleanupMeshNode;
}

bool HasPendingChanges(const Mesh* mesh)
{
    // A missing mesh has nothing pending, which lets callers pass the optional streams mesh
    // unchecked.
    return mesh != nullptr && mesh->GetDirtyFlags() != 0;
}

} // namespace

MeshRenderer::MeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererMesh, label, mode), m_CachedMesh(nullptr), m_CachedAdditionalVertexStreams(nullptr)
{
}

MeshRenderer::~MeshRenderer() = default;

void MeshRenderer::CleanupBeforeDestroy()
{
    // Both links go before the base clean-up, while this object is still whole. A mesh deleted
    // earlier has emptied these pointers through OnMeshDeleted and is skipped.
    if (m_CachedMesh != nullptr)
        m_CachedMesh->RemoveObjectUser(this);
    if (m_CachedAdditionalVertexStreams != nullptr)
        m_CachedAdditionalVertexStreams->RemoveObjectUser(this);
    m_CachedMesh = nullptr;
    m_CachedAdditionalVertexStreams = nullptr;
    Super::CleanupBeforeDestroy();
}

void MeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Comes after the base class has settled the scene registration: the dirty mark that ends
    // UpdateCachedMesh is dropped for a renderer outside the scene.
    UpdateCachedMesh();
}

void MeshRenderer::SetMeshID(int32_t meshID)
{
    m_MeshID = meshID;
    // Runs even for an unchanged ID: after OnMeshDeleted the cache is empty while the ID remains,
    // and only a new resolve can fill it again.
    UpdateCachedMesh();
}

void MeshRenderer::SetAdditionalVertexStreams(Mesh* mesh)
{
    m_AdditionalVertexStreams = PPtr<Mesh>(mesh);
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = ResolveMesh(m_MeshID);
    if (mesh != m_CachedMesh)
    {
        // The batch range is cleared only when one mesh replaces another. On the first resolve
        // after loading the cache is null, so a stored range, say sub-meshes 3 and 4, survives and
        // applies to the mesh that arrives.
        if (m_CachedMesh != nullptr)
        {
            ClearStaticBatchInfo();
            m_CachedMesh->RemoveObjectUser(this);
        }
        m_CachedMesh = mesh;
        if (mesh != nullptr)
            mesh->AddObjectUser(this);
    }
    Mesh* extra = ResolveMesh(m_AdditionalVertexStreams.GetInstanceID());
    if (extra != m_CachedAdditionalVertexStreams)
    {
        if (m_CachedAdditionalVertexStreams != nullptr)
            m_CachedAdditionalVertexStreams->RemoveObjectUser(this);
        m_CachedAdditionalVertexStreams = extra;
        if (extra != nullptr)
            extra->AddObjectUser(this);
    }
    // Marked even when both pointers are unchanged, so each call leads to fresh bounds while the
    // renderer is in the scene.
    UpdateLocalAABB();
}

void MeshRenderer::UpdateLocalAABB()
{
    MarkTransformDirty();
}

void MeshRenderer::OnMeshModified()
{
    // The bounds are all that needs a mark here; changed mesh data is found by its dirty flags and
    // uploaded at the next node fill.
    UpdateLocalAABB();
}

// With the cache empty, GetLocalBounds reports no bounds and the node fills skip this renderer
// until a mesh is resolved again. The stored ID stays as it is.
void MeshRenderer::OnMeshDeleted()
{
    // The deleting mesh empties its user list itself.
    m_CachedMesh = nullptr;
    m_CachedAdditionalVertexStreams = nullptr;
    UpdateLocalAABB();
}

int32_t MeshRenderer::GetStaticBatchMeshID() const
{
    return m_CachedMesh != nullptr && m_StaticBatchInfo.subMeshCount != 0 ? m_CachedMesh->GetInstanceID() : 0;
}

bool MeshRenderer::GetLocalBounds(AABB& outBounds) const
{
    const Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return false;
    const uint32_t first = m_StaticBatchInfo.firstSubMesh;
    const uint32_t count = m_StaticBatchInfo.subMeshCount;
    if (count == 0)
    {
        outBounds = mesh->GetBounds();
        return true;
    }
    const uint32_t available = uint32_t(mesh->GetSubMeshCount());
    if (count == 1)
    {
        // A first index past the mesh's sub-meshes gives an empty box at the origin and still
        // returns true, as a range with nothing in it does below.
        outBounds = first < available ? mesh->GetSubMesh(int(first)).localAABB
                                      : AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        return true;
    }
    Vector3f low(INFINITY, INFINITY, INFINITY);
    Vector3f high(-INFINITY, -INFINITY, -INFINITY);
    // The range is cut to the sub-meshes the mesh has: first 3 and count 4 on a mesh of 5 visits 3
    // and 4.
    for (uint32_t s = first; s < first + count && s < available; ++s)
    {
        const AABB& bounds = mesh->GetSubMesh(int(s)).localAABB;
        low = Vector3f(std::min(low.x, bounds.m_Center.x - bounds.m_Extent.x),
                       std::min(low.y, bounds.m_Center.y - bounds.m_Extent.y),
                       std::min(low.z, bounds.m_Center.z - bounds.m_Extent.z));
        high = Vector3f(std::max(high.x, bounds.m_Center.x + bounds.m_Extent.x),
                        std::max(high.y, bounds.m_Center.y + bounds.m_Extent.y),
                        std::max(high.z, bounds.m_Center.z + bounds.m_Extent.z));
    }
    // Still inverted means the loop visited nothing; without this test the infinities would go
    // into the box.
    if (low.x > high.x)
    {
        outBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        return true;
    }
    // Two boxes with extent 1 centred at x 0 and x 4 give low -1 and high 5, so centre 2 and
    // extent 3.
    outBounds = AABB((low + high) * 0.5f, (high - low) * 0.5f);
    return true;
}

AABB MeshRenderer::GetWorldBounds() const
{
    AABB local;
    const Transform* transform = QueryComponent<Transform>();
    // Without a mesh or a transform the base class answers with a box of no size at the
    // transform's position, or at the origin.
    if (!GetLocalBounds(local) || transform == nullptr)
        return Super::GetWorldBounds();
    return TransformRendererBounds(transform->GetLocalToWorldMatrix(), local);
}

int32_t MeshRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return -1;
    if (HasPendingChanges(mesh))
        mesh->CreateMesh();
    // The base fill clears the custom data and the callbacks, so the mesh's own values must be
    // written after it.
    const int32_t index = Renderer::AddAsRenderNode(queue, info);
    RenderNode& node = queue.GetNode(uint32_t(index));
    node.meshWord = int32_t(mesh->GetMeshID());
    node.customData = FillMeshRenderingData(*mesh, m_CachedAdditionalVertexStreams, *info.pageCursor);
    if (node.customData != nullptr)
        SetMeshNodeCallbacks(node);
    return index;
}

bool MeshRenderer::FillFromPrepareRow(RenderNodePrepareRow& row, bool inJob)
{
    const RendererSceneEntry& entry = row.CurrentEntry();
    MeshRenderer& renderer = *static_cast<MeshRenderer*>(static_cast<Renderer*>(entry.renderer));
    Mesh* mesh = renderer.m_CachedMesh;
    // True here means the entry is dealt with, not that a node was made: writeIndex stays where it
    // is and the cursor moves on.
    if ((entry.packed & kSceneRemovalPending) != 0 || mesh == nullptr)
        return true;
    const bool batched = renderer.m_StaticBatchInfo.subMeshCount != 0;
    Mesh* extra = batched ? nullptr : renderer.m_CachedAdditionalVertexStreams;
    // All reasons to defer are tested before the node is written, so a false return leaves the
    // slot free for the next entry.
    if (inJob)
    {
        // Uploads, unready materials and the empty slots' default material wait for the main thread.
        if (HasPendingChanges(mesh) || HasPendingChanges(extra) ||
            !RenderNodeCallbacks::AreMaterialsReady(renderer, &row.references) ||
            RenderNodeCallbacks::HasEmptyMaterialSlot(renderer))
            return false;
    }
    else if (HasPendingChanges(mesh))
    {
        mesh->CreateMesh();
    }
    const RenderNodeQueuePrepareContext& context = *row.context;
    RenderNode& node = row.nodes[row.writeIndex];
    renderer.FillRenderNodeData(uint32_t(row.CurrentLODValue()), node);
    renderer.FillRendererCustomProperties(row.pageCursor, node);
    node.lodMask = entry.lodMask;
    node.rendererInstanceID = renderer.GetInstanceID();
    // A job has already returned false for such a mesh, so this upload is reached on the main
    // thread alone.
    if (!inJob && HasPendingChanges(extra))
        extra->CreateMesh();
    if ((context.flags & kRenderNodeUseLightingData) != 0)
        renderer.FillRendererProbeData(context.lightingData, node);
    if (inJob)
        RenderNodeCallbacks::ExtractMaterialsForBatcher(renderer, row.pageCursor, node, &row.references);
    else
        ExtractMaterialsForRenderNode(renderer, row.pageCursor, node);
    node.meshWord = int32_t(mesh->GetMeshID());
    node.customData = FillMeshRenderingData(*mesh, extra, row.pageCursor, inJob ? &row.references : nullptr);
    node.nodeFlags = batched ? 1 : 3;
    // Cleared first, so that a node whose block found no room in the pages is left without
    // callbacks that would read it.
    node.drawCallback = nullptr;
    node.secondDrawCallback = nullptr;
    node.batchDrawCallback = nullptr;
    node.cleanupCallback = nullptr;
    if (node.customData != nullptr)
        SetMeshNodeCallbacks(node);
    // Nodes are packed: three entries whose middle one has no mesh move the cursor by 3 and this
    // index by 2.
    ++row.writeIndex;
    return true;
}

void MeshRenderer::PrepareOnMainThread(RenderNodePrepareRow& row)
{
    while (row.cursor < row.listEnd)
    {
        PrefetchRendererAhead(row);
        const RendererSceneEntry& entry = row.CurrentEntry();
        if (entry.renderer == nullptr || (entry.packed & kSceneRemovalPending) != 0 ||
            entry.renderer->GetRendererType() != kRendererMesh)
            break;
        // The result can be ignored, since each false return lies in the job branch. The loop ends
        // with the cursor on the first entry it cannot take.
        FillFromPrepareRow(row, false);
        ++row.cursor;
    }
}

void MeshRenderer::PrepareInJob(RenderNodePrepareRow& row)
{
    while (row.cursor < row.listEnd)
    {
        PrefetchRendererAhead(row);
        const RendererSceneEntry& entry = row.CurrentEntry();
        if (entry.renderer == nullptr || (entry.packed & kSceneRemovalPending) != 0 ||
            entry.renderer->GetRendererType() != kRendererMesh)
            break;
        // Deferred before the cursor moves, while the row still points at the entry in question.
        if (!FillFromPrepareRow(row, true))
            DeferRenderNodeToMainThread(row);
        ++row.cursor;
    }
}

template <class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", 0x1);
}

namespace
{
void InitializeMeshRendererClass()
{
    RegisterDefaultRendererUpdates(kRendererMesh);
    RegisterRenderNodeTypeCallbacks(kRendererMesh, &MeshRenderer::PrepareOnMainThread, &MeshRenderer::PrepareInJob);
    MessageHandler& handler = GetMessageHandler();
    if (kOnDidModifyMesh.GetMessageID() >= 0)
    {
        handler.RegisterMessageCallback(TypeOf<MeshRenderer>(), kOnDidModifyMesh, &OnMeshRendererMeshModified, nullptr);
        handler.RegisterMessageCallback(TypeOf<MeshRenderer>(), kOnDidModifyMeshBounds, &OnMeshRendererMeshModified,
                                        nullptr);
        handler.RegisterMessageCallback(TypeOf<MeshRenderer>(), kOnDidModifyMeshDelete, &OnMeshRendererMeshDeleted,
                                        nullptr);
        // A support table built earlier does not know these handlers, so it is built again.
        if (handler.IsSupportTableBuilt())
            handler.BuildSupportTable();
    }
}

void CleanupMeshRendererClass()
{
    RegisterRenderNodeTypeCallbacks(kRendererMesh, nullptr, nullptr);
    if (HasRendererUpdateManager())
        GetRendererUpdateManager().UnregisterRendererType(kRendererMesh);
}
} // namespace

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(MeshRenderer, kClassIDMeshRenderer, kTypeNoFlags, &InitializeMeshRendererClass,
                                      nullptr, &CleanupMeshRendererClass)
IMPLEMENT_OBJECT_SERIALIZE(MeshRenderer)
