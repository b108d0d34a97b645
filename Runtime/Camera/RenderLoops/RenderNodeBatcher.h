#pragma once
// Draws render nodes for a render loop job: the loop applies a pass, then adds draws one after
// another; consecutive draws that may share one submission are handed together to the node's
// batch callback, others go one by one through its draw callback after its world matrix is set.
// One batcher per job; nothing is shared.
//
//   RenderNodeBatcher batcher(queue, dynamicBatching, instancing, false);
//   batcher.ApplyPass(context, *material, shader, pass, passIndex, node.nodeFlags, multiPass);
//   batcher.Add(nodeIndex, subMesh, materialSlot);
//   batcher.Flush();                     // before every state change and at the end
#include <cstdint>
#include "Runtime/Camera/RenderNodeBatch.h"
#include "Runtime/Containers/DynamicArray.h"

class RenderNodeQueue;
class Shader;
class ShaderPass;
class SharedMaterialData;
struct RenderNode;
struct ShaderPassContext;
struct GrabTextureTable;

// Bits of a node's flags word that batching reads.
enum RenderNodeBatchFlags : uint32_t
{
    kRenderNodeBatchable = 1u << 0,
    kRenderNodeWantsInstancing = 1u << 1,
    kRenderNodeWantsProceduralInstancing = 1u << 2,
};

class RenderNodeBatcher
{
public:
    // Instancing is off when instancingAllowed is false or the device has none.
    RenderNodeBatcher(RenderNodeQueue& queue, bool dynamicBatching, bool instancingAllowed, bool singleDrawsOnly);
    RenderNodeBatcher(const RenderNodeBatcher&) = delete;
    RenderNodeBatcher& operator=(const RenderNodeBatcher&) = delete;

    // Applies the pass with the material's values and records its state (-1 on failure).
    int32_t ApplyPass(ShaderPassContext& context, const SharedMaterialData& material, const Shader* shader,
                      ShaderPass& pass, int passIndex, uint32_t nodeFlags, bool multiPass,
                      GrabTextureTable* grabs = nullptr);
    // Queues or issues one draw; dropped while the last pass failed to apply.
    void Add(uint32_t nodeIndex, int subMeshIndex, int materialIndex);
    void Flush();
    // A pass applied and one node drawn at once (per-light passes); nothing when the pass fails.
    void DrawSingle(ShaderPassContext& context, const SharedMaterialData& material, const Shader* shader,
                    ShaderPass& pass, int passIndex, uint32_t nodeIndex, int subMeshIndex, int materialIndex,
                    uint32_t nodeFlags);
    // Whether a draw of that node can follow under the applied pass without a new set-up: the same
    // flags and callbacks, and the mesh of the pending batch (or of the last draw made alone).
    bool FitsPendingBatch(uint32_t nodeIndex) const;

    int32_t GetPassState() const { return m_PassState; }
    uint32_t GetPendingCount() const { return uint32_t(m_Pending.size()); }
    RenderNodeQueue& GetQueue() const { return m_Queue; }

private:
    bool CanBatch(const RenderNode& node) const;
    void Issue(const RenderBatchItem* items, uint32_t count);

    RenderNodeQueue& m_Queue;
    dynamic_array<RenderBatchItem> m_Pending;
    bool m_DynamicBatching;
    bool m_SingleDrawsOnly;
    int32_t m_PassState;
    // Bit 0 the pass batches, bit 1 the object has two or more passes, bits 2-3 the shader's
    // batching-disable mode.
    uint8_t m_PassFlags;
    uint32_t m_NodeFlags;
    const void* m_DrawCallback;
    const void* m_BatchCallback;
    int32_t m_FirstMeshKey;
    bool m_HasMeshKey;
};
