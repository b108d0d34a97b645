// GL programs from GLSL texts on Mesa's driver: attribute binding, the geometry-input check,
// instancing variants, and the parameters read back from the driver (block bindings, struct
// members, vectorized matrices) with values reaching GL through the cache.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include "Runtime/GfxDevice/Tests/MinimalGfxDevice.h"
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLCallRecorder.h"
#include "Runtime/GfxDevice/opengles/Tests/RealContextGLES.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Copies the text, with its length given, into the string type that the program constructor takes.
// The copy lives in the temporary allocator, as do the prepared value buffers built further down.
core::string ProgramText(const std::string& s)
{
    return core::string(s.c_str(), s.size(), kMemTempAlloc);
}

// One text carries all the stages, so the fragment part sits behind its own FRAGMENT guard. It
// reads no input and no uniform, so tests that look at the vertex stage get nothing extra in the
// linked program.
const std::string kProgramFragment = "#ifdef FRAGMENT\nprecision highp float;\nout vec4 o;\nvoid main(){o=vec4(1.0);}\n#endif\n";

// Builds the common text for the stages. The version line has to come first in GLSL, then the
// default precisions, then the header. The header stands outside the stage guards, so a uniform
// declared there is seen by both the vertex and the fragment stage. The vertex body is wrapped in
// its guard here, but the fragment argument is appended as it is and must bring its own guard.
std::string ProgramSource(const std::string& header, const std::string& vertexBody, const std::string& fragment = kProgramFragment)
{
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n" + header + "#ifdef VERTEX\n" + vertexBody + "\n#endif\n" + fragment;
}

// Appends the value with its lowest byte first, whatever the alignment of the buffer's end. For
// example 0x00010002, which is index 2 with count 1, becomes the bytes 02 00 01 00.
void AppendPreparedU32(dynamic_array<uint8_t>& out, uint32_t v)
{
    for (int b = 0; b < 4; ++b)
        out.push_back(static_cast<uint8_t>(v >> (8 * b)));
}

// Finds a uniform outside the blocks by its name id. The result is the position in the value list,
// which is the number a prepared entry and the value cache use. It is not the parameter's m_Index,
// which is the GL location. A missing name gives -1, so callers assert on the result before they
// pack it into an entry.
int FindValueParam(const GpuProgramParameters& params, const char* name)
{
    const int32_t id = FastPropertyName::FromName(name).index;
    for (size_t i = 0; i < params.GetValueParams().size(); ++i)
        if (params.GetValueParams()[i].m_NameIndex == id)
            return static_cast<int>(i);
    return -1;
}

// gtest constructs the fixture anew for each test, so a test may change the caps before it builds
// a program. A constructor cannot use the ASSERT macros, so the tests check m_GLES.ok themselves
// before the first GL use.
class GlslProgramTest : public testing::Test
{
protected:
    GlslProgramTest() : m_GLES(kEAGLRenderingAPIOpenGLES3, kGLES32) {}
    RealContextGLES m_GLES;
};

// The names are looked for in the plain text, comments included. The mention of in_POSITION0
// therefore takes location 0 although nothing declares it, and in_NORMAL0, the one real input,
// moves to location 1. The channel mask has both bits, 1 | 2 = 3.
TEST_F(GlslProgramTest, APositionNamedOnlyInACommentStillBindsLocationZero)
{
    ASSERT_TRUE(m_GLES.ok);
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(m_GLES.api,
                               ProgramText(ProgramSource("", "// in_POSITION0 is not declared here\nin vec4 in_NORMAL0;\n"
                                                "void main(){gl_Position=in_NORMAL0;}")),
                               output);
    ASSERT_TRUE(program.IsSupported());
    EXPECT_EQ((1u << 0) | (1u << 1), program.GetInputChannelMask());
    EXPECT_EQ(1, m_GLES.api.gl.glGetAttribLocation(program.GetGLProgram(), "in_NORMAL0"));
}

TEST_F(GlslProgramTest, FifteenAttributeNamesBindAndASixteenthLogsAndLeavesTheMaskUnreported)
{
    ASSERT_TRUE(m_GLES.ok);
    // The counts below and the number in the expected message both rest on this limit, so the test
    // stops here on a driver that reports another one.
    ASSERT_EQ(15, m_GLES.caps.glesCaps.maxVertexAttributes);
    std::string declarations, sum = "vec4(0.0)";
    for (const GlslAttributeNameGLES& attribute : kGlslAttributeNames)
    {
        // Names with another prefix are left out, which fills the limit exactly. One of them,
        // _glesColor, is used further down as the attribute too many.
        if (std::strncmp(attribute.name, "in_", 3) != 0)
            continue;
        declarations += std::string("in vec4 ") + attribute.name + ";\n";
        // Each declared input is also added to the position. A linker may drop an input that
        // nothing reads, and a dropped input would not count against the limit.
        sum += std::string("+") + attribute.name;
    }
    {
        // The inner scope ends this capture and this program before the second program is built,
        // so the two sets of messages cannot mix.
        LogCapture capture;
        CreateGpuProgramOutput output;
        GlslGpuProgramGLES program(m_GLES.api,
                                   ProgramText(ProgramSource("", declarations + "void main(){gl_Position=" + sum + ";}")),
                                   output);
        EXPECT_TRUE(program.IsSupported());
        EXPECT_FALSE(capture.Contains("too many vertex attributes")) << capture.Text();
        // 0x3FFF has bits 0 to 13 set. That is a mask of vertex sources as written to the output,
        // not a mask of the attribute locations in use.
        EXPECT_EQ(0x3FFF, output.vertexInputSourceMask);
    }
    LogCapture capture;
    CreateGpuProgramOutput output;
    // The same text with one more attribute, declared and read, goes past the limit by one.
    GlslGpuProgramGLES program(
        m_GLES.api,
        ProgramText(ProgramSource("", declarations + "in vec4 _glesColor;\nvoid main(){gl_Position=" + sum + "+_glesColor;}")),
        output);
    EXPECT_TRUE(capture.Contains("Shader uses too many vertex attributes for this platform (max is 15)"));
    // -1 stands for a mask that was not reported. It cannot be confused with the reported mask
    // above, which is a positive number.
    EXPECT_EQ(-1, output.vertexInputSourceMask);
}

struct GeometryCase
{
    // The input layout qualifier, pasted into the geometry stage. It is also the name of the test
    // row, so it must consist of letters, digits and underscores.
    const char* input;
    // -1: creation fails.
    int topology;
};

class GlslGeometryInputTest : public testing::TestWithParam<GeometryCase>
{
};

