/*
 * Builds one-frame drawing requests in pooled memory and turns them into render nodes. Three
 * pools, one per request kind, are created and destroyed by a pair of static callbacks; each
 * Create takes a block from its pool and constructs in place, and the matching Release destroys
 * the object and hands the block back. In between, AddAsRenderNode writes the shared node data,
 * one material entry and finally whatever the kind adds through FillTypeData. The pool pointers
 * are plain globals without locking, and they are null outside the span between the two callbacks.
 */
#include "Runtime/Camera/IntermediateRenderer.h"
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Graphics/Renderers/RendererWorldData.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
constexpr int kRequestsPerBubble = 64;

MemoryPool* s_MeshPool = nullptr;
MemoryPool* s_ProceduralPool = nullptr;
MemoryPool* s_ProceduralIndirectPool = nullptr;

// Both sizes are in bytes: a 256-byte request would give bubbles of 256 * 64 = 16384 bytes.
MemoryPool* MakePool(const char* name, int blockSize)
{
    return TEVRA_NEW(MemoryPool, kMemPoolAlloc)(kMemPoolAlloc, false, name, blockSize, blockSize * kRequestsPerBubble);
}

void CreateIntermediateRendererPools(void*)
{
    s_MeshPool = MakePool("MeshIntermediateRenderer", int(sizeof(MeshIntermediateRenderer)));
    s_ProceduralPool = MakePool("ProceduralIntermediateRenderer", int(sizeof(ProceduralIntermediateRenderer)));
    s_ProceduralIndirectPool =
        MakePool("ProceduralIndirectIntermediateRenderer", int(sizeof(ProceduralIndirectIntermediateRenderer)));
}

// Nulling the pointers makes a later Create return null and lets ReleaseToPool skip the
// deallocation.
void DestroyIntermediateRendererPools(void*)
{
    TEVRA_DELETE(s_MeshPool, kMemPoolAlloc);
    TEVRA_DELETE(s_ProceduralPool, kMemPoolAlloc);
    TEVRA_DELETE(s_ProceduralIndirectPool, kMemPoolAlloc);
    s_MeshPool = nullptr;
    s_ProceduralPool = nullptr;
    s_ProceduralIndirectPool = nullptr;
}

StaticCallbackNode s_IntermediateRendererPoolsNode(CreateIntermediateRendererPools, DestroyIntermediateRendererPools,
                                                   kStaticCallbackOrderEarly);

// The object came from placement new, so its destructor is called by hand before the block goes
// back. Without a pool the destructor still runs, which drops the property sheet reference. The
// request is gone on return, so a Release must not touch its members afterwards.
template <class T>
void ReleaseToPool(T* request, MemoryPool* pool)
{
    request->~T();
    if (pool != nullptr)
        pool->Deallocate(request);
}
} // namespace

IntermediateRenderer::IntermediateRenderer(const Matrix4x4f& matrix, const AABB& localBounds, const AABB& worldBounds,
                                           int32_t materialID, int32_t layer, ShaderPropertySheet* properties)
    : BaseRenderer(kRendererIntermediate), m_MaterialID(materialID), m_Layer(layer)
{
    m_TransformInfo.worldMatrix = matrix;
    // Previous and current matrix are equal, so a request carries no movement from an earlier
    // frame.
    m_TransformInfo.prevWorldMatrix = matrix;
    m_TransformInfo.localAABB = localBounds;
    m_TransformInfo.worldAABB = worldBounds;
    m_TransformInfo.transformType = ComputeRendererTransformType(matrix);
    m_TransformInfo.transformFrame = 0;
    m_CustomProperties = properties;
    if (properties != nullptr)
        properties->AddRef();
}

IntermediateRenderer::~IntermediateRenderer()
{
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
    // The base destructor runs next and finds no sheet.
    m_CustomProperties = nullptr;
}

// Fills the node at info.nodeIndex in place and returns that same index; the material entry lives
// in memory from info.pageCursor, so nothing here frees it.
int32_t IntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    RenderNode& node = queue.GetNode(uint32_t(info.nodeIndex));
    FillRenderNodeData(uint32_t(info.lodValue), node);
    FillCustomProperties(&m_CustomProperties, 1, *info.pageCursor, node);
    node.rendererInstanceID = 0;
    if (info.lightingData != nullptr)
    {
        int32_t cachedIndex = -1;
        FillProbeData(0, cachedIndex, -1, *info.lightingData, node);
    }
    // Start with no materials, so a failed page allocation leaves a consistent empty node instead
    // of a count without an array.
    node.materialCount = 0;
    node.materials = nullptr;
    auto* entry = static_cast<RenderNodeMaterialEntry*>(info.pageCursor->Allocate(sizeof(RenderNodeMaterialEntry)));
    if (entry != nullptr)
    {
        Object* object = m_MaterialID != 0 ? Object::IDToPointer(m_MaterialID) : nullptr;
        // An ID can name another type of object or none, so the type is checked before the cast;
        // both cases end as null.
        Material* material = object != nullptr && object->Is<Material>() ? static_cast<Material*>(object) : nullptr;
        // A missing material still draws, with the default one, but the queue override below stays
        // -1 because it is read from the request's own material only.
        Material* drawn = material != nullptr ? material : Material::GetDefaultMaterialForEmptySlots();
        entry->sharedMaterialData = drawn != nullptr ? drawn->AcquireSharedMaterialData() : nullptr;
        entry->customRenderQueue = material != nullptr ? material->GetCustomRenderQueue() : -1;
        node.materials = entry;
        node.materialCount = 1;
    }
    node.customData = nullptr;
    node.drawCallback = nullptr;
    node.secondDrawCallback = nullptr;
    node.batchDrawCallback = nullptr;
    node.cleanupCallback = nullptr;
    node.nodeFlags = 0;
    // Last, so that a kind can override the generic values set above.
    FillTypeData(node);
    return info.nodeIndex;
}

