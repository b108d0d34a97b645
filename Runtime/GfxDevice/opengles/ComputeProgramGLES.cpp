/*
 * Compiles a compute shader into a GL program, sets its uniforms and launches it. Create returns
 * null when any stage fails, so an existing object has a linked program, which Destroy deletes.
 * Uniforms are written straight to the program and need no bind. Buffers and images must be bound
 * before a dispatch, because those binds leave barriers pending that Prepare flushes right before
 * the launch.
 */
#include "Runtime/GfxDevice/opengles/ComputeProgramGLES.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramParamsGLES.h"
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
constexpr int kComputeStage = 5;

// Calls the GL setter that fits the uniform's type and shape.
void CallSetter(GLEntryPointsGLES& gl, GLuint program, const ComputeUniformDescGLES& uniform, const void* data)
{
    const GLint location = uniform.location;
    const GLsizei count = uniform.arraySize;
    const GLfloat* f = static_cast<const GLfloat*>(data);
    const GLint* i = static_cast<const GLint*>(data);
    const GLuint* u = static_cast<const GLuint*>(data);
    const int rows = uniform.rows;
    const int columns = uniform.columns;
    // Type 0 is float and type 1 is signed integer; every other value takes the unsigned setters
    // at the end.
    if (uniform.type == 0)
    {
        if (rows == 1)
        {
            switch (columns)
            {
                case 1: gl.glProgramUniform1fv(program, location, count, f); break;
                case 2: gl.glProgramUniform2fv(program, location, count, f); break;
                case 3: gl.glProgramUniform3fv(program, location, count, f); break;
                case 4: gl.glProgramUniform4fv(program, location, count, f); break;
                default: break;
            }
            return;
        }
        typedef void (*MatrixSetter)(GLuint, GLint, GLsizei, GLboolean, const GLfloat*);
        // GL names these setters columns first, so a described row is sent as a GL column. With 4
        // rows and 3 columns, setters[2][1] is the 4x3 setter, which reads four columns of three
        // floats, untransposed.
        const MatrixSetter setters[3][3] = {
            {gl.glProgramUniformMatrix2fv, gl.glProgramUniformMatrix2x3fv, gl.glProgramUniformMatrix2x4fv},
            {gl.glProgramUniformMatrix3x2fv, gl.glProgramUniformMatrix3fv, gl.glProgramUniformMatrix3x4fv},
            {gl.glProgramUniformMatrix4x2fv, gl.glProgramUniformMatrix4x3fv, gl.glProgramUniformMatrix4fv}};
        // The range test keeps the index inside the table, and the null test covers setters the
        // driver did not supply.
        if (rows >= 2 && rows <= 4 && columns >= 2 && columns <= 4 && setters[rows - 2][columns - 2] != nullptr)
            setters[rows - 2][columns - 2](program, location, count, GL_FALSE, f);
        return;
    }
    // GL has no integer matrix uniforms, so such a shape sets nothing.
    if (rows != 1)
        return;
    if (uniform.type == 1)
    {
        switch (columns)
        {
            case 1: gl.glProgramUniform1iv(program, location, count, i); break;
            case 2: gl.glProgramUniform2iv(program, location, count, i); break;
            case 3: gl.glProgramUniform3iv(program, location, count, i); break;
            case 4: gl.glProgramUniform4iv(program, location, count, i); break;
            default: break;
        }
        return;
    }
    switch (columns)
    {
        case 1: gl.glProgramUniform1uiv(program, location, count, u); break;
        case 2: gl.glProgramUniform2uiv(program, location, count, u); break;
        case 3: gl.glProgramUniform3uiv(program, location, count, u); break;
        case 4: gl.glProgramUniform4uiv(program, location, count, u); break;
        default: break;
    }
}
} // namespace