// The input primitive is known from the geometry stage's layout. Points, lines and triangles each
// map to a topology number, while the two adjacency forms have none, and then the whole program is
// given up instead of being kept without a topology.
TEST_P(GlslGeometryInputTest, TheInputGivesTheTopologyOrFailsCreation)
{
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES32);
    ASSERT_TRUE(gles.ok);
    // Here the version line stands inside each stage's guard, unlike in ProgramSource, so the
    // stages are spelled out in full. Geometry shaders are part of the core language from ES 3.2,
    // hence 320 in all three.
    const std::string geometry = std::string("#ifdef GEOMETRY\n#version 320 es\nlayout(") + GetParam().input +
                                 ") in;\nlayout(points, max_vertices=1) out;\nvoid main(){gl_Position="
                                 "gl_in[0].gl_Position;EmitVertex();}\n#endif\n";
    const std::string source = "#ifdef VERTEX\n#version 320 es\nin vec4 in_POSITION0;\nvoid main(){gl_Position="
                               "in_POSITION0;}\n#endif\n#ifdef FRAGMENT\n#version 320 es\nprecision highp float;\n"
                               "out vec4 o;\nvoid main(){o=vec4(1.0);}\n#endif\n" + geometry;
    // The program is built, and logs, within its constructor. The capture and the shader name must
    // therefore be in place before that line: the name turns up in the expected note as 'Lines'.
    LogCapture capture;
    CreateGpuProgramOutput output;
    output.shaderName = "Lines";
    GlslGpuProgramGLES program(gles.api, ProgramText(source), output);
    if (GetParam().topology >= 0)
    {
        EXPECT_TRUE(program.IsSupported()) << capture.Text();
        EXPECT_EQ(GetParam().topology, program.GetGeometryInputTopology());
        return;
    }
    EXPECT_FALSE(program.IsSupported());
    EXPECT_TRUE(capture.Contains("GLSL shader program has a geometry shader with unsupported primitive input type"));
    EXPECT_TRUE(capture.Contains("Note: Creation of internal variant of shader 'Lines' failed."));
    // A failed creation leaves no variant behind, not even the base one, so code that takes
    // variant 0 has to check IsSupported first.
    EXPECT_EQ(0u, program.GetVariantCount());
}

INSTANTIATE_TEST_SUITE_P(Rows, GlslGeometryInputTest,
                         testing::Values(GeometryCase{"points", 5}, GeometryCase{"lines", 3},
                                         GeometryCase{"triangles", 0}, GeometryCase{"lines_adjacency", -1},
                                         GeometryCase{"triangles_adjacency", -1}),
                         [](const testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.input); });

// The patch size comes from the hull stage's layout(vertices=4). The clip markers are plain words
// in a comment of the vertex stage, and the number at the end of each is a mask to be merged, not
// a bit position: 1 | 4 = 5, where bit positions would give 2 | 16 = 18.
TEST_F(GlslProgramTest, AHullStageGivesThePatchSizeAndTheClipMarkersTheMask)
{
    ASSERT_TRUE(m_GLES.ok);
    // The caps are consulted while the program is constructed, so this has to be set first. The
    // second half of the test builds the same text again with the flag off.
    m_GLES.caps.glesCaps.hasClipDistances = true;
    // The domain stage works on quads, which use four outer and two inner tessellation levels, so
    // the hull stage writes all six.
    const std::string source =
        "#version 320 es\nprecision highp float;\n#ifdef VERTEX\nin vec4 in_POSITION0;\n"
        "// HLSLcc_ClipDistances_1 HLSLcc_ClipDistances_4\nvoid main(){gl_Position=in_POSITION0;}\n#endif\n"
        "#ifdef HULL\nlayout(vertices=4) out;\nvoid main(){gl_out[gl_InvocationID].gl_Position="
        "gl_in[gl_InvocationID].gl_Position;gl_TessLevelOuter[0]=1.0;gl_TessLevelOuter[1]=1.0;"
        "gl_TessLevelOuter[2]=1.0;gl_TessLevelOuter[3]=1.0;gl_TessLevelInner[0]=1.0;gl_TessLevelInner[1]=1.0;}\n"
        "#endif\n#ifdef DOMAIN\nlayout(quads) in;\nvoid main(){gl_Position=gl_in[0].gl_Position;}\n#endif\n"
        "#ifdef FRAGMENT\nout vec4 o;\nvoid main(){o=vec4(1.0);}\n#endif\n";
    LogCapture capture;
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(m_GLES.api, ProgramText(source), output);
    ASSERT_TRUE(program.IsSupported()) << capture.Text();
    EXPECT_EQ(4, program.GetPatchVertexCount());
    EXPECT_EQ(5u, program.GetClipDistanceMask());

    // Without clip distances the markers in the text are ignored and the mask is 0. The first
    // program keeps what it read at its own construction.
    m_GLES.caps.glesCaps.hasClipDistances = false;
    CreateGpuProgramOutput without;
    GlslGpuProgramGLES unclipped(m_GLES.api, ProgramText(source), without);
    EXPECT_EQ(0u, unclipped.GetClipDistanceMask());
}

// The first two mentions keep a default for compilers that see the text unprepared.
const std::string kInstancedHeader = "#ifndef TEVRA_RUNTIME_INSTANCING_ARRAY_SIZE\n"
                                     "#define TEVRA_RUNTIME_INSTANCING_ARRAY_SIZE 2\n#endif\n";

// A variant is the same text linked again with another array size. The list is kept sorted by
// size, so building a variant can move the others: 64 first sits at index 1, goes to 2 when 16 is
// added and to 3 when 32 is added. An index held across a call that may build a variant can
// therefore be out of date.
TEST_F(GlslProgramTest, InstancingVariantsAreBuiltOnDemandAndKeptInSizeOrder)
{
    ASSERT_TRUE(m_GLES.ok);
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(
        m_GLES.api,
        ProgramText(ProgramSource("", kInstancedHeader + "in vec4 in_POSITION0;\nuniform vec4 _Extra[TEVRA_RUNTIME_INSTANCING_ARRAY_SIZE];\n"
                                      "uniform mat4 _Before;\nuniform mat4 tevra_MatrixVP;\n"
                                      "void main(){gl_Position=_Before*tevra_MatrixVP*in_POSITION0+_Extra[gl_InstanceID];}")),
        output);
    ASSERT_TRUE(program.IsSupported());
    // Zero gives false although the base variant is listed with size 0, and it adds no entry, as
    // the count of four below shows. A negative size gives false as well.
    EXPECT_FALSE(program.SelectInstancingVariant(0));
    // The sizes are asked for out of order on purpose, so that a list which merely appended them
    // would fail the comparison with 0, 16, 32, 64.
    for (int size : {64, 16, 32})
        EXPECT_TRUE(program.SelectInstancingVariant(size)) << size;
    ASSERT_EQ(4u, program.GetVariantCount());
    const int expected[] = {0, 16, 32, 64};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], program.GetVariantArraySize(i));
    // The third placeholder sized the array of the variant.
    GLint size = 0;
    GLenum type = 0;
    char name[64];
    // Index 2 is the variant of size 32 once all three are built.
    const GLuint variant32 = program.GetVariantProgram(2);
    const GLuint index = [&] {
        // GL lists an array uniform under the name of its first element, so the query needs the
        // [0].
        const char* n = "_Extra[0]";
        GLuint i = GL_INVALID_INDEX;
        m_GLES.api.gl.glGetUniformIndices(variant32, 1, &n, &i);
        return i;
    }();
    ASSERT_NE(GL_INVALID_INDEX, index);
    // For an array, the reported size is the number of active elements. The shader indexes it with
    // gl_InstanceID, which is not known at link time, so the whole array of 32 stays active.
    m_GLES.api.gl.glGetActiveUniform(variant32, index, sizeof(name), nullptr, &size, &type, name);
    EXPECT_EQ(32, size);
    // A size that was built before is found again: the current variant becomes index 1 and the
    // count stays at four, so nothing is linked twice.
    EXPECT_TRUE(program.SelectInstancingVariant(16));
    EXPECT_EQ(1u, program.GetCurrentVariant());
    EXPECT_EQ(4u, program.GetVariantCount());
    EXPECT_FALSE(program.SelectInstancingVariant(-1));
    // Each variant reads the built-in view-projection matrix at its own program's location.
    constexpr int kViewProjectionSlot = 5;
    // Uniform locations belong to one linked program. The array declared ahead of the matrix has
    // another length in each variant, so the matrix can land at another location, and a location
    // taken from the base program could write to the wrong uniform in a variant.
    for (size_t i = 0; i < program.GetVariantCount(); ++i)
        EXPECT_EQ(m_GLES.api.gl.glGetUniformLocation(program.GetVariantProgram(i), "tevra_MatrixVP"),
                  program.GetVariantBuiltinLocation(i, kViewProjectionSlot))
            << i;
    // GL returns -1 for a name that is not active. If the matrix had been dropped, the loop above
    // would compare -1 with -1 and pass, so a real location is required here.
    EXPECT_GE(program.GetVariantBuiltinLocation(0, kViewProjectionSlot), 0);
}

