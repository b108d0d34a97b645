// A command buffer run on the OpenGL ES device that draws a mesh and blits: a temporary target is
// cleared, a vertex-coloured triangle mesh is drawn into it with the content's coloured shader
// (material colour halving green) under the buffer's own orthographic matrices, and the result is
// blitted into a second temporary and from there into a listed render texture. Its pixels match
// a golden picture, and the device's target, matrices, scissor and depth bias are back as they
// were before the buffer ran.
#include <gtest/gtest.h>
#include "Runtime/Graphics/CommandBuffer/Tests/CommandBufferTestTarget.h"
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferExecution.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/DirectDeviceGLES.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LinkedPassShaderGLES.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
std::string CommandBufferMeshGoldenPath()
{
    const std::string source = __FILE__;
    return source.substr(0, source.rfind("DataBuilder/Tests/OpenGLES/")) +
           "Runtime/Graphics/CommandBuffer/Tests/Golden/CommandBufferBlitAndMesh.png";
}

// The coloured pass as a build makes it (the linked text in the vertex program, a fragment program
// without code), opaque, without depth test or write, both faces drawn, in a shader of its own.
Shader* MakeCommandBufferColoredShader(const std::string& text)
{
    LinkedPassStateGLES state;
    state.zTest = 8;
    state.zWrite = 0;
    ShaderPass* pass = MakeLinkedPassGLES("Hidden/Internal-Colored", text, kShaderProgramTypeGLES3,
                                          (1 << kShaderChannelVertex) | (1 << kShaderChannelColor), state);
    return MakeLinkedPassShaderGLES("Hidden/Internal-Colored", {pass});
}

// Two triangles: a red-to-white one on the left and a blue-green one on the right.
Mesh* MakeCommandBufferTriangles()
{
    Mesh* mesh = CreateObjectFromCode<Mesh>(kMemMesh);
    const Vector3f positions[] = {{-0.9f, -0.9f, 0}, {-0.1f, -0.9f, 0}, {-0.5f, 0.6f, 0},
                                  {0.1f, -0.5f, 0},  {0.9f, -0.5f, 0},  {0.5f, 0.9f, 0}};
    const ColorRGBAf colors[] = {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 1, 1}, {0, 1, 1, 1}, {0, 1, 0, 1}};
    mesh->SetVertices(positions, 6);
    mesh->SetColors(colors, 6);
    mesh->SetSubMeshCount(1, false);
    const uint32_t indices[] = {0, 1, 2, 3, 4, 5};
    EXPECT_TRUE(mesh->SetIndices(indices, 6, 0, kMeshTopologyTriangles, 0, 0));
    return mesh;
}

