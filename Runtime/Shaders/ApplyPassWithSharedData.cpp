/*
 * Applies a shader pass using a material's runtime view, handing the view's state key and property
 * sheet to ShaderPass::ApplyPass. The keywords form wraps the plain one and widens the context's
 * keywords around that single call.
 */
#include "Runtime/Shaders/ApplyPassWithSharedData.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SharedMaterialData.h"

int32_t ApplyPassWithSharedData(const SharedMaterialData& data, ShaderPassContext& context, const Shader* shader,
                                ShaderPass& pass, int passIndex, GrabTextureTable* grabs,
                                ShaderSubProgram* outVariants[kShaderStageSlotCount],
                                const RenderStateOverride* overrides)
{
    // Zeroed first, so a caller reads null rather than stale pointers for stages the pass leaves
    // alone. The copy below does not depend on the result.
    ShaderSubProgram* variants[kShaderStageSlotCount] = {};
    const int32_t result =
        pass.ApplyPass(data.stateKey, &data.properties, context, shader, passIndex, grabs, variants, overrides);
    if (outVariants != nullptr)
    {
        for (int i = 0; i < kShaderStageSlotCount; ++i)
            outVariants[i] = variants[i];
    }
    return result;
}

int32_t ApplyPassWithSharedDataKeywords(const SharedMaterialData& data, ShaderPassContext& context,
                                        const Shader* shader, ShaderPass& pass, int passIndex,
                                        GrabTextureTable* grabs, ShaderSubProgram* outVariants[kShaderStageSlotCount],
                                        const RenderStateOverride* overrides)
{
    // A full copy is kept because a union cannot be undone by removing data.keywords: with {A, B}
    // in the context and {B} in the view, removal would leave {A}.
    const ShaderKeywordSet saved = context.keywords;
    context.keywords |= data.keywords;
    const int32_t result = ApplyPassWithSharedData(data, context, shader, pass, passIndex, grabs, outVariants, overrides);
    context.keywords = saved;
    return result;
}
