#pragma once
// The render node: one per visible renderer in a render node queue, filled by the renderer when
// the render loop collects what a camera sees. The device layer's batch and instanced drawing
// read the fields below; the render loops own the queue and wait for the pack jobs scheduled
// for its nodes through its fence list.
//
//   RenderNode& node = queue.nodes[index];
//   node.worldMatrix = transform.GetLocalToWorldMatrix();
//   node.singleDraw = &DrawMyRendererNode;
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"

class InstancingBatcher;
class ShaderPropertySheet;
struct MeshRenderingData;
struct RenderNodeQueue;

// Draws one node (queue, node index, shader channel mask, sub-mesh index).
typedef void RenderNodeSingleDrawFunc(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask,
                                      int subMeshIndex);

// A renderer's own shader property values and the identity that tells two records apart without
// comparing their contents (equal identities hold equal values).
struct RendererPropertyRecord
{
    const ShaderPropertySheet* sheet = nullptr;
    uint32_t identity = 0;
};

// What a sprite renderer keeps per node.
struct SpriteRenderNodeData
{
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t flipX = 0;
    uint8_t flipY = 0;
};

// Bits of a node's transform type.
enum RenderNodeTransformType : uint32_t
{
    kTransformNonUniformScale = 1u << 1,
    kTransformOddNegativeScale = 1u << 2,
};

struct RenderNode
{
    Matrix4x4f worldMatrix = Matrix4x4f::identity;
    uint32_t transformType = 0;
    // Non-zero: the node draws a part of a static batch (a combined mesh).
    uint16_t staticBatchSubMeshCount = 0;
    // Equal for the nodes that draw from one (combined) mesh.
    int32_t meshID = 0;
    const MeshRenderingData* meshData = nullptr;
    RenderNodeSingleDrawFunc* singleDraw = nullptr;
    uint32_t renderingLayerMask = 0;
    uint16_t lodFade = 0;
    // 3: the fade is negated.
    uint8_t lodFadeMode = 0;
    // With per-material records, record m - firstMaterialIndex serves material m; otherwise the
    // first record serves every material.
    bool perMaterialProperties = false;
    int32_t firstMaterialIndex = 0;
    const RendererPropertyRecord* properties = nullptr;
    int32_t propertyRecordCount = 0;
    // Sprite renderers only; null otherwise.
    const SpriteRenderNodeData* spriteData = nullptr;
    int32_t instanceID = 0;
};

// The property record of a node for one of its materials; null when it has none.
inline const RendererPropertyRecord* GetRenderNodeProperties(const RenderNode& node, int materialIndex)
{
    int record = node.perMaterialProperties ? materialIndex - node.firstMaterialIndex : 0;
    if (node.properties == nullptr || record < 0 || record >= node.propertyRecordCount)
        return nullptr;
    return &node.properties[record];
}

// One item of a batch handed to a batch-draw callback.
struct RenderBatchItem
{
    uint32_t nodeIndex;
    int32_t subMeshIndex;
    int32_t materialIndex;
    uint32_t reserved;
};

// What a run of nodes sharing one material pass is drawn with.
struct RenderBatchSettings
{
    bool dynamicBatching = false;
    // Null when instancing is off for the run.
    const InstancingBatcher* instancing = nullptr;
};

// A run of nodes handed to a batch-draw callback: 16-byte slots, each a RenderBatchItem, except
// that with instancing every item is followed by the lighting slots the batcher asks for.
struct RenderNodeBatch
{
    const void* slots = nullptr;
    int slotCount = 0;
    const RenderBatchSettings* settings = nullptr;
};

struct RenderNodeQueue
{
    const RenderNode* nodes = nullptr;
    uint32_t nodeCount = 0;
    // The pack jobs scheduled for these nodes, waited for before the nodes go away.
    dynamic_array<JobFence> packFences;
};
