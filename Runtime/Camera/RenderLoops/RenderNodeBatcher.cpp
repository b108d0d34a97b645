#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderLoops/ReplacementSubShader.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Shaders/ApplyPassWithSharedData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
constexpr uint8_t kPassBatches = 1;
constexpr uint8_t kPassMulti = 2;

// A node that fades between levels of detail by cross-fading.
bool IsLODFading(const RenderNode& node)
{
    return node.lodFadeMode == 2 || node.lodFadeMode == 3;
}
} // namespace

RenderNodeBatcher::RenderNodeBatcher(RenderNodeQueue& queue, bool dynamicBatching, bool instancingAllowed,
                                     bool singleDrawsOnly)
    : m_Queue(queue),
      m_Pending(kMemTempAlloc),
      m_DynamicBatching(dynamicBatching),
      m_SingleDrawsOnly(singleDrawsOnly),
      m_PassState(-1),
      m_PassFlags(0),
      m_NodeFlags(0),
      m_DrawCallback(nullptr),
      m_BatchCallback(nullptr),
      m_FirstMeshKey(0),
      m_HasMeshKey(false)
{
    // The instancing batcher is not set up per pass yet: draws are never instanced here.
    (void)instancingAllowed;
    m_Pending.reserve(128);
}

int32_t RenderNodeBatcher::ApplyPass(ShaderPassContext& context, const SharedMaterialData& material,
                                     const Shader* shader, ShaderPass& pass, int passIndex, uint32_t nodeFlags,
                                     bool multiPass, GrabTextureTable* grabs)
{
    Flush();
    m_HasMeshKey = false;
    context.keywords.Disable(kInstancingOnKeyword);
    context.keywords.Disable(kProceduralInstancingOnKeyword);
    m_PassState = ApplyPassWithSharedDataKeywords(material, context, shader, pass, passIndex, grabs, nullptr);
    const ShaderImpl* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const int disableMode = runtime != nullptr ? (runtime->GetDisableBatching() & 3) : 0;
    m_PassFlags = uint8_t((m_PassState != -1 ? (m_PassState & 1) : 0) | (multiPass ? kPassMulti : 0) |
                          (disableMode << 2));
    (void)nodeFlags;
    return m_PassState;
}

bool RenderNodeBatcher::CanBatch(const RenderNode& node) const
{
    if ((m_PassFlags & kPassBatches) == 0 || (uint32_t(node.nodeFlags) & kRenderNodeBatchable) == 0)
        return false;
    const int disableMode = (m_PassFlags >> 2) & 3;
    return disableMode == 0 || (disableMode == 2 && !IsLODFading(node));
}

bool RenderNodeBatcher::FitsPendingBatch(uint32_t nodeIndex) const
{
    if (!m_HasMeshKey || m_PassState == -1)
        return false;
    const RenderNode& node = m_Queue.GetNode(nodeIndex);
    if (uint32_t(node.nodeFlags) != m_NodeFlags || reinterpret_cast<const void*>(node.drawCallback) != m_DrawCallback ||
        reinterpret_cast<const void*>(node.batchDrawCallback) != m_BatchCallback)
        return false;
    // The mesh of the first pending draw, or of the last one drawn alone under this pass.
    return node.meshWord == m_FirstMeshKey;
}

void RenderNodeBatcher::Add(uint32_t nodeIndex, int subMeshIndex, int materialIndex)
{
    if (m_PassState == -1)
        return;
    const RenderNode& node = m_Queue.GetNode(nodeIndex);
    const void* draw = reinterpret_cast<const void*>(node.drawCallback);
    const void* batch = reinterpret_cast<const void*>(node.batchDrawCallback);
    if (draw != m_DrawCallback || batch != m_BatchCallback || uint32_t(node.nodeFlags) != m_NodeFlags)
    {
        Flush();
        m_DrawCallback = draw;
        m_BatchCallback = batch;
        m_NodeFlags = uint32_t(node.nodeFlags);
    }
    const RenderBatchItem item{nodeIndex, subMeshIndex, materialIndex, 0};
    if (m_SingleDrawsOnly || !CanBatch(node))
    {
        Flush();
        Issue(&item, 1);
        m_FirstMeshKey = node.meshWord;
        m_HasMeshKey = true;
        return;
    }
    if (m_Pending.empty())
    {
        m_FirstMeshKey = node.meshWord;
        m_HasMeshKey = true;
    }
    m_Pending.push_back(item);
}

void RenderNodeBatcher::Flush()
{
    if (m_Pending.empty())
        return;
    Issue(m_Pending.data(), uint32_t(m_Pending.size()));
    m_Pending.resize_uninitialized(0);
}

void RenderNodeBatcher::Issue(const RenderBatchItem* items, uint32_t count)
{
    if (count == 0 || m_PassState == -1)
        return;
    const RenderNode& first = m_Queue.GetNode(items[0].nodeIndex);
    const uint32_t channels = uint32_t(m_PassState);
    if (count == 1 || first.batchDrawCallback == nullptr)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const RenderNode& node = m_Queue.GetNode(items[i].nodeIndex);
            RenderNodeSingleDrawFunc* draw = node.drawCallback;
            if (m_SingleDrawsOnly && node.secondDrawCallback != nullptr)
                draw = node.secondDrawCallback;
            if (draw == nullptr)
                continue;
            SetWorldMatrixAndType(node.transformInfo.worldMatrix, node.transformInfo.transformType);
            draw(m_Queue, items[i].nodeIndex, channels, items[i].subMeshIndex);
        }
        return;
    }
    RenderBatchSettings settings;
    settings.dynamicBatching = m_DynamicBatching && (m_PassFlags & kPassMulti) == 0;
    settings.instancing = nullptr;
    RenderNodeBatch batch;
    batch.slots = items;
    batch.slotCount = int(count);
    batch.settings = &settings;
    first.batchDrawCallback(m_Queue, batch, channels);
}

void RenderNodeBatcher::DrawSingle(ShaderPassContext& context, const SharedMaterialData& material,
                                   const Shader* shader, ShaderPass& pass, int passIndex, uint32_t nodeIndex,
                                   int subMeshIndex, int materialIndex, uint32_t nodeFlags)
{
    if (ApplyPass(context, material, shader, pass, passIndex, nodeFlags, false) == -1)
        return;
    const RenderBatchItem item{nodeIndex, subMeshIndex, materialIndex, 0};
    Issue(&item, 1);
}
