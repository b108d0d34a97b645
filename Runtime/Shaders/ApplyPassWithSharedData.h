#pragma once
// Applies one pass with the values of a material's runtime view, as render loops draw with the
// view rather than the material. The keywords form also turns the view's keywords on in the pass
// context for the call, leaving the context's keywords as they were afterwards.
//
//   ApplyPassWithSharedDataKeywords(*data, context, shader, pass, 0, nullptr, nullptr, nullptr);
#include <cstdint>
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"

class SharedMaterialData;
class Shader;
struct ShaderPassContext;

// The pass application's result (the vertex channel mask, or -1); outVariants (six slots, may be
// null) receives the selected variants.
int32_t ApplyPassWithSharedData(const SharedMaterialData& data, ShaderPassContext& context, const Shader* shader,
                                ShaderPass& pass, int passIndex, GrabTextureTable* grabs,
                                ShaderSubProgram* outVariants[kShaderStageSlotCount],
                                const RenderStateOverride* overrides = nullptr);
int32_t ApplyPassWithSharedDataKeywords(const SharedMaterialData& data, ShaderPassContext& context,
                                        const Shader* shader, ShaderPass& pass, int passIndex,
                                        GrabTextureTable* grabs, ShaderSubProgram* outVariants[kShaderStageSlotCount],
                                        const RenderStateOverride* overrides = nullptr);
