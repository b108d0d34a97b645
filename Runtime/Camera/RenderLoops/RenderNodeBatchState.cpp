#include "Runtime/Camera/RenderLoops/RenderNodeBatchState.h"
#include "Runtime/Camera/RenderNodeQueue.h"

namespace
{
// Bits 1 and 2 of a node's flags: it wants instancing, procedural instancing.
uint8_t BatchStateModeBitsOf(uint32_t modeWord)
{
    return uint8_t((modeWord >> 1) & 3u);
}

uint32_t BatchStatePropertySourceOf(const RenderNodePropertyEntry* properties)
{
    return properties != nullptr ? properties->hashWord >> 1 : 0u;
}
} // namespace

void StartRenderNodeBatchState(RenderNodeBatchState& batch, int instancingMode,
                               const RenderNodePropertyEntry* properties, uint32_t modeWord, uint32_t stateValue)
{
    batch.modeFlags = uint8_t(instancingMode & 3);
    batch.modeBits = BatchStateModeBitsOf(modeWord);
    batch.stateValue = stateValue;
    batch.propertySource = BatchStatePropertySourceOf(properties);
    const bool hasSheet = properties != nullptr && properties->sheet != nullptr;
    batch.propertySheet = hasSheet ? properties->sheet : nullptr;
    batch.propertyHashWord = hasSheet ? properties->hashWord : 0u;
    batch.propertySecondHash = hasSheet ? properties->secondHash : 0u;
    // The batch's own block holds its values.
    batch.cachedPropertyBlock = batch.propertySheet;
    batch.cachedEqual = true;
}

int CanBatchShadowCasterDraw(RenderNodeBatchState& batch, const RenderNodePropertyEntry* properties,
                             uint32_t modeWord, uint32_t stateValue)
{
    if ((batch.modeFlags & 3u) != 0 && batch.modeBits != BatchStateModeBitsOf(modeWord))
        return kRenderNodeBatchBreakState;
    if (stateValue != batch.stateValue)
        return kRenderNodeBatchBreakStateValue;
    if (BatchStatePropertySourceOf(properties) == batch.propertySource)
        return kRenderNodeBatchJoins;
    if (batch.propertySheet == nullptr)
        return kRenderNodeBatchBreakNoPropertyState;
    const ShaderPropertySheet* block = properties != nullptr ? properties->sheet : nullptr;
    if (block == batch.cachedPropertyBlock)
        return batch.cachedEqual ? kRenderNodeBatchJoins : kRenderNodeBatchBreakProperties;
    const bool wasEqual = batch.cachedEqual;
    batch.cachedPropertyBlock = block;
    // A draw without a block of its own would keep the values the batch's block left on the
    // device, not its material's: it never counts as equal. Entries of equal hashes hold equal
    // values.
    batch.cachedEqual = block != nullptr &&
                        (block == batch.propertySheet ||
                         ((properties->hashWord | 1u) == (batch.propertyHashWord | 1u) &&
                          properties->secondHash == batch.propertySecondHash));
    return batch.cachedEqual && wasEqual ? kRenderNodeBatchJoins : kRenderNodeBatchBreakProperties;
}
