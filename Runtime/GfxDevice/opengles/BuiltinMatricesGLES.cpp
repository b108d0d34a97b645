/*
 * Brings the built-in matrices of the current program up to date before a draw, as plain uniforms
 * or inside a constant block. SetProgram records which matrices the program has; Apply combines
 * the world flag, the caller's change marks and a switch of GL program to decide what is due, then
 * passes each matrix to Write. The drawing variant must be current before Apply, because the GL
 * program name and the uniform locations are taken from it.
 */
#include "Runtime/GfxDevice/opengles/BuiltinMatricesGLES.h"
#include <cstring>
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Math/Matrix4x4.h"

void BuiltinMatricesGLES::SetProgram(const GlslGpuProgramGLES* program)
{
    // m_WrittenProgram is left alone, so setting the same program again does not by itself cause
    // its matrices to be rewritten.
    m_Program = program;
    m_TargetsProgram = 0;
    const GpuProgramParameters* params = program != nullptr ? program->GetParameters() : nullptr;
    for (int slot = 0; slot < GpuProgramParameters::kBuiltinMatrixSlotCount; ++slot)
    {
        m_Present[slot] = params != nullptr && params->GetBuiltinMatrixParam(slot).location >= 0;
        m_TargetKinds[slot] = kTargetNone;
    }
}

void BuiltinMatricesGLES::LookUpTargets(GLuint drawing)
{
    const GpuProgramParameters* params = m_Program->GetParameters();
    for (int slot = 0; slot < GpuProgramParameters::kBuiltinMatrixSlotCount; ++slot)
    {
        m_TargetKinds[slot] = kTargetNone;
        m_TargetLocations[slot] = -1;
        if (!m_Present[slot])
            continue;
        const BuiltinMatrixParameter& param = params->GetBuiltinMatrixParam(slot);
        // A matrix in a block needs no uniform location; Write uses the parameter's own location
        // as the byte offset in the block.
        if (param.constantBufferIndex >= 0)
        {
            m_TargetKinds[slot] = kTargetBlock;
            continue;
        }
        const GLint location = m_Program->GetVariantBuiltinLocation(m_Program->GetCurrentVariant(), slot);
        // The current variant may lack a matrix the parameters list; its kind stays kTargetNone
        // and Write skips it.
        if (location < 0)
            continue;
        // A non-zero flag marks a matrix the shader takes as four vectors, which needs
        // glUniform4fv with a count of 4 in place of the matrix call.
        m_TargetKinds[slot] = param.flag != 0 ? kTargetVectors : kTargetMatrix;
        m_TargetLocations[slot] = location;
    }
    m_TargetsProgram = drawing;
}

// Returns true only when the matrix was handed to GL or to the block, which is what Apply counts.
bool BuiltinMatricesGLES::Write(ApiGLES& api, ConstantBufferSetGLES* buffers, int slot, const Matrix4x4f& matrix)
{
    const uint8_t kind = m_TargetKinds[slot];
    if (kind == kTargetMatrix || kind == kTargetVectors)
    {
        // Compared bit for bit, so that a NaN or a signed zero is written like any change.
        if ((m_HeldSlots & (1u << slot)) != 0 && std::memcmp(m_Held[slot], matrix.GetPtr(), sizeof(m_Held[slot])) == 0)
            return false;
        std::memcpy(m_Held[slot], matrix.GetPtr(), sizeof(m_Held[slot]));
        m_HeldSlots |= 1u << slot;
    }
    switch (kind)
    {
        case kTargetMatrix: api.gl.glUniformMatrix4fv(m_TargetLocations[slot], 1, GL_FALSE, matrix.GetPtr()); return true;
        case kTargetVectors: api.gl.glUniform4fv(m_TargetLocations[slot], 4, matrix.GetPtr()); return true;
        case kTargetBlock:
        {
            if (buffers == nullptr)
                return false;
            const BuiltinMatrixParameter& param = m_Program->GetParameters()->GetBuiltinMatrixParam(slot);
            const int index = buffers->Find(param.constantBufferKey);
            if (index < 0)
                return false;
            // 64 bytes are the matrix's 16 floats of 4 bytes.
            buffers->Write(index, static_cast<uint64_t>(param.location), matrix.GetPtr(), 64);
            return true;
        }
        default: return false;
    }
}

int BuiltinMatricesGLES::Apply(ApiGLES& api, ConstantBufferSetGLES* buffers, const Matrix4x4f& world,
                               const BuiltinShaderValues& values, uint32_t& changeMarks)
{
    // Returns before the marks are cleared, so pending changes wait for the next usable program.
    if (m_Program == nullptr || m_Program->GetParameters() == nullptr)
        return 0;
    const GLuint drawing = m_Program->GetGLProgram();
    // Uniform values belong to one GL program, so going from program 5 to 7, even as a variant of
    // the same shader, makes every matrix due. Invalidate has the same effect by setting the
    // remembered name to 0.
    const bool fresh = drawing != m_WrittenProgram;
    const bool worldChanged = m_WorldChanged || fresh;
    const bool viewChanged = (changeMarks & kGfxMatrixViewChanged) != 0 || fresh;
    const bool projectionChanged = (changeMarks & kGfxMatrixProjectionChanged) != 0 || fresh;
    // The held values describe the previous program's uniforms; comparing against them would
    // wrongly skip writes to this one.
    if (fresh)
        m_HeldSlots = 0;
    if (drawing != m_TargetsProgram)
        LookUpTargets(drawing);
    int written = 0;
    if (worldChanged)
    {
        written += Write(api, buffers, kObjectToWorld, world) ? 1 : 0;
        // The inverse is computed only for programs that read it.
        if (m_Present[kWorldToObject])
        {
            Matrix4x4f inverse;
            // A world matrix without an inverse, such as one with a zero scale, gets the identity.
            if (!InvertAffineMatrix(world, inverse))
                inverse.SetIdentity();
            written += Write(api, buffers, kWorldToObject, inverse) ? 1 : 0;
        }
    }
    if (viewChanged)
    {
        written += Write(api, buffers, kView, values.matrices[kBuiltinMatrixView]) ? 1 : 0;
        written += Write(api, buffers, kInverseView, values.matrices[kBuiltinMatrixInverseView]) ? 1 : 0;
    }
    if (projectionChanged)
        written += Write(api, buffers, kProjection, values.matrices[kBuiltinMatrixProjection]) ? 1 : 0;
    // The product depends on both factors. A view mark alone can therefore write three matrices:
    // view, inverse view and view-projection.
    if (viewChanged || projectionChanged)
        written += Write(api, buffers, kViewProjection, values.matrices[kBuiltinMatrixViewProjection]) ? 1 : 0;
    m_WorldChanged = false;
    // Clears the caller's variable through the reference, so the next draw sees only newer
    // changes.
    changeMarks = 0;
    m_WrittenProgram = drawing;
    return written;
}
