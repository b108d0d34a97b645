// The program state before draws on Mesa's driver: a program's block values and built-in world
// matrix reach a real draw through the device's constant buffers; the apply counter; programs of
// other kinds and destroyed programs leave none current.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ComputeBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DrawRangesGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"
#include "Runtime/GfxDevice/opengles/ProgramStateGLES.h"
#include "Runtime/GfxDevice/opengles/RandomWriteTargetsGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLCallRecorder.h"
#include "Runtime/GfxDevice/opengles/Tests/RealContextGLES.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// One source serves both stages, split by the VERTEX and FRAGMENT macros. The matrix is a plain
// uniform and the tint sits in a std140 block, so a single draw depends on both ways of passing
// values.
const std::string kTintedQuad =
    "#version 300 es\nprecision highp float;\n"
    "uniform mat4 tevra_ObjectToWorld;\nlayout(std140) uniform Material { vec4 _Tint; };\n"
    "#ifdef VERTEX\nin vec4 in_POSITION0;\nvoid main(){gl_Position=tevra_ObjectToWorld*in_POSITION0;}\n#endif\n"
    "#ifdef FRAGMENT\nout vec4 o;\nvoid main(){o=_Tint;}\n#endif\n";

// A 16 x 16 target cleared to black and a quad over it, wound clockwise (the front faces of the
// call layer's defaults), drawn through the program state with a world matrix.
struct QuadTarget
{
    // Leaves its framebuffer bound, because Draw and Pixel work on whatever is bound and never
    // bind it themselves. The context of the given call layer must be current, here and in the
    // destructor.
    explicit QuadTarget(ApiGLES& a) : api(a)
    {
        GLEntryPointsGLES& gl = api.gl;
        gl.glGenTextures(1, &texture);
        api.BindTexture(0, texture, GL_TEXTURE_2D);
        gl.glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 16, 16);
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        gl.glViewport(0, 0, 16, 16);
        gl.glClearColor(0, 0, 0, 0);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        // The corners span the whole clip-space square, so the world matrix alone decides which
        // pixels are covered. Indices 0, 2, 1 run from (-1,-1) to (1,1) to (1,-1), which is
        // clockwise, and 0, 3, 2 turn the same way; the reverse order would make both triangles
        // back faces.
        const float corners[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
        const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
        vertices = api.CreateBuffer(kBufferArray, sizeof(corners), corners, GL_STATIC_DRAW);
        indexBuffer = api.CreateBuffer(kBufferElementArray, sizeof(indices), indices, GL_STATIC_DRAW);
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
        range.indexCount = 6;
        range.vertexCount = 4;
    }
    // Goes back to the default framebuffer before deleting its own. The tests declare the target
    // after the context, so it is destroyed first, while its GL names can still be deleted.
    ~QuadTarget()
    {
        api.gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        api.gl.glDeleteFramebuffers(1, &framebuffer);
        api.DeleteTexture(texture);
        api.DeleteBuffer(vertices);
        api.DeleteBuffer(indexBuffer);
    }
    // Lets the program state prepare the draw, then binds the vertex attributes and issues one
    // indexed range. The program passed here must be the one set on the state, since its input
    // mask selects the attributes for the shader that will run.
    void Draw(ProgramStateGLES& state, const GlslGpuProgramGLES& program, const Matrix4x4f& world,
              const BuiltinShaderValues& values)
    {
        uint32_t marks = 0;
        state.BeforeDraw(0, world, values, marks);
        // The stride is 12 bytes because the corners are packed as three floats each, with nothing
        // between them.
        const VertexStreamGLES streams[1] = {{vertices, 12}};
        DrawAttributeSourceGLES attributes;
        attributes.attributeMask = program.GetInputChannelMask();
        attributes.layout = &layout;
        attributes.streams = streams;
        attributes.streamCount = 1;
        BindVertexAttributesGLES(api, attributes.attributeMask, layout, streams, nullptr, 1, 0, nullptr);
        DrawBuffersRangesGLES(api, attributes, &range, 1, indexBuffer, 0, -1, false, counters);
    }
    // Coordinates count from the lower left corner, as in GL. The bytes are widened to int so that
    // a failed comparison prints numbers instead of characters.
    std::vector<int> Pixel(int x, int y)
    {
        uint8_t rgba[4] = {};
        api.gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return std::vector<int>(rgba, rgba + 4);
    }

    ApiGLES& api;
    GLuint texture = 0, framebuffer = 0, vertices = 0, indexBuffer = 0;
    VertexChannelsInfo layout = {};
    DrawBuffersRange range;
    GfxDeviceStats::DrawCounters counters;
};

