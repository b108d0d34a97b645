#pragma once
// A run of render nodes that share one material pass, as the render loops hand it to a node's
// batch-draw callback.
#include <cstdint>

class InstancingBatcher;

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

// 16-byte slots, each a RenderBatchItem, except that with instancing every item is followed by
// the lighting slots the batcher asks for.
struct RenderNodeBatch
{
    const void* slots = nullptr;
    int slotCount = 0;
    const RenderBatchSettings* settings = nullptr;
};