// The mesh bounds are in local space; the world box used for culling is derived from them with the
// matrix.
MeshIntermediateRenderer::MeshIntermediateRenderer(const Matrix4x4f& matrix, int32_t meshID, const AABB& meshBounds,
                                                   int subMeshIndex, int32_t materialID, int32_t layer,
                                                   ShaderPropertySheet* properties)
    : IntermediateRenderer(matrix, meshBounds, TransformRendererBounds(matrix, meshBounds), materialID, layer,
                           properties),
      m_MeshID(meshID),
      m_SubMeshIndex(subMeshIndex)
{
}

MeshIntermediateRenderer* MeshIntermediateRenderer::Create(const Matrix4x4f& matrix, int32_t meshID,
                                                           const AABB& meshBounds, int subMeshIndex,
                                                           int32_t materialID, int32_t layer,
                                                           ShaderPropertySheet* properties)
{
    // A null block returns before construction, so the sheet has gained no reference and the
    // caller has nothing to release.
    void* block = s_MeshPool != nullptr ? s_MeshPool->Allocate() : nullptr;
    if (block == nullptr)
        return nullptr;
    return new (block)
        MeshIntermediateRenderer(matrix, meshID, meshBounds, subMeshIndex, materialID, layer, properties);
}

void MeshIntermediateRenderer::Release()
{
    ReleaseToPool(this, s_MeshPool);
}

// The mesh request is the only kind here that overrides this hook.
void MeshIntermediateRenderer::FillTypeData(RenderNode& node) const
{
    node.meshWord = m_MeshID;
}

// The caller's world box serves as local box too, and the matrix is not applied to it, so it must
// already enclose the transformed draw.
ProceduralIntermediateRenderer::ProceduralIntermediateRenderer(const Matrix4x4f& matrix, const AABB& worldBounds,
                                                               int topology, int vertexCount, int instanceCount,
                                                               int32_t materialID, int32_t layer,
                                                               ShaderPropertySheet* properties)
    : IntermediateRenderer(matrix, worldBounds, worldBounds, materialID, layer, properties),
      m_Topology(topology),
      m_VertexCount(vertexCount),
      m_InstanceCount(instanceCount)
{
}

ProceduralIntermediateRenderer* ProceduralIntermediateRenderer::Create(const Matrix4x4f& matrix,
                                                                       const AABB& worldBounds, int topology,
                                                                       int vertexCount, int instanceCount,
                                                                       int32_t materialID, int32_t layer,
                                                                       ShaderPropertySheet* properties)
{
    void* block = s_ProceduralPool != nullptr ? s_ProceduralPool->Allocate() : nullptr;
    if (block == nullptr)
        return nullptr;
    return new (block) ProceduralIntermediateRenderer(matrix, worldBounds, topology, vertexCount, instanceCount,
                                                      materialID, layer, properties);
}

void ProceduralIntermediateRenderer::Release()
{
    ReleaseToPool(this, s_ProceduralPool);
}

// Handle and offset are stored as given; no reference to the arguments buffer is taken, so it has
// to stay valid while the request is in use.
ProceduralIndirectIntermediateRenderer::ProceduralIndirectIntermediateRenderer(
    const Matrix4x4f& matrix, const AABB& worldBounds, int topology, uint32_t argumentsBuffer,
    uint32_t argumentsOffset, int32_t materialID, int32_t layer, ShaderPropertySheet* properties)
    : IntermediateRenderer(matrix, worldBounds, worldBounds, materialID, layer, properties),
      m_Topology(topology),
      m_ArgumentsBuffer(argumentsBuffer),
      m_ArgumentsOffset(argumentsOffset)
{
}

ProceduralIndirectIntermediateRenderer* ProceduralIndirectIntermediateRenderer::Create(
    const Matrix4x4f& matrix, const AABB& worldBounds, int topology, uint32_t argumentsBuffer,
    uint32_t argumentsOffset, int32_t materialID, int32_t layer, ShaderPropertySheet* properties)
{
    void* block = s_ProceduralIndirectPool != nullptr ? s_ProceduralIndirectPool->Allocate() : nullptr;
    if (block == nullptr)
        return nullptr;
    return new (block) ProceduralIndirectIntermediateRenderer(matrix, worldBounds, topology, argumentsBuffer,
                                                              argumentsOffset, materialID, layer, properties);
}

void ProceduralIndirectIntermediateRenderer::Release()
{
    ReleaseToPool(this, s_ProceduralIndirectPool);
}
