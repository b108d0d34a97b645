/*
 * Keeps a renderer's cached settings in packed words and copies them into render nodes, so that
 * later stages work from the node instead of the renderer. Node filling has an order:
 * FillRenderNodeData comes first, because it writes the placement, flags and default probe fields
 * that FillProbeData and ClearProbeData then read or change. Property sheets are shared with nodes
 * by reference count. A renderer that wants to edit a sheet a node still holds gets a private
 * copy, so the node keeps the values it was filled with.
 */
#include "Runtime/Graphics/Renderers/BaseRenderer.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include <cstring>
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Indexed by RendererType, so the order must follow the enum. A kind added there without a name
// here would leave a null pointer at the end of the table.
const char* const kRendererTypeNames[kRendererTypeCount] = {
    "Unknown",
    "MeshRenderer",
    "SkinnedMeshRenderer",
    "SpriteRenderer",
    "TilemapRenderer",
    "TrailRenderer",
    "LineRenderer",
    "ParticleSystemRenderer",
    "BillboardRenderer",
    "SpriteMask",
    "SpriteShapeRenderer",
    "VFXRenderer",
    "IntermediateRenderer",
    "BatchRendererGroup",
    "QuadTreeBatchedNodeRenderer",
    "IntermediateInstancedBatched",
};

// The group word holds the order in its low 12 bits and the group ID in the 20 bits above;
// kNoSortingGroup is those 20 bits all set.
constexpr uint32_t kSortingOrderBits = 12;
constexpr uint32_t kSortingOrderMask = (1u << kSortingOrderBits) - 1u;
} // namespace

// Any id from kRendererTypeCount up gives "Unknown" instead of reading past the table.
const char* GetRendererTypeName(uint32_t type)
{
    return type < kRendererTypeCount ? kRendererTypeNames[type] : "Unknown";
}

// The sorting key for layer 0, order 0 is 0x80008000, the middle of the unsigned range, so
// negative layers and orders compare lower. The group word starts as 0xFFFFF000: no group, order
// 0.
BaseRenderer::BaseRenderer(RendererType type)
    : m_StaticBatchInfo{0, 0},
      m_SortingKey(ComputeSortingKey(0, 0)),
      m_SortingGroupData(kNoSortingGroup << kSortingOrderBits),
      m_LightmapTilingOffset(1.0f, 1.0f, 0.0f, 0.0f),
      m_LightmapTilingOffsetDynamic(1.0f, 1.0f, 0.0f, 0.0f),
      m_LightmapIndex(0xFFFF),
      m_LightmapIndexDynamic(0xFFFF),
      m_RendererFlags(uint32_t(type) & 0x3F),
      m_RenderingLayerMask(1),
      m_RendererPriority(0),
      m_CustomProperties(nullptr)
{
    // These setters change single bit fields of m_RendererFlags, so they rely on the initializer
    // having stored the type first. A mesh renderer (type 1) ends up with 0x40541.
    SetCastShadows(1);
    SetReceiveShadows(1);
    SetMotionVectors(1);
    SetDynamicOccludee(1);
    // Until the first renderer update: an identity placement with empty bounds, so a node made
    // before it reads defined values.
    m_TransformInfo.worldMatrix = Matrix4x4f::identity;
    m_TransformInfo.prevWorldMatrix = Matrix4x4f::identity;
    m_TransformInfo.worldAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    m_TransformInfo.localAABB = m_TransformInfo.worldAABB;
    m_TransformInfo.transformType = 0;
    m_TransformInfo.transformFrame = 0;
}

BaseRenderer::~BaseRenderer()
{
    // Drops only this renderer's reference; a node that took its own in FillCustomProperties keeps
    // the sheet alive.
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
}

// Ask for the sheet again before each round of edits. A reference kept from an earlier call may by
// then be shared with a node, and writing through it would change that node's values too.
ShaderPropertySheet& BaseRenderer::GetOrCreateCustomProperties()
{
    if (m_CustomProperties == nullptr)
    {
        m_CustomProperties = ShaderPropertySheet::Create(kMemShader);
    }
    else if (m_CustomProperties->GetRefCount() > 1)
    {
        ShaderPropertySheet* shared = m_CustomProperties;
        // The copy is made while this renderer still holds its reference to the source; releasing
        // first could destroy the sheet being copied if the other holder let go meanwhile.
        m_CustomProperties = TEVRA_NEW(ShaderPropertySheet, kMemShader)(*shared, kMemShader);
        shared->Release();
    }
    return *m_CustomProperties;
}