// With no placeholder in the text every size would give the same program, so the request is turned
// down and the base variant remains the only one.
TEST_F(GlslProgramTest, AProgramWithoutThePlaceholderNeverMakesVariants)
{
    ASSERT_TRUE(m_GLES.ok);
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(m_GLES.api, ProgramText(ProgramSource("", "in vec4 in_POSITION0;\nvoid main(){gl_Position=in_POSITION0;}")),
                               output);
    ASSERT_TRUE(program.IsSupported());
    EXPECT_FALSE(program.SelectInstancingVariant(2));
    EXPECT_EQ(1u, program.GetVariantCount());
}

// If both blocks kept the binding they declare, they would read the same buffer. Each block is
// given its own block index as binding instead, so A and B end up at 0 and 1. ES 3.1 is used
// because the binding qualifier for blocks is not part of ES 3.0.
TEST(GlslProgramParameters, TwoBlocksDeclaringBindingZeroGetBindingsByBlockIndex)
{
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES31);
    ASSERT_TRUE(gles.ok);
    const std::string source = "#version 310 es\n#ifdef VERTEX\nlayout(std140, binding=0) uniform A { vec4 a; };\n"
                               "layout(std140, binding=0) uniform B { vec4 b; };\nin vec4 in_POSITION0;\n"
                               "void main(){gl_Position=in_POSITION0+a+b;}\n#endif\n#ifdef FRAGMENT\n"
                               "precision highp float;\nout vec4 o;\nvoid main(){o=vec4(1.0);}\n#endif\n";
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(gles.api, ProgramText(source), output);
    ASSERT_TRUE(program.IsSupported());
    const std::vector<ConstantBufferParameter>& buffers = output.parameters->GetConstantBuffers();
    ASSERT_EQ(2u, buffers.size());
    for (GLuint block = 0; block < 2; ++block)
    {
        GLint binding = -1;
        // The binding is read from the driver as well as from the parameters. The two must agree,
        // since the buffer is bound by the recorded m_BindIndex and the shader reads through the
        // binding GL holds.
        gles.api.gl.glGetActiveUniformBlockiv(program.GetGLProgram(), block, GL_UNIFORM_BLOCK_BINDING, &binding);
        EXPECT_EQ(static_cast<GLint>(block), binding);
        EXPECT_EQ(static_cast<int32_t>(block), buffers[block].m_BindIndex);
        // A block with a single vec4 takes 16 bytes.
        EXPECT_EQ(16, buffers[block].m_Size);
    }
}

// There is one block, so the declared 7 is not below the block count and is replaced by the
// block's index, 0. The recorded name is that of the block, A, and not that of its member a.
TEST(GlslProgramParameters, ABindingPastTheBlockCountIsReassigned)
{
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES31);
    ASSERT_TRUE(gles.ok);
    const std::string source = "#version 310 es\n#ifdef VERTEX\nlayout(std140, binding=7) uniform A { vec4 a; };\n"
                               "in vec4 in_POSITION0;\nvoid main(){gl_Position=in_POSITION0+a;}\n#endif\n"
                               "#ifdef FRAGMENT\nprecision highp float;\nout vec4 o;\nvoid main(){o=vec4(1.0);}\n#endif\n";
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(gles.api, ProgramText(source), output);
    ASSERT_TRUE(program.IsSupported());
    ASSERT_EQ(1u, output.parameters->GetConstantBuffers().size());
    EXPECT_EQ(0, output.parameters->GetConstantBuffers()[0].m_BindIndex);
    EXPECT_EQ(FastPropertyName::FromName("A").index, output.parameters->GetConstantBuffers()[0].m_NameIndex);
}

struct StructCase
{
    const char* name;
    // Pasted into the vertex stage after the struct L, so it may use that type. It has to declare
    // an array called lights, because main reads lights[0], and it ends with a line break of its
    // own.
    std::string declaration;
    // Empty: the struct is recorded with the stride and element count below.
    std::string error;
    // The stride in bytes and the element count are compared only in rows that expect the struct
    // to be recorded. Rows with an error leave them at 0.
    int stride;
    int elements;
};

class GlslStructParameterTest : public testing::TestWithParam<StructCase>
{
};

TEST_P(GlslStructParameterTest, RecordsTheStructOrLogsWhyNot)
{
    const StructCase& row = GetParam();
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES32);
    ASSERT_TRUE(gles.ok);
    // Struct parameters are recorded only on a device with instancing. This must be set before the
    // program is constructed, or the rows would all end in the ignoring message.
    gles.caps.hasInstancing = true;
    const std::string source = "#version 310 es\n#ifdef VERTEX\nstruct L { vec4 color; vec4 dir; };\n" + row.declaration +
                               "in vec4 in_POSITION0;\nvoid main(){gl_Position=in_POSITION0+lights[0].color+"
                               "lights[0].dir;}\n#endif\n#ifdef FRAGMENT\nprecision highp float;\nout vec4 o;\n"
                               "void main(){o=vec4(1.0);}\n#endif\n";
    LogCapture capture;
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(gles.api, ProgramText(source), output);
    ASSERT_TRUE(program.IsSupported()) << capture.Text();
    // The structs of all blocks are gathered in one list, so the checks need not know which block
    // holds them and an extra one would show up in the count.
    std::vector<StructParameter> structs;
    for (const ConstantBufferParameter& buffer : output.parameters->GetConstantBuffers())
        structs.insert(structs.end(), buffer.m_StructParams.begin(), buffer.m_StructParams.end());
    if (!row.error.empty())
    {
        EXPECT_TRUE(capture.Contains(row.error)) << capture.Text();
        EXPECT_TRUE(structs.empty());
        // When a struct cannot be recorded, its members must not appear as ordinary values under
        // their bare names either.
        EXPECT_EQ(-1, FindValueParam(*output.parameters, "color"));
        return;
    }
    EXPECT_EQ("", capture.Text());
    ASSERT_EQ(1u, structs.size());
    EXPECT_EQ(FastPropertyName::FromName("lights").index, structs[0].m_NameIndex);
    EXPECT_EQ(row.stride, structs[0].m_StructSize);
    EXPECT_EQ(row.elements, structs[0].m_ArraySize);
    ASSERT_EQ(2u, structs[0].m_Members.size());
    // The two vec4 members start at bytes 0 and 16, and the driver may list them in either order.
    // The sum of the offsets is 16 in both cases.
    EXPECT_EQ(0, structs[0].m_Members[0].m_Index + structs[0].m_Members[1].m_Index - 16);
}

