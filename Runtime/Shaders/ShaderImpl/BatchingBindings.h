#pragma once
// What the batching analysis records for batched drawing: per program variant, where its built-in
// per-renderer textures, its per-material textures and its per-draw, per-material and instancing
// constant buffers are bound; per shader, the members of its "TevraPerMaterial" buffer and the
// list of per-material textures the variants' bindings point into.
//
//   const VariantBatchingBindings& bindings = variant.m_Batching;
//   for (const PerMaterialTextureBinding& texture : bindings.perMaterialTextures)
//       Bind(runtime.m_PerMaterialTextures[texture.position], texture.slot, texture.samplerSlot);
#include <cstdint>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"

inline constexpr int kBatchingBuiltinTextureSlotCount = 8;
// Neither a shader's per-material texture list nor a variant's bindings into it grow past this.
inline constexpr int kMaxPerMaterialTextures = 64;

struct BuiltinTextureBinding
{
    int32_t slot = -1;
    int32_t samplerSlot = -1;
};

struct PerMaterialTextureBinding
{
    int32_t position; // in the shader's per-material texture list
    int32_t slot;
    int32_t samplerSlot;
};

struct VariantBatchingBindings
{
    // Indexed by built-in per-renderer texture slot ("tevra_DynamicLightmap" ... "tevra_ShadowMask").
    BuiltinTextureBinding builtinTextures[kBatchingBuiltinTextureSlotCount];
    int32_t builtinTextureCount = 0;
    std::vector<PerMaterialTextureBinding, stl_allocator<PerMaterialTextureBinding, kMemShaderId>> perMaterialTextures;
    int32_t perMaterialBufferSlot = -1;
    int32_t perDrawBufferSlot = -1;
    // The instanced per-draw buffer: its slot, the instanced matrix arrays found and the size of
    // its one structure.
    int32_t instancingBufferSlot = -1;
    uint32_t instancingMask = 0;
    int32_t instancingStructSize = 0;

    void Reset() { *this = VariantBatchingBindings(); }
};

enum PerMaterialMemberKind : int32_t
{
    kPerMaterialFloat = 0,
    kPerMaterialVector = 1,
    kPerMaterialMatrix = 2,
};

struct PerMaterialMember
{
    int32_t name; // property ID
    int32_t kind; // PerMaterialMemberKind
    int32_t offset;
    int32_t componentCount;
    int32_t byteSize;
    int32_t dataType;
};

struct PerMaterialTexture
{
    int32_t name; // property ID
    int32_t dimension;
};
