// The built-in matrices of GLSL programs on Mesa's driver: a new world matrix costs one write of
// world and inverse world, an unchanged one none; view matrices that live in a block go into the
// device's record of the block; a program variant that has not received them gets them.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/GfxDevice/opengles/BuiltinMatricesGLES.h"
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLCallRecorder.h"
#include "Runtime/GfxDevice/opengles/Tests/RealContextGLES.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// The std::string's own length is passed along, so the copy does not depend on a terminating zero.
// The copy is labelled kMemTempAlloc and is used here only as a constructor argument.
core::string ProgramText(const std::string& s)
{
    return core::string(s.c_str(), s.size(), kMemTempAlloc);
}

// Builds one text for both stages, split by the VERTEX and FRAGMENT guards. The version directive
// has to come first in GLSL ES 3.00, so the declarations are inserted after it and outside the
// guards, where both stages see them. The position expression must use every uniform a test asks
// about, because a linker may drop an unused one and leave it without a location.
std::string Source(const std::string& declarations, const std::string& position)
{
    return "#version 300 es\nprecision highp float;\n" + declarations +
           "#ifdef VERTEX\nin vec4 in_POSITION0;\nvoid main(){gl_Position=" + position +
           ";}\n#endif\n#ifdef FRAGMENT\nout vec4 o;\nvoid main(){o=vec4(1.0);}\n#endif\n";
}

// A quarter turn about z and a move by (3, 5, 7): world and inverse are whole numbers, which the
// integer uniform query reads back exactly.
Matrix4x4f TurnedWorld()
{
    // The arguments run row by row: the point (x, y, z) goes to (3 - y, x + 5, z + 7). The move
    // therefore stands at the end of the first three rows here, but at elements 12 to 14 of
    // GetPtr().
    return Matrix4x4f(0, -1, 0, 3, 1, 0, 0, 5, 0, 0, 1, 7, 0, 0, 0, 1);
}

// Reads the matrix back from the driver, not from a cache. The query returns integers, so expected
// may hold whole numbers only. A name the program lacks has location -1; the query then fails and
// leaves the zeros in read, which shows up as mismatches at the non-zero elements.
void ExpectUniform(ApiGLES& api, GLuint program, const char* name, const float expected[16])
{
    GLint read[16] = {};
    api.gl.glGetUniformiv(program, api.gl.glGetUniformLocation(program, name), read);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(static_cast<GLint>(expected[i]), read[i]) << name << " element " << i;
}

TEST(BuiltinMatricesGLES, ANewWorldMatrixIsWrittenOnceWithItsInverse)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES30);
    ASSERT_TRUE(gles.ok);
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(gles.api,
                               ProgramText(Source("uniform mat4 tevra_ObjectToWorld;\nuniform mat4 tevra_WorldToObject;\n",
                                                  "tevra_WorldToObject*(tevra_ObjectToWorld*in_POSITION0)")),
                               output);
    ASSERT_TRUE(program.IsSupported());
    BuiltinMatricesGLES builtins;
    builtins.SetProgram(&program);
    // Presence follows from what the program declares: the text has the world matrix and its
    // inverse but no view matrix.
    EXPECT_TRUE(builtins.IsPresent(BuiltinMatricesGLES::kObjectToWorld));
    EXPECT_TRUE(builtins.IsPresent(BuiltinMatricesGLES::kWorldToObject));
    EXPECT_FALSE(builtins.IsPresent(BuiltinMatricesGLES::kView));
    BuiltinShaderValues values;
    values.Reset();
    uint32_t marks = 0;
    // glUniform calls write into the program in use, so the program is applied before the matrices
    // are.
    program.ApplyForDraw(1, 0);
    // The first draw with the program writes what it reads.
    builtins.Apply(gles.api, nullptr, Matrix4x4f::identity, values, marks);

    const Matrix4x4f world = TurnedWorld();
    builtins.SetWorldChanged();
    // The view mark is set although this program reads no view matrix. Apply must still clear it,
    // and must not count a write for it.
    marks = kGfxMatrixViewChanged;
    recorder.Reset();
    // The result is the number of matrices written, here world and inverse, and matches the number
    // of GL calls.
    EXPECT_EQ(2, builtins.Apply(gles.api, nullptr, world, values, marks));
    EXPECT_EQ(2, recorder.Count("glUniformMatrix4fv"));
    EXPECT_EQ(0u, marks);
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertAffineMatrix(world, inverse));
    ExpectUniform(gles.api, program.GetGLProgram(), "tevra_ObjectToWorld", world.GetPtr());
    ExpectUniform(gles.api, program.GetGLProgram(), "tevra_WorldToObject", inverse.GetPtr());
    // The inverse takes (x, y, z) to (y - 5, 3 - x, z - 7). Element 12 opens the fourth column, so
    // it holds the -5.
    EXPECT_EQ(-5.0f, inverse.GetPtr()[12]);

    recorder.Reset();
    // Neither SetWorldChanged nor a new mark came in between, so Apply has nothing to send.
    EXPECT_EQ(0, builtins.Apply(gles.api, nullptr, world, values, marks));
    EXPECT_EQ(0, recorder.TotalCount());
}

