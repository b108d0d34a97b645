// The OpenGL ES device drawing with programs the shader compiler made, on Mesa's driver: which GL
// calls a draw costs after each kind of change (built-in matrices, values, barriers, vertex
// attributes without base-vertex draws), what is refused without drawing, and the statistics.
#include <gtest/gtest.h>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/BatchDrawGLES.h"
#include "Runtime/GfxDevice/opengles/ComputeBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/GfxDevice/opengles/ProgramStateGLES.h"
#include "Runtime/GfxDevice/opengles/RandomWriteTargetsGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLCallRecorder.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
// A shader that reads both object matrices, so that a world change shows as two writes.
const char kBothObjectMatricesShader[] = R"(#pragma tevra shader "Test/BothObjectMatrices"
uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_WorldToObject;
uniform mat4 tevra_MatrixVP;
#pragma tevra subshader
#pragma tevra pass "MAIN"
#ifdef VERTEX
in vec4 in_POSITION0;
out vec3 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = (tevra_WorldToObject * vec4(in_POSITION0.xyz, 1.0)).xyz;
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
in vec3 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    SV_Target0 = vec4(vs_TEXCOORD0, 1.0);
}
#endif
)";

class DrawScopedArguments
{
public:
    explicit DrawScopedArguments(std::vector<const char*> arguments)
        : m_Arguments(std::move(arguments)), m_SavedArgc(GetArgc()), m_SavedArgv(GetArgv())
    {
        SetupArgv(int(m_Arguments.size()), m_Arguments.data());
    }
    ~DrawScopedArguments() { SetupArgv(m_SavedArgc, m_SavedArgv); }

private:
    std::vector<const char*> m_Arguments;
    int m_SavedArgc;
    const char* const* m_SavedArgv;
};

// The rendering interface that gives a context level on Mesa (level + 1).
int InterfaceForLevel(int level)
{
    return level == kGLES32 ? 6 : level + 1;
}

class DeviceDrawGLESTest : public testing::Test
{
protected:
    void SetUp() override { m_SavedCaps = GetGraphicsCaps(); }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            m_Scene.Release(*m_Device);
            for (Program& program : m_Programs)
                m_Device->DestroyGpuProgram(program.program);
        }
        m_Programs.clear();
        TEVRA_DELETE(m_Device, kMemGfxDevice);
        m_Device = nullptr;
        SetRenderingInterfaceGLES(3);
        GetGraphicsCaps() = m_SavedCaps;
    }

    bool CreateDevice(int level)
    {
        SetRenderingInterfaceGLES(InterfaceForLevel(level));
        m_Device = GfxDeviceGLES::Create(kGfxRendererOpenGLES3x);
        if (m_Device == nullptr)
            return false;
        m_Device->SetBackBufferSize(64, 48);
        m_Scene.Create(*m_Device);
        m_Scene.SetCameraAndLight(*m_Device, 64, 48);
        m_Device->BeginFrame();
        return m_Device->GetContextLevel() == level;
    }

    struct Program
    {
        std::unique_ptr<CreateGpuProgramOutput> output;
        GpuProgram* program = nullptr;
    };
    // The device's program from a GLES text (null when it cannot be made).
    GpuProgram* MakeProgram(const std::string& text)
    {
        dynamic_array<uint8_t> source(kMemTempAlloc);
        source.assign(reinterpret_cast<const uint8_t*>(text.data()),
                      reinterpret_cast<const uint8_t*>(text.data()) + text.size());
        Program made;
        made.output = std::make_unique<CreateGpuProgramOutput>();
        made.program = m_Device->CreateGpuProgram(kShaderProgramTypeGLES3, source, *made.output);
        if (made.program == nullptr)
            return nullptr;
        m_Programs.push_back(std::move(made));
        return m_Programs.back().program;
    }
    GpuProgram* MakeContentProgram(const char* file, const char* pass)
    {
        std::string text;
        if (!FindContentPassTextGLES(file, pass, {}, text))
            return nullptr;
        return MakeProgram(text);
    }
    const GpuProgramParameters* ParametersOf(const GpuProgram* program) const
    {
        for (const Program& p : m_Programs)
            if (p.program == program)
                return p.output->parameters;
        return nullptr;
    }
    // The unit square (0..1 both ways) spread over the 64x48 target with culling off, the target
    // cleared to black.
    void ClearUnitSquareView()
    {
        Matrix4x4f projection;
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        m_Device->SetProjectionMatrix(projection);
        m_Device->SetViewMatrix(Matrix4x4f::identity);
        m_Device->UpdateViewProjectionMatrix();
        m_Device->SetWorldMatrix(Matrix4x4f::identity);
        m_Device->SetViewport(Rectf(0.0f, 0.0f, 64.0f, 48.0f));
        GfxRasterState twoSided;
        twoSided.cullMode = 0;
        m_Device->SetRasterState(m_Device->CreateRasterState(twoSided));
        const ColorRGBAf black(0.0f, 0.0f, 0.0f, 1.0f);
        m_Device->Clear(kGfxClearAll, &black, 1.0f, 0);
    }
    // The program current with its values from the material sheet and the device's store.
    void Bind(GpuProgram* program, const ShaderPropertySheet* material)
    {
        const GpuProgramParameters* params = ParametersOf(program);
        dynamic_array<uint8_t> values(kMemTempAlloc);
        if (params != nullptr)
            params->PrepareValues(material, nullptr, m_Device->GetBuiltinShaderValues(), values, 0, nullptr, nullptr);
        const GpuProgram* programs[kShaderTypeCount] = {program};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {params};
        const uint8_t* prepared[kShaderTypeCount] = {params != nullptr ? values.data() : nullptr};
        m_Device->SetShadersThreadable(programs, parameters, prepared);
    }
    // The content's unlit program, bound with the checker material (m_Material); null when the
    // program does not build.
    GpuProgram* BindUnlitChecker()
    {
        GpuProgram* program = MakeContentProgram("Unlit.shader", "UNLIT");
        if (program == nullptr)
            return nullptr;
        MakeTexturedMaterialGLES(m_Material, m_Scene.checker);
        Bind(program, &m_Material);
        return program;
    }
    static int MatrixWrites(const GLCallRecorder& recorder)
    {
        return recorder.Count("glUniformMatrix4fv") + recorder.Count("glUniform4fv");
    }
    static int Draws(const GLCallRecorder& recorder)
    {
        int draws = 0;
        for (const std::string& call : recorder.Calls())
            draws += call.rfind("glDraw", 0) == 0 ? 1 : 0;
        return draws;
    }

    LogCapture m_Capture;
    GraphicsCaps m_SavedCaps;
    GfxDeviceGLES* m_Device = nullptr;
    LitQuadSceneGLES m_Scene;
    ShaderPropertySheet m_Material{kMemShader};
    std::vector<Program> m_Programs;
};

