#pragma once
// A shader made in memory for tests and listed in the script mapper of slot 4, as the bundle
// lists its shaders. With properties, its runtime shader (no sub-shaders: nothing is drawn)
// declares "_MainTex" and "_Color" (1, 1, 1, 1), as the bundle's "Standard" does, so that
// materials of it keep the values code sets on them.
//
//   Shader* standard = MakeListedTestShader(mapper, "Standard", true);   // destroy after the test
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

inline Shader* MakeListedTestShader(ScriptMapper& mapper, const char* name, bool withProperties)
{
    Shader* shader = CreateObjectFromCode<Shader>();
    shader->SetName(name);
    if (withProperties)
    {
        ShaderImpl* runtime = TEVRA_NEW(ShaderImpl, kMemShader)();
        ShaderPropertySheet* defaults = ShaderPropertySheet::Create(kMemShader);
        ShaderTextureBindingSnapshot unbound;
        unbound.dimension = 2;
        defaults->SetTextureFromBinding(TexturePropertyKey(FastPropertyName::FromName("_MainTex").index), &unbound);
        const float white[4] = {1, 1, 1, 1};
        defaults->SetVector(FastPropertyName::FromName("_Color").index, white, 0);
        runtime->SetDefaultProperties(defaults);
        shader->SetRuntimeShader(runtime);
    }
    mapper.AddShader(shader);
    return shader;
}
