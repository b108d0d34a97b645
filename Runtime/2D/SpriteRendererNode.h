#pragma once
// The sprite renderer's draw function for its render nodes. Instanced packing recognises sprite
// renderer nodes by this function (their per-node data holds the sprite colour and flips).
#include <cstdint>

struct RenderNodeQueue;

void DrawSpriteRendererNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMeshIndex);
