/*
 * Collects draws of render nodes that follow one another under one applied shader pass and hands
 * them to the nodes' callbacks as instanced batches, plain batches or single draws. ApplyPass
 * picks the instancing mode and leaves the pass state the rest depends on; while that is -1,
 * nothing is queued or drawn. Add queues a draw, or draws it at once when it cannot share a batch,
 * and Flush passes the queue to Issue, which chooses the callback. Queued entries hold node
 * indices, not nodes, so the nodes must stay in place in the queue until the flush.
 */
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include <cstring>
#include <memory>
#include "Runtime/Camera/RenderLoops/ReplacementSubShader.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/BuiltinInstancedProperties.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Shaders/ApplyPassWithSharedData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
// Bits of m_PassFlags: bit 0 is the low bit of the applied pass's result, bit 1 marks a multi-pass
// draw, and bits 2 and 3 hold the shader's disable-batching mode.
constexpr uint8_t kPassBatches = 1;
constexpr uint8_t kPassMulti = 2;

// The device's built-in vectors copied after each instanced draw, in slot order: the seven SH
// coefficients, the probes occlusion, the baked and realtime lightmap scale-offsets.
const char* const kNodeBatcherLightingNames[10] = {
    "tevra_SHAr", "tevra_SHAg", "tevra_SHAb", "tevra_SHBr", "tevra_SHBg", "tevra_SHBb", "tevra_SHC",
    "tevra_ProbesOcclusion", "tevra_LightmapST", "tevra_DynamicLightmapST"};

// Copies the device's value at the moment of the call, so a node's lighting has to be on the
// device before its entry is appended. An unknown name or an index outside the table gives four
// zeros; the slot is still written, so the entry keeps its length.
InstanceEntrySlot NodeBatcherBuiltinSlot(GfxDevice& device, int name)
{
    InstanceEntrySlot slot{{0.0f, 0.0f, 0.0f, 0.0f}};
    int index = -1;
    if (FindBuiltinVectorParam(kNodeBatcherLightingNames[name], &index) && index >= 0 &&
        index < BuiltinShaderValues::kVectorCount)
        std::memcpy(slot.values, device.GetBuiltinParamValues().vectors[index], sizeof(slot.values));
    return slot;
}

// A node that fades between levels of detail by cross-fading.
bool IsLODFading(const RenderNode& node)
{
    return node.lodFadeMode == 2 || node.lodFadeMode == 3;
}

// The node's batching state: its flags without the two instancing mode bits, which a batch
// compares only when it is instanced.
uint32_t NodeBatcherStateValueOf(const RenderNode& node)
{
    return uint32_t(node.nodeFlags) & ~uint32_t(kRenderNodeWantsInstancing | kRenderNodeWantsProceduralInstancing);
}
} // namespace

// The pass state starts at -1, so Add does nothing until an ApplyPass succeeds. Instancing needs
// both the caller's permission and support for it.
RenderNodeBatcher::RenderNodeBatcher(RenderNodeQueue& queue, bool dynamicBatching, bool instancingAllowed,
                                     bool singleDrawsOnly)
    : m_Queue(queue),
      m_Device(GetGfxDevice()),
      m_Pending(kMemTempAlloc),
      m_PendingDraws(0),
      m_DynamicBatching(dynamicBatching),
      m_InstancingAvailable(instancingAllowed && IsInstancingSupported()),
      m_InstancingActive(false),
      m_SingleDrawsOnly(singleDrawsOnly),
      m_PassState(-1),
      m_PassFlags(0),
      m_NodeFlags(0),
      m_DrawCallback(nullptr),
      m_BatchCallback(nullptr),
      m_FirstMeshKey(0),
      m_HasMeshKey(false),
      m_InstancingMode(kInstancingModeNone),
      m_BatchStarted(false),
      m_InstancingStages{},
      m_InstancingMaterial(nullptr)
{
    m_Pending.reserve(128);
}

