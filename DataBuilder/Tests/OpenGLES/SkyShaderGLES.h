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
#include "Runtime/Testing/LinkedPassShaderGLES.h"

inline constexpr uint32_t kSkyChannelsGLES = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);

// A shader of one sub-shader whose passes run the linked GLES texts, with the skybox passes'
// state: depth tested against what is there, not written, both faces drawn.
inline Shader* MakeSkyShaderGLES(const char* name, const std::vector<std::string>& passTexts)
{
    LinkedPassStateGLES state;
    state.zTest = 4;
    state.zWrite = 0;
    std::vector<ShaderPass*> passes;
    for (const std::string& text : passTexts)
        passes.push_back(MakeLinkedPassGLES(name, text, kShaderProgramTypeGLES3, kSkyChannelsGLES, state));
    return MakeLinkedPassShaderGLES(name, passes);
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
