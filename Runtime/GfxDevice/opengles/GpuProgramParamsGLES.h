#pragma once
// The parameters of a linked GL program: reading its uniforms, uniform blocks, atomic counters and
// storage blocks back from the driver into the device layer's GpuProgramParameters, and getting
// parameter values to GL. Values go through a per-program cache: applying values only compares
// and stamps what changed; the draw then flushes the changed ones to the program variant it
// draws with.
//
//   GlslReflectionGLES reflection;
//   ReflectProgramParametersGLES(api, program, params, names, reflection);   // program current
//   ... cache.Build(params, reflection) ...
#include <cstdint>
#include <vector>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

class ApiGLES;
class ConstantBufferSetGLES;

// What reflection learns beyond the parameters: the names GL knows the uniforms by, so that a
// variant of the program finds its own locations, and which matrices arrive as vector arrays.
struct GlslReflectionGLES
{
    struct Uniform
    {
        int32_t nameID;
        // The name as GL reports it: a program variant finds its location by it.
        core::string glName;
        // -1 outside a block.
        int32_t block;
        // In the program reflected.
        GLint location;
        bool vectorized;
    };
    std::vector<Uniform> values;
    struct Sampler
    {
        core::string glName;
        GLint unit;
    };
    std::vector<Sampler> samplers;
    // Block binding by block index.
    dynamic_array<GLint> blockBindings;
};

// Fills params from the linked program, which must be current. Problems with single uniforms are
// logged and the uniform is skipped.
void ReflectProgramParametersGLES(ApiGLES& api, GLuint program, GpuProgramParameters& params,
                                  ShaderPropertyNameSet* names, GlslReflectionGLES& reflection);

// Gives the blocks of a program their bindings: with explicit locations the shader's own, when
// they all differ and each is below the block count; otherwise block i gets binding i. The
// bindings land in bindings, by block index.
void AssignUniformBlockBindingsGLES(ApiGLES& api, GLuint program, dynamic_array<GLint>& bindings);


// The value cache of one program: per value parameter outside blocks its packed values and the
// stamp of their last change.
class UniformValueCacheGLES
{
public:
    void Build(const GpuProgramParameters& params, const GlslReflectionGLES& reflection);

    // Takes the prepared values (GpuProgramParameters::PrepareValues) at stamp: changed plain
    // values are cached and stamped (nothing reaches GL yet); constant-buffer values are written
    // into the set's copies of the blocks (by block name and size), which take the blocks'
    // binding points when bindBuffers is set; the set's upload before the draw sends them. False
    // (logged) for a prepared buffer that does not fit the parameters.
    bool ApplyValues(uint64_t stamp, const GpuProgramParameters& params, const uint8_t* prepared,
                     size_t preparedSize, bool bindBuffers, ConstantBufferSetGLES* buffers);

    // Sends every value stamped at or after sinceStamp to the current program, at the locations.
    // True when any was sent.
    bool Flush(ApiGLES& api, uint64_t sinceStamp, const dynamic_array<GLint>& locations) const;

    size_t GetEntryCount() const { return m_Entries.size(); }
    uint64_t GetStamp(size_t entry) const { return m_Entries[entry].stamp; }

private:
    struct Entry
    {
        int32_t nameID;
        uint32_t offset;
        uint64_t stamp;
        int32_t type;
        int32_t count;
        uint8_t rows;
        uint8_t columns;
        bool matrix;
        bool vectorized;
    };
    std::vector<Entry> m_Entries;
    dynamic_array<uint32_t> m_Values;
};
