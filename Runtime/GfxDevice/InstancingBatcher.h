#pragma once
// Draws many instances of one mesh with one shader pass in as few draws as the pass's instancing
// constant buffers allow. Built once per pass variant from its programs' parameters, the batcher
// knows which buffers hold per-instance struct arrays, where each per-instance property lies in
// them, how many instances one draw can take, and which properties the programs read as ordinary
// values. Its draw operations split a run of instances into draws, fill the instancing buffers
// through pack jobs and issue instanced draws with "tevra_BaseInstanceID" set per draw.
//
//   InstancingBatcher batcher;
//   batcher.Init(stageParameters, materialProperties);
//   if (batcher.GetMaxInstances() != InstancingBatcher::kNoInstancing)
//       batcher.RenderInstances(device, queue, entries, slotCount, channelMask, &PrepareInstancedMeshDraw);
#include <cstdint>
#include <memory>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/InstancedPropertyList.h"
#include "Runtime/GfxDevice/InstancedPropertyPacking.h"

class GfxDevice;
class GpuProgramParameters;
class ShaderPropertySheet;
struct InstancedDrawCallData;
struct MeshDrawBuffers;
struct MeshRenderingData;
class RenderNodeQueue;

// Prepares the draw of one sub-mesh of a node's mesh; false when it cannot be drawn.
typedef bool PrepareInstancedDrawFunc(GfxDevice& device, const MeshRenderingData* mesh, uint32_t channelMask,
                                      int subMeshIndex, MeshDrawBuffers& out);

class InstancingBatcher
{
public:
    static constexpr int kProgramStageCount = 6;
    static constexpr uint32_t kNoInstancing = 0xFFFFFFFFu;
    // Kinds of the name map: per-instance scalar, vector or matrix, or an ordinary value.
    enum NameKind : int32_t
    {
        kNameInstancedScalar = 0,
        kNameInstancedVector = 1,
        kNameInstancedMatrix = 2,
        kNameOrdinaryValue = 3,
        kNameNotListed = -1,
    };
    struct NameMapEntry
    {
        int32_t nameID;
        int32_t kind;
    };

    InstancingBatcher() = default;

    // Rebuilds everything from the parameters of a pass's six program stages (any may be null).
    // propertySource: the sheet whose values instances without their own take (may be null); pack
    // jobs hold a reference to it.
    void Init(const GpuProgramParameters* const stages[kProgramStageCount],
              std::shared_ptr<const ShaderPropertySheet> propertySource);

    // True when every value of the sheet can be packed per instance.
    bool IsCompatible(const ShaderPropertySheet& sheet) const;
    // How many instances slotCount 16-byte slots hold; the optional outputs give the slot offsets
    // of the SH coefficients, the probes occlusion and the lightmap scale-offsets in an entry.
    int GetLightingStride(int slotCount, int* shSlot = nullptr, int* occlusionSlot = nullptr,
                          int* lightmapSlot = nullptr) const;

    // Draws the instances of a batch of render nodes: slots holds each instance's entry (its batch
    // item, then its lighting slots), slotCount slots in all.
    void RenderInstances(GfxDevice& device, RenderNodeQueue& queue, const InstanceEntrySlot* slots, int slotCount,
                         uint32_t channelMask, PrepareInstancedDrawFunc* prepare) const;
    // Draws instanceCount instances (with callData; otherwise as many as the sheet's
    // "tevra_ObjectToWorldArray" holds) of one sub-mesh, values from the sheet's arrays.
    void RenderProcedural(GfxDevice& device, const ShaderPropertySheet& sheet, bool oddNegativeScale,
                          const MeshRenderingData& mesh, int subMeshIndex, uint32_t channelMask,
                          const InstancedDrawCallData* callData, int instanceCount) const;
    // Flexible-count batchers only (false otherwise): fills the buffers for the maximum instances
    // with every property's default.
    bool SetupDefaultBuffers(GfxDevice& device) const;

    bool IsFlexibleCount() const { return m_FlexibleCount; }
    uint32_t GetMaxInstances() const { return m_MaxInstances; }
    uint32_t GetBuiltinMask() const { return m_BuiltinMask; }
    const dynamic_array<NameMapEntry>& GetNameMap() const { return m_NameMap; }
    // The buffer's name ID in the low half, its declared size in the high half.
    const dynamic_array<uint64_t>& GetBufferKeys() const { return m_BufferKeys; }
    const dynamic_array<uint32_t>& GetLastEndingProperties() const { return m_LastEnding; }
    const InstancedPropertyList& GetProperties() const { return m_Properties; }

private:
    struct BufferUpdate;
    // The name's kind in the name map, kNameNotListed when absent.
    int32_t FindNameKind(int32_t nameID) const;
    void SizeBuffers(GfxDevice& device, uint32_t instanceCount, BufferUpdate& update) const;
    void SubmitPack(GfxDevice& device, BufferUpdate& update, int firstInstance, int instanceCount,
                    const InstancedNodeSource* nodes, const InstancedDrawCallData* call, RenderNodeQueue* queue) const;
    void UnbindFlexibleBuffers(GfxDevice& device, BufferUpdate& update) const;

    bool m_FlexibleCount = false;
    uint32_t m_MaxInstances = kNoInstancing;
    uint32_t m_BuiltinMask = 0;
    std::shared_ptr<const ShaderPropertySheet> m_PropertySource;
    dynamic_array<NameMapEntry> m_NameMap{kMemGfxDevice};
    dynamic_array<uint64_t> m_BufferKeys{kMemGfxDevice};
    dynamic_array<uint32_t> m_LastEnding{kMemGfxDevice};
    InstancedPropertyList m_Properties;
};
