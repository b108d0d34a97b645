// A command buffer run on the OpenGL ES device: it draws into a temporary render texture (a clear,
// a scissored clear), blits that into a second temporary and from there into a listed render
// texture, clears a corner of the copy through a viewport, and releases the temporaries. The copy's pixels match a golden picture,
// and the device is back in the state it was in before the buffer ran.
#include <gtest/gtest.h>
#include "Runtime/Graphics/CommandBuffer/Tests/CommandBufferTestTarget.h"
#include <string>
#include <vector>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferExecution.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderBufferPool.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
std::string CommandBufferGoldenPath(const char* name)
{
    const std::string source = __FILE__;
    return source.substr(0, source.find_last_of('/') + 1) + "Golden/" + name;
}

TEST(CommandBufferGLES, ABufferThatDrawsThroughATemporaryTargetMatchesItsGoldenImage)
{
    StartObjectModelForTests();
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    LogCapture capture;
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
    ASSERT_NE(nullptr, device) << capture.Text();
    InstallGfxDevice(*device);
    const bool hadPool = GetRenderBufferManagerPtr() != nullptr;
    CleanupRenderBufferManager();
    ASSERT_TRUE(InitializeRenderBufferManager());
    ASSERT_NE(0, GetGraphicsCaps().copyTextureSupport);
    {
        constexpr int kSize = 64;
        RenderTexture* copy = MakeCommandBufferTarget(kSize);
        RenderTexture* camera = MakeCommandBufferTarget(kSize);
        const int32_t temp = FastPropertyName::FromName("_CommandBufferTemp").index;
        const int32_t second = FastPropertyName::FromName("_CommandBufferSecond").index;
        RenderTextureDesc desc;
        desc.width = desc.height = kSize;
        desc.depthFormat = 0;
        desc.flags = 0;

        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Picture");
        const int32_t copyIndex = buffer->AddRenderTexture(copy->GetInstanceID());
        buffer->GetTemporaryRT(temp, desc, 0);
        buffer->SetRenderTarget(RenderingCommandBuffer::TemporaryTarget(temp));
        buffer->ClearRenderTarget(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        buffer->EnableScissor(16, 8, 40, 24);
        buffer->ClearRenderTarget(kGfxClearColor, ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
        buffer->DisableScissor();
        // Blitted into a second temporary, and from there into the listed texture.
        buffer->GetTemporaryRT(second, desc, 0);
        buffer->Blit(RenderingCommandBuffer::TemporaryTarget(temp), RenderingCommandBuffer::TemporaryTarget(second));
        buffer->Blit(RenderingCommandBuffer::TemporaryTarget(second), RenderingCommandBuffer::ListedTarget(copyIndex));
        buffer->SetRenderTarget(RenderingCommandBuffer::ListedTarget(copyIndex));
        buffer->SetViewport(0, 40, 24, 24);
        buffer->ClearRenderTarget(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        buffer->ReleaseTemporaryRT(temp);
        buffer->ReleaseTemporaryRT(second);
        buffer->SetGlobalDepthBias(3.0f, 4.0f);

        device->BeginFrame();
        RenderTexture::SetActive(camera);
        ShaderPassContext context;
        GraphicsHelper::Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0, context);
        ExecuteCommandBuffer(*buffer, context, 0, RenderingCommandBuffer::kGraphicsQueue);

        // The state from before the buffer: its target, no scissor, no depth bias.
        EXPECT_EQ(RenderTexture::GetActive(), camera);
        EXPECT_FALSE(device->IsScissorEnabled());
        float bias = -1.0f, slope = -1.0f;
        device->GetDepthBias(bias, slope);
        EXPECT_EQ(0.0f, bias);
        EXPECT_EQ(0.0f, slope);
        EXPECT_FALSE(capture.Contains("not executed")) << capture.Text();

        RenderTexture::SetActive(copy);
        std::vector<uint8_t> pixels(kSize * kSize * 4, 0);
        ASSERT_TRUE(device->ReadPixels(pixels.data(), 0, 0, kSize, kSize, 0, 0)) << capture.Text();
        EXPECT_TRUE(MatchesGoldenImage(CommandBufferGoldenPath("CommandBufferTemporaryCopy.png"), pixels.data(), kSize,
                                       kSize, 1));
        // The camera's own target kept its clear.
        RenderTexture::SetActive(camera);
        std::vector<uint8_t> cameraPixels(4, 0);
        ASSERT_TRUE(device->ReadPixels(cameraPixels.data(), 32, 32, 1, 1, 0, 0));
        EXPECT_EQ(cameraPixels, (std::vector<uint8_t>{0, 0, 0, 255}));
        RenderTexture::SetActive(nullptr);
        device->EndFrame();
        buffer->Release();
        DestroySingleObject(copy);
        DestroySingleObject(camera);
    }
    CleanupRenderBufferManager();
    if (hadPool)
        InitializeRenderBufferManager();
    DestroyGfxDevice();
    GetGraphicsCaps() = savedCaps;
}
} // namespace