TEST(BuiltinMatricesGLES, BlockMatricesGoToTheBlocksRecordAndVectorArraysAsFourVectors)
{
    // The world matrix is declared as an array of four vectors outside any block, while the two
    // view matrices sit in a std140 block. One Apply thus has to serve both kinds of destination.
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES30);
    ASSERT_TRUE(gles.ok);
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(
        gles.api,
        ProgramText(Source("uniform vec4 hlslcc_mtx4x4tevra_ObjectToWorld[4];\n"
                           "layout(std140) uniform Camera { vec4 _Pad; mat4 tevra_MatrixV; mat4 tevra_MatrixVP; };\n",
                           "tevra_MatrixVP*(tevra_MatrixV*(hlslcc_mtx4x4tevra_ObjectToWorld[0]*in_POSITION0.x+"
                           "hlslcc_mtx4x4tevra_ObjectToWorld[1]+hlslcc_mtx4x4tevra_ObjectToWorld[2]+"
                           "hlslcc_mtx4x4tevra_ObjectToWorld[3]))+_Pad")),
        output);
    ASSERT_TRUE(program.IsSupported());
    const BuiltinMatrixParameter& view = output.parameters->GetBuiltinMatrixParam(BuiltinMatricesGLES::kView);
    ASSERT_GE(view.constantBufferIndex, 0);
    // For a matrix in a block the location is a byte offset: _Pad fills bytes 0 to 15, so
    // tevra_MatrixV starts at 16 and tevra_MatrixVP at 80.
    EXPECT_EQ(16, view.location);
    DataBuffersGLES pool(gles.api);
    ConstantBufferSetGLES buffers(gles.api, pool);
    // The record is found by the key the program reports, and its index lets the test look at the
    // contents afterwards.
    const int camera = buffers.FindOrCreate(view.constantBufferKey, nullptr, view.constantBufferKey >> 32);

    BuiltinMatricesGLES builtins;
    builtins.SetProgram(&program);
    program.ApplyForDraw(1, 0);
    BuiltinShaderValues values;
    values.Reset();
    const Matrix4x4f world = TurnedWorld();
    // The view matrix gets the same values as the world matrix, so the block's bytes can be
    // compared with world below.
    values.matrices[kBuiltinMatrixView] = world;
    uint32_t marks = kGfxMatrixViewChanged;
    recorder.Reset();
    builtins.SetWorldChanged();
    // World as four vectors; view and view-projection into the block's record (no GL call).
    EXPECT_EQ(3, builtins.Apply(gles.api, &buffers, world, values, marks));
    // All four vectors go out in a single call.
    EXPECT_EQ(1, recorder.Count("glUniform4fv"));
    EXPECT_EQ(0, recorder.Count("glUniformMatrix4fv") + recorder.Count("glBufferSubData"));
    // The view matrix is 16 floats, or 64 bytes, starting at its offset of 16.
    EXPECT_EQ(0, std::memcmp(buffers.GetContents(camera) + 16, world.GetPtr(), 64));
    // The bytes have only reached the record so far; the dirty flag is what shows that they still
    // have to be uploaded.
    EXPECT_TRUE(buffers.IsDirty(camera));
    GLint read[4] = {};
    const GLuint gl = program.GetGLProgram();
    // Vector 3 is the matrix's fourth column and so holds the move (3, 5, 7).
    gles.api.gl.glGetUniformiv(gl, gles.api.gl.glGetUniformLocation(gl, "hlslcc_mtx4x4tevra_ObjectToWorld[3]"), read);
    EXPECT_EQ(3, read[0]);
    EXPECT_EQ(5, read[1]);
    EXPECT_EQ(7, read[2]);

    // Another GL program drawing (after a lost state) receives everything again.
    builtins.Invalidate();
    recorder.Reset();
    // World is unchanged and no new mark was set, so the three writes come from Invalidate alone.
    // The call after it finds everything delivered and writes nothing.
    EXPECT_EQ(3, builtins.Apply(gles.api, &buffers, world, values, marks));
    EXPECT_EQ(0, builtins.Apply(gles.api, &buffers, world, values, marks));
}

