#pragma once
// Test support: the particle pass as a build makes it from the pass's linked text: blended over,
// no depth write, in the transparent queue, reading positions, colours and texture coordinates;
// and materials of it.
#include <string>
#include "DataBuilder/ShaderCompiler.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Testing/LinkedPassShaderGLES.h"

inline Shader* MakeParticlePassShaderGLES(const char* name, const std::string& passText)
{
    LinkedPassStateGLES state;
    state.srcBlend = state.srcBlendAlpha = 5.0f;   // source alpha
    state.destBlend = state.destBlendAlpha = 10.0f; // one minus source alpha
    state.zWrite = 0.0f;
    ShaderPass* pass = MakeLinkedPassGLES(
        name, passText, kShaderProgramTypeGLES3,
        (1 << kShaderChannelVertex) | (1 << kShaderChannelColor) | (1 << kShaderChannelTexCoord0), state);
    Shader* shader = MakeLinkedPassShaderGLES(name, {pass}, LinkedPassShaderFinishGLES::kBuilt);
    shader->GetRuntimeShader()->GetSubShader(0).m_RenderQueue = 3000;
    return shader;
}

// A material of the particle shader: white tint, the texture, and the softness (1 fades each
// particle round towards its edge, 0 draws hard-edged quads).
inline Material* MakeParticleMaterialGLES(Shader* shader, float softness, Texture* texture)
{
    Material* material = Material::CreateMaterial(shader, 0);
    material->SetColor(FastPropertyName::FromName("_TintColor"), ColorRGBAf(1, 1, 1, 1));
    material->SetFloat(FastPropertyName::FromName("_Softness"), softness);
    material->SetTexture(FastPropertyName::FromName("_MainTex"), texture);
    return material;
}
