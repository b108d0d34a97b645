#pragma once
// Building the runtime shader from a shader's parsed form: the properties' defaults, the
// sub-shaders with their passes, each pass's render state and stage programs, and each program's
// variants with their parameter layouts. What the device cannot run is dropped on the way (a
// variant of another tier, requirement or program type, a deferred pass without deferred shading,
// a variant using more textures or random-write targets than the device has), with a warning
// naming the shader where the drop is not expected. Main thread, once per shader; the parsed form
// is not changed.
//
//   ShaderImpl* runtime = BuildShaderImpl(*shader->GetParsedForm(), shader->GetDependencies(),
//                                         shader->IsBaked(), shader);   // null: nothing runs here
#include <cstdint>
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/Shader.h"

class ShaderImpl;
class ShaderPass;
class ShaderProgram;
class ShaderState;
class SubShader;
struct SerializedPass;
struct SerializedProgram;
struct SerializedShader;
struct SerializedShaderState;
struct SerializedSubProgram;
struct SerializedSubShader;
struct ShaderSubProgram;

// The runtime shader with at least one sub-shader, or null after the console lines "ERROR: Shader "
// "Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)" (unless the
// parsed form disables them). shader may be null: messages then name "<unknown shader>".
ShaderImpl* BuildShaderImpl(const SerializedShader& form, Shader::DependencyIDs& dependencies, bool baked,
                            Shader* shader);
// The same without the refusal: the runtime shader may have no sub-shaders.
ShaderImpl* CreateShaderImplFromParsedForm(const SerializedShader& form, Shader::DependencyIDs& dependencies,
                                           bool baked, Shader* shader);
// Null when a use-pass entry finds no pass.
SubShader* BuildSubShader(const SerializedSubShader& stored, Shader::DependencyIDs& dependencies, bool baked,
                          Shader* shader);
// A normal pass, or null when it is a deferred pass and the device has no deferred shading.
ShaderPass* BuildPass(const SerializedPass& stored, Shader* shader);
ShaderPass* BuildGrabPass(const SerializedPass& stored);
void BuildShaderState(const SerializedShaderState& stored, ShaderState& state, ShaderPropertyNameSet& usedProperties);
// The stage's program with every variant that the device can run (one reference for the caller).
ShaderProgram* BuildShaderProgram(const SerializedProgram& stored, int stage, int32_t gpuProgramID,
                                  ShaderPropertyNameSet& usedProperties, Shader* shader);
// One variant, or null when the device cannot run it.
ShaderSubProgram* BuildSubProgram(const SerializedSubProgram& stored, ShaderPropertyNameSet& usedProperties,
                                  Shader* shader);
// Whether the installed device (the null renderer without one) can run the program type.
bool IsProgramTypeUsable(int programType, const Shader* shader);