TEST_F(DeviceDrawGLESTest, NewWorldMatrixWritesBothObjectMatricesOnceThenNothing)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    ASSERT_TRUE(CreateDevice(kGLES30)) << m_Capture.Text();
    ShaderCompileResult compiled;
    ASSERT_TRUE(CompileShaderSource("BothObjectMatrices.shader", kBothObjectMatricesShader, compiled));
    std::string text;
    ASSERT_TRUE(FindPassTextGLES(compiled, "MAIN", {}, text));
    GpuProgram* program = MakeProgram(text);
    ASSERT_NE(nullptr, program) << m_Capture.Text();
    Bind(program, nullptr);
    m_Device->SetWorldMatrix(Matrix4x4f::identity);
    m_Scene.Draw(*m_Device);

    m_Device->SetWorldMatrix(LitQuadSceneGLES::QuadWorld());
    recorder.Reset();
    m_Scene.Draw(*m_Device);
    EXPECT_EQ(2, MatrixWrites(recorder)) << "world and inverse world";
    EXPECT_EQ(1, Draws(recorder));

    recorder.Reset();
    m_Scene.Draw(*m_Device);
    EXPECT_EQ(0, MatrixWrites(recorder)) << "nothing changed";
    EXPECT_EQ(0, recorder.Count("glUniform1iv") + recorder.Count("glUniform1fv"));
    EXPECT_EQ(1, Draws(recorder));

    // A new view gives the view matrices and view-projection (this program reads only the latter).
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.0f, 0.0f, -3.0f));
    m_Device->SetViewMatrix(view);
    m_Device->UpdateViewProjectionMatrix();
    m_Device->SetWorldMatrix(LitQuadSceneGLES::QuadWorld());
    Bind(program, nullptr);
    recorder.Reset();
    m_Scene.Draw(*m_Device);
    EXPECT_GE(MatrixWrites(recorder), 3) << "world, inverse world and view-projection";
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
}

TEST_F(DeviceDrawGLESTest, SettingTheSameProgramAgainAppliesItsValuesAgain)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    ASSERT_TRUE(CreateDevice(kGLES30)) << m_Capture.Text();
    GpuProgram* program = MakeContentProgram("Unlit.shader", "UNLIT");
    ASSERT_NE(nullptr, program) << m_Capture.Text();
    ShaderPropertySheet material(kMemShader);
    MakeTexturedMaterialGLES(material, m_Scene.checker);
    const uint64_t before = m_Device->GetProgramState().GetApplyCount();
    Bind(program, &material);
    Bind(program, &material);
    EXPECT_EQ(before + 2, m_Device->GetProgramState().GetApplyCount());
    EXPECT_TRUE(m_Device->IsShaderActive(kShaderVertex));
    EXPECT_TRUE(m_Device->IsShaderActive(kShaderFragment));
    EXPECT_FALSE(m_Device->IsShaderActive(kShaderGeometry));

    // Anything but a GLSL program leaves none current, and draws then draw nothing.
    Bind(nullptr, nullptr);
    EXPECT_EQ(nullptr, m_Device->GetProgramState().GetProgram());
    EXPECT_FALSE(m_Device->IsShaderActive(kShaderVertex));
    recorder.Reset();
    m_Scene.Draw(*m_Device);
    EXPECT_EQ(0, Draws(recorder));

    // Destroying the current program leaves none current.
    Bind(program, &material);
    ASSERT_NE(nullptr, m_Device->GetProgramState().GetProgram());
    m_Device->DestroyGpuProgram(program);
    m_Programs.clear();
    EXPECT_EQ(nullptr, m_Device->GetProgramState().GetProgram());
}

// The caller's output record goes once the program is made (a shader variant keeps a copy of the
// parameters): the program must not read the record's parameters afterwards.
TEST_F(DeviceDrawGLESTest, ProgramOutlivesTheOutputItWasMadeWith)
{
    ASSERT_TRUE(CreateDevice(kGLES30)) << m_Capture.Text();
    std::string text;
    ASSERT_TRUE(FindContentPassTextGLES("Unlit.shader", "UNLIT", {}, text));
    dynamic_array<uint8_t> source(kMemTempAlloc);
    source.assign(reinterpret_cast<const uint8_t*>(text.data()),
                  reinterpret_cast<const uint8_t*>(text.data()) + text.size());
    GpuProgram* program = nullptr;
    GpuProgramParameters kept;
    const GpuProgramParameters* reported = nullptr;
    {
        CreateGpuProgramOutput output;
        program = m_Device->CreateGpuProgram(kShaderProgramTypeGLES3, source, output);
        ASSERT_NE(nullptr, program);
        ASSERT_NE(nullptr, output.parameters);
        kept = *output.parameters;
        reported = output.parameters;
    }
    // The engine's allocator keeps freed records mapped, so a read of the deleted record would go
    // unnoticed: the program must hold parameters of its own, equal to those reported.
    const GlslGpuProgramGLES* glsl = static_cast<const GlslGpuProgramGLES*>(program);
    ASSERT_NE(nullptr, glsl->GetParameters());
    EXPECT_NE(reported, glsl->GetParameters());
    EXPECT_EQ(kept.GetValueParams().size(), glsl->GetParameters()->GetValueParams().size());
    EXPECT_EQ(kept.GetTextureParams().size(), glsl->GetParameters()->GetTextureParams().size());
    ShaderPropertySheet material(kMemShader);
    MakeTexturedMaterialGLES(material, m_Scene.checker);
    dynamic_array<uint8_t> values(kMemTempAlloc);
    kept.PrepareValues(&material, nullptr, m_Device->GetBuiltinShaderValues(), values, 0, nullptr, nullptr);
    const GpuProgram* programs[kShaderTypeCount] = {program};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {&kept};
    const uint8_t* prepared[kShaderTypeCount] = {values.data()};
    m_Device->SetShadersThreadable(programs, parameters, prepared);
    m_Scene.Draw(*m_Device);
    EXPECT_EQ(1u, m_Device->GetFrameStats().draws.drawCalls);
    m_Device->DestroyGpuProgram(program);
}

