#pragma once
// What the shader compiler makes of one authored shader file: a plain description shaped after
// the stored shader's parsed form (same field names where they correspond), plus the program
// blob parts per shader compiler platform. Copying it into the stored `Shader` is field by field;
// nothing here depends on the runtime shader classes.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A render-state value: the constant `val`, or, when `name` is not empty, the material property
// that supplies the value at draw time.
struct ShaderSourceFloatValue
{
    float val = 0.0f;
    std::string name;
};

struct ShaderSourceRTBlendState
{
    ShaderSourceFloatValue srcBlend{1.0f, {}};
    ShaderSourceFloatValue destBlend;
    ShaderSourceFloatValue srcBlendAlpha{1.0f, {}};
    ShaderSourceFloatValue destBlendAlpha;
    ShaderSourceFloatValue blendOp;
    ShaderSourceFloatValue blendOpAlpha;
    ShaderSourceFloatValue colMask{15.0f, {}};
};

struct ShaderSourceStencilOp
{
    ShaderSourceFloatValue pass;
    ShaderSourceFloatValue fail;
    ShaderSourceFloatValue zFail;
    ShaderSourceFloatValue comp;
};

using ShaderSourceTagMap = std::map<std::string, std::string>;

// Defaults as a new stored state has them; an authored pass changes only what it names. The
// authored defaults that differ (depth test less-or-equal, depth write on, back-face culling,
// stencil compare always) are set by the parser, so that a pass without state draws opaque.
struct ShaderSourceState
{
    std::string m_Name;
    ShaderSourceRTBlendState rtBlend[8];
    bool rtSeparateBlend = false;
    ShaderSourceFloatValue zClip;
    ShaderSourceFloatValue zTest;
    ShaderSourceFloatValue zWrite;
    ShaderSourceFloatValue culling;
    ShaderSourceFloatValue offsetFactor;
    ShaderSourceFloatValue offsetUnits;
    ShaderSourceFloatValue alphaToMask;
    ShaderSourceStencilOp stencilOp;
    ShaderSourceStencilOp stencilOpFront;
    ShaderSourceStencilOp stencilOpBack;
    ShaderSourceFloatValue stencilReadMask;
    ShaderSourceFloatValue stencilWriteMask;
    ShaderSourceFloatValue stencilRef;
    int gpuProgramID = -1;
    ShaderSourceTagMap m_Tags;
    int m_LOD = 0;
    bool lighting = false;
};

struct ShaderSourceBindChannel
{
    int8_t source = -1; // vertex channel (0 position ... 13 blend indices)
    int8_t target = -1; // program input
};

struct ShaderSourceBindChannels
{
    std::vector<ShaderSourceBindChannel> m_Channels;
    int32_t m_SourceMap = 0;
};

// One program variant of one stage for one platform. Its parameters live in the program entry
// that `m_BlobIndex` selects in the part of its platform; keywords are names here, and the stored
// form turns them into name-table integers.
struct ShaderSourceSubProgram
{
    uint32_t platform = 0; // shader compiler platform of the blob part the index points into
    uint32_t m_BlobIndex = 0xFFFFFFFFu;
    ShaderSourceBindChannels m_Channels;
    std::vector<std::string> m_GlobalKeywords;
    std::vector<std::string> m_LocalKeywords;
    int8_t m_ShaderHardwareTier = 3; // every tier
    int8_t m_GpuProgramType = 0;
    int32_t m_ShaderRequirements = 0;
};

struct ShaderSourceProgram
{
    std::vector<ShaderSourceSubProgram> m_SubPrograms;
};

// `m_Type` of a grab pass.
constexpr int kShaderSourceGrabPass = 2;

struct ShaderSourcePass
{
    int m_Type = 0; // 0 normal, 1 use-pass, 2 grab pass
    ShaderSourceState m_State;
    uint32_t m_ProgramMask = 0; // bit 1 vertex, bit 2 fragment
    ShaderSourceProgram progVertex;
    ShaderSourceProgram progFragment;
    bool m_HasInstancingVariant = false;
    bool m_HasProceduralInstancingVariant = false;
    std::string m_UseName;
    std::string m_Name;        // grab pass name
    std::string m_TextureName; // grab pass texture property
    ShaderSourceTagMap m_Tags;
};

struct ShaderSourceSubShader
{
    std::vector<ShaderSourcePass> m_Passes;
    ShaderSourceTagMap m_Tags;
    int m_LOD = 0;
};

struct ShaderSourceTextureProperty
{
    std::string m_DefaultName;
    int m_TexDim = 1;
};

struct ShaderSourceProperty
{
    std::string m_Name;
    std::string m_Description;
    std::vector<std::string> m_Attributes;
    int m_Type = 0; // 0 colour, 1 vector, 2 float, 3 range, 4 texture
    uint32_t m_Flags = 0;
    float m_DefValue[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ShaderSourceTextureProperty m_DefTexture;
};

struct ShaderSourceDependency
{
    std::string from;
    std::string to;
};

// The parsed form.
struct ShaderSourceParsedForm
{
    std::vector<ShaderSourceProperty> m_Props; // "m_PropInfo"."m_Props"
    std::vector<ShaderSourceSubShader> m_SubShaders;
    std::string m_Name;
    std::string m_CustomEditorName;
    std::string m_FallbackName;
    std::vector<ShaderSourceDependency> m_Dependencies;
    bool m_DisableNoSubshadersMessage = false;
};

// A compiled shader: the parsed form and the five parallel blob arrays. Part i of
// `compressedBlob` is one LZ4 block holding the entry directory and the program entries of
// platform `platforms[i]`.
struct ShaderSourceCompiled
{
    ShaderSourceParsedForm m_ParsedForm;
    std::vector<uint32_t> platforms;
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> compressedLengths;
    std::vector<uint32_t> decompressedLengths;
    std::vector<uint8_t> compressedBlob;
    // The same parts before compression, for inspection and tests.
    std::vector<std::vector<uint8_t>> decompressedParts;
};
