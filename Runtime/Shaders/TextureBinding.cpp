/*
 * Turns texture values into bindings and keeps one process-wide table of default textures by
 * dimension. BindTextureToSampler does the work and MakeTextureBinding wraps it; the table
 * supplies the texture when the value has none or its multisampling does not match the sampler.
 */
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
    // An out-of-range dimension such as 7 gives 0, the same answer as a dimension with nothing
    // registered.
    if (dimension < 0 || dimension >= kDimensionCount)
        return 0;
    // Acquire pairs with the release store in the setter: a thread that sees an id also sees what
    // was written before it was registered.
    return s_DefaultTextures[dimension].load(std::memory_order_acquire);
}

void SetDefaultTextureForDimension(int dimension, TextureID id)
{
    if (dimension < 0 || dimension >= kDimensionCount)
        return;
    s_DefaultTextures[dimension].store(id, std::memory_order_release);
}

GfxTextureBinding MakeTextureBinding(const ShaderTextureValue& texture, int32_t index, int32_t samplerIndex,
                                     bool samplerMultisampled, int /*dimension*/)
{
    // Left unset here because BindTextureToSampler fills all four fields on both of its paths. A
    // new field must be set on both too.
    GfxTextureBinding binding;
    BindTextureToSampler(texture, index, samplerIndex, samplerMultisampled, binding);
    return binding;
}

void BindTextureToSampler(const ShaderTextureValue& texture, int32_t slot, int32_t samplerSlot,
                          bool samplerMultisampled, GfxTextureBinding& out)
{
    out.index = slot;
    out.samplerIndex = samplerSlot;
    // Reduced to a bool so that any nonzero value compares equal to a multisampled sampler.
    const bool textureMultisampled = texture.multisampled != 0;
    if (textureMultisampled != samplerMultisampled)
    {
        if (!textureMultisampled)
            TEVRA_LOG_ERROR("A non-multisampled texture being bound to a multisampled sampler. Disabling in order to "
                            "avoid undefined behavior. Please enable the bindMS flag on the texture.");
        else
            TEVRA_LOG_ERROR("A multisampled texture being bound to a non-multisampled sampler. Disabling in order to "
                            "avoid undefined behavior. Please use Texture2DMS in the shader.");
        // Nothing sampled wrongly: the default texture of the value's dimension instead.
        out.multisampled = textureMultisampled ? 1u : 0u;
        out.textureID = GetDefaultTextureForDimension(texture.dimension);
        return;
    }
    out.multisampled = samplerMultisampled ? 1u : 0u;
    out.textureID = texture.textureID != 0 ? texture.textureID : GetDefaultTextureForDimension(texture.dimension);
}