// GL does not name the struct itself, so its size is the distance between the same member in two
// neighbouring elements: lights[1].color at 32 minus lights[0].color at 0 gives 32, two vec4
// members. An array of one has no second element to measure against, and a struct outside a block
// has no byte offsets at all, so both are logged and skipped. The program itself stays usable.
INSTANTIATE_TEST_SUITE_P(
    Rows, GlslStructParameterTest,
    testing::Values(StructCase{"ThreeElementsInABlock", "layout(std140) uniform Lights { L lights[3]; };\n", "", 32, 3},
                    StructCase{"NoSecondElementToMeasure", "layout(std140) uniform Lights { L lights[1]; };\n",
                               "GLSL: Cannot determine the struct size for 'lights'.", 0, 0},
                    StructCase{"OutsideABlock", "uniform L lights[2];\n",
                               "GLSL: struct parameter 'lights[0].color' resides outside of a uniform block.", 0, 0}),
    [](const testing::TestParamInfo<StructCase>& info) { return std::string(info.param.name); });

// Leaving out the struct is not a failure: the program links and is supported, and the message is
// the one sign that the parameter will not receive values.
TEST(GlslProgramParameters, StructsAreIgnoredWithoutInstancing)
{
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES32);
    ASSERT_TRUE(gles.ok);
    gles.caps.hasInstancing = false;
    const std::string source = "#version 310 es\n#ifdef VERTEX\nstruct L { vec4 color; };\n"
                               "layout(std140) uniform Lights { L lights[2]; };\nin vec4 in_POSITION0;\n"
                               "void main(){gl_Position=in_POSITION0+lights[1].color;}\n#endif\n#ifdef FRAGMENT\n"
                               "precision highp float;\nout vec4 o;\nvoid main(){o=vec4(1.0);}\n#endif\n";
    LogCapture capture;
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(gles.api, ProgramText(source), output);
    ASSERT_TRUE(program.IsSupported());
    EXPECT_TRUE(capture.Contains("GLSL: ignoring struct parameter 'lights[0].color'."));
}

// The uniform is an array of four vec4, but it is recorded as one 4x4 matrix. The part
// hlslcc_mtx4x4 is cut from the front of the name, which leaves _Frame, the name that property
// values are set under. Its array size is 1, since the four elements are the columns of a single
// matrix.
TEST(GlslProgramParameters, AVectorizedMatrixBecomesOneMatrixSentAsFourVectors)
{
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES32);
    ASSERT_TRUE(gles.ok);
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(
        gles.api,
        ProgramText(ProgramSource("uniform vec4 hlslcc_mtx4x4_Frame[4];\n",
                     "in vec4 in_POSITION0;\nvoid main(){gl_Position=hlslcc_mtx4x4_Frame[0]*in_POSITION0.x+"
                     "hlslcc_mtx4x4_Frame[1]+hlslcc_mtx4x4_Frame[2]+hlslcc_mtx4x4_Frame[3];}")),
        output);
    ASSERT_TRUE(program.IsSupported());
    const int index = FindValueParam(*output.parameters, "_Frame");
    ASSERT_GE(index, 0);
    const ValueParameter& param = output.parameters->GetValueParams()[static_cast<size_t>(index)];
    EXPECT_EQ(4, param.m_RowCount);
    EXPECT_EQ(4, param.m_ColCount);
    EXPECT_EQ(1, param.m_ArraySize);
    EXPECT_NE(0, param.m_IsMatrix);

    float matrix[16];
    // Sixteen different numbers, so a column that lands in the wrong place shows.
    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(i + 1);
    dynamic_array<uint8_t> prepared(kMemTempAlloc);
    // A prepared entry is a word with the parameter's list position in the low 16 bits and the
    // element count in the high 16, followed by the raw floats. A matrix brings 16 floats, 64
    // bytes. The end marker closes the section of values outside blocks.
    AppendPreparedU32(prepared, static_cast<uint32_t>(index) | (1u << 16));
    prepared.insert(prepared.end(), reinterpret_cast<uint8_t*>(matrix), reinterpret_cast<uint8_t*>(matrix) + 64);
    AppendPreparedU32(prepared, GpuProgramParameters::kSectionEnd);
    // ApplyValues stores the values in the program's cache, and ApplyForDraw hands them to GL. No
    // constant buffer set is passed because the program has no uniform block.
    ASSERT_TRUE(program.ApplyValues(1, prepared.data(), prepared.size(), true, nullptr));
    program.ApplyForDraw(2, 0);
    // Whole numbers read back exactly through the integer query.
    GLint column[4] = {};
    // Element [2] has a location of its own and holds the third group of four floats, the numbers
    // 9 to 12.
    const GLint third = gles.api.gl.glGetUniformLocation(program.GetGLProgram(), "hlslcc_mtx4x4_Frame[2]");
    gles.api.gl.glGetUniformiv(program.GetGLProgram(), third, column);
    EXPECT_EQ(9, column[0]);
    EXPECT_EQ(12, column[3]);
}

TEST(GlslProgramParameters, AnIntegerSetFromAFractionIsTruncatedAndUnchangedValuesAreNotStampedAgain)
{
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES32);
    ASSERT_TRUE(gles.ok);
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(gles.api,
                               ProgramText(ProgramSource("uniform int _Count;\nuniform mat4 _Frame;\n",
                                            "in vec4 in_POSITION0;\nvoid main(){gl_Position=_Frame*in_POSITION0*"
                                            "float(_Count);}")),
                               output);
    ASSERT_TRUE(program.IsSupported());
    const int count = FindValueParam(*output.parameters, "_Count");
    const int frame = FindValueParam(*output.parameters, "_Frame");
    ASSERT_GE(count, 0);
    ASSERT_GE(frame, 0);
    const float fraction = 2.9f;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    dynamic_array<uint8_t> prepared(kMemTempAlloc);
    AppendPreparedU32(prepared, static_cast<uint32_t>(count) | (1u << 16));
    // A scalar takes a single float in the buffer, even when the uniform is an integer. The
    // conversion happens on the way to GL, where 2.9 becomes 2 and is not rounded to 3.
    prepared.insert(prepared.end(), reinterpret_cast<const uint8_t*>(&fraction), reinterpret_cast<const uint8_t*>(&fraction) + 4);
    AppendPreparedU32(prepared, static_cast<uint32_t>(frame) | (1u << 16));
    prepared.insert(prepared.end(), reinterpret_cast<uint8_t*>(matrix), reinterpret_cast<uint8_t*>(matrix) + 64);
    AppendPreparedU32(prepared, GpuProgramParameters::kSectionEnd);

    ASSERT_TRUE(program.ApplyValues(1, prepared.data(), prepared.size(), true, nullptr));
    program.ApplyForDraw(2, 0);
    GLint sent = 0;
    // For a uniform outside a block, m_Index is the GL location, so it can go straight into the
    // query.
    gles.api.gl.glGetUniformiv(program.GetGLProgram(), output.parameters->GetValueParams()[static_cast<size_t>(count)].m_Index,
                               &sent);
    EXPECT_EQ(2, sent);
    // The same bytes arrive again with stamp 3. Both stamps stay at 1, because a value that
    // compares equal is not marked as changed, and a later draw can therefore skip it. The integer
    // counts as unchanged too, although its source is the fraction 2.9.
    ASSERT_TRUE(program.ApplyValues(3, prepared.data(), prepared.size(), false, nullptr));
    EXPECT_EQ(1u, program.GetValueCache().GetStamp(static_cast<size_t>(frame)));
    EXPECT_EQ(1u, program.GetValueCache().GetStamp(static_cast<size_t>(count)));
}

