#pragma once
// Render nodes and their queue. Every renderer a camera (or a shadow map) draws becomes one flat
// RenderNode: a copy of everything sorting, batching and drawing read (matrices, bounds, layer,
// materials, per-renderer properties, type data, draw callbacks), so the render loops never touch
// renderer components again and can run on job threads. The queue owns the per-frame pages that
// node filling allocates and drops every reference the nodes hold when it is cleared.
//
//   RenderNodeQueue queue(kMemRenderer);
//   PrepareRenderNodes(lists, providers, flags, queue);    // RenderNodeQueuePrepareContext.h
//   ... sort and draw queue.GetNode(i) ...
//   queue.SyncReadFences();
//   queue.Clear(true);                                     // keeps the node buffer
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Renderers/BaseRenderer.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector4.h"

class ShaderPropertySheet;
class SharedMaterialData;
class RenderNodeQueue;
struct RenderNodeBatch;

// Draws one node (queue, node index, shader channel mask, sub-mesh index).
typedef void RenderNodeSingleDrawFunc(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask,
                                      int subMeshIndex);
// Draws a run of nodes that share one material pass.
typedef void RenderNodeBatchDrawFunc(RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channelMask);
// Called for a node when its queue is cleared.
typedef void RenderNodeCleanupFunc(RenderNodeQueue& queue, uint32_t nodeIndex);

enum RenderNodeKind : int32_t
{
    kRenderNodeRenderer = 0,
    kRenderNodeProjector = 2,
};

// Bits of a node's transform type.
enum RenderNodeTransformType : uint32_t
{
    kTransformNonUniformScale = 1u << 1,
    kTransformOddNegativeScale = 1u << 2,
};

// The renderer's settings block, copied from its BaseRenderer in this order.
struct RenderNodeRendererData
{
    StaticBatchInfo staticBatchInfo;
    uint32_t sortingKey;
    uint32_t sortingGroupData;
    Vector4f lightmapTilingOffset;
    Vector4f lightmapTilingOffsetDynamic;
    uint16_t lightmapIndex;
    uint16_t lightmapIndexDynamic;
    uint32_t rendererFlags;
    uint32_t renderingLayerMask;
    int32_t rendererPriority;
};

// Per-renderer shader properties for one material (or all of them): the sheet, a word whose bit 0
// is the node's "array" bit (0 in array entries) and whose other bits are the sheet's value hash
// shifted left by one, and the sheet's layout hash. Two entries with equal hashes hold equal values.
struct RenderNodePropertyEntry
{
    union
    {
        ShaderPropertySheet* sheet;
        // When the node's word has bit 0 set: one entry per material, in the queue's pages.
        RenderNodePropertyEntry* entries;
    };
    uint32_t hashWord;
    uint32_t secondHash;

    bool IsArray() const { return (hashWord & 1u) != 0; }
    bool SameValues(const RenderNodePropertyEntry& other) const
    {
        return sheet == other.sheet || (sheet != nullptr && other.sheet != nullptr &&
                                        (hashWord | 1u) == (other.hashWord | 1u) && secondHash == other.secondHash);
    }
};

// One material slot of a node: a reference to the material's shared data held for the frame and
// the material's custom render queue (-1 for the default material).
struct RenderNodeMaterialEntry
{
    SharedMaterialData* sharedMaterialData;
    int32_t customRenderQueue;
};

// Light probe values a node is drawn with.
struct RenderNodeLightProbeData
{
    // 0: no coefficients, the tetrahedron index names the probe to use.
    int32_t hasCoefficients;
    int32_t tetrahedronIndex;
    // Nine RGB coefficients.
    float coefficients[27];
};

struct RenderNode
{
    TransformInfo transformInfo;
    RenderNodeRendererData rendererData;
    int32_t kind;
    int32_t layer;
    int32_t materialCount;
    // A word of the mesh (mesh renderers: the mesh's instance ID, equal for nodes of one mesh).
    int32_t meshWord;
    // Added to the node's distance when transparent items sort (the renderer's sorting offset).
    float sortBias;
    uint16_t lodFade;
    // 3: the fade is negated.
    uint8_t lodFadeMode;
    uint8_t lodMask;
    int32_t reserved;
    // What the render loops read of every node while building and sorting their work lies from
    // the world bounds to here, on few cache lines; what only drawing reads follows.
    RenderNodeMaterialEntry* materials;
    int32_t nodeFlags;
    // Lighting.
    int32_t probeIndex;
    int16_t reflectionProbeIndices[2];
    AABB reflectionProbeBounds;
    RenderNodeLightProbeData lightProbe;
    RenderNodePropertyEntry customProperties;
    // Type-specific per-frame data (mesh renderers: their MeshRenderingData).
    void* customData;
    RenderNodeSingleDrawFunc* drawCallback;
    RenderNodeSingleDrawFunc* secondDrawCallback;
    RenderNodeBatchDrawFunc* batchDrawCallback;
    RenderNodeCleanupFunc* cleanupCallback;
    int32_t rendererInstanceID;
    BaseRenderer* sourceRenderer;
};