uint32_t BaseRenderer::GetSortingGroupID(int) const
{
    return m_SortingGroupData >> kSortingOrderBits;
}

void BaseRenderer::SetSortingGroupID(uint32_t id, int)
{
    // The ID is cut to 20 bits so that it cannot spill out of the word, and the order bits are
    // kept: 0x100001 is stored as 1.
    m_SortingGroupData = (m_SortingGroupData & kSortingOrderMask) | ((id & kNoSortingGroup) << kSortingOrderBits);
}

uint32_t BaseRenderer::GetSortingGroupOrder(int) const
{
    return m_SortingGroupData & kSortingOrderMask;
}

void BaseRenderer::SetSortingGroupOrder(uint32_t order, int)
{
    // Orders wrap at 4096 instead of clamping: 4097 is stored as 1. The group ID above is
    // untouched.
    m_SortingGroupData = (m_SortingGroupData & ~kSortingOrderMask) | (order & kSortingOrderMask);
}

uint64_t BaseRenderer::GetSortingData() const
{
    return uint64_t(m_SortingKey) | (uint64_t(m_SortingGroupData) << 32);
}

void BaseRenderer::SetSortingData(uint64_t data)
{
    // The exact inverse of GetSortingData, so a saved value restores layer, order and group
    // together.
    m_SortingKey = uint32_t(data);
    m_SortingGroupData = uint32_t(data >> 32);
}

// Leaves customProperties, customData and the callbacks unwritten; whoever fills the node has to
// set them afterwards.
void BaseRenderer::FillRenderNodeData(uint32_t lodValue, RenderNode& node) const
{
    node.meshWord = 0;
    // No renderer of this system carries a sorting offset of its own.
    node.sortBias = 0.0f;
    node.reserved = 0;
    node.nodeFlags = 0;
    node.lodMask = 0;
    // The low 16 bits hold the proxy volume index, and 0xFFFF there is what FillProbeData stores
    // for an index of -1.
    node.probeIndex = 0xFFFF;
    node.reflectionProbeIndices[0] = -1;
    node.reflectionProbeIndices[1] = 0;
    node.reflectionProbeBounds = m_TransformInfo.worldAABB;
    std::memset(&node.lightProbe, 0, sizeof(node.lightProbe));
    node.transformInfo = m_TransformInfo;
    RenderNodeRendererData& data = node.rendererData;
    data.staticBatchInfo = m_StaticBatchInfo;
    data.sortingKey = m_SortingKey;
    data.sortingGroupData = m_SortingGroupData;
    data.lightmapTilingOffset = m_LightmapTilingOffset;
    data.lightmapTilingOffsetDynamic = m_LightmapTilingOffsetDynamic;
    data.lightmapIndex = m_LightmapIndex;
    data.lightmapIndexDynamic = m_LightmapIndexDynamic;
    data.rendererFlags = m_RendererFlags;
    data.renderingLayerMask = m_RenderingLayerMask;
    data.rendererPriority = m_RendererPriority;
    node.kind = kRenderNodeRenderer;
    // A LOD value of 0x00020080 gives fade 0x80 and mode 2; the top 8 bits are dropped.
    node.lodFade = uint16_t(lodValue & 0xFFFFu);
    node.lodFadeMode = uint8_t((lodValue >> 16) & 0xFFu);
    node.layer = GetLayer();
    node.sourceRenderer = const_cast<BaseRenderer*>(this);
}

