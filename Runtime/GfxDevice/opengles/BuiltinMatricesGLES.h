#pragma once
// The built-in per-draw matrices of the current GLSL program: where the program reads each of the
// six (object-to-world, world-to-object, view, inverse view, projection, view-projection) and
// which of them must be written before the next draw. A new world matrix marks the two object
// matrices; the device-independent part's change marks say when the view and projection matrices
// changed. Nothing is written when nothing changed, unless the drawing GL program (a new program
// or another instancing variant) has not received the matrices yet; a matrix marked changed whose
// value is the one the drawing program's uniform already holds is not written again.
//
//   builtins.SetProgram(program);
//   builtins.SetWorldChanged();
//   program->ApplyForDraw(stamp, arraySize);      // the variant current
//   builtins.Apply(api, &constantBuffers, world, values, changeMarks);
#include <cstdint>
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

class ApiGLES;
class ConstantBufferSetGLES;
class GlslGpuProgramGLES;
class Matrix4x4f;
struct BuiltinShaderValues;

class BuiltinMatricesGLES
{
public:
    enum Slot
    {
        kObjectToWorld = 0,
        kWorldToObject = 1,
        kView = 2,
        kInverseView = 3,
        kProjection = 4,
        kViewProjection = 5,
    };

    // The program whose matrices the next draws write (null: none).
    void SetProgram(const GlslGpuProgramGLES* program);
    void SetWorldChanged() { m_WorldChanged = true; }
    // Everything is written again at the next draw (GL state was changed behind the device).
    void Invalidate() { m_WrittenProgram = 0; }
    // The drawing program's uniforms were written elsewhere: matrices marked changed are written
    // whatever their values.
    void ForgetHeldValues() { m_HeldSlots = 0; }
    bool IsPresent(int slot) const { return m_Present[slot]; }

    // Writes what changed into the current program: world and its inverse after SetWorldChanged,
    // view and inverse view after a view change mark, the projection after a projection mark,
    // view-projection after either; the marks are cleared. Matrices that live in a block go into
    // its record in buffers. Returns the number of matrices written.
    int Apply(ApiGLES& api, ConstantBufferSetGLES* buffers, const Matrix4x4f& world, const BuiltinShaderValues& values,
              uint32_t& changeMarks);

private:
    bool Write(ApiGLES& api, ConstantBufferSetGLES* buffers, int slot, const Matrix4x4f& matrix);
    // Where each matrix goes in the drawing GL program, looked up once per program and variant
    // rather than on every draw.
    void LookUpTargets(GLuint drawing);

    enum TargetKind : uint8_t
    {
        kTargetNone = 0,
        kTargetMatrix = 1,
        kTargetVectors = 2,
        kTargetBlock = 3,
    };

    const GlslGpuProgramGLES* m_Program = nullptr;
    bool m_Present[GpuProgramParameters::kBuiltinMatrixSlotCount] = {};
    uint8_t m_TargetKinds[GpuProgramParameters::kBuiltinMatrixSlotCount] = {};
    GLint m_TargetLocations[GpuProgramParameters::kBuiltinMatrixSlotCount] = {};
    bool m_WorldChanged = true;
    GLuint m_WrittenProgram = 0;
    // The values the drawing program's uniforms hold (those of m_HeldSlots' bits): matrices that
    // live in a block are not kept, their records being refilled by the buffers.
    float m_Held[GpuProgramParameters::kBuiltinMatrixSlotCount][16] = {};
    uint32_t m_HeldSlots = 0;
    // The GL program the targets were looked up for (0: look up again).
    GLuint m_TargetsProgram = 0;
};
