// A camera's forward render loop on the OpenGL ES device: two opaque boxes and a transparent quad
// in front of them, culled and drawn by the camera's render, directly and through the render
// thread, against one golden picture.
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
constexpr int kForwardLoopWidth = 96;
constexpr int kForwardLoopHeight = 72;

class ForwardLoopScreenGLES : public ScreenManager
{
public:
    int GetWidth() const override { return kForwardLoopWidth; }
    int GetHeight() const override { return kForwardLoopHeight; }
};

std::string ForwardLoopGoldenPath()
{
    return std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/ForwardLoopBoxesAndQuad.png";
}

class ForwardRenderLoopGLESTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_SavedCaps = GetGraphicsCaps();
        m_SavedScreen = GetScreenManagerPtr();
        SetScreenManager(&m_Screen);
    }
    void TearDown() override
    {
        SetScreenManager(m_SavedScreen);
        SetRenderingInterfaceGLES(3);
        SetGfxThreadingMode(0);
        GetGraphicsCaps() = m_SavedCaps;
    }

    LogCapture m_Capture;
    GraphicsCaps m_SavedCaps;
    ForwardLoopScreenGLES m_Screen;
    ScreenManager* m_SavedScreen = nullptr;
};

TEST_P(ForwardRenderLoopGLESTest, BoxesAndATransparentQuadMatchTheGoldenPicture)
{
    const int threadingMode = GetParam();
    std::string text;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, text));
    SetRenderingInterfaceGLES(3);
    SetGfxThreadingMode(threadingMode);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
    ASSERT_NE(nullptr, device) << m_Capture.Text();
    InstallGfxDevice(*device);
    EXPECT_EQ(threadingMode == 2, device->IsThreadedClient());
    {
        const bool bracket = device->IsThreadedClient();
        if (bracket)
            device->AcquireThreadOwnership();
        static_cast<GfxDeviceGLES&>(GetRealGfxDevice()).SetBackBufferSize(kForwardLoopWidth, kForwardLoopHeight);
        if (bracket)
            device->ReleaseThreadOwnership();
    }

    PresentedFramesGLES frames;
    {
        ForwardLoopSceneGLES scene;
        ASSERT_TRUE(scene.Create(text));
        scene.AddBox(Vector3f(-0.9f, 0.1f, 0.5f), 1.3f);
        scene.AddBox(Vector3f(0.9f, -0.2f, 1.5f), 1.6f);
        scene.AddTransparentQuad(Vector3f(0.3f, -0.1f, -1.5f), 1.6f);
        GetRendererUpdateManager().UpdateAll(GetRendererScene());

        // The forward loop clears the camera's target to its solid colour before the opaque items.
        scene.camera->SetClearFlags(Camera::kSolidColor);
        scene.camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.12f, 0.2f, 1.0f));
        device->BeginFrame();
        scene.camera->StandaloneRenderDefault(kCameraRenderApplyViewport);
        device->EndFrame();
        device->PresentFrame();
        device->FinishRendering();
        scene.Release();
    }
    DestroyGfxDevice();

    std::lock_guard<std::mutex> lock(frames.mutex);
    ASSERT_EQ(1u, frames.frames.size());
    ASSERT_EQ(uint32_t(kForwardLoopWidth), frames.width);
    ASSERT_EQ(uint32_t(kForwardLoopHeight), frames.height);
    EXPECT_TRUE(MatchesGoldenImage(ForwardLoopGoldenPath(), frames.frames[0].data(), frames.width, frames.height, 2));
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
}

INSTANTIATE_TEST_SUITE_P(ThreadingModes, ForwardRenderLoopGLESTest, testing::Values(0, 2),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("Direct") : std::string("RenderThread");
                         });
} // namespace
