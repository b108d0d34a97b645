/*
 * Keeps a renderer's sorting, lightmap and flag state in a few packed words and owns one reference
 * to an optional property sheet. Sorting group id and order share one 32-bit word, so each setter
 * rewrites its own bits and keeps the other's. The combined sorting value carries that word
 * together with the sorting key, for saving and restoring both at once. The sheet is made on first
 * request and copied when others hold it too.
 */
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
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

// The order takes the low 12 bits (0 to 4095) and the group id the 20 above: id 3 with order 5 is
// stored as 3 * 4096 + 5 = 12293.
constexpr uint32_t kSortingOrderBits = 12;
constexpr uint32_t kSortingOrderMask = (1u << kSortingOrderBits) - 1u;
} // namespace

const char* GetRendererTypeName(uint32_t type)
{
    return type < kRendererTypeCount ? kRendererTypeNames[type] : "Unknown";
}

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
    SetCastShadows(1);
    SetReceiveShadows(1);
    SetMotionVectors(1);
    SetDynamicOccludee(1);
}

BaseRenderer::~BaseRenderer()
{
    // Drops only this renderer's reference, because the sheet may be shared with other holders.
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
}

ShaderPropertySheet& BaseRenderer::GetOrCreateCustomProperties()
{
    if (m_CustomProperties == nullptr)
    {
        m_CustomProperties = ShaderPropertySheet::Create(kMemShader);
    }
    else if (m_CustomProperties->GetRefCount() > 1)
    {
        // Copy on write: the caller may change the result, which other holders must not see. The
        // old reference is released only after the copy, so the source stays alive while it is
        // read.
        ShaderPropertySheet* shared = m_CustomProperties;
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
    // Id bits beyond the field are cut off, so an oversized id cannot spill into the order.
    m_SortingGroupData = (m_SortingGroupData & kSortingOrderMask) | ((id & kNoSortingGroup) << kSortingOrderBits);
}

uint32_t BaseRenderer::GetSortingGroupOrder(int) const
{
    return m_SortingGroupData & kSortingOrderMask;
}

void BaseRenderer::SetSortingGroupOrder(uint32_t order, int)
{
    m_SortingGroupData = (m_SortingGroupData & ~kSortingOrderMask) | (order & kSortingOrderMask);
}

uint64_t BaseRenderer::GetSortingData() const
{
    // The key fills the low 32 bits and the group word the high 32, so comparing two values as
    // integers ranks the group before the key. SetSortingData relies on the same split.
    return uint64_t(m_SortingKey) | (uint64_t(m_SortingGroupData) << 32);
}

void BaseRenderer::SetSortingData(uint64_t data)
{
    m_SortingKey = uint32_t(data);
    m_SortingGroupData = uint32_t(data >> 32);
}