// A sheet applied to the current program sends what it changes at the next draw, once.
TEST_F(DeviceDrawGLESTest, SheetValuesReachTheCurrentProgramOnceChanged)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    ASSERT_TRUE(CreateDevice(kGLES30)) << m_Capture.Text();
    GpuProgram* program = BindUnlitChecker();
    ASSERT_NE(nullptr, program);
    m_Scene.Draw(*m_Device);

    struct Case
    {
        const char* what;
        float red;
        int writes;
    };
    const Case cases[] = {{"a new colour", 0.25f, 1}, {"the same colour again", 0.25f, 0}, {"another colour", 0.5f, 1}};
    for (const Case& c : cases)
    {
        ShaderPropertySheet sheet(kMemShader);
        const float colour[4] = {c.red, 1.0f, 1.0f, 1.0f};
        sheet.SetVector(FastPropertyName::FromName("_Color").index, colour, 0);
        recorder.Reset();
        m_Device->SetShaderPropertiesCopied(sheet);
        m_Scene.Draw(*m_Device);
        EXPECT_EQ(c.writes, recorder.Count("glUniform4fv")) << c.what;
        EXPECT_EQ(1, Draws(recorder)) << c.what;
    }
    // Without a current program a sheet goes nowhere.
    Bind(nullptr, nullptr);
    ShaderPropertySheet sheet(kMemShader);
    m_Device->SetShaderPropertiesCopied(sheet);
    EXPECT_FALSE(m_Capture.Contains("OpenGL ES: prepared values")) << m_Capture.Text();
}

// Forgetting the cached state (a plug-in event, a recovery) unbinds the GL program: the next draw
// makes the current program's GL program current again and draws with it.
TEST_F(DeviceDrawGLESTest, DrawAfterForgottenStateMakesTheProgramCurrentAgain)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    ASSERT_TRUE(CreateDevice(kGLES30)) << m_Capture.Text();
    GpuProgram* program = BindUnlitChecker();
    ASSERT_NE(nullptr, program);
    m_Scene.Draw(*m_Device);
    const GLuint name = static_cast<const GlslGpuProgramGLES*>(program)->GetGLProgram();
    ASSERT_EQ(name, m_Device->GetApi().GetCurrentProgram());

    m_Device->InvalidateState();
    recorder.Reset();
    m_Scene.Draw(*m_Device);
    EXPECT_EQ(1, recorder.Count("glUseProgram"));
    EXPECT_EQ(name, m_Device->GetApi().GetCurrentProgram());
    EXPECT_EQ(1, Draws(recorder));
}

// A draw repeated with nothing new, or with the same program, values, matrices and states given
// again (as the render loop gives them for every object), costs the draw alone: no program,
// vertex array, buffer, texture, uniform or switch is set again.
TEST_F(DeviceDrawGLESTest, ASecondIdenticalDrawIssuesOnlyTheDraw)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    ASSERT_TRUE(CreateDevice(kGLES30)) << m_Capture.Text();
    GpuProgram* program = BindUnlitChecker();
    ASSERT_NE(nullptr, program) << m_Capture.Text();
    const Matrix4x4f world = LitQuadSceneGLES::QuadWorld();
    m_Device->SetWorldMatrix(world);
    m_Scene.Draw(*m_Device);
    const Matrix4x4f view = m_Device->GetViewMatrix();
    const Matrix4x4f projection = m_Device->GetProjectionMatrix();
    GfxRasterState raster;
    raster.cullMode = 0;
    GfxBlendState blend;
    struct Case
    {
        const char* what;
        std::function<void()> again;
    };
    const Case cases[] = {
        {"nothing given again", [] {}},
        {"the same world matrix", [&] { m_Device->SetWorldMatrix(world); }},
        {"the same view and projection",
         [&]
         {
             m_Device->SetViewMatrix(view);
             m_Device->SetProjectionMatrix(projection);
             m_Device->UpdateViewProjectionMatrix();
             m_Device->SetWorldMatrix(world);
         }},
        {"the same raster and blend states",
         [&]
         {
             m_Device->SetRasterState(m_Device->CreateRasterState(raster));
             m_Device->SetBlendState(m_Device->CreateBlendState(blend));
         }},
        {"the same program and values", [&] { Bind(program, &m_Material); }},
    };
    // Each case twice: the first draw sends what the case changes, the second must find all of
    // it in place.
    for (const Case& c : cases)
    {
        c.again();
        m_Scene.Draw(*m_Device);
        c.again();
        recorder.Reset();
        m_Scene.Draw(*m_Device);
        const std::vector<std::string> calls = recorder.Calls();
        std::string text;
        for (const std::string& call : calls)
            text += call + " ";
        ASSERT_EQ(1u, calls.size()) << c.what << ": " << text;
        EXPECT_EQ(0u, calls[0].rfind("glDraw", 0)) << c.what << ": " << text;
    }
    // A new world matrix is the one thing written again.
    Matrix4x4f moved = world;
    moved.SetPosition(Vector3f(0.25f, 0.0f, 0.0f));
    m_Device->SetWorldMatrix(moved);
    recorder.Reset();
    m_Scene.Draw(*m_Device);
    EXPECT_EQ(1, recorder.Count("glUniformMatrix4fv") + recorder.Count("glUniform4fv"));
    EXPECT_EQ(2, recorder.TotalCount());
}