TEST(GlslProgramParameters, APreparedBufferThatDoesNotFitIsRefused)
{
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES32);
    ASSERT_TRUE(gles.ok);
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(gles.api,
                               ProgramText(ProgramSource("uniform vec4 _Tint;\n", "in vec4 in_POSITION0;\nvoid main(){gl_Position="
                                                                     "in_POSITION0+_Tint;}")),
                               output);
    ASSERT_TRUE(program.IsSupported());
    dynamic_array<uint8_t> prepared(kMemTempAlloc);
    // This entry announces four elements for _Tint, which is a single vec4, and only four bytes
    // follow it. The size has to be checked before any float is read, or the read would run past
    // the end of the buffer.
    AppendPreparedU32(prepared, 0u | (4u << 16));
    AppendPreparedU32(prepared, 0);
    // Opened after the program was built, so that the captured text can come only from the two
    // calls below.
    LogCapture capture;
    EXPECT_FALSE(program.ApplyValues(1, prepared.data(), prepared.size(), true, nullptr));
    prepared.clear();
    // The program has a single value parameter, so position 9 lies outside the list. The position
    // has to be checked before it is used as an index.
    AppendPreparedU32(prepared, 9u | (1u << 16));
    EXPECT_FALSE(program.ApplyValues(1, prepared.data(), prepared.size(), true, nullptr));
    EXPECT_FALSE(capture.Text().empty());
}
} // namespace

namespace
{
// The device layer's program factory builds GL programs for the GLSL types the running call
// layer's caps accept, on the OpenGL renderers only.
TEST(GlslProgramFactory, BuildsLinkedProgramsOnlyForAcceptedTypes)
{
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES30);
    ASSERT_TRUE(gles.ok);
    const std::string text = ProgramSource("", "in vec4 in_POSITION0;\nvoid main(){gl_Position=in_POSITION0;}");
    dynamic_array<uint8_t> code(kMemTempAlloc);
    // The added byte is the terminating zero of c_str(), so the code handed to the factory ends
    // with it.
    code.insert(code.end(), reinterpret_cast<const uint8_t*>(text.c_str()),
                reinterpret_cast<const uint8_t*>(text.c_str()) + text.size() + 1);
    struct Case
    {
        int renderer;
        int type;
        bool built;
    };
    // The last three rows vary one thing at a time from the first: types 3 and 5 are turned down
    // on a renderer that builds type 4, and type 4 is turned down on a renderer that is not
    // OpenGL.
    const Case kCases[] = {{kGfxRendererOpenGLES3x, 4, true},
                           {kGfxRendererOpenGLCore, 4, true},
                           {kGfxRendererOpenGLES3x, 3, false},
                           {kGfxRendererOpenGLES3x, 5, false},
                           {kGfxRendererMetal, 4, false}};
    for (const Case& c : kCases)
    {
        // The device is given only the renderer number. The GL context above has to exist for the
        // whole loop, as the programs are linked through the call layer it set up.
        MinimalGfxDevice device(c.renderer);
        CreateGpuProgramOutput output;
        GpuProgram* program = device.CreateGpuProgram(c.type, code, output);
        EXPECT_EQ(c.built, program != nullptr) << c.renderer << " type " << c.type;
        if (program != nullptr)
        {
            EXPECT_TRUE(program->IsSupported());
            // The kind tells which class stands behind the base pointer, and the cast below
            // depends on it.
            EXPECT_EQ(kGpuProgramKindGlslGLES, program->GetKind());
            // Bit 0 alone is set, for the one input, in_POSITION0.
            EXPECT_EQ(1, program->GetVertexInputSourceMask());
            EXPECT_NE(0u, static_cast<GlslGpuProgramGLES*>(program)->GetGLProgram());
            EXPECT_NE(nullptr, output.parameters);
        }
        // The program goes back to the device that made it before that device leaves scope at the
        // end of the pass. Rows that got no program pass null here.
        device.DestroyGpuProgram(program);
    }
}
} // namespace

namespace
{
// Members are constructed in the order of their declaration, not in that of the initializer list.
// The recorder is declared first, so it exists before the context is created and is destroyed
// after it. Keep that order when adding members.
class CountedProgramTest : public testing::Test
{
protected:
    CountedProgramTest() : m_Recorder(GLCallRecorder::kRealDriver), m_GLES(kEAGLRenderingAPIOpenGLES3, kGLES32) {}

    // Prepares a section with one matrix, scaled on its first three diagonal elements. The index
    // must not be negative: -1 turned into 32 bits sets the upper half as well and would spoil the
    // count, so the caller asserts on it first.
    dynamic_array<uint8_t> Matrix(int index, float scale)
    {
        float matrix[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1};
        dynamic_array<uint8_t> prepared(kMemTempAlloc);
        AppendPreparedU32(prepared, static_cast<uint32_t>(index) | (1u << 16));
        prepared.insert(prepared.end(), reinterpret_cast<uint8_t*>(matrix), reinterpret_cast<uint8_t*>(matrix) + 64);
        AppendPreparedU32(prepared, GpuProgramParameters::kSectionEnd);
        return prepared;
    }

    GLCallRecorder m_Recorder;
    RealContextGLES m_GLES;
};

// Values are sent at the draw, and only those changed since the drawn variant's last flush.
TEST_F(CountedProgramTest, AnUnchangedMatrixCostsNoUniformCallAtTheNextDraw)
{
    ASSERT_TRUE(m_GLES.ok);
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(m_GLES.api,
                               ProgramText(ProgramSource("uniform mat4 _Frame;\n", "in vec4 in_POSITION0;\nvoid main()"
                                                                                   "{gl_Position=_Frame*in_POSITION0;}")),
                               output);
    ASSERT_TRUE(program.IsSupported());
    const int frame = FindValueParam(*output.parameters, "_Frame");
    ASSERT_GE(frame, 0);
    // Applying values and drawing take their numbers from one rising counter: 1 and 2 for the
    // first pair, then 3 and 4, then 5 and 6, and 7 for the last draw. Whether a value is new for
    // a variant is judged by comparing such numbers, so they must not repeat or go back.
    uint64_t stamp = 1;
    const dynamic_array<uint8_t> once = Matrix(frame, 2.0f);
    ASSERT_TRUE(program.ApplyValues(stamp++, once.data(), once.size(), true, nullptr));
    // Reset after the values were applied, so the single matrix call counted below was made by the
    // draw itself.
    m_Recorder.Reset();
    program.ApplyForDraw(stamp++, 0);
    EXPECT_EQ(1, m_Recorder.Count("glUniformMatrix4fv"));

    // From here on the reset comes before ApplyValues, so the count covers both steps. With the
    // same bytes neither of them may send the matrix.
    m_Recorder.Reset();
    ASSERT_TRUE(program.ApplyValues(stamp++, once.data(), once.size(), false, nullptr));
    program.ApplyForDraw(stamp++, 0);
    EXPECT_EQ(0, m_Recorder.Count("glUniformMatrix4fv"));

    const dynamic_array<uint8_t> changed = Matrix(frame, 3.0f);
    m_Recorder.Reset();
    ASSERT_TRUE(program.ApplyValues(stamp++, changed.data(), changed.size(), false, nullptr));
    program.ApplyForDraw(stamp++, 0);
    EXPECT_EQ(1, m_Recorder.Count("glUniformMatrix4fv"));
    m_Recorder.Reset();
    // Nothing was applied since the last draw, so this draw has no value to send. The total covers
    // all recorded GL calls and not just the uniform ones.
    program.ApplyForDraw(stamp++, 0);
    EXPECT_EQ(0, m_Recorder.TotalCount()) << "a draw with nothing new calls no GL at all";
}
} // namespace