class ProgramStateGLESTest : public testing::Test
{
protected:
    ProgramStateGLESTest()
        : m_GLES(kEAGLRenderingAPIOpenGLES3, kGLES30), m_Pool(m_GLES.api), m_Buffers(m_GLES.api, m_Pool),
          m_State(m_GLES.api, m_Buffers, m_Barriers)
    {
        m_Values.Reset();
    }
    // Turns a tint into the bytes SetProgram and SetValues take: the sheet holds the value under
    // its property name, and the program's parameters lay it out. The result is copied out of
    // temporary memory, and callers keep it alive across the draw because they hand the state only
    // a pointer and a size.
    std::vector<uint8_t> Prepare(const GpuProgramParameters& params, const float tint[4])
    {
        ShaderPropertySheet sheet(kMemTempAlloc);
        sheet.SetVector(FastPropertyName::FromName("_Tint").index, tint, 0);
        dynamic_array<uint8_t> prepared(kMemTempAlloc);
        params.PrepareValues(sheet, prepared);
        return std::vector<uint8_t>(prepared.begin(), prepared.end());
    }

    // The order of these members matters, as each is built from earlier ones: the pool needs the
    // call layer, the constant buffers need the pool, and the state needs the buffers and the
    // barriers. Destruction runs the other way, so the context goes after everything that uses it.
    RealContextGLES m_GLES;
    DataBuffersGLES m_Pool;
    ConstantBufferSetGLES m_Buffers;
    MemoryBarriersGLES m_Barriers;
    ProgramStateGLES m_State;
    BuiltinShaderValues m_Values;
};

TEST_F(ProgramStateGLESTest, BlockValuesAndTheWorldMatrixReachTheDraw)
{
    ASSERT_TRUE(m_GLES.ok);
    CreateGpuProgramOutput output;
    // Creating the program also fills output, whose parameters are needed below to lay out the
    // values.
    GlslGpuProgramGLES program(m_GLES.api, core::string(kTintedQuad.c_str(), kTintedQuad.size(), kMemTempAlloc), output);
    ASSERT_TRUE(program.IsSupported());
    QuadTarget target(m_GLES.api);
    auto draw = [&](const Matrix4x4f& world) { target.Draw(m_State, program, world, m_Values); };
    auto pixel = [&](int x, int y) { return target.Pixel(x, y); };

    const float red[4] = {1, 0, 0, 1};
    const std::vector<uint8_t> redValues = Prepare(*output.parameters, red);
    m_State.SetProgram(&program, redValues.data(), redValues.size());
    m_State.SetWorldChanged();
    // Scaling by 0.5 leaves clip space from -0.5 to 0.5, which is pixels 4 to 11 of 16 in each
    // direction. Pixel (8, 8) is therefore inside the quad and (1, 1) still shows the clear
    // colour.
    const Matrix4x4f half(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    draw(half);
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), pixel(8, 8));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), pixel(1, 1)) << "outside the half-size quad";

    // New values and a new world matrix: the quad moves to the lower left corner in green.
    const float green[4] = {0, 1, 0, 1};
    const std::vector<uint8_t> greenValues = Prepare(*output.parameters, green);
    // Only the values are replaced; the program set for the first draw stays current.
    m_State.SetValues(greenValues.data(), greenValues.size());
    m_State.SetWorldChanged();
    // The offset of -0.5 moves the half-size quad to clip space -1 to 0, which is pixels 0 to 7.
    // Nothing clears the target between the draws, so (10, 10), covered by the first quad alone,
    // must still be red.
    const Matrix4x4f moved(0.5f, 0, 0, -0.5f, 0, 0.5f, 0, -0.5f, 0, 0, 1, 0, 0, 0, 0, 1);
    draw(moved);
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), pixel(2, 2));
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), pixel(10, 10)) << "the first quad stays where nothing drew";
    EXPECT_EQ(2u, target.counters.drawCalls);
}

TEST_F(ProgramStateGLESTest, EverySetApplyCountsAndOtherProgramsLeaveNoneCurrent)
{
    ASSERT_TRUE(m_GLES.ok);
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(m_GLES.api, core::string(kTintedQuad.c_str(), kTintedQuad.size(), kMemTempAlloc), output);
    ASSERT_TRUE(program.IsSupported());
    const float tint[4] = {1, 1, 1, 1};
    const std::vector<uint8_t> values = Prepare(*output.parameters, tint);
    const uint64_t start = m_State.GetApplyCount();
    m_State.SetProgram(&program, values.data(), values.size());
    // The same program with the same values still counts as another apply, so the counter tells
    // how often a program was set, not how often it changed.
    m_State.SetProgram(&program, values.data(), values.size());
    EXPECT_EQ(start + 2, m_State.GetApplyCount());
    EXPECT_EQ(&program, m_State.GetProgram());
    EXPECT_TRUE(m_State.GetBuiltins().IsPresent(BuiltinMatricesGLES::kObjectToWorld));
    // The block took its binding from the program.
    ASSERT_EQ(1u, m_Buffers.GetCount());
    EXPECT_EQ(output.parameters->GetConstantBuffers()[0].m_BindIndex, m_Buffers.GetBinding(0));

    // A plain GpuProgram is not a GLSL program. Setting it drops the current program and its
    // built-ins, and the apply counter stays at start + 2.
    GpuProgram other;
    m_State.SetProgram(&other, values.data(), values.size());
    EXPECT_EQ(nullptr, m_State.GetProgram());
    EXPECT_FALSE(m_State.GetBuiltins().IsPresent(BuiltinMatricesGLES::kObjectToWorld));
    EXPECT_EQ(start + 2, m_State.GetApplyCount());

    m_State.SetProgram(&program, values.data(), values.size());
    // Forgetting a program that is not current changes nothing; forgetting the current one leaves
    // null, so the state does not go on pointing at a destroyed program.
    m_State.Forget(&other);
    EXPECT_EQ(&program, m_State.GetProgram());
    m_State.Forget(&program);
    EXPECT_EQ(nullptr, m_State.GetProgram());
}
// Each fragment counts itself into the buffer the draw's random-write slot 0 names.
const std::string kCountingQuad =
    "#version 310 es\nprecision highp float;\n"
    "uniform mat4 tevra_ObjectToWorld;\n"
    "#ifdef VERTEX\nin vec4 in_POSITION0;\nvoid main(){gl_Position=tevra_ObjectToWorld*in_POSITION0;}\n#endif\n"
    "#ifdef FRAGMENT\nlayout(std430, binding = 2) buffer Hits { uint hits; };\nout vec4 o;\n"
    "void main(){atomicAdd(hits, 1u); o=vec4(1.0);}\n#endif\n";

