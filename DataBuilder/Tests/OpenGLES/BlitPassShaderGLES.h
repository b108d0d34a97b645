#pragma once
// Test support: a one-pass shader that draws over the whole target, made from the pass's linked
// text as a build makes it: drawn over everything, both faces, no depth write, reading positions
// and texture coordinates.
#include <string>
#include "DataBuilder/ShaderCompiler.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Testing/LinkedPassShaderGLES.h"

inline Shader* MakeBlitPassShaderGLES(const char* name, const std::string& passText)
{
    LinkedPassStateGLES state;
    state.zTest = 8;
    state.zWrite = 0;
    ShaderPass* pass = MakeLinkedPassGLES(name, passText, kShaderProgramTypeGLES3,
                                          (1 << kShaderChannelVertex) | (1 << kShaderChannelTexCoord0), state);
    return MakeLinkedPassShaderGLES(name, {pass}, LinkedPassShaderFinishGLES::kBuilt);
}