// Instancing variants are programs of their own, where an array sized by the variant moves the
// matrix's location: each draw writes into the variant it draws with.
TEST(BuiltinMatricesGLES, EachInstancingVariantGetsTheWorldMatrixAtItsOwnLocation)
{
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES30);
    ASSERT_TRUE(gles.ok);
    CreateGpuProgramOutput output;
    // The text falls back to two entries when the variant does not define the array size. _Extra
    // is declared ahead of the matrix, so its length can shift the matrix's location.
    GlslGpuProgramGLES program(
        gles.api,
        ProgramText(Source("#ifndef TEVRA_RUNTIME_INSTANCING_ARRAY_SIZE\n#define TEVRA_RUNTIME_INSTANCING_ARRAY_SIZE 2\n"
                           "#endif\nuniform vec4 _Extra[TEVRA_RUNTIME_INSTANCING_ARRAY_SIZE];\n"
                           "uniform mat4 tevra_ObjectToWorld;\n",
                           "tevra_ObjectToWorld*in_POSITION0+_Extra[gl_InstanceID]")),
        output);
    ASSERT_TRUE(program.IsSupported());
    BuiltinMatricesGLES builtins;
    builtins.SetProgram(&program);
    BuiltinShaderValues values;
    values.Reset();
    uint32_t marks = 0;
    const Matrix4x4f turned = TurnedWorld();
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(2, 4, 6));
    // The two sizes alternate, and each one returns with a different matrix than it had before. A
    // write at the other variant's location, or a skipped one, would leave a wrong value to read
    // back.
    struct Step
    {
        int arraySize;
        const Matrix4x4f* world;
    } steps[] = {{0, &turned}, {16, &moved}, {0, &moved}, {16, &turned}};
    uint64_t stamp = 1;
    for (const Step& step : steps)
    {
        // GetGLProgram below refers to the variant chosen here, so this call has to come before
        // Apply and the read.
        program.ApplyForDraw(stamp++, step.arraySize);
        builtins.SetWorldChanged();
        // Only the world matrix is declared, so one write is expected and no inverse.
        EXPECT_EQ(1, builtins.Apply(gles.api, nullptr, *step.world, values, marks)) << step.arraySize;
        ExpectUniform(gles.api, program.GetGLProgram(), "tevra_ObjectToWorld", step.world->GetPtr());
    }
    // Four draws with two sizes leave two variants: the second draw with a size reuses the first
    // one's program.
    ASSERT_EQ(2u, program.GetVariantCount());
}
} // namespace