// A clear with the colour, depth and stencil of the one before costs the clear alone; a new
// value, or state forgotten, sets that value again.
TEST_F(DeviceDrawGLESTest, ClearValuesAreSetOnlyWhenTheyChange)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    ASSERT_TRUE(CreateDevice(kGLES30)) << m_Capture.Text();
    const ColorRGBAf blue(0.1f, 0.1f, 0.7f, 1.0f), red(0.8f, 0.1f, 0.1f, 1.0f);
    m_Device->Clear(kGfxClearAll, &blue, 1.0f, 0);
    struct Case
    {
        const char* what;
        std::function<void()> before;
        const ColorRGBAf* color;
        float depth;
        uint32_t stencil;
        int colors, depths, stencils;
    };
    const Case cases[] = {
        {"the same values", [] {}, &blue, 1.0f, 0, 0, 0, 0},
        {"another colour", [] {}, &red, 1.0f, 0, 1, 0, 0},
        {"another depth", [] {}, &red, 0.5f, 0, 0, 1, 0},
        {"another stencil", [] {}, &red, 0.5f, 3, 0, 0, 1},
        {"the same values after GL state changed behind the device",
         [&] { m_Device->InvalidateContextState(kCurrentContextGLES); }, &red, 0.5f, 3, 1, 1, 1},
        {"the same values once more", [] {}, &red, 0.5f, 3, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        c.before();
        recorder.Reset();
        m_Device->Clear(kGfxClearAll, c.color, c.depth, c.stencil);
        EXPECT_EQ(1, recorder.Count("glClear")) << c.what;
        EXPECT_EQ(c.colors, recorder.Count("glClearColor")) << c.what;
        EXPECT_EQ(c.depths, recorder.Count("glClearDepthf") + recorder.Count("glClearDepth")) << c.what;
        EXPECT_EQ(c.stencils, recorder.Count("glClearStencil")) << c.what;
    }
    std::vector<uint8_t> pixel(4);
    ASSERT_TRUE(m_Device->ReadPixelsRect(0, 0, 1, 1, pixel.data()));
    EXPECT_NEAR(204, pixel[0], 1) << "the last clear's colour";
    EXPECT_NEAR(26, pixel[2], 1);
}

// A scissor over the whole target clips nothing and costs no switch; a smaller one turns the test
// on and clips, and turning it off costs a switch only when it was on.
TEST_F(DeviceDrawGLESTest, TheScissorTestIsOnOnlyWhileItClips)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    ASSERT_TRUE(CreateDevice(kGLES30)) << m_Capture.Text();
    ClearUnitSquareView();
    const ColorRGBAf red(1.0f, 0.0f, 0.0f, 1.0f), blue(0.0f, 0.0f, 1.0f, 1.0f);
    struct Case
    {
        const char* what;
        Rectf scissor;
        const ColorRGBAf* color;
        int switches;
        bool clips;
    };
    const Case cases[] = {
        {"the whole target", Rectf(0.0f, 0.0f, 64.0f, 48.0f), &red, 0, false},
        {"more than the target", Rectf(-4.0f, -4.0f, 80.0f, 60.0f), &red, 0, false},
        {"its left half", Rectf(0.0f, 0.0f, 32.0f, 48.0f), &blue, 1, true},
    };
    for (const Case& c : cases)
    {
        recorder.Reset();
        m_Device->SetScissorRect(c.scissor);
        m_Device->Clear(kGfxClearColor, c.color, 1.0f, 0);
        EXPECT_EQ(c.switches, recorder.Count("glEnable")) << c.what;
        EXPECT_EQ(c.clips, m_Device->GetApi().IsEnabled(kCapScissorTest)) << c.what;
        EXPECT_TRUE(m_Device->IsScissorEnabled()) << c.what;
        recorder.Reset();
        m_Device->DisableScissor();
        EXPECT_EQ(c.switches, recorder.Count("glDisable")) << c.what;
        EXPECT_FALSE(m_Device->IsScissorEnabled()) << c.what;
    }
    uint8_t left[4] = {}, right[4] = {};
    ASSERT_TRUE(m_Device->ReadPixelsRect(10, 10, 11, 11, left));
    ASSERT_TRUE(m_Device->ReadPixelsRect(50, 10, 51, 11, right));
    EXPECT_EQ(255, left[2]) << "the left half cleared blue";
    EXPECT_EQ(0, left[0]);
    EXPECT_EQ(255, right[0]) << "the right half kept the whole target's red";
    EXPECT_EQ(0, right[2]);
}

// Indirect draws take their counts from a buffer programs can write, known by its compute ID.
TEST_F(DeviceDrawGLESTest, IndirectDrawsReadTheirArgumentsFromAComputeBuffer)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    ASSERT_TRUE(CreateDevice(kGLES32)) << m_Capture.Text();
    GpuProgram* program = BindUnlitChecker();
    ASSERT_NE(nullptr, program);
    // Indexed: count, instances, first index, base vertex, reserved; then plain: count,
    // instances, first vertex, reserved.
    const uint32_t arguments[9] = {6, 1, 0, 0, 0, 3, 1, 0, 0};
    GfxBufferDesc desc;
    desc.size = sizeof(arguments);
    desc.stride = 4;
    desc.target = kGfxBufferTargetCompute;
    GfxBuffer* buffer = m_Device->CreateBuffer(desc);
    ASSERT_NE(nullptr, buffer);
    m_Device->UpdateBuffer(buffer, arguments, 0);
    GLEntryPointsGLES& gl = m_Device->GetApi().gl;
    while (gl.glGetError() != GL_NO_ERROR)
    {
    }

    GfxBuffer* streams[1] = {m_Scene.vertices};
    recorder.Reset();
    m_Device->DrawBuffersIndirect(m_Scene.indices, 2, streams, nullptr, 1, m_Scene.declaration,
                                  buffer->GetComputeBufferID(), 0);
    m_Device->DrawNullGeometryIndirect(kPrimitiveTriangles, buffer->GetComputeBufferID(), 20);
    EXPECT_EQ(1, recorder.Count("glDrawElementsIndirect"));
    EXPECT_EQ(1, recorder.Count("glDrawArraysIndirect"));
    EXPECT_EQ(GLenum(GL_NO_ERROR), gl.glGetError());
    // The command kind was required for the indirect draws; the next plain draw needs the draw mask.
    EXPECT_EQ(MemoryBarriersGLES::kDrawMask, m_Device->GetMemoryBarriers().GetRequiredMask());
    const ComputeBufferID id = buffer->GetComputeBufferID();
    m_Device->DeleteBuffer(buffer);
    // A deleted buffer is no longer known: nothing is drawn.
    recorder.Reset();
    m_Device->DrawNullGeometryIndirect(kPrimitiveTriangles, id, 0);
    EXPECT_EQ(0, Draws(recorder));
}

