#pragma once
// A compute program of the OpenGL ES back end: one GLSL compute text compiled and linked, its
// uniforms set straight on the program (no need to make it current), its work-group size read
// back, and its dispatch after the pending memory barriers a dispatch can be affected by.
//
//   ComputeProgramGLES* program = ComputeProgramGLES::Create(api, source, "Blur");
//   program->SetUniform(desc, 16, values);
//   program->Dispatch(barriers, 8, 8, 1);
//   ComputeProgramGLES::Destroy(program);
#include <cstdint>
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

class ApiGLES;
class MemoryBarriersGLES;
struct GlslReflectionGLES;

// A uniform as the compute asset describes it: base type 0 float, 1 int, any other unsigned.
struct ComputeUniformDescGLES
{
    int32_t type = 0;
    GLint location = -1;
    int32_t arraySize = 1;
    int32_t columns = 1;
    int32_t rows = 1;
};

class ComputeProgramGLES
{
public:
    // Null without compute support, or when the text fails to compile or link (reported with
    // name).
    static ComputeProgramGLES* Create(ApiGLES& api, const char* source, const char* name);
    static void Destroy(ComputeProgramGLES*& program);

    GLuint GetGLProgram() const { return m_Program; }
    // The work-group size the text declares.
    void GetWorkGroupSize(GLint size[3]) const;
    // The program's uniforms, uniform blocks, storage buffers, samplers and images, as the
    // GLSL program parameter code reads them (the program is made current for it).
    void Reflect(GpuProgramParameters& params, ShaderPropertyNameSet* names, GlslReflectionGLES& reflection) const;

    // size bytes of data for the uniform: more than it holds are cut to its size (warned), fewer
    // are refused (reported) and set nothing. False when nothing was set.
    bool SetUniform(const ComputeUniformDescGLES& uniform, uint32_t size, const void* data);

    // Makes the program current and dispatches after the pending barriers a dispatch needs.
    void Dispatch(MemoryBarriersGLES& barriers, GLuint x, GLuint y, GLuint z);
    // The same with the group counts read from buffer at offset (ComputeBuffersGLES::
    // PrepareIndirectArguments); a pending command barrier is issued too.
    void DispatchIndirect(MemoryBarriersGLES& barriers, GLuint buffer, intptr_t offset);

private:
    ComputeProgramGLES(ApiGLES& api, GLuint program) : m_Api(api), m_Program(program) {}
    void Prepare(MemoryBarriersGLES& barriers, GLbitfield required);

    ApiGLES& m_Api;
    GLuint m_Program;
};
