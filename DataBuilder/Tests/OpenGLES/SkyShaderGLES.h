#pragma once
// Test support: a skybox shader for the OpenGL ES device built from linked pass texts (the
// content's skybox shaders, found with FindContentPassTextGLES), one sub-shader with a pass per
// text, and a procedural-sky material of fixed colours.
//
//   Shader* sky = MakeSkyShaderGLES("Skybox/Procedural", {text});
//   Material* material = MakeProceduralSkyMaterialGLES(sky);
#include <string>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

inline constexpr uint32_t kSkyChannelsGLES = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);

// A shader of one sub-shader whose passes run the linked GLES texts, with the skybox passes'
// state: depth tested against what is there, not written, both faces drawn.
inline Shader* MakeSkyShaderGLES(const char* name, const std::vector<std::string>& passTexts)
{
    ShaderImpl* runtime = TEVRA_NEW(ShaderImpl, kMemShader)();
    SubShader* sub = TEVRA_NEW(SubShader, kMemShader)();
    for (const std::string& text : passTexts)
    {
        ShaderPass* pass = TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassNormal);
        for (int i = 0; i < 2; ++i)
        {
            ShaderProgram* program = TEVRA_NEW(ShaderProgram, kMemShader)(kShaderStageVertex + i, -1, 1);
            const uint8_t* code = i == 0 ? reinterpret_cast<const uint8_t*>(text.data()) : nullptr;
            ShaderSubProgram* variant = TEVRA_NEW(ShaderSubProgram, kMemShader)(
                name, kShaderProgramTypeGLES3, code, i == 0 ? text.size() : 0, &pass->m_UsedProperties,
                ShaderKeywordSet());
            if (i == 0)
                variant->m_ChannelMask = kSkyChannelsGLES;
            program->AddVariant(variant);
            pass->m_State.SetProgram(kShaderStageVertex + i, program);
            program->Release();
        }
        ShaderState& state = pass->m_State;
        state.rtBlend[0].srcBlend = MakeShaderStateValue(1);
        state.rtBlend[0].destBlend = MakeShaderStateValue(0);
        state.rtBlend[0].srcBlendAlpha = MakeShaderStateValue(1);
        state.rtBlend[0].destBlendAlpha = MakeShaderStateValue(0);
        state.rtBlend[0].colMask = MakeShaderStateValue(15);
        state.zTest = MakeShaderStateValue(4);
        state.zWrite = MakeShaderStateValue(0);
        state.culling = MakeShaderStateValue(0);
        pass->ComputeTypeAndFlags();
        sub->AddPass(pass);
    }
    runtime->AddSubShader(sub);
    Shader* shader = NewObjectUnregistered<Shader>();
    Object::AllocateInstanceIDAndRegister(shader);
    shader->SetName(name);
    shader->SetRuntimeShader(runtime);
    return shader;
}

// The procedural sky both skybox pictures use: a blue sky over a brown ground, no sun disc.
inline Material* MakeProceduralSkyMaterialGLES(Shader* procedural)
{
    Material* sky = Material::CreateMaterial(procedural, 0);
    sky->SetColor(FastPropertyName::FromName("_SkyTint"), ColorRGBAf(0.25f, 0.45f, 0.85f, 1.0f));
    sky->SetColor(FastPropertyName::FromName("_GroundColor"), ColorRGBAf(0.35f, 0.3f, 0.25f, 1.0f));
    sky->SetFloat(FastPropertyName::FromName("_Exposure"), 1.0f);
    sky->SetFloat(FastPropertyName::FromName("_SunSize"), 0.0f);
    return sky;
}