TEST_F(DeviceDrawGLESTest, DrawsThatCannotHappenIssueNoGLDraw)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    ASSERT_TRUE(CreateDevice(kGLES32)) << m_Capture.Text();
    GpuProgram* program = BindUnlitChecker();
    ASSERT_NE(nullptr, program);
    GfxBuffer* streams[1] = {m_Scene.vertices};
    struct Case
    {
        const char* what;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"no vertex layout",
         [&] { m_Device->DrawBuffers(m_Scene.indices, 2, streams, nullptr, 1, &m_Scene.range, 1, nullptr); }},
        {"no ranges",
         [&] { m_Device->DrawBuffers(m_Scene.indices, 2, streams, nullptr, 1, nullptr, 0, m_Scene.declaration); }},
        {"unknown arguments buffer",
         [&] { m_Device->DrawBuffersIndirect(m_Scene.indices, 2, streams, nullptr, 1, m_Scene.declaration, 777, 0); }},
        {"null geometry from an unknown arguments buffer",
         [&] { m_Device->DrawNullGeometryIndirect(kPrimitiveTriangles, 777, 0); }},
        {"procedural indices without an index buffer",
         [&] { m_Device->DrawProceduralIndexed(kPrimitiveTriangles, nullptr, 6, 1, 0); }},
        {"too many vertex streams", [&]
         { m_Device->DrawBuffers(m_Scene.indices, 2, streams, nullptr, 9, &m_Scene.range, 1, m_Scene.declaration); }},
    };
    for (const Case& c : cases)
    {
        recorder.Reset();
        c.draw();
        EXPECT_EQ(0, Draws(recorder)) << c.what;
    }
    EXPECT_TRUE(m_Capture.Contains("OpenGL ES: a draw from 9 vertex streams")) << m_Capture.Text();
}

TEST_F(DeviceDrawGLESTest, StatisticsCountDrawsPrimitivesAndVertices)
{
    ASSERT_TRUE(CreateDevice(kGLES32)) << m_Capture.Text();
    GpuProgram* program = BindUnlitChecker();
    ASSERT_NE(nullptr, program);
    m_Device->GetFrameStats().Reset();
    DrawBuffersRange ranges[2] = {m_Scene.range, m_Scene.range};
    ranges[1].topology = kPrimitiveTriangleStrip;
    ranges[1].indexCount = 2;
    ranges[1].instanceCount = 3;
    GfxBuffer* streams[1] = {m_Scene.vertices};
    m_Device->DrawBuffers(m_Scene.indices, 2, streams, nullptr, 1, ranges, 2, m_Scene.declaration);
    m_Device->DrawNullGeometry(kPrimitiveTriangles, 6, 2);
    const GfxDeviceStats::DrawCounters& draws = m_Device->GetFrameStats().draws;
    EXPECT_EQ(3u, draws.drawCalls);
    EXPECT_EQ(2u, draws.batches);
    // 2 triangles, a two-index strip (nothing) three times, and 2 x 2 triangles.
    EXPECT_EQ(2u + 0u + 4u, draws.triangles);
    EXPECT_EQ(4u + 3u * 4u + 2u * 6u, draws.vertices);
}