namespace
{
TEST(GlslProgramCreation, VertexTexturesOnADeviceWithoutThemFailCreationWithTheNote)
{
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES32);
    ASSERT_TRUE(gles.ok);
    // Set before construction, since the check is part of creating the program. The sampler is
    // declared for both stages, but only the vertex stage reads it.
    gles.caps.glesCaps.hasVertexTextures = 0;
    LogCapture capture;
    CreateGpuProgramOutput output;
    output.shaderName = "Sampled";
    GlslGpuProgramGLES program(gles.api,
                               ProgramText(ProgramSource("uniform sampler2D _Height;\n",
                                                         "in vec4 in_POSITION0;\n// was tex2D\nvoid main(){gl_Position="
                                                         "in_POSITION0+texture(_Height, in_POSITION0.xy);}")),
                               output);
    EXPECT_FALSE(program.IsSupported());
    EXPECT_TRUE(capture.Contains("GLES20: vprog textures are used, but not supported."));
    EXPECT_TRUE(capture.Contains("Note: Creation of internal variant of shader 'Sampled' failed."));
    // The GL program name stays 0, which GL never gives to a real program object.
    EXPECT_EQ(0u, program.GetGLProgram());
}

TEST(GlslProgramCreation, AnEmptyTextStaysUnsupportedWithoutANote)
{
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES32);
    ASSERT_TRUE(gles.ok);
    LogCapture capture;
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(gles.api, ProgramText(""), output);
    EXPECT_FALSE(program.IsSupported());
    EXPECT_EQ(kGpuProgramKindGlslGLES, program.GetKind());
    EXPECT_EQ("", capture.Text());
    // Code that holds an unsupported program may still reach these calls. The draw has to return
    // without a variant to work on, and ApplyValues has to report false for a null pointer with
    // size zero.
    program.ApplyForDraw(1, 0);
    EXPECT_FALSE(program.ApplyValues(1, nullptr, 0, true, nullptr));
}
} // namespace

namespace
{
// The device's constant buffers over a pool of its own; Upload sends the written copies to GL as
// the device does before a draw.
struct TestConstantBuffers
{
    // The set is built on the pool, so the pool is declared first: it is constructed before the
    // set and destroyed after it.
    explicit TestConstantBuffers(ApiGLES& api) : pool(api), set(api, pool) {}
    // Values written by ApplyValues stay in the set's own copies until this call. It returns the
    // GL buffer when the set holds exactly one and 0 otherwise, so a test that asserts on a
    // nonzero result also checks that no second buffer was made.
    GLuint Upload()
    {
        set.UploadAndBind(2, false);
        return set.GetCount() == 1 ? set.GetBuffer(0)->GetBuffer() : 0;
    }
    DataBuffersGLES pool;
    ConstantBufferSetGLES set;
};

// The counterpart of FindValueParam for the members of one block. The result is again a list
// position, to be used in a prepared entry. The byte offset inside the block is that member's
// m_Index.
int FindBlockValue(const ConstantBufferParameter& buffer, const char* name)
{
    const int32_t id = FastPropertyName::FromName(name).index;
    for (size_t i = 0; i < buffer.m_ValueParams.size(); ++i)
        if (buffer.m_ValueParams[i].m_NameIndex == id)
            return static_cast<int>(i);
    return -1;
}

TEST(GlslProgramParameters, BlockValuesAreWrittenAtTheirOffsetsAndTheBufferBoundToTheBlock)
{
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES30);
    ASSERT_TRUE(gles.ok);
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(
        gles.api,
        ProgramText(ProgramSource("layout(std140) uniform Globals { vec4 _Tint; float _Scale; ivec2 _Steps; mat4 _Frame; "
                                  "mat3 _Turn; };\n",
                                  "in vec4 in_POSITION0;\nvoid main(){gl_Position=_Frame*in_POSITION0*_Scale+_Tint+"
                                  "vec4(_Turn*in_POSITION0.xyz, float(_Steps.y));}")),
        output);
    ASSERT_TRUE(program.IsSupported());
    const std::vector<ConstantBufferParameter>& buffers = output.parameters->GetConstantBuffers();
    ASSERT_EQ(1u, buffers.size());
    const ConstantBufferParameter& globals = buffers[0];
    EXPECT_EQ(FastPropertyName::FromName("Globals").index, globals.m_NameIndex);
    // The std140 offsets are: _Tint at 0, _Scale at 16, _Steps at 24 because an ivec2 is aligned
    // to 8, _Frame at 32, and _Turn at 96 with three columns of 16 bytes. The end is 96 + 48 =
    // 144.
    EXPECT_EQ(144, globals.m_Size);
    const int tint = FindBlockValue(globals, "_Tint");
    const int scale = FindBlockValue(globals, "_Scale");
    const int steps = FindBlockValue(globals, "_Steps");
    const int frame = FindBlockValue(globals, "_Frame");
    const int turn = FindBlockValue(globals, "_Turn");
    ASSERT_TRUE(tint >= 0 && scale >= 0 && steps >= 0 && frame >= 0 && turn >= 0);
    // Inside a block m_Index is a byte offset and not a GL location, as members of a block have
    // none.
    EXPECT_EQ(16, globals.m_ValueParams[static_cast<size_t>(scale)].m_Index);
    EXPECT_EQ(32, globals.m_ValueParams[static_cast<size_t>(frame)].m_Index);

    dynamic_array<uint8_t> prepared(kMemTempAlloc);
    // Writes one entry with an element count of 1. The number of floats depends on the kind of
    // value: a scalar brings one, the ivec2 brings four like a vec4, and both matrices bring
    // sixteen, the 3x3 one included.
    auto entry = [&prepared](int index, const float* values, size_t count)
    {
        AppendPreparedU32(prepared, static_cast<uint32_t>(index) | (1u << 16));
        prepared.insert(prepared.end(), reinterpret_cast<const uint8_t*>(values),
                        reinterpret_cast<const uint8_t*>(values) + count * 4);
    };
    // The first section belongs to values outside blocks and is empty here, but its end marker is
    // still needed. Without it the block's entries would be taken for ordinary uniforms.
    AppendPreparedU32(prepared, GpuProgramParameters::kSectionEnd);
    const float tintValue[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const float scaleValue = 3.0f;
    // Integers are cut toward zero, so 4.9 is stored as 4 and -2.5 as -2, not -3. The last two
    // floats only fill the entry up to four.
    const float stepsValue[4] = {4.9f, -2.5f, 0, 0};
    float frameValue[16], turnValue[16];
    for (int i = 0; i < 16; ++i)
    {
        frameValue[i] = static_cast<float>(i);
        // The range 100 to 115 does not overlap the 0 to 15 of the other matrix, so values written
        // to the wrong member are noticed.
        turnValue[i] = static_cast<float>(100 + i);
    }
    entry(tint, tintValue, 4);
    entry(scale, &scaleValue, 1);
    entry(steps, stepsValue, 4);
    entry(frame, frameValue, 16);
    entry(turn, turnValue, 16);
    AppendPreparedU32(prepared, GpuProgramParameters::kSectionEnd);

    TestConstantBuffers source(gles.api);
    ASSERT_TRUE(program.ApplyValues(1, prepared.data(), prepared.size(), true, &source.set));
    ASSERT_EQ(1u, source.set.GetCount());
    // A buffer is found by the block's name id together with its size, 144 bytes here.
    EXPECT_EQ(ConstantBufferSetGLES::MakeKey(static_cast<uint32_t>(globals.m_NameIndex), 144), source.set.GetKey(0));
    const GLuint uploaded = source.Upload();
    ASSERT_NE(0u, uploaded);
    // The block's m_BindIndex is where the shader reads, so the uploaded buffer has to be bound at
    // exactly that point.
    EXPECT_EQ(uploaded, gles.api.GetUniformBufferBinding(globals.m_BindIndex));

    const float* bytes = static_cast<const float*>(
        gles.api.MapBufferRange(uploaded, kBufferUniform, 0, globals.m_Size, GL_MAP_READ_BIT));
    ASSERT_NE(nullptr, bytes);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tintValue[i], bytes[i]);
    EXPECT_EQ(3.0f, bytes[4]);
    int32_t stepInts[2];
    // The two integers sit at byte 24, float position 6. They are stored as integers and not as
    // floats, so their bytes are copied out instead of being read through the float pointer.
    std::memcpy(stepInts, bytes + 6, 8);
    EXPECT_EQ(4, stepInts[0]);
    EXPECT_EQ(-2, stepInts[1]);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(static_cast<float>(i), bytes[8 + i]);
    // A 3x3 matrix in a block: three columns of three, 16 bytes apart, as the driver reads them.
    GLint matrixStride = 0;
    const char* turnName = "_Turn";
    GLuint turnIndex = GL_INVALID_INDEX;
    gles.api.gl.glGetUniformIndices(program.GetGLProgram(), 1, &turnName, &turnIndex);
    // A block member has no location, so this query goes by the uniform's index.
    gles.api.gl.glGetActiveUniformsiv(program.GetGLProgram(), 1, &turnIndex, GL_UNIFORM_MATRIX_STRIDE, &matrixStride);
    ASSERT_EQ(16, matrixStride);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(turnValue[column * 4 + row], bytes[24 + column * 4 + row]) << column << ", " << row;
    gles.api.UnmapBuffer(uploaded, kBufferUniform);
}

