#pragma once
// The offline shader compiler: an authored shader file (ShaderSourceParser.h) becomes the parsed
// form and program blob of the stored shader (ShaderSource.h). Per pass and keyword variant the
// GLSL 4.50 stages go to SPIR-V (glslang), and from there (SPIRV-Cross) to
//   - one GLSL ES 3.00 text holding both stages in `#ifdef VERTEX` / `#ifdef FRAGMENT` blocks
//     (shader compiler platform 9, program type 4), which the variant's vertex sub-program points
//     at: its one linked program runs both stages, so the fragment sub-program (program type 4
//     as well, with the variant's keywords) names no entry and carries no code;
//   - one Metal shading-language program blob per stage (platform 14, program types 23 and 24),
//     its uniforms in the constant buffers "VGlobals" and "FGlobals", its vertex inputs at the
//     attribute of their vertex channel.
// A variant with the global keyword "PROCEDURAL_INSTANCING_ON" places its instances itself: its
// vertex stage may read storage buffers (the particle renderer's "tevra_ParticleInstanceData"), so
// its GLES text is GLSL ES 3.10 and it has no Metal programs; the pass records that it has the
// variant. Every other variant is written as above, whatever the pass holds besides.
// Reflection of the SPIR-V fills each program entry's parameters, textures and channel bindings.
// Nothing is logged: every refusal comes back as an error text "<file>:<line>: <message>".
#include <cstdint>
#include <string>
#include <vector>
#include "DataBuilder/ShaderProgramEntryWriter.h"
#include "DataBuilder/ShaderSource.h"
#include "Runtime/Shaders/ComputeShaderTypes.h"

constexpr uint32_t kShaderPlatformGLES3 = 9;
constexpr uint32_t kShaderPlatformMetal = 14;
constexpr int8_t kShaderProgramTypeGLES3 = 4;
constexpr int8_t kShaderProgramTypeMetalVertex = 23;
constexpr int8_t kShaderProgramTypeMetalFragment = 24;
// The blob index of a sub-program that names no program entry.
constexpr uint32_t kShaderNoBlobEntry = 0xFFFFFFFFu;
// Metal program inputs are numbered from here: input 13 + c is the attribute of vertex channel c.
constexpr int kMetalFirstVertexInput = 13;
constexpr const char* kProceduralInstancingKeywordName = "PROCEDURAL_INSTANCING_ON";

// One emitted program, kept beside the blob for inspection and tests.
struct CompiledShaderProgram
{
    int subShader = 0;
    int pass = 0;
    std::string passName;
    int stage = 0; // 1 vertex, 2 fragment; 0 for the combined GLES text
    uint32_t platform = 0;
    std::vector<std::string> globalKeywords;
    std::vector<std::string> localKeywords;
    uint32_t blobIndex = 0;
    std::string text;      // the GLSL ES text, or the Metal source
    std::string entryName; // Metal entry function
    ShaderProgramEntry entry;
};

struct ShaderCompileResult
{
    ShaderSourceCompiled shader;
    std::vector<CompiledShaderProgram> programs;
    std::vector<std::string> errors;
};

// Compiles the text of one shader file; `path` names it in errors. False with `errors` filled.
bool CompileShaderSource(const std::string& path, const std::string& text, ShaderCompileResult& out);
// Reads and compiles one file.
bool CompileShaderFile(const std::string& path, ShaderCompileResult& out);

// The Metal program blob: the 36-byte header, the entry name with its zero byte, the source.
std::vector<uint8_t> BuildMetalProgramBlob(const std::string& entryName, const std::string& source);

// Shaders the Metal device draws with on its own (not engine shaders): one GLSL 4.50 file with
// `#ifdef VERTEX` and `#ifdef FRAGMENT` blocks becomes one Metal text holding both stages under
// the given entry names. Vertex inputs keep their locations as attributes, file-scope uniforms
// of the vertex stage form the constant buffer "VGlobals" at buffer 0, and a sampler declared
// with `layout(binding = N)` samples through a constant sampler (clamped, linear) at texture N.
bool CompileMetalDeviceShader(const std::string& path, const std::string& text, const std::string& vertexEntry,
                              const std::string& fragmentEntry, std::string& metal, std::vector<std::string>& errors);

// The vertex channel an input name stands for (in_POSITION0 is 0, in_BLENDINDICES0 13), or -1.
int VertexChannelOfInputName(const std::string& name);

// Compute files: GLSL 4.50 compute code with one "#pragma kernel <Name> [DEFINE[=value] ...]" line
// per kernel, each compiled with its defines into
//   - a renderer 11 variant at OpenGL ES 3.1 (level 3): GLSL ES 3.10 text per kernel, its
//     resources left for the device to reflect from the program (resourcesResolved false);
//   - a renderer 16 variant: Metal text per kernel with the 12-byte thread-group trailer, entry
//     "computeMain", resources and the globals block "CGlobals" from reflection.
struct ComputeKernelSource
{
    std::string name;
    std::vector<std::string> defines;
    int line = 0;
};

struct ComputeCompileResult
{
    std::vector<ComputeKernelSource> kernels;
    ComputeShaderVariant gles;
    ComputeShaderVariant metal;
    std::vector<std::string> glesTexts;
    std::vector<std::string> metalTexts;
    std::vector<std::string> errors;
};

constexpr int kComputeGlesLevel = 3;
constexpr const char* kMetalComputeEntry = "computeMain";

bool CompileComputeShaderSource(const std::string& path, const std::string& text, ComputeCompileResult& out);
bool CompileComputeShaderFile(const std::string& path, ComputeCompileResult& out);