// Without base-vertex draws the attributes are bound again at each new base vertex.
TEST_F(DeviceDrawGLESTest, BaseVerticesWithoutBaseVertexDrawsBindAttributesPerChange)
{
    struct Case
    {
        int level;
        std::vector<const char*> arguments;
        int binds;
        // Draws that pass a base vertex to GL (ranges at base vertex 0 draw plainly).
        int baseVertexDraws;
    };
    const Case cases[] = {
        {kGLES30, {"OpenGLESTests", "-no-extensions"}, 2, 0},
        {kGLES32, {"OpenGLESTests"}, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        DrawScopedArguments arguments(c.arguments);
        GLCallRecorder recorder(GLCallRecorder::kRealDriver);
        ASSERT_TRUE(CreateDevice(c.level)) << m_Capture.Text();
        EXPECT_EQ(c.binds == 1, GetGraphicsCaps().glesCaps.hasBaseVertexDraw);
        GpuProgram* program = MakeContentProgram("Standard.shader", "VERTEXLIT");
        ASSERT_NE(nullptr, program);
        const int attributes = 3; // position, normal, texture coordinate
        // Room for 104 vertices, so that every base vertex stays inside the buffer.
        std::vector<float> vertices(104 * 8, 0.0f);
        GfxBufferDesc desc;
        desc.size = vertices.size() * sizeof(float);
        desc.stride = LitQuadSceneGLES::kStride;
        GfxBuffer* buffer = m_Device->CreateBuffer(desc);
        m_Device->UpdateBuffer(buffer, vertices.data(), 0);
        ShaderPropertySheet material(kMemShader);
        MakeTexturedMaterialGLES(material, m_Scene.checker);
        Bind(program, &material);

        DrawBuffersRange ranges[3] = {m_Scene.range, m_Scene.range, m_Scene.range};
        ranges[2].baseVertex = 100;
        GfxBuffer* streams[1] = {buffer};
        recorder.Reset();
        m_Device->DrawBuffers(m_Scene.indices, 2, streams, nullptr, 1, ranges, 3, m_Scene.declaration);
        EXPECT_EQ(c.binds * attributes, recorder.Count("glVertexAttribPointer"));
        EXPECT_EQ(c.baseVertexDraws, recorder.Count("glDrawElementsBaseVertex") +
                                         recorder.Count("glDrawElementsBaseVertexEXT") +
                                         recorder.Count("glDrawElementsBaseVertexOES"));
        EXPECT_EQ(3, Draws(recorder));
        m_Device->DeleteBuffer(buffer);
        TearDown();
        SetUp();
    }
}

// With base-vertex draws the attributes are bound once for the same inputs; anything that touched
// them since (another layout or buffer, a change behind the draw code) binds them again.
TEST_F(DeviceDrawGLESTest, SameInputsBindAttributesOnceUntilSomethingTouchesThem)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    ASSERT_TRUE(CreateDevice(kGLES32)) << m_Capture.Text();
    ASSERT_TRUE(GetGraphicsCaps().glesCaps.hasBaseVertexDraw);
    GpuProgram* program = MakeContentProgram("Standard.shader", "VERTEXLIT");
    ASSERT_NE(nullptr, program);
    ShaderPropertySheet material(kMemShader);
    MakeTexturedMaterialGLES(material, m_Scene.checker);
    Bind(program, &material);
    m_Scene.Draw(*m_Device);

    struct Case
    {
        const char* what;
        std::function<void()> change;
        bool binds;
    };
    GfxBufferDesc desc;
    desc.size = 4 * LitQuadSceneGLES::kStride;
    desc.stride = LitQuadSceneGLES::kStride;
    GfxBuffer* other = m_Device->CreateBuffer(desc);
    std::vector<uint8_t> zeros(size_t(desc.size), 0);
    m_Device->UpdateBuffer(other, zeros.data(), 0);
    GfxBuffer* drawn = m_Scene.vertices;
    const Case cases[] = {
        {"the same draw again", [] {}, false},
        {"an attribute disabled behind the draw code", [&] { m_Device->GetApi().DisableVertexAttrib(1); }, true},
        {"the same draw after that", [] {}, false},
        {"another vertex buffer", [&] { drawn = other; }, true},
        {"back to the first", [&] { drawn = m_Scene.vertices; }, true},
        {"the call layer told GL changed behind it", [&] { m_Device->GetApi().InvalidateCache(); }, true},
    };
    for (const Case& c : cases)
    {
        c.change();
        recorder.Reset();
        GfxBuffer* streams[1] = {drawn};
        m_Device->DrawBuffers(m_Scene.indices, 2, streams, nullptr, 1, &m_Scene.range, 1, m_Scene.declaration);
        EXPECT_EQ(c.binds, recorder.Count("glVertexAttribPointer") > 0) << c.what;
        EXPECT_EQ(1, Draws(recorder)) << c.what;
    }
    m_Device->DeleteBuffer(other);
}

// One geometry drawn for several world matrices: each world reaches the program before its draw,
// a mirrored one flips the winding for its draw (with culling it still shows), and the device
// keeps the last world. A run of none or of missing matrices draws nothing.
TEST_F(DeviceDrawGLESTest, AGeometryDrawnForSeveralWorldsDrawsEachWithItsOwnMatrixAndWinding)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    ASSERT_TRUE(CreateDevice(kGLES30)) << m_Capture.Text();
    ClearUnitSquareView();
    ASSERT_NE(nullptr, BindUnlitChecker()) << m_Capture.Text();
    // Front faces culled: the quad winds counter-clockwise, a back face on this unflipped target,
    // so it shows; mirrored it winds the other way and shows only with the winding flipped.
    GfxRasterState culled;
    culled.cullMode = 1;
    m_Device->SetRasterState(m_Device->CreateRasterState(culled));
    // A first draw, out of sight behind the camera, writes the view's matrices.
    Matrix4x4f behind;
    behind.SetTranslate(Vector3f(0.0f, 0.0f, 500.0f));
    m_Device->SetWorldMatrix(behind);
    m_Scene.Draw(*m_Device);

    // The quad (-1..1) squeezed into the left, middle and right thirds of the target, the middle
    // one mirrored left to right; the right one leaves the top half free.
    Matrix4x4f worlds[3];
    const uint32_t types[3] = {0, kOddNegativeScaleTransform, 0};
    for (int i = 0; i < 3; ++i)
    {
        worlds[i].SetScale(Vector3f(i == 1 ? -1.0f / 6.0f : 1.0f / 6.0f, i == 2 ? 0.25f : 0.5f, 1.0f));
        worlds[i].SetPosition(Vector3f((1.0f + 2.0f * float(i)) / 6.0f, i == 2 ? 0.25f : 0.5f, 0.0f));
    }
    const Matrix4x4f* each[3] = {&worlds[0], &worlds[1], &worlds[2]};
    GfxBuffer* streams[1] = {m_Scene.vertices};
    const uint32_t drawsBefore = m_Device->GetFrameStats().draws.drawCalls;
    recorder.Reset();
    m_Device->DrawBuffersForWorlds(m_Scene.indices, 2, streams, nullptr, 1, m_Scene.range, m_Scene.declaration, each,
                                   types, 3);
    EXPECT_EQ(3, Draws(recorder));
    EXPECT_EQ(3, recorder.Count("glUniformMatrix4fv")) << "one world matrix before each draw";
    EXPECT_EQ(3u, m_Device->GetFrameStats().draws.drawCalls - drawsBefore);
    EXPECT_EQ(0, std::memcmp(m_Device->GetWorldMatrix().GetPtr(), worlds[2].GetPtr(), sizeof(Matrix4x4f)))
        << "the device keeps the last world";

    std::vector<uint8_t> pixels(64 * 48 * 4);
    ASSERT_TRUE(m_Device->ReadPixelsRect(0, 0, 64, 48, pixels.data())) << m_Capture.Text();
    auto covered = [&](int x, int y)
    {
        const uint8_t* p = pixels.data() + (size_t(y) * 64 + size_t(x)) * 4;
        return p[0] + p[1] + p[2] > 0;
    };
    EXPECT_TRUE(covered(10, 24)) << "the left quad";
    EXPECT_TRUE(covered(32, 24)) << "the mirrored middle quad drawn with its winding flipped";
    EXPECT_TRUE(covered(53, 12)) << "the right quad";
    EXPECT_FALSE(covered(53, 36)) << "the right quad's own matrix: the top half stays clear";

    recorder.Reset();
    m_Device->DrawBuffersForWorlds(m_Scene.indices, 2, streams, nullptr, 1, m_Scene.range, m_Scene.declaration, each,
                                   types, 0);
    m_Device->DrawBuffersForWorlds(m_Scene.indices, 2, streams, nullptr, 1, m_Scene.range, m_Scene.declaration, nullptr,
                                   types, 3);
    EXPECT_EQ(0, Draws(recorder));
}