// This version of the language has no binding qualifier for samplers, so the program hands out
// texture units itself. It counts samplers only: the vec4 among the uniforms takes no unit.
TEST(GlslProgramParameters, WithoutExplicitLocationsSamplersTakeUnitsInTheirOrder)
{
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES30);
    ASSERT_TRUE(gles.ok);
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(
        gles.api,
        ProgramText(ProgramSource("uniform sampler2D _MainTex;\nuniform samplerCube _Sky;\nuniform vec4 _Tint;\n",
                                  "in vec4 in_POSITION0;\nvoid main(){gl_Position=in_POSITION0+_Tint;}",
                                  "#ifdef FRAGMENT\nout vec4 o;\nvoid main(){o=texture(_MainTex, vec2(0.5))+"
                                  "texture(_Sky, vec3(1.0));}\n#endif\n")),
        output);
    ASSERT_TRUE(program.IsSupported());
    const std::vector<TextureParameter>& textures = output.parameters->GetTextureParams();
    ASSERT_EQ(2u, textures.size());
    for (GLint unit = 0; unit < 2; ++unit)
    {
        const TextureParameter& texture = textures[static_cast<size_t>(unit)];
        // The driver decides in which order it lists the uniforms, so the name is looked up from
        // the recorded id instead of being tied to a unit.
        const char* name = texture.m_NameIndex == FastPropertyName::FromName("_MainTex").index ? "_MainTex" : "_Sky";
        GLint set = -1;
        gles.api.gl.glGetUniformiv(program.GetGLProgram(), gles.api.gl.glGetUniformLocation(program.GetGLProgram(), name),
                                   &set);
        // The integer value of a sampler uniform is its texture unit. It must match the recorded
        // index, or the texture would be bound to a unit that the shader does not sample.
        EXPECT_EQ(texture.m_Index, set) << name;
        EXPECT_EQ(unit, texture.m_Index);
        EXPECT_EQ(std::string(name) == "_Sky" ? 4 : 2, texture.m_Dim) << name;
    }
}
} // namespace

namespace
{
struct RetryCase
{
    const char* name;
    bool highPrecisionFragment;
    // The fragment stage: one that does not link with the vertex stage, or one that does not compile.
    std::string fragment;
    // The expected number of link calls and of compile calls over all attempts. A full attempt
    // compiles two stages.
    int links;
    int compiles;
};

class GlslProgramRetryTest : public testing::TestWithParam<RetryCase>
{
};

// A failed link is tried once more, with the high-precision fragment branch forced, only where
// the device has no high-precision fragment floats; a failed compile is never tried again.
TEST_P(GlslProgramRetryTest, RetriesOnlyAFailedLinkWithoutHighPrecision)
{
    const RetryCase& row = GetParam();
    // Created before the context, as in CountedProgramTest, and reset once the context stands, so
    // that GL calls made during its setup are not counted.
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES30);
    ASSERT_TRUE(gles.ok);
    gles.caps.glesCaps.hasHighPrecisionFragment = row.highPrecisionFragment;
    recorder.Reset();
    LogCapture capture;
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(gles.api,
                               ProgramText(ProgramSource("", "in vec4 in_POSITION0;\nout vec3 v_Color;\nvoid main(){"
                                                             "gl_Position=in_POSITION0;v_Color=in_POSITION0.xyz;}",
                                                         row.fragment)),
                               output);
    EXPECT_FALSE(program.IsSupported());
    EXPECT_EQ(row.links, recorder.Count("glLinkProgram"));
    EXPECT_EQ(row.compiles, recorder.Count("glCompileShader"));
    EXPECT_TRUE(capture.Contains("Note: Creation of internal variant of shader '<unknown>' failed."));
    // Shader and program objects must be deleted on each way out, including a failed compile,
    // where linking is never reached, and a first attempt that is followed by a second.
    EXPECT_EQ(recorder.Count("glCreateShader"), recorder.Count("glDeleteShader")) << "no shader object is kept";
    EXPECT_EQ(recorder.Count("glCreateProgram"), recorder.Count("glDeleteProgram"));
}

// Both stages compile on their own, but v_Color is a vec3 in the vertex stage and a vec4 here,
// which is an error found at link time. The precision branch is present but empty, so forcing it
// changes nothing and the second link fails as well.
const std::string kMismatchedFragment = "#ifdef FRAGMENT\n#ifdef GL_FRAGMENT_PRECISION_HIGH\n#endif\nin vec4 v_Color;\n"
                                        "out vec4 o;\nvoid main(){o=v_Color;}\n#endif\n";
// The name nothing is not declared, so this stage fails to compile and no link is tried.
const std::string kBrokenFragment = "#ifdef FRAGMENT\nout vec4 o;\nvoid main(){o=nothing;}\n#endif\n";

// Two links with two stages each make 4 compiles, and one link makes 2. In the compile failure
// both stages are compiled once, and the missing high precision does not lead to another attempt.
INSTANTIATE_TEST_SUITE_P(Rows, GlslProgramRetryTest,
                         testing::Values(RetryCase{"LinkFailureWithoutHighPrecision", false, kMismatchedFragment, 2, 4},
                                         RetryCase{"LinkFailureWithHighPrecision", true, kMismatchedFragment, 1, 2},
                                         RetryCase{"CompileFailure", false, kBrokenFragment, 0, 2}),
                         [](const testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });
} // namespace