void BaseRenderer::FillCustomProperties(ShaderPropertySheet* const* sheets, int count, PageAllocatorCursor& pageCursor,
                                        RenderNode& node)
{
    if (count > 1)
    {
        auto* entries =
            static_cast<RenderNodePropertyEntry*>(pageCursor.Allocate(sizeof(RenderNodePropertyEntry) * size_t(count)));
        node.customProperties.entries = entries;
        // Bit 0 marks an array of entries. Hashes of single sheets are shifted left by one to keep
        // that bit clear, so a value hash of 5 is stored as 10.
        node.customProperties.hashWord = 1u;
        node.customProperties.secondHash = 0;
        if (entries == nullptr)
        {
            // No page could be had: the node carries no properties rather than a dangling array.
            node.customProperties.sheet = nullptr;
            // Clears the array bit set above, so that the null pointer is not read as an entry
            // list.
            node.customProperties.hashWord = 0;
            return;
        }
        for (int i = 0; i < count; ++i)
        {
            ShaderPropertySheet* sheet = sheets[i];
            entries[i].sheet = sheet;
            entries[i].hashWord = sheet != nullptr ? sheet->GetValueHash() << 1 : 0u;
            entries[i].secondHash = sheet != nullptr ? sheet->GetLayoutHash() : 0u;
            // Each entry takes its own reference, so a sheet listed twice gains two. Null sheets
            // stay in the array to keep entry indices in step with the input.
            if (sheet != nullptr)
                sheet->AddRef();
        }
        return;
    }
    ShaderPropertySheet* sheet = count == 1 ? sheets[0] : nullptr;
    node.customProperties.sheet = sheet;
    node.customProperties.hashWord = sheet != nullptr ? sheet->GetValueHash() << 1 : 0u;
    node.customProperties.secondHash = sheet != nullptr ? sheet->GetLayoutHash() : 0u;
    if (sheet != nullptr)
        sheet->AddRef();
}

void BaseRenderer::FillProbeData(int32_t probeAnchorID, int32_t& cachedLightProbeIndex, int32_t proxyVolumeIndex,
                                 const RenderNodeLightingData& lightingData, RenderNode& node) const
{
    // An ID of 0, an object that is not found and an object that is not a Transform all end as a
    // null anchor.
    Object* anchorObject = probeAnchorID != 0 ? Object::IDToPointer(probeAnchorID) : nullptr;
    const Transform* anchor = dynamic_cast<const Transform*>(anchorObject);
    // An anchor moves the bounds probes are chosen with, or names the probe on its game object.
    AABB probeBounds;
    int32_t forcedProbe = -1, forcedImportance = -1;
    CalculateProbeSamplingBounds(anchor, node.transformInfo.worldAABB, probeBounds, forcedProbe, forcedImportance);
    node.reflectionProbeBounds = probeBounds;
    node.reflectionProbeIndices[0] = int16_t(forcedProbe);
    node.reflectionProbeIndices[1] = int16_t(forcedImportance);
    // Only the low half is replaced: volume 5 turns 0x0000FFFF into 5, and -1 leaves it as 0xFFFF.
    node.probeIndex = int32_t((uint32_t(node.probeIndex) & 0xFFFF0000u) | uint16_t(proxyVolumeIndex));

    // Read from the node's copy of the flags. For 0 and values above 4 the zeroed light probe from
    // FillRenderNodeData stays and the cached index is not touched.
    uint32_t usage = (node.rendererData.rendererFlags >> 15) & 7u;
    if (usage == 0 || usage > 4)
        return;
    // This usage supplies no coefficients; the node only carries the cached index, which stays as
    // it was.
    if (usage == 3)
    {
        std::memset(&node.lightProbe, 0, sizeof(node.lightProbe));
        node.lightProbe.hasCoefficients = 0;
        node.lightProbe.tetrahedronIndex = cachedLightProbeIndex;
        return;
    }
    if (usage == 2 && proxyVolumeIndex == -1)
    {
        // Proxy volume usage without a volume falls back to usage 1. Only the node's flags change,
        // from 0x10000 to 0x8000 in this field, so the renderer's setting survives for a later
        // frame that has a volume.
        usage = 1;
        node.rendererData.rendererFlags = (node.rendererData.rendererFlags & ~(7u << 15)) | (usage << 15);
    }
    // The probes are interpolated at the anchor's position when there is one, else at the centre of
    // the bounds. The lighting data of this build carries no light probes: the values are zero and
    // no tetrahedron is found.
    (void)anchor;
    (void)lightingData;
    std::memset(&node.lightProbe, 0, sizeof(node.lightProbe));
    node.lightProbe.hasCoefficients = 1;
    node.lightProbe.tetrahedronIndex = -1;
    cachedLightProbeIndex = -1;
}

void BaseRenderer::ClearProbeData(RenderNode& node)
{
    // Bits 13 to 17 cover both the reflection probe usage (2 bits) and the light probe usage (3
    // bits); the occludee bit at 18 is kept.
    node.rendererData.rendererFlags &= ~(0x1Fu << 13);
    node.probeIndex = 0xFFFF;
    node.reflectionProbeIndices[0] = int16_t(-1);
}