// Immediate-mode geometry goes through the device's dynamic vertex buffer into DrawBuffers: a quad
// in vertex colours covering the left half of the target lands there, times the colour property.
TEST_F(DeviceDrawGLESTest, ImmediateQuadDrawsFromTheDynamicBuffer)
{
    ASSERT_TRUE(CreateDevice(kGLES30)) << m_Capture.Text();
    GpuProgram* program = MakeContentProgram("Internal-Colored.shader", "COLORED");
    ASSERT_NE(nullptr, program) << m_Capture.Text();
    ClearUnitSquareView();
    ShaderPropertySheet material(kMemShader);
    const float half[4] = {0.5f, 1.0f, 1.0f, 1.0f};
    material.SetVector(FastPropertyName::FromName("_Color").index, half, 0);
    Bind(program, &material);

    m_Device->ImmediateBegin(kPrimitiveQuads, (1u << kShaderChannelVertex) | (1u << kShaderChannelColor));
    m_Device->ImmediateColor(0.8f, 0.4f, 0.2f, 1.0f);
    m_Device->ImmediateVertex(0.0f, 0.0f, 0.0f);
    m_Device->ImmediateVertex(0.0f, 1.0f, 0.0f);
    m_Device->ImmediateVertex(0.5f, 1.0f, 0.0f);
    m_Device->ImmediateVertex(0.5f, 0.0f, 0.0f);
    m_Device->ImmediateEnd();

    std::vector<uint8_t> pixels(64 * 48 * 4);
    ASSERT_TRUE(m_Device->ReadPixelsRect(0, 0, 64, 48, pixels.data())) << m_Capture.Text();
    auto at = [&](int x, int y) { return pixels.data() + (size_t(y) * 64 + size_t(x)) * 4; };
    // 0.8 x 0.5, 0.4 and 0.2 (8-bit).
    EXPECT_NEAR(102, at(16, 24)[0], 2);
    EXPECT_NEAR(102, at(16, 24)[1], 2);
    EXPECT_NEAR(51, at(16, 24)[2], 2);
    EXPECT_EQ(0, at(48, 24)[0]) << "the right half stays clear";
    EXPECT_EQ(1u, m_Device->GetFrameStats().draws.drawCalls);
}

// On OpenGL ES every dynamic-buffer chunk starts at the buffer's front: two quads of one frame
// written there one after the other both land, each in its own colour.
TEST_F(DeviceDrawGLESTest, ChunksOfOneFrameAtTheBuffersFrontEachDrawTheirOwnVertices)
{
    ASSERT_TRUE(CreateDevice(kGLES30)) << m_Capture.Text();
    GpuProgram* program = MakeContentProgram("Internal-Colored.shader", "COLORED");
    ASSERT_NE(nullptr, program) << m_Capture.Text();
    ClearUnitSquareView();
    ShaderPropertySheet material(kMemShader);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    material.SetVector(FastPropertyName::FromName("_Color").index, white, 0);
    Bind(program, &material);

    const struct
    {
        float left, right, r, g, b;
    } quads[] = {{0.0f, 0.5f, 1.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 0.0f, 0.0f, 1.0f}};
    for (const auto& q : quads)
    {
        m_Device->ImmediateBegin(kPrimitiveQuads, (1u << kShaderChannelVertex) | (1u << kShaderChannelColor));
        m_Device->ImmediateColor(q.r, q.g, q.b, 1.0f);
        m_Device->ImmediateVertex(q.left, 0.0f, 0.0f);
        m_Device->ImmediateVertex(q.left, 1.0f, 0.0f);
        m_Device->ImmediateVertex(q.right, 1.0f, 0.0f);
        m_Device->ImmediateVertex(q.right, 0.0f, 0.0f);
        m_Device->ImmediateEnd();
        EXPECT_EQ(0u, m_Device->GetDynamicVBO().GetLastChunk().vertexOffset) << "every chunk at the front";
    }

    std::vector<uint8_t> pixels(64 * 48 * 4);
    ASSERT_TRUE(m_Device->ReadPixelsRect(0, 0, 64, 48, pixels.data())) << m_Capture.Text();
    auto at = [&](int x, int y) { return pixels.data() + (size_t(y) * 64 + size_t(x)) * 4; };
    EXPECT_EQ(255, at(16, 24)[0]);
    EXPECT_EQ(0, at(16, 24)[2]) << "the first quad keeps its own vertices";
    EXPECT_EQ(0, at(48, 24)[0]);
    EXPECT_EQ(255, at(48, 24)[2]);
    EXPECT_EQ(2u, m_Device->GetFrameStats().draws.drawCalls);
}