// Returns the pass state, -1 when the pass could not be applied. The caller's context keeps the
// instancing keywords set here.
int32_t RenderNodeBatcher::ApplyPass(ShaderPassContext& context, const SharedMaterialData& material,
                                     const Shader* shader, ShaderPass& pass, int passIndex, uint32_t nodeFlags,
                                     bool multiPass, GrabTextureTable* grabs)
{
    // Must come before anything below changes: the pending draws belong to the previous pass and
    // are issued with its state and instancing layout.
    Flush();
    m_HasMeshKey = false;
    m_BatchStarted = false;
    int mode = kInstancingModeNone;
    if (m_InstancingAvailable)
    {
        // Plain instancing needs the node, the material and the pass to agree. Procedural
        // instancing is tried when one of them does not, and does not ask the material.
        if ((nodeFlags & kRenderNodeWantsInstancing) != 0 && material.IsInstancingEnabled() &&
            pass.m_HasInstancingVariant)
            mode = kInstancingModeInstanced;
        else if ((nodeFlags & kRenderNodeWantsProceduralInstancing) != 0 && pass.m_HasProceduralInstancingVariant)
            mode = kInstancingModeProcedural;
    }
    // The keywords have to be in the context before the pass is applied, since the apply call
    // takes them from there and fills in the variants that UpdateInstancing reads.
    context.keywords = SetInstancingKeywords(context.keywords, mode);
    m_InstancingMode = mode;
    ShaderSubProgram* variants[kShaderStageSlotCount] = {};
    m_PassState = ApplyPassWithSharedDataKeywords(material, context, shader, pass, passIndex, grabs, variants);
    const ShaderImpl* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const int disableMode = runtime != nullptr ? (runtime->GetDisableBatching() & 3) : 0;
    // The test for -1 is needed because -1 has its low bit set and would read as a batching pass.
    // Example: state 5, multi-pass, disable mode 2 gives 1 | 2 | 8 = 11.
    m_PassFlags = uint8_t((m_PassState != -1 ? (m_PassState & 1) : 0) | (multiPass ? kPassMulti : 0) |
                          (disableMode << 2));
    if (m_PassState != -1 && context.keywords.IsEnabled(kInstancingOnKeyword))
        UpdateInstancing(material, variants);
    else
        m_InstancingActive = false;
    return m_PassState;
}

// Sets up the instancing layout again only when the material or one of the stages' parameter
// blocks differs from the last setup, so repeated passes of one material reuse it. Both are
// compared by address.
void RenderNodeBatcher::UpdateInstancing(const SharedMaterialData& material, ShaderSubProgram* const* variants)
{
    const GpuProgramParameters* stages[InstancingBatcher::kProgramStageCount] = {};
    bool same = m_InstancingMaterial == &material;
    for (int i = 0; i < InstancingBatcher::kProgramStageCount && i < kShaderStageSlotCount; ++i)
    {
        stages[i] = variants[i] != nullptr ? variants[i]->parameters : nullptr;
        same = same && stages[i] == m_InstancingStages[i];
    }
    if (!same)
    {
        // Pack jobs may outlive this pass: they hold the material's view while they read it.
        material.AddRef();
        const SharedMaterialData* held = &material;
        // The pointer leads to the material's property sheet, but its deleter releases the
        // material, which pairs with the AddRef above.
        std::shared_ptr<const ShaderPropertySheet> source(&material.properties,
                                                          [held](const ShaderPropertySheet*) { held->Release(); });
        m_Instancing.Init(stages, std::move(source));
        std::memcpy(m_InstancingStages, stages, sizeof(stages));
        m_InstancingMaterial = &material;
    }
    // The keyword alone does not make instancing active: the layout may still report that these
    // programs take no instances.
    m_InstancingActive = m_Instancing.GetMaxInstances() != InstancingBatcher::kNoInstancing;
}

// Decides for draws without active instancing. Disable mode 0 lets a batchable node through, 2
// does so unless the node is cross-fading, and 1 and 3 refuse. With pass flags 11, (11 >> 2) & 3 =
// 2, so a fading node is drawn alone.
bool RenderNodeBatcher::CanBatch(const RenderNode& node) const
{
    if ((m_PassFlags & kPassBatches) == 0 || (uint32_t(node.nodeFlags) & kRenderNodeBatchable) == 0)
        return false;
    const int disableMode = (m_PassFlags >> 2) & 3;
    return disableMode == 0 || (disableMode == 2 && !IsLODFading(node));
}

bool RenderNodeBatcher::InstancingTakes(const RenderNode& node, int materialIndex) const
{
    const RenderNodePropertyEntry* entry = GetRenderNodeProperties(node, materialIndex);
    return entry == nullptr || entry->sheet == nullptr || m_Instancing.IsCompatible(*entry->sheet);
}

bool RenderNodeBatcher::CarriesPerInstance(uint32_t builtinBits) const
{
    return m_InstancingActive && (m_Instancing.GetBuiltinMask() & builtinBits) != 0;
}

