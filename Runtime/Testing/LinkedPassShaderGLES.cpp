/*
 * Builds shader objects by hand in two steps. MakeLinkedPassGLES makes a pass with two programs of
 * one variant each and copies the render state into it. MakeLinkedPassShaderGLES then puts such
 * passes into a sub-shader, that into a runtime shader, and that into a registered Shader object.
 * A pass must go through the second step before use, because its type and flags are computed
 * there.
 */
#include "Runtime/Testing/LinkedPassShaderGLES.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"

ShaderPass* MakeLinkedPassGLES(const char* shaderName, const std::string& text, int32_t programType,
                               uint32_t channelMask, const LinkedPassStateGLES& state, const ShaderKeywordSet& keywords)
{
    ShaderPass* pass = TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassNormal);
    for (int i = 0; i < 2; ++i)
    {
        ShaderProgram* program = TEVRA_NEW(ShaderProgram, kMemShader)(kShaderStageVertex + i, -1, 1);
        // Only the first stage gets the text; the second variant is made with null code and length
        // 0.
        const uint8_t* code = i == 0 ? reinterpret_cast<const uint8_t*>(text.data()) : nullptr;
        ShaderSubProgram* variant = TEVRA_NEW(ShaderSubProgram, kMemShader)(
            shaderName, programType, code, i == 0 ? text.size() : 0, &pass->m_UsedProperties, keywords);
        if (i == 0)
            variant->m_ChannelMask = channelMask;
        program->AddVariant(variant);
        pass->m_State.SetProgram(kShaderStageVertex + i, program);
        // Gives up the reference held since creation. It follows SetProgram, so that the program
        // is already attached to the pass.
        program->Release();
    }
    ShaderState& s = pass->m_State;
    s.rtBlend[0].srcBlend = MakeShaderStateValue(state.srcBlend);
    s.rtBlend[0].destBlend = MakeShaderStateValue(state.destBlend);
    s.rtBlend[0].srcBlendAlpha = MakeShaderStateValue(state.srcBlendAlpha);
    s.rtBlend[0].destBlendAlpha = MakeShaderStateValue(state.destBlendAlpha);
    // 15 is 1 + 2 + 4 + 8: all four channel bits are set.
    s.rtBlend[0].colMask = MakeShaderStateValue(15);
    s.zTest = MakeShaderStateValue(state.zTest);
    s.zWrite = MakeShaderStateValue(state.zWrite);
    s.culling = MakeShaderStateValue(state.culling);
    return pass;
}

Shader* MakeLinkedPassShaderGLES(const char* name, const std::vector<ShaderPass*>& passes,
                                 LinkedPassShaderFinishGLES finish)
{
    SubShader* sub = TEVRA_NEW(SubShader, kMemShader)();
    for (ShaderPass* pass : passes)
    {
        // Done before the pass is handed over, so the sub-shader receives it with type and flags
        // filled in.
        pass->ComputeTypeAndFlags();
        sub->AddPass(pass);
    }
    ShaderImpl* runtime = TEVRA_NEW(ShaderImpl, kMemShader)();
    runtime->AddSubShader(sub);
    Shader* shader = NewObjectUnregistered<Shader>();
    // The object was created unregistered, so it gets its instance ID here.
    Object::AllocateInstanceIDAndRegister(shader);
    shader->SetName(name);
    if (finish == LinkedPassShaderFinishGLES::kBuilt)
    {
        // Both names are set before PostBuild, which runs last, when the runtime shader is
        // attached too.
        shader->GetParsedForm()->m_Name = name;
        runtime->m_Name = name;
    }
    shader->SetRuntimeShader(runtime);
    if (finish == LinkedPassShaderFinishGLES::kBuilt)
        shader->PostBuild();
    return shader;
}
