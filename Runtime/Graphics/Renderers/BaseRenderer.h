#pragma once
// BaseRenderer: the render-facing part of every renderer. Culling, render-node preparation and
// lighting hold BaseRenderer pointers; what they read (transform info, sorting key, flags) is
// cached here so that they never touch the transform hierarchy or the game object. The block from
// m_StaticBatchInfo to m_RendererPriority is laid out without gaps: render nodes copy it whole.
//
//   const BaseRenderer& renderer = *entry.renderer;
//   if (renderer.GetRendererType() == kRendererMesh && renderer.GetCastShadows() != 0) ...
#include <cstdint>
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class PageAllocatorCursor;
class RenderNodeQueue;
class ShaderPropertySheet;
struct RenderNode;
struct RenderNodeLightingData;
struct RenderNodePrepareInfo;

// The renderer kinds; the id indexes every per-type table (update systems, node callbacks).
enum RendererType : uint32_t
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 3,
    kRendererTilemap = 4,
    kRendererTrail = 5,
    kRendererLine = 6,
    kRendererParticleSystem = 7,
    kRendererBillboard = 8,
    kRendererSpriteMask = 9,
    kRendererSpriteShape = 10,
    kRendererVFX = 11,
    kRendererIntermediate = 12,
    kRendererBatchGroup = 13,
    kRendererQuadTreeBatchedNode = 14,
    kRendererIntermediateInstancedBatched = 15,
    kRendererTypeCount = 16,
};

// The name of each kind (also its transform-change system's name).
const char* GetRendererTypeName(uint32_t type);

struct TransformInfo
{
    Matrix4x4f worldMatrix;
    // The world matrix before the last change made in an earlier frame (motion vectors).
    Matrix4x4f prevWorldMatrix;
    AABB worldAABB;
    AABB localAABB;
    uint32_t transformType;
    // The update manager's frame index of the last transform change.
    uint32_t transformFrame;
};

struct StaticBatchInfo
{
    uint16_t firstSubMesh;
    uint16_t subMeshCount;
};

constexpr uint32_t kNoSortingGroup = 0xFFFFF;

