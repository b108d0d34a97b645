#pragma once
// The program half of the OpenGL ES device's drawing state: the current GLSL program and the
// values it was given, the count of value applications (each one's stamp), its built-in matrices,
// and the steps before a draw that concern programs: values flushed to the drawing variant,
// built-in matrices written, constant buffers uploaded and bound, deferred memory barriers issued.
//
//   ProgramStateGLES programs(api, constantBuffers, barriers);
//   programs.SetProgram(program, prepared.data(), prepared.size());   // a new pass
//   programs.SetWorldChanged();                                       // a new object
//   programs.BeforeDraw(0, world, builtinValues, changeMarks);
#include <cstddef>
#include <cstdint>
#include "Runtime/GfxDevice/opengles/BuiltinMatricesGLES.h"

class ApiGLES;
class ConstantBufferSetGLES;
class GlslGpuProgramGLES;
class GpuProgram;
class MemoryBarriersGLES;

class ProgramStateGLES
{
public:
    ProgramStateGLES(ApiGLES& api, ConstantBufferSetGLES& constantBuffers, MemoryBarriersGLES& barriers);

    // A GLSL program of this back end becomes current with its prepared values (every constant
    // buffer loses its binding; the program's blocks take theirs); anything else leaves no
    // program current.
    void SetProgram(GpuProgram* program, const uint8_t* prepared, size_t size);
    // New property values for the current program (no rebinding of its buffers).
    void SetValues(const uint8_t* prepared, size_t size);
    // The program is being destroyed: it stops being current.
    void Forget(const GpuProgram* program);
    void SetWorldChanged() { m_Builtins.SetWorldChanged(); }
    // GL state was changed behind the device: everything is sent again.
    void Invalidate();

    // The program steps before a draw with instancing array size arraySize (0: none).
    void BeforeDraw(int arraySize, const Matrix4x4f& world, const BuiltinShaderValues& values, uint32_t& changeMarks);
    // The same for a draw right after one of the same program where only the world matrix
    // changed: no values or barriers can be pending, so only the built-in matrices are written
    // (and the constant buffers they live in uploaded).
    void BeforeWorldOnlyDraw(const Matrix4x4f& world, const BuiltinShaderValues& values, uint32_t& changeMarks);

    GlslGpuProgramGLES* GetProgram() const { return m_Program; }
    uint64_t GetApplyCount() const { return m_ApplyCount; }
    const BuiltinMatricesGLES& GetBuiltins() const { return m_Builtins; }

private:
    ApiGLES& m_Api;
    ConstantBufferSetGLES& m_ConstantBuffers;
    MemoryBarriersGLES& m_Barriers;
    GlslGpuProgramGLES* m_Program = nullptr;
    // Stamps start at 1: a variant's flush stamp of 0 means nothing was sent to it yet.
    uint64_t m_ApplyCount = 1;
    BuiltinMatricesGLES m_Builtins;
};
