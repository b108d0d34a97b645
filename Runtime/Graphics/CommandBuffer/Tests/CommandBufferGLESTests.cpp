// A command buffer run on the OpenGL ES device: it draws into a temporary render texture (a clear,
// a scissored clear), blits that into a second temporary and from there into a listed render
// texture, clears a corner of the copy through a viewport, and releases the temporaries. The copy's pixels match a golden picture,
// and the device is back in the state it was in before the buffer ran. An instanced mesh draw
// places and colours three quads from its block's per-instance arrays in one draw.
#include <gtest/gtest.h>
#include "Runtime/Graphics/CommandBuffer/Tests/CommandBufferTestTarget.h"
#include <string>
#include <vector>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferExecution.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/DirectDeviceGLES.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LinkedPassShaderGLES.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// The directory is cut out of __FILE__, so the pictures are looked up beside this source file. If
// the path holds no slash, find_last_of gives npos, npos + 1 wraps to 0, and the result is the
// relative "Golden/" plus the name.
std::string CommandBufferGoldenPath(const char* name)
{
    const std::string source = __FILE__;
    return source.substr(0, source.find_last_of('/') + 1) + "Golden/" + name;
}

TEST(CommandBufferGLES, ABufferThatDrawsThroughATemporaryTargetMatchesItsGoldenImage)
{
    StartObjectModelForTests();
    // Copied by value before the device is installed, so the last line of the test can put the
    // whole structure back for the tests that follow.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    LogCapture capture;
    GfxDevice* device = InstallDirectGfxDeviceGLES();
    ASSERT_NE(nullptr, device) << capture.Text();
    // The test runs with a render buffer manager of its own, made once the device is in place.
    // This flag remembers whether one existed, so that teardown creates a new one only in that
    // case.
    const bool hadPool = GetRenderBufferManagerPtr() != nullptr;
    CleanupRenderBufferManager();
    ASSERT_TRUE(InitializeRenderBufferManager());
    ASSERT_NE(0, GetGraphicsCaps().copyTextureSupport);
    {
        constexpr int kSize = 64;
        RenderTexture* copy = MakeCommandBufferTarget(kSize);
        RenderTexture* camera = MakeCommandBufferTarget(kSize);
        // A temporary is known by the index of its property name. The same integer has to be used
        // in GetTemporaryRT, TemporaryTarget and ReleaseTemporaryRT for them to mean one texture.
        const int32_t temp = FastPropertyName::FromName("_CommandBufferTemp").index;
        const int32_t second = FastPropertyName::FromName("_CommandBufferSecond").index;
        RenderTextureDesc desc;
        desc.width = desc.height = kSize;
        desc.depthFormat = 0;
        desc.flags = 0;

        // From here to SetGlobalDepthBias the calls are only recorded. Nothing reaches the device
        // until ExecuteCommandBuffer, which is why the recording can stand before BeginFrame.
        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Picture");
        // A listed target is addressed by its position in the buffer's own list, not by its
        // instance ID, so the returned index must be kept for ListedTarget.
        const int32_t copyIndex = buffer->AddRenderTexture(copy->GetInstanceID());
        buffer->GetTemporaryRT(temp, desc, 0);
        buffer->SetRenderTarget(RenderingCommandBuffer::TemporaryTarget(temp));
        buffer->ClearRenderTarget(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        // The rectangle is smaller than the 64 by 64 target, so blue from the first clear has to
        // survive around the yellow. Were the scissor ignored, the picture would lose its blue
        // altogether.
        buffer->EnableScissor(16, 8, 40, 24);
        buffer->ClearRenderTarget(kGfxClearColor, ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
        // Ended here so that the scissor does not carry over into the blits and the viewport clear
        // recorded below.
        buffer->DisableScissor();
        // Blitted into a second temporary, and from there into the listed texture.
        buffer->GetTemporaryRT(second, desc, 0);
        buffer->Blit(RenderingCommandBuffer::TemporaryTarget(temp), RenderingCommandBuffer::TemporaryTarget(second));
        buffer->Blit(RenderingCommandBuffer::TemporaryTarget(second), RenderingCommandBuffer::ListedTarget(copyIndex));
        buffer->SetRenderTarget(RenderingCommandBuffer::ListedTarget(copyIndex));
        // The viewport spans y 40 to 64, up to the target's edge. An OpenGL ES clear ignores the
        // viewport by itself, so the red stays in this corner only if the clear is confined in
        // some other way; the golden picture checks that.
        buffer->SetViewport(0, 40, 24, 24);
        buffer->ClearRenderTarget(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        buffer->ReleaseTemporaryRT(temp);
        buffer->ReleaseTemporaryRT(second);
        // Left set on purpose as the last command: the buffer never resets it, so the zero bias
        // and slope expected after execution show that the executor restored them.
        buffer->SetGlobalDepthBias(3.0f, 4.0f);

        device->BeginFrame();
        // The camera target is active before execution, which makes it the one that must be active
        // again afterwards. The buffer itself never names it.
        RenderTexture::SetActive(camera);
        ShaderPassContext context;
        GraphicsHelper::Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0, context);
        ExecuteCommandBuffer(*buffer, context, 0, RenderingCommandBuffer::kGraphicsQueue);

        // The state from before the buffer: its target, no scissor, no depth bias.
        EXPECT_EQ(RenderTexture::GetActive(), camera);
        EXPECT_FALSE(device->IsScissorEnabled());
        // Starting from -1 means that a GetDepthBias which wrote nothing would fail the
        // comparisons with 0 instead of passing by accident.
        float bias = -1.0f, slope = -1.0f;
        device->GetDepthBias(bias, slope);
        EXPECT_EQ(0.0f, bias);
        EXPECT_EQ(0.0f, slope);
        EXPECT_FALSE(capture.Contains("not executed")) << capture.Text();

        // ReadPixels takes no texture, so the one to be read has to be made active first.
        RenderTexture::SetActive(copy);
        std::vector<uint8_t> pixels(kSize * kSize * 4, 0);
        ASSERT_TRUE(device->ReadPixels(pixels.data(), 0, 0, kSize, kSize, 0, 0)) << capture.Text();
        EXPECT_TRUE(MatchesGoldenImage(CommandBufferGoldenPath("CommandBufferTemporaryCopy.png"), pixels.data(), kSize,
                                       kSize, 1));
        // The camera's own target kept its clear.
        RenderTexture::SetActive(camera);
        // The vector starts as zeros, so the black channels alone would prove little; the expected
        // alpha of 255 can only come from a pixel that was really read.
        std::vector<uint8_t> cameraPixels(4, 0);
        ASSERT_TRUE(device->ReadPixels(cameraPixels.data(), 32, 32, 1, 1, 0, 0));
        EXPECT_EQ(cameraPixels, (std::vector<uint8_t>{0, 0, 0, 255}));
        // Deactivated before the textures are destroyed below, so that no destroyed texture is
        // left as the active one.
        RenderTexture::SetActive(nullptr);
        device->EndFrame();
        buffer->Release();
        DestroySingleObject(copy);
        DestroySingleObject(camera);
    }
    // The test's own pool is removed while the device that it was created under still exists.
    CleanupRenderBufferManager();
    if (hadPool)
        InitializeRenderBufferManager();
    DestroyGfxDevice();
    GetGraphicsCaps() = savedCaps;
}

// One pass whose "INSTANCING_ON" vertex program reads each instance's object matrix and "_Color"
// from the instancing block; opaque, no depth test or write, both faces drawn.
const char kCommandBufferInstancedText[] =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n"
    "#ifndef TEVRA_RUNTIME_INSTANCING_ARRAY_SIZE\n#define TEVRA_RUNTIME_INSTANCING_ARRAY_SIZE 2\n#endif\n"
    "uniform mat4 tevra_MatrixVP;\nuniform float tevra_BaseInstanceID;\n"
    "struct TevraInstanceData { mat4 tevra_ObjectToWorldArray; vec4 _Color; };\n"
    "layout(std140) uniform TevraInstancingProps {\n"
    "    TevraInstanceData TevraInstancingPropsArray[TEVRA_RUNTIME_INSTANCING_ARRAY_SIZE];\n};\n"
    "#ifdef VERTEX\nin vec4 in_POSITION0;\nout vec4 vs_COLOR0;\nvoid main()\n{\n"
    "    int i = int(tevra_BaseInstanceID) + gl_InstanceID;\n"
    "    vs_COLOR0 = TevraInstancingPropsArray[i]._Color;\n"
    "    gl_Position = tevra_MatrixVP * (TevraInstancingPropsArray[i].tevra_ObjectToWorldArray *\n"
    "                                    vec4(in_POSITION0.xyz, 1.0));\n}\n#endif\n"
    "#ifdef FRAGMENT\nin vec4 vs_COLOR0;\nlayout(location = 0) out vec4 SV_Target0;\n"
    "void main()\n{\n    SV_Target0 = vs_COLOR0;\n}\n#endif\n";

// The program type of OpenGL ES 3 program texts.
constexpr int kCommandBufferGLES3ProgramType = 4;

// Builds a shader of one pass by hand. The text falls back to an array of 2 when its size macro is
// undefined, so drawing three instances at once relies on a larger size being defined for it.
Shader* MakeCommandBufferInstancedShader()
{
    ShaderKeywordSet keywords;
    keywords.Enable(kInstancingOnKeyword);
    LinkedPassStateGLES state;
    state.zTest = 8;
    state.zWrite = 0;
    ShaderPass* pass = MakeLinkedPassGLES("Test/Instanced", kCommandBufferInstancedText, kCommandBufferGLES3ProgramType,
                                          1 << kShaderChannelVertex, state, keywords);
    // The pass is not loaded from an asset, so the mark that it has an instancing variant is set
    // here, to agree with the keyword it was linked with.
    pass->m_HasInstancingVariant = true;
    return MakeLinkedPassShaderGLES("Test/Instanced", {pass});
}

// Two things are checked together: the draw call counter, which tells one instanced draw from
// three separate ones, and the picture, which shows that each instance got its own matrix and
// colour.
TEST(CommandBufferGLES, AnInstancedMeshDrawOfThreeQuadsMatchesItsGoldenImage)
{
    StartObjectModelForTests();
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    LogCapture capture;
    GfxDevice* device = InstallDirectGfxDeviceGLES();
    ASSERT_NE(nullptr, device) << capture.Text();
    ASSERT_TRUE(IsInstancingSupported());
    {
        constexpr int kSize = 64;
        Shader* shader = MakeCommandBufferInstancedShader();
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetEnableInstancingVariants(true);
        Mesh* quad = CreateObjectFromCode<Mesh>(kMemMesh);
        // With the identity view and the -1 to 1 projection below, one unit is 32 pixels. The red
        // quad, centred at -0.6, spans -0.8 to -0.4, which is about pixel 6.4 to 19.2 on both
        // axes.
        const Vector3f corners[] = {{-0.2f, -0.2f, 0}, {0.2f, -0.2f, 0}, {0.2f, 0.2f, 0}, {-0.2f, 0.2f, 0}};
        quad->SetVertices(corners, 4);
        quad->SetSubMeshCount(1, false);
        // Two triangles that share the diagonal from corner 0 to corner 2.
        const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(quad->SetIndices(indices, 6, 0, kMeshTopologyTriangles, 0, 0));
        RenderTexture* target = MakeCommandBufferTarget(kSize);

        // Red bottom left, green in the middle, blue top right and smaller.
        Matrix4x4f matrices[3];
        const Vector4f colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        matrices[0].SetTranslate(Vector3f(-0.6f, -0.6f, 0.0f));
        matrices[1].SetTranslate(Vector3f(0.0f, 0.0f, 0.0f));
        // Scaled about its own centre first and then placed, so the centre lands at 0.6 and the
        // quad spans 0.5 to 0.7, half as wide as the others.
        matrices[2].SetScale(Vector3f(0.5f, 0.5f, 1.0f));
        matrices[2].SetPosition(Vector3f(0.6f, 0.6f, 0.0f));
        ShaderPropertySheet* block = ShaderPropertySheet::Create(kMemShader);
        // The property names must equal the member names of TevraInstanceData in the shader text.
        // DrawMeshInstanced is given no instance count, so the 3 elements in these arrays are what
        // makes it three quads.
        block->SetArrayProperty(FastPropertyName::FromName("tevra_ObjectToWorldArray").index, kShaderPropMatrix,
                                matrices, 3);
        block->SetArrayProperty(FastPropertyName::FromName("_Color").index, kShaderPropVector, colors, 3);

        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Instanced picture");
        const int32_t targetIndex = buffer->AddRenderTexture(target->GetInstanceID());
        buffer->SetRenderTarget(RenderingCommandBuffer::ListedTarget(targetIndex));
        buffer->ClearRenderTarget(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        Matrix4x4f view, projection;
        view.SetIdentity();
        projection.SetOrtho(-1, 1, -1, 1, -1, 1);
        buffer->SetViewProjectionMatrices(view, projection);
        buffer->DrawMeshInstanced(quad->GetInstanceID(), 0, material->GetInstanceID(), 0, block);

        device->BeginFrame();
        ShaderPassContext context;
        // The counter is read just before execution and compared as a difference, so draws already
        // counted in the frame do not matter. The clear in the buffer must not count as a draw
        // either.
        const uint32_t drawsBefore = device->GetFrameStats().draws.drawCalls;
        ExecuteCommandBuffer(*buffer, context, 0, RenderingCommandBuffer::kGraphicsQueue);
        EXPECT_EQ(1u, device->GetFrameStats().draws.drawCalls - drawsBefore) << "one instanced draw";
        EXPECT_FALSE(capture.Contains("not executed")) << capture.Text();
        // Shader text is compiled by the driver at run time; a captured message that mentions GLSL
        // fails the test even if something was drawn.
        EXPECT_FALSE(capture.Contains("GLSL")) << capture.Text();

        RenderTexture::SetActive(target);
        std::vector<uint8_t> pixels(kSize * kSize * 4, 0);
        ASSERT_TRUE(device->ReadPixels(pixels.data(), 0, 0, kSize, kSize, 0, 0)) << capture.Text();
        EXPECT_TRUE(MatchesGoldenImage(CommandBufferGoldenPath("CommandBufferInstancedQuads.png"), pixels.data(),
                                       kSize, kSize, 2));
        RenderTexture::SetActive(nullptr);
        device->EndFrame();
        buffer->Release();
        // This drops the reference from Create, which belongs to the test and is separate from
        // whatever the buffer held.
        block->Release();
        DestroySingleObject(target);
        DestroySingleObject(quad);
        // The material goes before the shader it was created from.
        DestroySingleObject(material);
        DestroySingleObject(shader);
    }
    DestroyGfxDevice();
    GetGraphicsCaps() = savedCaps;
}
} // namespace
