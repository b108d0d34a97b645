#pragma once
// The check that tells whether a constant buffer is the instanced per-draw buffer of the batched
// render loop, and which of its instanced matrix arrays it holds.
//
//   int32_t structSize = 0;
//   const uint32_t mask = CheckInstancingPerDrawBuffer(buffer, structSize);
//   if (mask != 0 && (mask & kInstancingPerDrawUnknownLayout) == 0) ...   // a usable layout
#include <cstdint>

struct ConstantBufferParameter;

// Bits of the mask: the matrix arrays of the one instanced structure, each at its fixed offset.
enum InstancingPerDrawMask : uint32_t
{
    kInstancingObjectToWorldArray = 1u << 0,    // "tevra_ObjectToWorldArray" at 0
    kInstancingWorldToObjectArray = 1u << 1,    // "tevra_WorldToObjectArray" at 64
    kInstancingPreviousMatrixArray = 1u << 2,   // "tevra_PreviousMatrixArray" at 128
    kInstancingPreviousMatrixIArray = 1u << 3,  // "tevra_PreviousMatrixIArray" at 192
    kInstancingPerDrawUnknownLayout = 0x80000000u, // any other member or layout
};

// 0 for a buffer not named "TevraInstancing_PerDraw0". For that buffer: with exactly one
// structure and only the known arrays at their offsets, the OR of their bits, else
// kInstancingPerDrawUnknownLayout alone. structSize receives the size of the buffer's structure
// (0 when it has not exactly one).
uint32_t CheckInstancingPerDrawBuffer(const ConstantBufferParameter& buffer, int32_t& structSize);
