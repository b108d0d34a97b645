/*
 * Holds the current GLSL program and brings its values, built-in matrices, constant buffers and
 * memory barriers up to date before a draw. Applied plain values are only cached, stamped with
 * m_ApplyCount, until BeforeDraw has the program send them. The count moves on after each apply,
 * so the one a draw passes is above the stamps already given out.
 */
#include "Runtime/GfxDevice/opengles/ProgramStateGLES.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"

ProgramStateGLES::ProgramStateGLES(ApiGLES& api, ConstantBufferSetGLES& constantBuffers, MemoryBarriersGLES& barriers)
    : m_Api(api), m_ConstantBuffers(constantBuffers), m_Barriers(barriers)
{
}

void ProgramStateGLES::SetProgram(GpuProgram* program, const uint8_t* prepared, size_t size)
{
    m_Program = program != nullptr && program->GetKind() == kGpuProgramKindGlslGLES
                    ? static_cast<GlslGpuProgramGLES*>(program)
                    : nullptr;
    m_Builtins.SetProgram(m_Program);
    if (m_Program == nullptr)
        return;
    // Must precede ApplyValues, which takes binding points for this program's blocks; clearing
    // afterwards would drop them.
    m_ConstantBuffers.ClearBindings();
    m_Program->ApplyValues(m_ApplyCount, prepared, size, true, &m_ConstantBuffers);
    ++m_ApplyCount;
}

void ProgramStateGLES::SetValues(const uint8_t* prepared, size_t size)
{
    if (m_Program == nullptr || prepared == nullptr || size == 0)
        return;
    // With false, the block copies get new values but the binding points stay as they are.
    m_Program->ApplyValues(m_ApplyCount, prepared, size, false, &m_ConstantBuffers);
    ++m_ApplyCount;
}

void ProgramStateGLES::Forget(const GpuProgram* program)
{
    if (program == nullptr)
        return;
    // The driver may give the program's GL name to a later program, whose uniforms hold none of
    // the matrices written to this one.
    m_Builtins.Invalidate();
    if (program != m_Program)
        return;
    m_Program = nullptr;
    m_Builtins.SetProgram(nullptr);
}

void ProgramStateGLES::Invalidate()
{
    m_Builtins.Invalidate();
    m_Builtins.SetWorldChanged();
}

void ProgramStateGLES::BeforeDraw(int arraySize, const Matrix4x4f& world, const BuiltinShaderValues& values,
                                  uint32_t& changeMarks)
{
    if (m_Program != nullptr)
    {
        // Sent values may include matrices of the built-in names, which the built-ins then no
        // longer know the uniforms to hold.
        if (m_Program->ApplyForDraw(m_ApplyCount, arraySize))
            m_Builtins.ForgetHeldValues();
        m_Builtins.Apply(m_Api, &m_ConstantBuffers, world, values, changeMarks);
    }
    // Comes after the values and built-ins, which are handed this set and may write to its copies
    // until now.
    m_ConstantBuffers.UploadAndBind(2, false);
    // Also returns the required mask to kDrawMask, so a draw that needs other kinds must have its
    // mask set anew before this call.
    m_Barriers.FlushPending(m_Api);
}

// Sends no applied values and issues no barriers, so it suits only a draw that follows BeforeDraw
// with the same program and values; pending barriers wait for the next flush.
void ProgramStateGLES::BeforeWorldOnlyDraw(const Matrix4x4f& world, const BuiltinShaderValues& values,
                                           uint32_t& changeMarks)
{
    if (m_Program != nullptr)
        m_Builtins.Apply(m_Api, &m_ConstantBuffers, world, values, changeMarks);
    m_ConstantBuffers.UploadAndBind(2, false);
}
