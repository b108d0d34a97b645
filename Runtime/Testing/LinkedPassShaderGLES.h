#pragma once
// Test support: shaders for the OpenGL ES device made in memory from linked pass texts, as a build
// makes them: each pass has a vertex program holding the linked text (it reads the given vertex
// channels) and a fragment program without code (the vertex stage's program runs it), with fixed
// render state.
//
//   LinkedPassStateGLES state;            // opaque, depth tested less-or-equal and written
//   state.zWrite = 0;
//   ShaderPass* pass = MakeLinkedPassGLES("Test/Name", text, kProgramType, channels, state);
//   Shader* shader = MakeLinkedPassShaderGLES("Test/Name", {pass});   // destroy after the test
#include <cstdint>
#include <vector>
#include <string>
#include "Runtime/Shaders/ShaderKeywordSet.h"

class Shader;
class ShaderPass;

// A pass's render state as shader-state constants: blend factors of the first target (all colour
// channels written), depth test, depth write and culling.
struct LinkedPassStateGLES
{
    float srcBlend = 1.0f;
    float destBlend = 0.0f;
    float srcBlendAlpha = 1.0f;
    float destBlendAlpha = 0.0f;
    float zTest = 4.0f;
    float zWrite = 1.0f;
    float culling = 0.0f;
};

// A pass whose vertex program runs the linked text under the keywords; its type and flags are not
// computed yet (MakeLinkedPassShaderGLES does that). The caller owns the reference.
ShaderPass* MakeLinkedPassGLES(const char* shaderName, const std::string& text, int32_t programType,
                               uint32_t channelMask, const LinkedPassStateGLES& state,
                               const ShaderKeywordSet& keywords = ShaderKeywordSet());

// How MakeLinkedPassShaderGLES finishes the shader: with `built`, the parsed form and runtime
// shader carry the name too and the shader is post-built, as a loaded one is.
enum class LinkedPassShaderFinishGLES
{
    kRuntimeOnly,
    kBuilt,
};

// A registered shader of one sub-shader holding the passes in order (each pass's type and flags
// computed; the sub-shader takes them over).
Shader* MakeLinkedPassShaderGLES(const char* name, const std::vector<ShaderPass*>& passes,
                                 LinkedPassShaderFinishGLES finish = LinkedPassShaderFinishGLES::kRuntimeOnly);