// The sub-mesh a node's material slot draws: the slot, clamped to the last of a statically batched
// node's sub-meshes, offset by its first sub-mesh.
inline int GetRenderNodeSlotSubMesh(const RenderNode& node, int slot)
{
    const StaticBatchInfo& batch = node.rendererData.staticBatchInfo;
    const int within = batch.subMeshCount == 0 || slot < int(batch.subMeshCount) ? slot : int(batch.subMeshCount) - 1;
    return int(batch.firstSubMesh) + within;
}

// Asks for a node's memory ahead of its use: loops over many nodes read each one once, and the
// nodes are too large for the hardware to guess the next lines in time.
inline void PrefetchRenderNode(const RenderNode& node)
{
    // The lines from the world bounds to the node flags, which the loops read of every node.
    const char* first = reinterpret_cast<const char*>(&node.transformInfo.worldAABB);
    const char* last = reinterpret_cast<const char*>(&node.nodeFlags);
    for (const char* line = first; line <= last; line += 64)
        __builtin_prefetch(line);
    __builtin_prefetch(last);
}

// The same from the renderer's settings on, without the bounds' line: what the forward loop's
// entry building reads of every node (the bounds only where it makes a light block or gathers a
// shadow receiver), one line less of memory traffic per node.
inline void PrefetchRenderNodeSettings(const RenderNode& node)
{
    const char* first = reinterpret_cast<const char*>(&node.rendererData);
    const char* last = reinterpret_cast<const char*>(&node.nodeFlags);
    for (const char* line = first; line <= last; line += 64)
        __builtin_prefetch(line);
    __builtin_prefetch(last);
}

// Asks for the lines only drawing reads (the world matrix, the material entries' pointer and what
// follows it: properties, custom data and callbacks). A draw loop asks for the node a few draws
// ahead: the driver's work for each draw pushes the next node's memory out of the caches.
inline void PrefetchRenderNodeDrawing(const RenderNode& node)
{
    const char* matrix = reinterpret_cast<const char*>(&node.transformInfo.worldMatrix);
    __builtin_prefetch(matrix);
    __builtin_prefetch(matrix + sizeof(node.transformInfo.worldMatrix) - 1);
    const char* first = reinterpret_cast<const char*>(&node.materials);
    const char* last = reinterpret_cast<const char*>(&node.sourceRenderer);
    for (const char* line = first; line <= last; line += 64)
        __builtin_prefetch(line);
    __builtin_prefetch(last);
}

// The property entry a node's material is drawn with; null when it has none.
inline const RenderNodePropertyEntry* GetRenderNodeProperties(const RenderNode& node, int materialIndex)
{
    if (node.customProperties.IsArray())
    {
        if (materialIndex < 0 || materialIndex >= node.materialCount || node.customProperties.entries == nullptr)
            return nullptr;
        const RenderNodePropertyEntry* entry = &node.customProperties.entries[materialIndex];
        return entry->sheet != nullptr ? entry : nullptr;
    }
    return node.customProperties.sheet != nullptr ? &node.customProperties : nullptr;
}

class RenderNodeQueue
{
public:
    enum
    {
        kTypeCount = 16,
        kCleanupSlotsPerType = 7
    };
    typedef void CleanupFunc(void* userData);
    struct CleanupSlot
    {
        CleanupFunc* function;
        void* userData;
    };

    explicit RenderNodeQueue(MemLabelId label);
    // Clear (false), then the pages and arrays go.
    ~RenderNodeQueue();
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    // Calls the nodes' clean-up callbacks, drops their sheet and material references, empties the
    // nodes (keeping the buffer when asked), frees the pages and runs the clean-up slots.
    void Clear(bool keepMemory);
    // A job that still reads the nodes; SyncReadFences waits for it.
    void AddReadFence(const JobFence& fence);
    void SyncReadFences();
    // The first free clean-up slot of a type takes the function; false when all seven are taken.
    bool AddCleanupSlot(uint32_t typeId, CleanupFunc* function, void* userData);

    uint32_t GetNodeCount() const { return static_cast<uint32_t>(m_Nodes.size()); }
    RenderNode* GetNodes() { return m_Nodes.data(); }
    const RenderNode* GetNodes() const { return m_Nodes.data(); }
    RenderNode& GetNode(uint32_t index) { return m_Nodes[index]; }
    const RenderNode& GetNode(uint32_t index) const { return m_Nodes[index]; }
    dynamic_array<RenderNode>& GetNodeArray() { return m_Nodes; }
    PageAllocator& GetPageAllocator() { return m_PageAllocator; }
    int32_t GetFilledNodeCount() const { return m_FilledNodeCount; }
    void SetFilledNodeCount(int32_t count) { m_FilledNodeCount = count; }
    int32_t GetProjectorNodeCount() const { return m_ProjectorNodeCount; }
    void SetProjectorNodeCount(int32_t count) { m_ProjectorNodeCount = count; }
    size_t GetReadFenceCount() const { return m_ReadFences.size(); }

private:
    dynamic_array<RenderNode> m_Nodes;
    PageAllocator m_PageAllocator;
    int32_t m_FilledNodeCount;
    int32_t m_ProjectorNodeCount;
    dynamic_array<JobFence> m_ReadFences;
    CleanupSlot m_CleanupSlots[kTypeCount][kCleanupSlotsPerType];
};
