/*
 * Both functions work on a slot the caller owns and reuse the material it resolves to, so a
 * material is created only for a slot that resolves to nothing. One takes its shader from the
 * settings and checks its passes first; the other looks the shader up by name.
 */
#include "Runtime/Camera/BuiltinShaderMaterial.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"

void PrepareBuiltinShaderMaterial(const BuiltinShaderSettings& settings, PPtr<Material>& slot, int minimumPasses)
{
    Shader* shader = settings.m_Shader;
    if (shader == nullptr)
        return;
    const ShaderImpl* runtime = shader->GetRuntimeShader();
    // The -1 stands in for a missing runtime shader; the test below checks for null and the index
    // range before it reads the sub-shader.
    const int active = runtime != nullptr ? runtime->GetActiveSubShaderIndex() : -1;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0 || active < 0 ||
        active >= runtime->GetSubShaderCount() || runtime->GetSubShader(active).GetPassCount() < minimumPasses)
    {
        TEVRA_LOG_ERROR_OBJECT(shader->GetInstanceID(),
                               "This custom render path shader needs to have at least %i passes.", minimumPasses);
        return;
    }
    Material* material = slot;
    if (material == nullptr)
    {
        material = Material::CreateMaterial(shader, Material::kEngineMaterialHideFlags);
        // A failed creation stores instance ID 0, which leaves the slot empty.
        slot = PPtr<Material>::FromInstanceID(material != nullptr ? material->GetInstanceID() : 0);
    }
    else if (material->GetShader() != shader)
        material->SetShader(shader);
}

Material* NamedShaderMaterial(PPtr<Material>& slot, const char* shaderName, uint32_t hideFlags)
{
    Material* kept = slot;
    // A kept material with a live shader returns before the lookup, so shaderName is not compared
    // with it.
    if (kept != nullptr && kept->GetShader() != nullptr)
        return kept;
    Shader* shader = FindShaderByName(shaderName);
    if (shader == nullptr)
        return nullptr;
    if (kept != nullptr)
    {
        kept->SetShader(shader);
        return kept;
    }
    Material* made = Material::CreateMaterial(shader, hideFlags);
    slot = PPtr<Material>::FromInstanceID(made != nullptr ? made->GetInstanceID() : 0);
    return made;
}
