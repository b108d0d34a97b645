#pragma once
// The record the splat-material builder fills for a terrain's materials: the control-texture and
// blend property ids, fourteen arrays of per-layer data and the shader tags the builder reads
// off a splat shader. Made empty at start-up; no splat-material builder runs in this build.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

struct SplatMaterialData
{
    static constexpr int kArrayCount = 14;

    int32_t controlProperty = -1;  // "_Control"
    dynamic_array<uint8_t> arrays[kArrayCount];
    int32_t dstBlendProperty = -1; // "_DstBlend"
    int32_t splatCountTag = -1;    // "SplatCount"
    int32_t nameTag = -1;          // "Name"
    int32_t formatTag = -1;        // "Format"
    int32_t sizeTag = -1;          // "Size"

    SplatMaterialData();
};

// Null outside start-up and shutdown.
const SplatMaterialData* GetSplatMaterialData();
