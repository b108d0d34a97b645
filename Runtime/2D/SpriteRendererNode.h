#pragma once
// What a sprite render node points to (its custom data) and the function that draws it. The
// sprite's geometry is copied into a dynamic vertex buffer chunk, flipped and tinted on the way,
// and drawn from there, so that nodes of one sprite with different flips or tints share its data.
// Instanced packing recognises sprite nodes by the draw function and reads flip and tint here.
//
//   SpriteDrawData* data = ...;            // in the queue's pages, holding one reference to mesh
//   node.customData = data;
//   node.drawCallback = &DrawSpriteRenderNode;
#include <cstdint>
#include "Runtime/Math/Color.h"

class RenderNodeQueue;
class ShaderPropertySheet;
struct DeviceStencilState;
struct SharedMeshData;

struct SpriteDrawData
{
    const SharedMeshData* mesh = nullptr;
    // Positions read in place of the mesh's own (laid out with the stride of stream 0) when set.
    const void* positions = nullptr;
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    bool flipX = false;
    bool flipY = false;
    // 0: drawn regardless of sprite masks; otherwise the stencil state of that interaction.
    int32_t maskInteraction = 0;
    // Per-draw properties bound before the renderer's own.
    const ShaderPropertySheet* properties = nullptr;
};

// Draws the node's sprite with the pass's channels and the renderer's properties of that material.
void DrawSpriteRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int materialIndex);

// Mask interactions: 1 visible inside sprite masks, 2 visible outside them.
inline constexpr int kSpriteMaskInteractionCount = 3;
// The stencil state drawn with for a mask interaction (null: none set); indices outside 1..2 are
// ignored. Stencil reference 1.
void SetSpriteMaskInteractionStencilState(int interaction, const DeviceStencilState* state);