// The driver's answers for the batched draw below: an Adreno renderer with a 16384-byte uniform
// block limit, the rest from Mesa.
const GLubyte* AdrenoGetStringGLES(GLenum name)
{
    static const auto real = reinterpret_cast<PFNGLGETSTRINGPROC>(dlsym(RTLD_DEFAULT, "glGetString"));
    return name == GL_RENDERER ? reinterpret_cast<const GLubyte*>("Adreno (TM) 640") : real(name);
}
void AdrenoGetIntegervGLES(GLenum name, GLint* value)
{
    static const auto real = reinterpret_cast<PFNGLGETINTEGERVPROC>(dlsym(RTLD_DEFAULT, "glGetIntegerv"));
    real(name, value);
    if (name == GL_MAX_UNIFORM_BLOCK_SIZE)
        *value = 16384;
}

// A batched draw's per-instance arrays are drawn in chunks that fit one uniform block and, on
// Adreno, at most 128 instances: 300 instances of 64 bytes under a 16384-byte block limit draw as
// 128, 128 and 44, each chunk bound as a range of one buffer.
TEST_F(DeviceDrawGLESTest, BatchedInstanceArraysDrawInChunksOfTheBlockAndBatchLimits)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    recorder.SetStubFunction("glGetString", reinterpret_cast<void*>(&AdrenoGetStringGLES));
    recorder.SetStubFunction("glGetIntegerv", reinterpret_cast<void*>(&AdrenoGetIntegervGLES));
    ASSERT_TRUE(CreateDevice(kGLES32)) << m_Capture.Text();
    const GraphicsCapsGLES& caps = GetGraphicsCaps().glesCaps;
    ASSERT_TRUE(caps.isAdreno);
    ASSERT_EQ(128, caps.batchArrayLimit);
    ASSERT_EQ(16384, caps.maxUniformBlockSize);
    GpuProgram* program = BindUnlitChecker();
    ASSERT_NE(nullptr, program);

    std::vector<uint8_t> instances(300 * 64, 7);
    std::vector<uint8_t> constants(2 * 48, 3);
    BatchGeometryGLES mesh;
    mesh.indexBuffer = m_Scene.indices;
    mesh.vertexBuffer = m_Scene.vertices;
    mesh.declaration = m_Scene.declaration;
    mesh.range = m_Scene.range;
    mesh.arrayCount = 300;
    mesh.arrayElementSize = 64;
    mesh.arrayData = instances.data();
    BatchGeometryGLES plain = mesh;
    plain.arrayCount = 0;
    BatchItemGLES items[2];
    items[0].geometry = &mesh;
    items[1].geometry = &plain;
    items[1].flags = BatchItemGLES::kFlipped;
    BatchDrawGLES batch;
    batch.items = items;
    batch.itemCount = 2;
    batch.constants = constants.data();
    batch.constantSize = 48;
    batch.itemConstantBinding = BatchDrawGLES::MakeBinding(2);
    batch.instanceArrayBinding = BatchDrawGLES::MakeBinding(1);

    m_Device->GetFrameStats().Reset();
    recorder.Reset();
    m_Device->DrawBuffersBatched(batch);
    const GfxDeviceStats::DrawCounters& draws = m_Device->GetFrameStats().draws;
    EXPECT_EQ(3u, draws.drawCalls) << "the item without an array draws nothing of its own";
    EXPECT_EQ(300u * m_Scene.range.vertexCount, draws.vertices);
    EXPECT_EQ(3, recorder.Count("glDrawElementsInstanced"));
    // Two item-constant ranges and three chunk ranges.
    EXPECT_EQ(5, recorder.Count("glBindBufferRange"));
    EXPECT_FALSE(m_Capture.Contains("do not fit a uniform block")) << m_Capture.Text();

    // Without instance arrays each item draws its range once.
    batch.instanceArrayBinding = 0;
    m_Device->GetFrameStats().Reset();
    recorder.Reset();
    m_Device->DrawBuffersBatched(batch);
    EXPECT_EQ(2u, m_Device->GetFrameStats().draws.drawCalls);
    EXPECT_EQ(0, recorder.Count("glDrawElementsInstanced"));
}

// A texture a draw wrote as an image costs one texture-fetch barrier before the next draw that
// samples it, and none after.
TEST_F(DeviceDrawGLESTest, TextureWrittenAsAnImageCostsOneFetchBarrierBeforeTheNextDraw)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    ASSERT_TRUE(CreateDevice(kGLES32)) << m_Capture.Text();
    ASSERT_GT(GetGraphicsCaps().maxRandomWriteTargets, 0);
    GpuProgram* program = MakeContentProgram("Unlit.shader", "UNLIT");
    ASSERT_NE(nullptr, program);
    const TextureID target = m_Device->CreateDeviceTextureID();
    const uint8_t pixels[16] = {};
    m_Device->UploadTexture2D(target, 2, pixels, sizeof(pixels), 2, 2, kFormatRGBA8_UNorm, 1, 0);
    ShaderPropertySheet plain(kMemShader);
    MakeTexturedMaterialGLES(plain, m_Scene.checker);
    Bind(program, &plain);

    // The writing draw.
    m_Device->GetRandomWriteTargets().SetTexture(1, target);
    m_Scene.Draw(*m_Device);
    m_Device->GetRandomWriteTargets().Clear();
    const uint64_t fetchBefore = m_Device->GetMemoryBarriers().GetLastBarrierTime(GL_TEXTURE_FETCH_BARRIER_BIT);

    ShaderPropertySheet sampling(kMemShader);
    MakeTexturedMaterialGLES(sampling, target);
    recorder.Reset();
    Bind(program, &sampling);
    m_Scene.Draw(*m_Device);
    EXPECT_EQ(1, recorder.Count("glMemoryBarrier"));
    EXPECT_GT(m_Device->GetMemoryBarriers().GetLastBarrierTime(GL_TEXTURE_FETCH_BARRIER_BIT), fetchBefore);
    EXPECT_EQ(0u, m_Device->GetMemoryBarriers().GetPending());

    recorder.Reset();
    Bind(program, &sampling);
    m_Scene.Draw(*m_Device);
    EXPECT_EQ(0, recorder.Count("glMemoryBarrier"));
    m_Device->DeleteTexture(target);
}
} // namespace