ComputeProgramGLES* ComputeProgramGLES::Create(ApiGLES& api, const char* source, const char* name)
{
    if ((api.GetCaps().shaderCapsFlags & kShaderCapsCompute) == 0 || source == nullptr)
        return nullptr;
    GLuint shader = api.CreateShader(kComputeStage, source);
    if (shader == 0 || !api.CheckShader(shader))
        return nullptr;
    GLuint program = api.CreateComputeProgram(shader);
    // The shader object is no longer needed after linking, as the program keeps its own executable
    // code.
    api.DeleteShader(shader);
    if (!api.CheckProgram(program))
    {
        // The call layer has reported the driver's log and deleted the program.
        TEVRA_LOG_ERROR("ERROR: Unable to link compute shader: %s", name != nullptr ? name : "");
        if (program != 0)
            api.DeleteProgram(program);
        return nullptr;
    }
    return TEVRA_NEW(ComputeProgramGLES, kMemGfxDevice)(api, program);
}

// The pointer is taken by reference so the caller's copy becomes null, which makes a second call
// harmless.
void ComputeProgramGLES::Destroy(ComputeProgramGLES*& program)
{
    if (program == nullptr)
        return;
    program->m_Api.DeleteProgram(program->m_Program);
    TEVRA_DELETE(program, kMemGfxDevice);
    program = nullptr;
}

void ComputeProgramGLES::GetWorkGroupSize(GLint size[3]) const
{
    // GL leaves the output alone when a query fails, so the caller then sees zeros and not stale
    // values.
    size[0] = size[1] = size[2] = 0;
    m_Api.gl.glGetProgramiv(m_Program, GL_COMPUTE_WORK_GROUP_SIZE, size);
}

void ComputeProgramGLES::Reflect(GpuProgramParameters& params, ShaderPropertyNameSet* names,
                                 GlslReflectionGLES& reflection) const
{
    // Reflection leaves this program bound.
    m_Api.BindProgram(m_Program, false);
    ReflectProgramParametersGLES(m_Api, m_Program, params, names, reflection);
}

bool ComputeProgramGLES::SetUniform(const ComputeUniformDescGLES& uniform, uint32_t size, const void* data)
{
    // Sizes are compared in 4-byte elements. An array of four three-component vectors expects 3 *
    // 1 * 4 = 12 elements, or 48 bytes; 44 bytes give 11 and are refused.
    const int64_t expected = static_cast<int64_t>(uniform.columns) * uniform.rows * uniform.arraySize;
    const int64_t given = size / 4;
    // Null data is reported through the same message, even when the counts in it match.
    if (given < expected || data == nullptr)
    {
        TEVRA_LOG_ERROR("ComputeShader: Trying to set uniform with %i elements whereas %i were expected. Could not set "
                        "uniform.",
                        static_cast<int>(given), static_cast<int>(expected));
        return false;
    }
    // Too much data only warns, since the setter reads just the array size from the description:
    // 64 bytes for those 12 elements leave the last 4 unread.
    if (given > expected)
        TEVRA_LOG_WARNING("ComputeShader: Trying to set uniform with %i elements whereas only %i were expected. The "
                          "excess data is being discarded.",
                          static_cast<int>(given), static_cast<int>(expected));
    CallSetter(m_Api.gl, m_Program, uniform, data);
    return true;
}

void ComputeProgramGLES::Prepare(MemoryBarriersGLES& barriers, GLbitfield required)
{
    m_Api.BindProgram(m_Program, false);
    // The mask is set before the flush because it tells the flush which barriers this kind of
    // dispatch needs. Anything that marks a barrier for this dispatch has to run earlier.
    barriers.SetRequiredMask(required);
    barriers.FlushPending(m_Api);
}

void ComputeProgramGLES::Dispatch(MemoryBarriersGLES& barriers, GLuint x, GLuint y, GLuint z)
{
    Prepare(barriers, MemoryBarriersGLES::kDispatchMask);
    m_Api.DispatchCompute(x, y, z);
}

void ComputeProgramGLES::DispatchIndirect(MemoryBarriersGLES& barriers, GLuint buffer, intptr_t offset)
{
    if (buffer == 0)
        return;
    // The indirect mask is separate because the GPU also reads the group counts from a buffer,
    // which an earlier program may have written.
    Prepare(barriers, MemoryBarriersGLES::kIndirectDispatchMask);
    m_Api.DispatchComputeIndirect(buffer, offset);
}
