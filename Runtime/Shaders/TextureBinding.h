#pragma once
// The 16-byte texture binding of the prepared values, and the default texture of each dimension
// that a program parameter gets when its texture is found nowhere.
#include <cstdint>

typedef uint32_t TextureID;
struct ShaderTextureValue;

struct GfxTextureBinding
{
    int32_t index;
    int32_t samplerIndex;
    uint32_t multisampled;
    TextureID textureID;
};
static_assert(sizeof(GfxTextureBinding) == 16, "texture bindings are 16 bytes in the prepared values");

// The binding of a texture value to a program's texture slot. A multisampled texture meeting a
// sampler that is not (or the reverse) is reported as an error and the default texture of the
// value's dimension bound; a value without texture binds that default too.
void BindTextureToSampler(const ShaderTextureValue& texture, int32_t slot, int32_t samplerSlot,
                          bool samplerMultisampled, GfxTextureBinding& out);
// The same as a value (the parameter's dimension is not needed: the value carries its own).
GfxTextureBinding MakeTextureBinding(const ShaderTextureValue& texture, int32_t index, int32_t samplerIndex,
                                     bool samplerMultisampled, int dimension);

// The textures that stand for "nothing bound" per dimension (0 until the built-in textures are
// created and registered).
TextureID GetDefaultTextureForDimension(int dimension);
void SetDefaultTextureForDimension(int dimension, TextureID id);
