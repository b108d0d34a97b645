#pragma once
// The sprite renderer's draw function for its render nodes and the per-node data it keeps (the
// node's custom data). Instanced packing recognises sprite renderer nodes by the function.
#include <cstdint>

class RenderNodeQueue;

struct SpriteRenderNodeData
{
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t flipX = 0;
    uint8_t flipY = 0;
};

void DrawSpriteRendererNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMeshIndex);
