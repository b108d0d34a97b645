#include "Runtime/2D/SpriteRendererNode.h"

void DrawSpriteRendererNode(const RenderNodeQueue& /*queue*/, uint32_t /*nodeIndex*/, uint32_t /*channelMask*/,
                            int /*subMeshIndex*/)
{
    // No sprite renderer fills render nodes yet, so no node ever names this function to draw.
}
