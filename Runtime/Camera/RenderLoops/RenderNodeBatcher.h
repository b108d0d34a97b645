#pragma once
// Draws render nodes for a render loop job: the loop applies a pass, then adds draws one after
// another; consecutive draws that may share one submission are handed together to the node's
// batch callback, others go one by one through its draw callback after its world matrix is set.
// When the pass is applied with its instancing variant, every draw goes to the batch callback with
// the pass's instancing batcher, each followed by the per-instance lighting vectors the batcher's
// programs read (copies of the device's built-in values at the time of the draw).
// One batcher per job; nothing is shared.
//
//   RenderNodeBatcher batcher(queue, dynamicBatching, instancing, false);
//   batcher.ApplyPass(context, *material, shader, pass, passIndex, node.nodeFlags, multiPass);
//   batcher.Add(nodeIndex, subMesh, materialSlot);
//   batcher.Flush();                     // before every state change and at the end
#include <cstdint>
#include "Runtime/Camera/RenderLoops/RenderNodeBatchState.h"
#include "Runtime/Camera/RenderNodeBatch.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/InstancedPropertyPacking.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"

class GfxDevice;
class GpuProgramParameters;
struct ShaderSubProgram;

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
    // Room for that many pending draws (a job's entry count), so that the list does not grow
    // while the job adds them.
    void ReservePending(uint32_t draws);
    // A pass applied and one node drawn at once (per-light passes); nothing when the pass fails.
    void DrawSingle(ShaderPassContext& context, const SharedMaterialData& material, const Shader* shader,
                    ShaderPass& pass, int passIndex, uint32_t nodeIndex, int subMeshIndex, int materialIndex,
                    uint32_t nodeFlags);
    // Whether a draw of that node can follow under the applied pass without a new set-up: the same
    // flags and callbacks, and the mesh of the pending batch (or of the last draw made alone).
    // With instancing active, any mesh the instancing batcher takes fits as well.
    bool FitsPendingBatch(uint32_t nodeIndex) const;
    // Why a draw of that node and material slot cannot join the batch of the draws added since the
    // last applied pass (CanBatchShadowCasterDraw: instancing modes, the node's batching state and
    // its property values, which an instanced batch packs per draw); 1 when no draw was added
    // since. 0: it may join.
    int CanJoinBatch(uint32_t nodeIndex, int materialIndex);
    // Whether the active instancing batcher packs any of these built-in per-instance values
    // (bits of BuiltinInstancedProperties.h): their device values may then change between draws
    // of one batch without a flush.
    bool CarriesPerInstance(uint32_t builtinBits) const;
    bool IsInstancingActive() const { return m_InstancingActive; }

    int32_t GetPassState() const { return m_PassState; }
    // Pending draws (not slots).
    uint32_t GetPendingCount() const { return m_PendingDraws; }
    RenderNodeQueue& GetQueue() const { return m_Queue; }

private:
    bool CanBatch(const RenderNode& node) const;
    // Whether the instancing batcher can pack the node's own property values per instance.
    bool InstancingTakes(const RenderNode& node, int materialIndex) const;
    // Appends the draw and, with instancing active, its per-instance lighting slots.
    void AppendEntry(dynamic_array<InstanceEntrySlot>& slots, const RenderBatchItem& item) const;
    void UpdateInstancing(const SharedMaterialData& material, ShaderSubProgram* const* variants);
    void Issue(const InstanceEntrySlot* slots, uint32_t slotCount);

    RenderNodeQueue& m_Queue;
    GfxDevice& m_Device;
    // Batch items, each followed by its lighting slots while instancing is active.
    dynamic_array<InstanceEntrySlot> m_Pending;
    uint32_t m_PendingDraws;
    bool m_DynamicBatching;
    bool m_InstancingAvailable;
    bool m_InstancingActive;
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
    // The instancing mode the last pass was applied with, and the batch its first draw started.
    int m_InstancingMode;
    bool m_BatchStarted;
    RenderNodeBatchState m_BatchState;
    // The variants' parameters and the material the instancing batcher was last built from.
    const GpuProgramParameters* m_InstancingStages[InstancingBatcher::kProgramStageCount];
    const SharedMaterialData* m_InstancingMaterial;
    InstancingBatcher m_Instancing;
};
