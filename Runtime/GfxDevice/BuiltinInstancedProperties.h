#pragma once
// The engine's built-in per-instance properties: values the engine fills per instance itself
// (rendering layer, LOD fade, sprite flip and colour, light probe coefficients, occlusion,
// lightmap scale-offsets and the object matrices). A shader declares one by its array name; the
// packers recognise it by its index.
//
// A group size n > 1 says entries index .. index + n - 1 form a group that is packed as one
// block when a shader lays them out back to back.
#include <cstdint>

enum BuiltinInstancedPropertyIndex : int
{
    kInstancedRenderingLayer = 0,
    kInstancedLODFade = 1,
    kInstancedSpriteFlip = 2,
    kInstancedSpriteColor = 3,
    kInstancedSHAr = 4,
    kInstancedSHAg = 5,
    kInstancedSHAb = 6,
    kInstancedSHBr = 7,
    kInstancedSHBg = 8,
    kInstancedSHBb = 9,
    kInstancedSHC = 10,
    kInstancedProbesOcclusion = 11,
    kInstancedLightmapST = 12,
    kInstancedDynamicLightmapST = 13,
    kInstancedObjectToWorld = 14,
    kInstancedWorldToObject = 15,
    kBuiltinInstancedPropertyCount = 16,
};

// Masks of the lighting entries above, as bits of a built-in mask.
inline constexpr uint32_t kInstancedSHBits = 0x7F0u; // SHAr .. SHC
inline constexpr uint32_t kInstancedOcclusionBit = 1u << kInstancedProbesOcclusion;
inline constexpr uint32_t kInstancedLightmapBits = (1u << kInstancedLightmapST) | (1u << kInstancedDynamicLightmapST);

struct BuiltinInstancedProperty
{
    int32_t nameID;
    int32_t arrayNameID;
    int groupSize;
    // Floats per instance: 1, 2, 4 or 16.
    int componentCount;
};

// The table, its names interned on first use.
const BuiltinInstancedProperty* GetBuiltinInstancedProperties();
