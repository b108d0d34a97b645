#include "Runtime/Shaders/TextureBinding.h"
#include <atomic>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"

namespace
{
// Indexed by dimension: none, any, 2D, 3D, cube, 2D array, cube array.
constexpr int kDimensionCount = 7;
std::atomic<TextureID> s_DefaultTextures[kDimensionCount] = {};
} // namespace

TextureID GetDefaultTextureForDimension(int dimension)
{
    if (dimension < 0 || dimension >= kDimensionCount)
        return 0;
    return s_DefaultTextures[dimension].load(std::memory_order_acquire);
}

void SetDefaultTextureForDimension(int dimension, TextureID id)
{
    if (dimension < 0 || dimension >= kDimensionCount)
        return;
    s_DefaultTextures[dimension].store(id, std::memory_order_release);
}

GfxTextureBinding MakeTextureBinding(const ShaderTextureValue& texture, int32_t index, int32_t samplerIndex,
                                     bool samplerMultisampled, int dimension)
{
    GfxTextureBinding binding = {index, samplerIndex, samplerMultisampled ? 1u : 0u, texture.textureID};
    const bool textureMultisampled = texture.multisampled != 0;
    if (samplerMultisampled && !textureMultisampled)
    {
        TEVRA_LOG_WARNING("A non-multisampled texture being bound to a multisampled sampler. Disabling in order to "
                          "avoid undefined behavior. Please enable the bindMS flag on the texture.");
        binding.textureID = GetDefaultTextureForDimension(dimension);
    }
    else if (!samplerMultisampled && textureMultisampled)
    {
        TEVRA_LOG_WARNING("A multisampled texture being bound to a non-multisampled sampler. Disabling in order to "
                          "avoid undefined behavior. Please use Texture2DMS in the shader.");
        binding.textureID = GetDefaultTextureForDimension(dimension);
    }
    return binding;
}
