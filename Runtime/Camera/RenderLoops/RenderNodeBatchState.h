#pragma once
// What a batch of node draws was started with, and the test whether the next draw may join it:
// the instancing modes, the state value, and the per-renderer property values of its draws. Shadow
// caster drawing and the render loops ask it for each draw that follows one of the same material
// and pass.
//
//   RenderNodeBatchState batch;
//   StartRenderNodeBatchState(batch, instancingMode, GetRenderNodeProperties(node, slot), node.nodeFlags, value);
//   const int reason = CanBatchShadowCasterDraw(batch, GetRenderNodeProperties(next, slot), next.nodeFlags, value);
//   // 0: the draw joins; otherwise the batch ends for that reason
#include <cstdint>

class ShaderPropertySheet;
struct RenderNodePropertyEntry;

// Why a draw cannot join the batch before it.
enum RenderNodeBatchBreak : int
{
    kRenderNodeBatchJoins = 0,
    kRenderNodeBatchBreakState = 1,
    kRenderNodeBatchBreakNoPropertyState = 12,
    kRenderNodeBatchBreakProperties = 13,
    kRenderNodeBatchBreakStateValue = 29,
};

struct RenderNodeBatchState
{
    // Low two bits: the batch draws instanced (1) or procedurally instanced (2); 0: neither, and
    // the draws' mode bits are not compared.
    uint8_t modeFlags = 0;
    // Bits 1 and 2 of the first draw's mode word (its node flags), as bits 0 and 1.
    uint8_t modeBits = 0;
    // Whether the property block cached last held the batch's values.
    bool cachedEqual = true;
    uint32_t stateValue = 0;
    // The first draw's property identifier shifted right by one (its values' hash; 0 without).
    uint32_t propertySource = 0;
    // The first draw's property values (sheet null: the batch holds no property state).
    const ShaderPropertySheet* propertySheet = nullptr;
    uint32_t propertyHashWord = 0;
    uint32_t propertySecondHash = 0;
    // The property block last compared with the batch's values.
    const ShaderPropertySheet* cachedPropertyBlock = nullptr;
};

// A new batch whose first draw has these properties (null: none), mode word and state value.
void StartRenderNodeBatchState(RenderNodeBatchState& batch, int instancingMode,
                               const RenderNodePropertyEntry* properties, uint32_t modeWord, uint32_t stateValue);

// The break reason for a draw of those properties (null: none), mode word and state value, checked in
// order: 1 when the batch is instanced and the two mode bits differ; 29 when the state value
// differs; 0 when the property sources are equal; 12 when the batch holds no property state; for
// the property block cached last, 0 when it held the batch's values, else 13; otherwise the block
// is cached (none never holds them: the draw would keep the values the batch's block left on the
// device; any other is compared with the batch's values) and the answer is 0 only when it and the
// block cached before both held them, else 13.
int CanBatchShadowCasterDraw(RenderNodeBatchState& batch, const RenderNodePropertyEntry* properties,
                             uint32_t modeWord, uint32_t stateValue);
