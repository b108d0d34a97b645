#pragma once
// The constant buffers the engine fills itself (stereo and draw information), each known by a
// 64-bit key: the property ID of its name in the low 32 bits, its byte size in the high 32 bits.
// Made at start-up.
//
//   const uint64_t key = GetBuiltinConstantBufferKey(kBuiltinCBDrawCallInfo);
#include <cstdint>

enum BuiltinConstantBuffer : int
{
    kBuiltinCBStereoGlobals = 0,         // "TevraStereoGlobals", 1088 bytes
    kBuiltinCBStereoGlobalsLeftRight,    // "TevraStereoGlobals_LeftRight", 1088
    kBuiltinCBStereoEyeIndex,            // "TevraStereoEyeIndex", 16
    kBuiltinCBEyeIndexLeft,              // "TevraEyeIndex_Left", 16
    kBuiltinCBEyeIndexRight,             // "TevraEyeIndex_Right", 16
    kBuiltinCBStereoEyeIndices,          // "TevraStereoEyeIndices", 32
    kBuiltinCBStereoEyeIndicesLeftRight, // "TevraStereoEyeIndices_LeftRight", 32
    kBuiltinCBDrawCallInfo,              // "TevraDrawCallInfo", 16
    kBuiltinConstantBufferCount
};

// 0 before start-up and for values out of range.
uint64_t GetBuiltinConstantBufferKey(int which);
// Makes the keys (the start-up callback runs it; property names must be up).
void InitializeBuiltinConstantBufferKeys();
