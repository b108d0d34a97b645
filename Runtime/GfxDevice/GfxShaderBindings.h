#pragma once
// What a device binds for the programs of a pass: the program stages, a stage's texture bindings,
// a texture's sampler settings and the compiled stage of a shader pass (its program and the
// parameters it reads). These records travel to the render thread as they are, so their sizes
// are fixed.
#include <cstdint>

class GpuProgram;
class GpuProgramParameters;

typedef uint32_t TextureID;

// The program stages of a pass, in the engine's order.
enum ShaderType : int32_t
{
    kShaderVertex = 0,
    kShaderFragment = 1,
    kShaderGeometry = 2,
    kShaderHull = 3,
    kShaderDomain = 4,
    kShaderRayTracing = 5,
    kShaderTypeCount = 6,
};

// The program type whose one (linked) object also runs the fragment and geometry stages: binding
// it makes those stages active too.
constexpr int32_t kGpuProgramLinkedStages = 6;

// One texture a program stage samples: where it binds, its sampler, and the texture.
struct GfxTextureParam
{
    int32_t bindIndex;
    int32_t samplerIndex;
    uint32_t multisampled;
    TextureID textureID;
};
static_assert(sizeof(GfxTextureParam) == 16, "bound as a fixed record");

// Filtering, wrapping and anisotropy of a texture.
struct GfxTextureSamplerSettings
{
    int32_t filterMode = 1; // 0 point, 1 bilinear, 2 trilinear
    int32_t anisoLevel = 1;
    int32_t wrapU = 0; // 0 repeat, 1 clamp, 2 mirror, 3 mirror once
    int32_t wrapV = 0;
    int32_t wrapW = 0;
    float mipBias = 0.0f;
    int32_t dimension = 2;
    int32_t hasMips = 0;            // 1 when the texture has mip levels to sample
    int32_t shadowSamplingMode = 2; // 0 compare depths, 1 raw depth, 2 none
    int32_t colorSpace = 0;         // 1: the texels are sRGB-encoded (decoded when sampled)
};
static_assert(sizeof(GfxTextureSamplerSettings) == 40, "bound as a fixed record");

// One program variant of a pass stage (Runtime/Shaders/ShaderImpl/ShaderSubProgram.h): the
// parameters its program reads, the device's own data for it (released with DestroySubProgram),
// and the program. A stage binds only with both the record and its program.
struct ShaderSubProgram;
