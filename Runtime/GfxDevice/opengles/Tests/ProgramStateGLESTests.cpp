// The program state before draws on Mesa's driver: a program's block values and built-in world
// matrix reach a real draw through the device's constant buffers; the apply counter; programs of
// other kinds and destroyed programs leave none current.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DrawRangesGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"
#include "Runtime/GfxDevice/opengles/ProgramStateGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/RealContextGLES.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
const std::string kTintedQuad =
    "#version 300 es\nprecision highp float;\n"
    "uniform mat4 tevra_ObjectToWorld;\nlayout(std140) uniform Material { vec4 _Tint; };\n"
    "#ifdef VERTEX\nin vec4 in_POSITION0;\nvoid main(){gl_Position=tevra_ObjectToWorld*in_POSITION0;}\n#endif\n"
    "#ifdef FRAGMENT\nout vec4 o;\nvoid main(){o=_Tint;}\n#endif\n";

class ProgramStateGLESTest : public testing::Test
{
protected:
    ProgramStateGLESTest()
        : m_GLES(kEAGLRenderingAPIOpenGLES3, kGLES30), m_Pool(m_GLES.api), m_Buffers(m_GLES.api, m_Pool),
          m_State(m_GLES.api, m_Buffers, m_Barriers)
    {
        m_Values.Reset();
    }
    std::vector<uint8_t> Prepare(const GpuProgramParameters& params, const float tint[4])
    {
        ShaderPropertySheet sheet(kMemTempAlloc);
        sheet.SetVector(FastPropertyName::FromName("_Tint").index, tint, 0);
        dynamic_array<uint8_t> prepared(kMemTempAlloc);
        params.PrepareValues(sheet, prepared);
        return std::vector<uint8_t>(prepared.begin(), prepared.end());
    }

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
    ApiGLES& api = m_GLES.api;
    GLEntryPointsGLES& gl = api.gl;
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(api, core::string(kTintedQuad.c_str(), kTintedQuad.size(), kMemTempAlloc), output);
    ASSERT_TRUE(program.IsSupported());

    // A 16 x 16 target, cleared to black.
    GLuint texture = 0, framebuffer = 0;
    gl.glGenTextures(1, &texture);
    api.BindTexture(0, texture, GL_TEXTURE_2D);
    gl.glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 16, 16);
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    gl.glViewport(0, 0, 16, 16);
    gl.glClearColor(0, 0, 0, 0);
    gl.glClear(GL_COLOR_BUFFER_BIT);

    // A quad over the whole target, drawn at half size; wound clockwise, the front faces of the
    // call layer's defaults.
    const float corners[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
    GLuint vertices = api.CreateBuffer(kBufferArray, sizeof(corners), corners, GL_STATIC_DRAW);
    GLuint indexBuffer = api.CreateBuffer(kBufferElementArray, sizeof(indices), indices, GL_STATIC_DRAW);
    VertexChannelsInfo layout = {};
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
    const VertexStreamGLES streams[1] = {{vertices, 12}};
    DrawAttributeSourceGLES attributes;
    attributes.attributeMask = program.GetInputChannelMask();
    attributes.layout = &layout;
    attributes.streams = streams;
    attributes.streamCount = 1;
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    GfxDeviceStats::DrawCounters counters;
    auto draw = [&](const Matrix4x4f& world)
    {
        uint32_t marks = 0;
        m_State.BeforeDraw(0, world, m_Values, marks);
        BindVertexAttributesGLES(api, attributes.attributeMask, layout, streams, nullptr, 1, 0, nullptr);
        DrawBuffersRangesGLES(api, attributes, &range, 1, indexBuffer, 0, -1, false, counters);
    };
    auto pixel = [&](int x, int y)
    {
        uint8_t rgba[4] = {};
        gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return std::vector<int>(rgba, rgba + 4);
    };

    const float red[4] = {1, 0, 0, 1};
    const std::vector<uint8_t> redValues = Prepare(*output.parameters, red);
    m_State.SetProgram(&program, redValues.data(), redValues.size());
    m_State.SetWorldChanged();
    const Matrix4x4f half(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    draw(half);
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), pixel(8, 8));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), pixel(1, 1)) << "outside the half-size quad";

    // New values and a new world matrix: the quad moves to the lower left corner in green.
    const float green[4] = {0, 1, 0, 1};
    const std::vector<uint8_t> greenValues = Prepare(*output.parameters, green);
    m_State.SetValues(greenValues.data(), greenValues.size());
    m_State.SetWorldChanged();
    const Matrix4x4f moved(0.5f, 0, 0, -0.5f, 0, 0.5f, 0, -0.5f, 0, 0, 1, 0, 0, 0, 0, 1);
    draw(moved);
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), pixel(2, 2));
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), pixel(10, 10)) << "the first quad stays where nothing drew";
    EXPECT_EQ(2u, counters.drawCalls);

    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    api.DeleteTexture(texture);
    api.DeleteBuffer(vertices);
    api.DeleteBuffer(indexBuffer);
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
    m_State.SetProgram(&program, values.data(), values.size());
    EXPECT_EQ(start + 2, m_State.GetApplyCount());
    EXPECT_EQ(&program, m_State.GetProgram());
    EXPECT_TRUE(m_State.GetBuiltins().IsPresent(BuiltinMatricesGLES::kObjectToWorld));
    // The block took its binding from the program.
    ASSERT_EQ(1u, m_Buffers.GetCount());
    EXPECT_EQ(output.parameters->GetConstantBuffers()[0].m_BindIndex, m_Buffers.GetBinding(0));

    GpuProgram other;
    m_State.SetProgram(&other, values.data(), values.size());
    EXPECT_EQ(nullptr, m_State.GetProgram());
    EXPECT_FALSE(m_State.GetBuiltins().IsPresent(BuiltinMatricesGLES::kObjectToWorld));
    EXPECT_EQ(start + 2, m_State.GetApplyCount());

    m_State.SetProgram(&program, values.data(), values.size());
    m_State.Forget(&other);
    EXPECT_EQ(&program, m_State.GetProgram());
    m_State.Forget(&program);
    EXPECT_EQ(nullptr, m_State.GetProgram());
}
} // namespace
