#pragma once
// What the device allows GPU instancing to do, decided once the device's capabilities are final,
// and the keywords that switch a shader to its instancing variants.
//
//   if (IsInstancingSupported())
//       SetInstancingKeywords(keywords, kInstancingModeInstanced);
#include <cstdint>
#include "Runtime/Shaders/ShaderKeywordSet.h"

struct GraphicsCaps;

enum InstancingSupportFlags : uint32_t
{
    kInstancingSupported = 1u << 0,
    // Per-instance arrays may be sized at run time from the constant-buffer size.
    kInstancingFlexibleCount = 1u << 1,
    // The instance count is further limited by the caps' maximum instance count.
    kInstancingCountCapped = 1u << 2,
    // Instancing buffers are sized exactly instead of in 2048-byte steps.
    kInstancingExactBufferSize = 1u << 3,
};

enum InstancingMode : int
{
    kInstancingModeNone = 0,
    kInstancingModeInstanced = 1,
    kInstancingModeProcedural = 2,
};

// The built-in keywords "INSTANCING_ON" and "PROCEDURAL_INSTANCING_ON".
inline constexpr int kInstancingOnKeyword = 25;
inline constexpr int kProceduralInstancingOnKeyword = 26;

// Recomputes the flags from the caps of the device just created (renderer: its type).
void UpdateInstancingSupport(const GraphicsCaps& caps, int renderer);
uint32_t GetInstancingSupportFlags();
// The caps' maximum constant-buffer size clamped to 65536.
uint32_t GetInstancingMaxConstantBufferSize();
// -1: no limit.
int32_t GetInstancingMaxInstanceCount();

bool IsInstancingSupported();
bool IsFlexibleInstanceCountCapped();

// Sets "INSTANCING_ON" for instanced mode and "PROCEDURAL_INSTANCING_ON" for procedural mode,
// clearing both for any other mode.
ShaderKeywordSet SetInstancingKeywords(ShaderKeywordSet keywords, int mode);
// For shaders that have no instancing variants: the keywords as given.
inline ShaderKeywordSet KeepInstancingKeywords(ShaderKeywordSet keywords, int /*mode*/)
{
    return keywords;
}