TEST(ProgramStateRandomWrites, ADrawWritesItsRandomWriteBufferAndAReadWaitsForItOnce)
{
    // Declared before the context, so it is still there while the context is torn down.
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES32);
    ASSERT_TRUE(gles.ok);
    // OpenGL ES lets a driver report zero storage blocks for fragment shaders even where compute
    // shaders have them, so the version alone does not answer this.
    GLint fragmentBlocks = 0;
    gles.api.gl.glGetIntegerv(GL_MAX_FRAGMENT_SHADER_STORAGE_BLOCKS, &fragmentBlocks);
    if (fragmentBlocks < 1)
        GTEST_SKIP() << "the driver has no storage blocks in fragment shaders";
    DataBuffersGLES pool(gles.api);
    ConstantBufferSetGLES constantBuffers(gles.api, pool);
    // Shared by the program state and the compute buffers, so that a write noted by the draw can
    // be waited for by a later read.
    MemoryBarriersGLES barriers;
    ProgramStateGLES state(gles.api, constantBuffers, barriers);
    ComputeBuffersGLES compute(gles.api, pool, barriers);
    RandomWriteTargetsGLES targets;
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(gles.api, core::string(kCountingQuad.c_str(), kCountingQuad.size(), kMemTempAlloc), output);
    ASSERT_TRUE(program.IsSupported());
    ASSERT_EQ(1u, output.parameters->GetBufferParams().size());
    // The parameter's index is the binding = 2 written in the shader, which is not the
    // random-write slot the buffer is set on.
    EXPECT_EQ(2, output.parameters->GetBufferParams()[0].m_Index);

    GfxBufferDesc desc;
    desc.size = 16;
    desc.stride = 4;
    desc.target = kGfxBufferTargetCompute;
    // The 9 is the ID under which the targets, GetData and Unregister refer to this buffer. Its 16
    // bytes hold four uints, of which the shader uses the first.
    BufferGLES hits(9, desc, &pool);
    // The shader only adds to the counter, so the expected total holds only if it starts at zero.
    const uint32_t zeros[4] = {};
    hits.Initialize(zeros);
    compute.Register(&hits);
    targets.SetBuffer(0, 9);
    // A slot past the program's buffer parameters is left out.
    targets.SetBuffer(1, 9);

    QuadTarget target(gles.api);
    BuiltinShaderValues values;
    values.Reset();
    ShaderPropertySheet sheet(kMemTempAlloc);
    dynamic_array<uint8_t> prepared(kMemTempAlloc);
    output.parameters->PrepareValues(sheet, prepared);
    state.SetProgram(&program, prepared.data(), prepared.size());
    state.SetWorldChanged();
    const Matrix4x4f half(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // Bound before the draw, with the program's own parameters, which lead from slot 0 to the
    // shader's binding 2.
    compute.BindRandomWriteTargets(targets, output.parameters);
    target.Draw(state, program, half, values);

    // Forgets the calls made up to and including the draw, so the count below covers the read
    // alone.
    recorder.Reset();
    // The quad's two triangles meet along a diagonal, and GL gives a pixel on a shared edge to
    // just one of them, so no pixel is counted twice.
    uint32_t counted = 0;
    ASSERT_TRUE(compute.GetData(9, &counted, 4, 0));
    EXPECT_EQ(1, recorder.Count("glMemoryBarrier"));
    // The half-size quad covers 8 x 8 of the 16 x 16 pixels.
    EXPECT_EQ(64u, counted);
    EXPECT_EQ((std::vector<int>{255, 255, 255, 255}), target.Pixel(8, 8));
    // The first read already waited for the draw's write and nothing has written since, so this
    // one must not issue a barrier.
    recorder.Reset();
    ASSERT_TRUE(compute.GetData(9, &counted, 4, 0));
    EXPECT_EQ(0, recorder.Count("glMemoryBarrier"));
    // The compute buffers were declared before hits and outlive it, so the pointer they were given
    // is taken out while the buffer still exists.
    compute.Unregister(9);
}
} // namespace
