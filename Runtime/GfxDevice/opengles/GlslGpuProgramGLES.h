#pragma once
// The OpenGL ES back end's GPU program: one combined GLSL text made into linked GL programs, one
// compiled with the default instancing array size and further variants, built on demand, for the
// array sizes draws ask for. Values reach GL through the program's value cache, flushed at the
// draw to the variant that draws.
//
//   GlslGpuProgramGLES* program = TEVRA_NEW(GlslGpuProgramGLES, kMemGfxDevice)(api, source, output);
//   if (program->IsSupported()) ... program->ApplyForDraw(stamp, arraySize);
#include <cstdint>
#include <vector>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/GlslSourceGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramParamsGLES.h"

class ApiGLES;

constexpr int32_t kGpuProgramKindGlslGLES = 6;

// The vertex inputs GL programs take, bound to attribute locations in this order when the vertex
// text names them: the name and its shader channel.
struct GlslAttributeNameGLES
{
    const char* name;
    int channel;
};
constexpr int kGlslAttributeNameCount = 30;
extern const GlslAttributeNameGLES kGlslAttributeNames[kGlslAttributeNameCount];

class GlslGpuProgramGLES : public GpuProgram
{
public:
    // Builds the program from the combined text and fills output's parameters; IsSupported tells
    // whether it can be used.
    GlslGpuProgramGLES(ApiGLES& api, const core::string& source, CreateGpuProgramOutput& output);
    ~GlslGpuProgramGLES() override;

    // Makes the variant for the array size current, building it when needed; true when the
    // current variant changed.
    bool SelectInstancingVariant(int arraySize);
    // Before a draw at device stamp: the variant for the array size made current in GL (when it
    // changed or values were applied) and the values changed since its last flush sent to it.
    // True when values were sent (any uniform of the variant may hold a new value).
    bool ApplyForDraw(uint64_t stamp, int arraySize);
    // Takes prepared values at stamp (see UniformValueCacheGLES::ApplyValues) and marks them for
    // the next draw.
    bool ApplyValues(uint64_t stamp, const uint8_t* prepared, size_t size, bool bindBuffers,
                     ConstantBufferSetGLES* buffers);
    void SetDebugLabel(const char* label);

    const GpuProgramParameters* GetParameters() const { return m_Parameters; }
    uint32_t GetInputChannelMask() const { return m_InputChannelMask; }
    // Whether the program's text had the stage (a GlslStageGLES).
    bool HasStage(int glslStage) const
    {
        return glslStage >= 0 && glslStage < kGlslStageCountGLES && m_StagePresent[glslStage];
    }
    // The topology the geometry stage reads (meaningful only with a geometry stage).
    int GetGeometryInputTopology() const { return m_GeometryTopology; }
    int GetPatchVertexCount() const { return m_PatchVertexCount; }
    uint32_t GetClipDistanceMask() const { return m_ClipDistanceMask; }
    // Variants in array-size order; the first is registered under size 0.
    size_t GetVariantCount() const { return m_Variants.size(); }
    int GetVariantArraySize(size_t i) const { return m_Variants[i].arraySize; }
    GLuint GetVariantProgram(size_t i) const { return m_Variants[i].program; }
    GLint GetVariantBuiltinLocation(size_t i, int slot) const { return m_Variants[i].builtinLocations[slot]; }
    size_t GetCurrentVariant() const { return m_Current & 0x7FFFFFFFu; }
    GLuint GetGLProgram() const { return m_Variants.empty() ? 0 : m_Variants[GetCurrentVariant()].program; }
    const UniformValueCacheGLES& GetValueCache() const { return m_ValueCache; }

private:
    struct Variant
    {
        int arraySize = 0;
        GLuint program = 0;
        uint64_t flushStamp = 0;
        dynamic_array<GLint> locations{kMemShader};
        // Where the built-in matrices are read outside blocks (-1: not, or in a block), in the
        // parameters' slot order.
        GLint builtinLocations[GpuProgramParameters::kBuiltinMatrixSlotCount] = {-1, -1, -1, -1, -1, -1};
    };
    // Result codes of one build attempt.
    enum BuildResult
    {
        kBuildLinked = 0,
        kBuildCompileFailed = 1,
        kBuildLinkFailed = 2,
        kBuildStageUnsupported = 3
    };
    bool BuildWithRetry(const core::string texts[kGlslStageCountGLES], GLuint& program);
    BuildResult BuildAttempt(const core::string texts[kGlslStageCountGLES], bool precisionRetry, GLuint& program);
    void BindAttributes(GLuint program, const core::string& vertexText);
    void MakeCurrent(GLuint program);
    bool HasTessellation() const { return m_StagePresent[kGlslStageHull] || m_StagePresent[kGlslStageDomain]; }

    ApiGLES& m_Api;
    std::vector<Variant> m_Variants;
    static constexpr uint32_t kValuesPending = 0x80000000u;
    uint32_t m_Current = 0;
    // The newest stamp values were applied at (a flush at a later stamp has nothing to send).
    uint64_t m_NewestValueStamp = 0;
    // Kept only when a stage holds the instancing placeholder.
    core::string m_StageTexts[kGlslStageCountGLES];
    dynamic_array<uint64_t> m_PlaceholderOffsets[kGlslStageCountGLES];
    bool m_KeepsTexts = false;
    core::string m_DebugLabel{kMemShader};
    GlslReflectionGLES m_Reflection;
    bool m_StagePresent[kGlslStageCountGLES] = {};
    int m_GeometryTopology = 0;
    int m_PatchVertexCount = 0;
    uint32_t m_ClipDistanceMask = 0;
    uint32_t m_InputChannelMask = 0;
    bool m_MaskReported = false;
    UniformValueCacheGLES m_ValueCache;
    GpuProgramParameters* m_Parameters = nullptr;
};