namespace
{
// Matches any index. It cannot be -1, because that is the real index of a counter that has no
// block.
constexpr int kAnyIndex = -1000;

// Counts the matches instead of stopping at the first, so that a parameter recorded twice is
// noticed.
int CountBuffers(const GpuProgramParameters& params, const char* name, int index)
{
    int count = 0;
    for (const BufferParameter& buffer : params.GetBufferParams())
        if (buffer.m_NameIndex == FastPropertyName::FromName(name).index && (index == kAnyIndex || buffer.m_Index == index))
            ++count;
    return count;
}

// Storage blocks come in by their binding, a counter named after a block goes with the block,
// and an image by the unit its uniform holds.
TEST(GlslProgramParameters, StorageBlocksCountersAndImagesWhereComputeIsUsable)
{
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES32);
    ASSERT_TRUE(gles.ok);
    // Storage blocks, counters and images are read only where compute is usable, so without this
    // flag the checks below would fail for another reason than the one tested.
    ASSERT_NE(0u, gles.caps.shaderCapsFlags & kShaderCapsCompute);
    // Data is declared before Other but has the higher binding, 2 against 0, which tells binding
    // order from declaration order. The two counters share binding 1 and lie 4 bytes apart, the
    // size of one counter.
    const std::string source =
        "#version 310 es\nprecision highp float;\n#ifdef VERTEX\nin vec4 in_POSITION0;\nvoid main(){gl_Position="
        "in_POSITION0;}\n#endif\n#ifdef FRAGMENT\nlayout(std430, binding=2) buffer Data { vec4 d[]; };\n"
        "layout(std430, binding=0) buffer Other { vec4 e[]; };\n"
        "layout(binding=1, offset=0) uniform atomic_uint Data_counter;\n"
        "layout(binding=1, offset=4) uniform atomic_uint Loose_counter;\n"
        "layout(binding=3, rgba8) uniform writeonly highp image2D _Out;\nout vec4 o;\nvoid main(){uint n="
        "atomicCounterIncrement(Data_counter)+atomicCounterIncrement(Loose_counter);d[n]=e[n];"
        "imageStore(_Out, ivec2(0), vec4(1.0));o=vec4(1.0);}\n#endif\n";
    LogCapture capture;
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(gles.api, ProgramText(source), output);
    ASSERT_TRUE(program.IsSupported()) << capture.Text();
    const GpuProgramParameters& params = *output.parameters;
    ASSERT_EQ(3u, params.GetBufferParams().size());
    // In binding order, then the counter without a block.
    EXPECT_EQ(FastPropertyName::FromName("Other").index, params.GetBufferParams()[0].m_NameIndex);
    EXPECT_EQ(1, CountBuffers(params, "Data", 2));
    // Data occurs once whatever the index, so Data_counter was joined to the block and did not
    // become an entry of its own.
    EXPECT_EQ(1, CountBuffers(params, "Data", kAnyIndex));
    // The ending _counter is cut off, which leaves Loose. No block has that name, so the counter
    // gets its own entry with index -1.
    EXPECT_EQ(1, CountBuffers(params, "Loose", -1));
    ASSERT_EQ(1u, params.GetUAVParams().size());
    EXPECT_EQ(FastPropertyName::FromName("_Out").index, params.GetUAVParams()[0].m_NameIndex);
    EXPECT_EQ(3, params.GetUAVParams()[0].m_Index);
}
} // namespace

namespace
{
TEST(GlslProgramLabels, AKeptLabelNamesEveryVariantBuiltLater)
{
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES32);
    ASSERT_TRUE(gles.ok);
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(
        gles.api,
        ProgramText(ProgramSource("", "#ifndef TEVRA_RUNTIME_INSTANCING_ARRAY_SIZE\n#define TEVRA_RUNTIME_INSTANCING_"
                                      "ARRAY_SIZE 2\n#endif\nuniform vec4 _Tints[TEVRA_RUNTIME_INSTANCING_ARRAY_SIZE];\n"
                                      "in vec4 in_POSITION0;\nvoid main(){gl_Position=in_POSITION0+_Tints[gl_InstanceID];}")),
        output);
    ASSERT_TRUE(program.IsSupported());
    // The base variant already exists and takes the label now. The text is also kept, because the
    // variant of size 8 is linked afterwards and has to receive the same label.
    program.SetDebugLabel("Grid");
    ASSERT_TRUE(program.SelectInstancingVariant(8));
    ASSERT_EQ(2u, program.GetVariantCount());
    for (size_t i = 0; i < 2; ++i)
    {
        char text[16] = {};
        GLsizei length = 0;
        // The label is read back from the driver for each variant's own GL program, as a label
        // belongs to one GL object.
        ASSERT_TRUE(gles.api.GetObjectLabel(2, program.GetVariantProgram(i), sizeof(text), &length, text));
        EXPECT_STREQ("Grid", text) << i;
    }
}
} // namespace

namespace
{
// Values prepared by the device layer from a property sheet reach the program's uniforms.
TEST(GlslProgramParameters, ValuesPreparedFromASheetReachTheUniformsAtTheDraw)
{
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES30);
    ASSERT_TRUE(gles.ok);
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(gles.api,
                               ProgramText(ProgramSource("uniform vec4 _Color;\nuniform int _Count;\nuniform vec3 _Dir[2];\n"
                                                         "layout(std140) uniform Globals { vec4 _Tint; };\n",
                                                         "in vec4 in_POSITION0;\nvoid main(){gl_Position=in_POSITION0*"
                                                         "float(_Count)+_Color+_Tint+vec4(_Dir[0]+_Dir[1], 0.0);}")),
                               output);
    ASSERT_TRUE(program.IsSupported());
    // The sheet has no value for _Dir. The prepared buffer must still be one that ApplyValues
    // accepts.
    ShaderPropertySheet sheet(kMemTempAlloc);
    const float color[4] = {3, 5, 7, 1};
    const float tint[4] = {2, 4, 6, 8};
    sheet.SetVector(FastPropertyName::FromName("_Color").index, color, 0);
    sheet.SetVector(FastPropertyName::FromName("_Tint").index, tint, 0);
    // Set as a float property although the uniform is an int, so 2.9 arrives as 2.
    sheet.SetFloat(FastPropertyName::FromName("_Count").index, 0, 2.9f);
    dynamic_array<uint8_t> prepared(kMemTempAlloc);
    // Produces the format that the other tests write by hand, one section for the loose uniforms
    // and one for the block Globals.
    output.parameters->PrepareValues(sheet, prepared);

    TestConstantBuffers buffers(gles.api);
    // One buffer feeds two ways: _Color and _Count wait in the cache for ApplyForDraw, while _Tint
    // is written to the constant buffer set and reaches GL with Upload. That is why the set has to
    // be passed here.
    ASSERT_TRUE(program.ApplyValues(1, prepared.data(), prepared.size(), true, &buffers.set));
    program.ApplyForDraw(2, 0);
    const GLuint gl = program.GetGLProgram();
    GLint count = 0;
    gles.api.gl.glGetUniformiv(gl, gles.api.gl.glGetUniformLocation(gl, "_Count"), &count);
    EXPECT_EQ(2, count);
    GLint colorBits[4] = {};
    gles.api.gl.glGetUniformiv(gl, gles.api.gl.glGetUniformLocation(gl, "_Color"), colorBits);
    // Whole numbers read back exactly through the integer query.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<GLint>(color[i]), colorBits[i]) << i;
    const GLuint uploaded = buffers.Upload();
    ASSERT_NE(0u, uploaded);
    const float* block = static_cast<const float*>(
        gles.api.MapBufferRange(uploaded, kBufferUniform, 0, 16, GL_MAP_READ_BIT));
    ASSERT_NE(nullptr, block);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tint[i], block[i]);
    gles.api.UnmapBuffer(uploaded, kBufferUniform);
}
} // namespace