// Compares against what the last Add left behind, which a Flush does not clear, so the answer can
// be true with nothing pending. After ApplyPass it is false until a draw is added.
bool RenderNodeBatcher::FitsPendingBatch(uint32_t nodeIndex) const
{
    if (!m_HasMeshKey || m_PassState == -1)
        return false;
    const RenderNode& node = m_Queue.GetNode(nodeIndex);
    if (uint32_t(node.nodeFlags) != m_NodeFlags || reinterpret_cast<const void*>(node.drawCallback) != m_DrawCallback ||
        reinterpret_cast<const void*>(node.batchDrawCallback) != m_BatchCallback)
        return false;
    // The mesh of the first pending draw, or of the last one drawn alone under this pass; an
    // instanced batch takes other meshes too, each run of one mesh drawn on its own.
    if (node.meshWord == m_FirstMeshKey)
        return true;
    // Only the property values of slot 0 are checked here, so a node with an array of them is
    // refused.
    return m_InstancingActive && !node.customProperties.IsArray() && InstancingTakes(node, 0);
}

// Writes one entry: the item's slot, then the lighting slots the instancing layout asks for, in a
// fixed order. One bit of a group brings in the whole group, so SH and lightmap give 1 + 7 + 2 =
// 10 slots. The mask stays the same between two ApplyPass calls, so the entries of one queue have
// equal length, which Issue relies on to step through them.
void RenderNodeBatcher::AppendEntry(dynamic_array<InstanceEntrySlot>& slots, const RenderBatchItem& item) const
{
    InstanceEntrySlot first;
    WriteBatchItem(first, item);
    slots.push_back(first);
    if (!m_InstancingActive)
        return;
    const uint32_t mask = m_Instancing.GetBuiltinMask();
    if ((mask & kInstancedSHBits) != 0)
    {
        for (int k = 0; k < 7; ++k)
            slots.push_back(NodeBatcherBuiltinSlot(m_Device, k));
    }
    if ((mask & kInstancedOcclusionBit) != 0)
        slots.push_back(NodeBatcherBuiltinSlot(m_Device, 7));
    if ((mask & kInstancedLightmapBits) != 0)
    {
        slots.push_back(NodeBatcherBuiltinSlot(m_Device, 8));
        slots.push_back(NodeBatcherBuiltinSlot(m_Device, 9));
    }
}

// Before the first Add of a pass there is no batch to join. The test also updates the property
// block cached in the batch state, so asking is not free of side effects.
int RenderNodeBatcher::CanJoinBatch(uint32_t nodeIndex, int materialIndex)
{
    if (!m_BatchStarted || m_PassState == -1)
        return kRenderNodeBatchBreakState;
    const RenderNode& node = m_Queue.GetNode(nodeIndex);
    const int reason = CanBatchShadowCasterDraw(m_BatchState, GetRenderNodeProperties(node, materialIndex),
                                                uint32_t(node.nodeFlags), NodeBatcherStateValueOf(node));
    // An instanced batch packs each draw's own values per instance (Add draws those it cannot pack
    // alone), so other property values do not end it.
    if (m_InstancingActive && (reason == kRenderNodeBatchBreakNoPropertyState || reason == kRenderNodeBatchBreakProperties))
        return kRenderNodeBatchJoins;
    return reason;
}

void RenderNodeBatcher::Add(uint32_t nodeIndex, int subMeshIndex, int materialIndex)
{
    if (m_PassState == -1)
        return;
    const RenderNode& node = m_Queue.GetNode(nodeIndex);
    // The batch state is taken from the first node added after ApplyPass and is kept across
    // flushes within the pass.
    if (!m_BatchStarted)
    {
        StartRenderNodeBatchState(m_BatchState, m_InstancingMode, GetRenderNodeProperties(node, materialIndex),
                                  uint32_t(node.nodeFlags), NodeBatcherStateValueOf(node));
        m_BatchStarted = true;
    }
    const void* draw = reinterpret_cast<const void*>(node.drawCallback);
    const void* batch = reinterpret_cast<const void*>(node.batchDrawCallback);
    // Issue takes the callbacks from the first entry's node for the whole run, so a node with
    // other callbacks or flags must start a new run.
    if (draw != m_DrawCallback || batch != m_BatchCallback || uint32_t(node.nodeFlags) != m_NodeFlags)
    {
        Flush();
        m_DrawCallback = draw;
        m_BatchCallback = batch;
        m_NodeFlags = uint32_t(node.nodeFlags);
    }
    const RenderBatchItem item{nodeIndex, subMeshIndex, materialIndex, 0};
    // An instanced draw whose own values cannot be packed per instance draws alone, its values
    // handed to the device as shared properties.
    const bool instancedAlone = m_InstancingActive && !InstancingTakes(node, materialIndex);
    if (m_SingleDrawsOnly || instancedAlone || (!m_InstancingActive && !CanBatch(node)))
    {
        // Draws queued earlier go out first, which keeps the submission order and keeps them from
        // picking up the property values set next.
        Flush();
        if (instancedAlone)
        {
            if (const RenderNodePropertyEntry* entry = GetRenderNodeProperties(node, materialIndex))
                m_Device.SetShaderPropertiesCopied(*entry->sheet);
        }
        dynamic_array<InstanceEntrySlot> alone(kMemTempAlloc);
        AppendEntry(alone, item);
        Issue(alone.data(), uint32_t(alone.size()));
        m_FirstMeshKey = node.meshWord;
        // After a draw with shared properties no mesh is remembered, so FitsPendingBatch refuses
        // the next node.
        m_HasMeshKey = !instancedAlone;
        return;
    }
    if (m_PendingDraws == 0)
    {
        m_FirstMeshKey = node.meshWord;
        m_HasMeshKey = true;
    }
    AppendEntry(m_Pending, item);
    ++m_PendingDraws;
}