class BaseRenderer
{
public:
    explicit BaseRenderer(RendererType type);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    virtual int32_t GetLayer() const = 0;
    // Fills the queue's node at info.nodeIndex and returns that index, or -1 when it added none.
    // Runs on job workers during node preparation: reads the renderer, writes only its node.
    virtual int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) = 0;
    virtual int GetMaterialCount() const = 0;
    virtual int32_t GetMaterialID(int index) const = 0;
    // The combined mesh's instance ID while statically batched; 0 otherwise.
    virtual int32_t GetStaticBatchMeshID() const { return 0; }
    // One sorting-group slot per renderer in this build; the slot argument is accepted and ignored.
    virtual int GetSortingGroupSlotCount() const { return 1; }
    virtual uint32_t GetSortingGroupID(int slot) const;
    virtual void SetSortingGroupID(uint32_t id, int slot);
    virtual uint32_t GetSortingGroupOrder(int slot) const;
    virtual void SetSortingGroupOrder(uint32_t order, int slot);
    // The sorting key in the low half, the sorting-group word in the high half.
    virtual uint64_t GetSortingData() const;
    virtual void SetSortingData(uint64_t data);

    // An unsigned comparison of keys orders by sorting layer value, then by order in the layer.
    static uint32_t ComputeSortingKey(int16_t sortingLayer, int16_t sortingOrder)
    {
        return ((uint32_t(uint16_t(sortingLayer)) << 16) ^ 0x80000000u) | uint32_t(int32_t(sortingOrder) + 0x8000);
    }

    RendererType GetRendererType() const { return RendererType(m_RendererFlags & 0x3F); }
    uint32_t GetRendererFlags() const { return m_RendererFlags; }
    uint8_t GetCastShadows() const { return GetBits(6, 2); }
    void SetCastShadows(uint8_t mode) { SetBits(6, 2, mode); }
    uint8_t GetReceiveShadows() const { return GetBits(8, 1); }
    void SetReceiveShadows(uint8_t on) { SetBits(8, 1, on); }
    uint8_t GetMotionVectors() const { return GetBits(10, 2); }
    void SetMotionVectors(uint8_t mode) { SetBits(10, 2, mode); }
    bool IsVisibleInSceneFlag() const { return GetBits(12, 1) != 0; }
    uint8_t GetReflectionProbeUsage() const { return GetBits(13, 2); }
    void SetReflectionProbeUsage(uint8_t usage) { SetBits(13, 2, usage); }
    uint8_t GetLightProbeUsage() const { return GetBits(15, 3); }
    void SetLightProbeUsage(uint8_t usage) { SetBits(15, 3, usage); }
    uint8_t GetDynamicOccludee() const { return GetBits(18, 1); }
    void SetDynamicOccludee(uint8_t on) { SetBits(18, 1, on); }

    uint32_t GetSortingKey() const { return m_SortingKey; }
    const StaticBatchInfo& GetStaticBatchInfo() const { return m_StaticBatchInfo; }
    const TransformInfo& GetTransformInfoNoUpdate() const { return m_TransformInfo; }
    TransformInfo& GetWritableTransformInfo() { return m_TransformInfo; }
    uint32_t GetRenderingLayerMask() const { return m_RenderingLayerMask; }
    int32_t GetRendererPriority() const { return m_RendererPriority; }
    uint16_t GetLightmapIndex() const { return m_LightmapIndex; }
    uint16_t GetLightmapIndexDynamic() const { return m_LightmapIndexDynamic; }
    ShaderPropertySheet* GetCustomPropertiesNoCreate() const { return m_CustomProperties; }
    // The renderer's own property overrides, made empty on first use; a sheet shared with
    // another holder is replaced by a private copy first (copy on write).
    ShaderPropertySheet& GetOrCreateCustomProperties();

    // The stored lightmap placement (index 0xFFFF: none) and rendering settings.
    void SetLightmapIndex(uint16_t index) { m_LightmapIndex = index; }
    void SetLightmapIndexDynamic(uint16_t index) { m_LightmapIndexDynamic = index; }
    const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    void SetLightmapTilingOffset(const Vector4f& tilingOffset) { m_LightmapTilingOffset = tilingOffset; }
    const Vector4f& GetLightmapTilingOffsetDynamic() const { return m_LightmapTilingOffsetDynamic; }
    void SetLightmapTilingOffsetDynamic(const Vector4f& tilingOffset) { m_LightmapTilingOffsetDynamic = tilingOffset; }
    void SetRenderingLayerMask(uint32_t mask) { m_RenderingLayerMask = mask; }
    void SetRendererPriority(int32_t priority) { m_RendererPriority = priority; }

    // The pieces of node filling that every renderer kind reuses.
    // Transform info, the settings block, kind 0, the LOD fade of the value (low 16 bits fade, next 8
    // its mode), the layer and the source; mesh word, flags and LOD mask 0, probe fields default.
    void FillRenderNodeData(uint32_t lodValue, RenderNode& node) const;
    // count > 1: an entry per sheet in the cursor's pages and the node's array bit; otherwise
    // sheet 0 (none for a count of 0). Each sheet gains a reference.
    static void FillCustomProperties(ShaderPropertySheet* const* sheets, int count, PageAllocatorCursor& pageCursor,
                                     RenderNode& node);
    // Reflection-probe bounds and indices, the proxy volume index and the light probes by the
    // node's light probe usage; the cached index is where the next tetrahedron search starts.
    void FillProbeData(int32_t probeAnchorID, int32_t& cachedLightProbeIndex, int32_t proxyVolumeIndex,
                       const RenderNodeLightingData& lightingData, RenderNode& node) const;
    // No probe use at all.
    static void ClearProbeData(RenderNode& node);

protected:
    uint8_t GetBits(uint32_t shift, uint32_t width) const
    {
        return uint8_t((m_RendererFlags >> shift) & ((1u << width) - 1u));
    }
    void SetBits(uint32_t shift, uint32_t width, uint32_t value)
    {
        const uint32_t mask = ((1u << width) - 1u) << shift;
        m_RendererFlags = (m_RendererFlags & ~mask) | ((value << shift) & mask);
    }
    void SetVisibleInSceneFlag(bool visible) { SetBits(12, 1, visible ? 1u : 0u); }

    TransformInfo m_TransformInfo;
    StaticBatchInfo m_StaticBatchInfo;
    uint32_t m_SortingKey;
    uint32_t m_SortingGroupData;
    Vector4f m_LightmapTilingOffset;
    Vector4f m_LightmapTilingOffsetDynamic;
    uint16_t m_LightmapIndex;
    uint16_t m_LightmapIndexDynamic;
    uint32_t m_RendererFlags;
    uint32_t m_RenderingLayerMask;
    int32_t m_RendererPriority;
    ShaderPropertySheet* m_CustomProperties;
};