TEST(CommandBufferMeshGLES, ABufferThatBlitsAndDrawsAMeshMatchesItsGoldenImage)
{
    StartObjectModelForTests();
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    LogCapture capture;
    std::string text;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, text));
    GfxDevice* device = InstallDirectGfxDeviceGLES();
    ASSERT_NE(nullptr, device) << capture.Text();
    const bool hadPool = GetRenderBufferManagerPtr() != nullptr;
    CleanupRenderBufferManager();
    ASSERT_TRUE(InitializeRenderBufferManager());
    ASSERT_NE(0, GetGraphicsCaps().copyTextureSupport);
    {
        constexpr int kSize = 64;
        Shader* shader = MakeCommandBufferColoredShader(text);
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetColor(FastPropertyName::FromName("_Color"), ColorRGBAf(1.0f, 0.5f, 1.0f, 1.0f));
        Mesh* mesh = MakeCommandBufferTriangles();
        RenderTexture* copy = MakeCommandBufferTarget(kSize);
        RenderTexture* camera = MakeCommandBufferTarget(kSize);
        const int32_t first = FastPropertyName::FromName("_CommandBufferMeshFirst").index;
        const int32_t second = FastPropertyName::FromName("_CommandBufferMeshSecond").index;
        RenderTextureDesc desc;
        desc.width = desc.height = kSize;
        desc.depthFormat = 0;
        desc.flags = 0;

        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Mesh picture");
        const int32_t copyIndex = buffer->AddRenderTexture(copy->GetInstanceID());
        buffer->GetTemporaryRT(first, desc, 0);
        buffer->SetRenderTarget(RenderingCommandBuffer::TemporaryTarget(first));
        buffer->ClearRenderTarget(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.25f, 1.0f), 1.0f, 0);
        Matrix4x4f view, projection;
        view.SetIdentity();
        projection.SetOrtho(-1, 1, -1, 1, -1, 1);
        buffer->SetViewProjectionMatrices(view, projection);
        Matrix4x4f placement;
        placement.SetTranslate(Vector3f(0.0f, 0.05f, 0.0f));
        buffer->DrawMesh(mesh->GetInstanceID(), placement, material->GetInstanceID(), 0, -1, nullptr);
        // Blitted into a second temporary, and from there into the listed texture.
        buffer->GetTemporaryRT(second, desc, 0);
        buffer->Blit(RenderingCommandBuffer::TemporaryTarget(first), RenderingCommandBuffer::TemporaryTarget(second));
        buffer->Blit(RenderingCommandBuffer::TemporaryTarget(second), RenderingCommandBuffer::ListedTarget(copyIndex));
        buffer->ReleaseTemporaryRT(first);
        buffer->ReleaseTemporaryRT(second);

        device->BeginFrame();
        RenderTexture::SetActive(camera);
        ShaderPassContext context;
        GraphicsHelper::Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0, context);
        Matrix4x4f cameraProjection, cameraView, world;
        cameraProjection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        cameraView.SetTranslate(Vector3f(0.0f, 0.0f, -5.0f));
        world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
        device->SetProjectionMatrix(cameraProjection);
        device->SetViewMatrix(cameraView);
        device->SetWorldMatrix(world);
        ExecuteCommandBuffer(*buffer, context, 0, RenderingCommandBuffer::kGraphicsQueue);

        // The state from before the buffer: its target and matrices, no scissor, no depth bias.
        EXPECT_EQ(RenderTexture::GetActive(), camera);
        EXPECT_FALSE(device->IsScissorEnabled());
        float bias = -1.0f, slope = -1.0f;
        device->GetDepthBias(bias, slope);
        EXPECT_EQ(0.0f, bias);
        EXPECT_EQ(0.0f, slope);
        EXPECT_TRUE(CompareApproximately(device->GetProjectionMatrix(), cameraProjection, 1e-6f));
        EXPECT_TRUE(CompareApproximately(device->GetViewMatrix(), cameraView, 1e-6f));
        EXPECT_TRUE(CompareApproximately(device->GetWorldMatrix(), world, 1e-6f));
        EXPECT_FALSE(capture.Contains("not executed")) << capture.Text();
        EXPECT_FALSE(capture.Contains("GLSL")) << capture.Text();

        RenderTexture::SetActive(copy);
        std::vector<uint8_t> pixels(kSize * kSize * 4, 0);
        ASSERT_TRUE(device->ReadPixels(pixels.data(), 0, 0, kSize, kSize, 0, 0)) << capture.Text();
        EXPECT_TRUE(MatchesGoldenImage(CommandBufferMeshGoldenPath(), pixels.data(), kSize, kSize, 2));
        // The camera's own target kept its clear.
        RenderTexture::SetActive(camera);
        std::vector<uint8_t> cameraPixels(4, 0);
        ASSERT_TRUE(device->ReadPixels(cameraPixels.data(), 16, 32, 1, 1, 0, 0));
        EXPECT_EQ(cameraPixels, (std::vector<uint8_t>{0, 0, 0, 255}));
        RenderTexture::SetActive(nullptr);
        device->EndFrame();
        buffer->Release();
        DestroySingleObject(copy);
        DestroySingleObject(camera);
        DestroySingleObject(mesh);
        DestroySingleObject(material);
        DestroySingleObject(shader);
    }
    CleanupRenderBufferManager();
    if (hadPool)
        InitializeRenderBufferManager();
    DestroyGfxDevice();
    GetGraphicsCaps() = savedCaps;
}
} // namespace