// The reservation counts slots, not draws: with lighting an entry takes up to 11 of them, so the
// list may still grow.
void RenderNodeBatcher::ReservePending(uint32_t draws)
{
    m_Pending.reserve(draws);
}

void RenderNodeBatcher::Flush()
{
    if (m_PendingDraws == 0)
        return;
    Issue(m_Pending.data(), uint32_t(m_Pending.size()));
    m_Pending.resize_uninitialized(0);
    m_PendingDraws = 0;
}

// Draws one run of entries through the first node's batch callback, or node by node through the
// single-draw callbacks when there is no batch callback or just one slot without instancing. A
// lone entry under active instancing still goes to the batch callback if the node has one.
void RenderNodeBatcher::Issue(const InstanceEntrySlot* slots, uint32_t slotCount)
{
    if (slotCount == 0 || m_PassState == -1)
        return;
    const RenderNode& first = m_Queue.GetNode(ReadBatchItem(slots[0]).nodeIndex);
    const uint32_t channels = uint32_t(m_PassState);
    const bool instanced = m_InstancingActive && first.batchDrawCallback != nullptr;
    if (!instanced && (slotCount == 1 || first.batchDrawCallback == nullptr))
    {
        // Entries carry lighting slots while instancing is active, even for nodes drawn one by one.
        const int instances = m_InstancingActive ? m_Instancing.GetLightingStride(int(slotCount)) : int(slotCount);
        // Slots per entry: 24 slots holding 3 instances give a stride of 8, so the items are read
        // at 0, 8 and 16. Without instancing the stride is 1. A count of 0 makes the stride the
        // whole run, and just the first entry is drawn.
        const uint32_t stride = instances > 0 ? slotCount / uint32_t(instances) : slotCount;
        for (uint32_t i = 0; i < slotCount; i += stride)
        {
            const RenderBatchItem item = ReadBatchItem(slots[i]);
            const RenderNode& node = m_Queue.GetNode(item.nodeIndex);
            RenderNodeSingleDrawFunc* draw = node.drawCallback;
            if (m_SingleDrawsOnly && node.secondDrawCallback != nullptr)
                draw = node.secondDrawCallback;
            if (draw == nullptr)
                continue;
            SetWorldMatrixAndType(node.transformInfo.worldMatrix, node.transformInfo.transformType);
            draw(m_Queue, item.nodeIndex, channels, item.subMeshIndex);
        }
        return;
    }
    // The settings, the batch and the slots it points to are valid only until the callback
    // returns; Flush empties the list right after.
    RenderBatchSettings settings;
    settings.dynamicBatching = !instanced && m_DynamicBatching && (m_PassFlags & kPassMulti) == 0;
    settings.instancing = instanced ? &m_Instancing : nullptr;
    RenderNodeBatch batch;
    batch.slots = slots;
    batch.slotCount = int(slotCount);
    batch.settings = &settings;
    first.batchDrawCallback(m_Queue, batch, channels);
}

// Applies the pass and draws one node without going through Add. No batch is started and no mesh
// remembered, so a following CanJoinBatch or FitsPendingBatch says no.
void RenderNodeBatcher::DrawSingle(ShaderPassContext& context, const SharedMaterialData& material,
                                   const Shader* shader, ShaderPass& pass, int passIndex, uint32_t nodeIndex,
                                   int subMeshIndex, int materialIndex, uint32_t nodeFlags)
{
    if (ApplyPass(context, material, shader, pass, passIndex, nodeFlags, false) == -1)
        return;
    const RenderBatchItem item{nodeIndex, subMeshIndex, materialIndex, 0};
    dynamic_array<InstanceEntrySlot> slots(kMemTempAlloc);
    AppendEntry(slots, item);
    Issue(slots.data(), uint32_t(slots.size()));
}
