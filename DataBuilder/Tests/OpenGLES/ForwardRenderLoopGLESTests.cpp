// A camera's forward render loop on the OpenGL ES device: two opaque boxes and a transparent quad
// in front of them, culled and drawn by the camera's render, directly and through the render
// thread, for the three clear flags that draw: the procedural skybox behind them (1), a solid
// colour (2), and depth only over what the frame held (3), each against its golden picture.
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include "DataBuilder/Tests/OpenGLES/ForwardLoopPictureFixtureGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "DataBuilder/Tests/OpenGLES/SkyShaderGLES.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
struct ForwardLoopCaseGLES
{
    int threadingMode;
    uint32_t clearFlags;
    const char* golden;
};

std::string ForwardLoopGoldenPath(const char* name)
{
    return std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/" + name;
}

class ForwardRenderLoopGLESTest : public ForwardLoopPictureFixtureGLES<testing::TestWithParam<ForwardLoopCaseGLES>>
{
};

TEST_P(ForwardRenderLoopGLESTest, BoxesAndATransparentQuadMatchTheGoldenPicture)
{
    const ForwardLoopCaseGLES param = GetParam();
    const int threadingMode = param.threadingMode;
    std::string text, skyText;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, text));
    ASSERT_TRUE(FindContentPassTextGLES("Skybox-Procedural.shader", "SKY", {}, skyText));
    GfxDevice* device = StartForwardLoopDeviceGLES(threadingMode);
    ASSERT_NE(nullptr, device) << m_Capture.Text();
    EXPECT_EQ(threadingMode == 2, device->IsThreadedClient());

    const bool ownContext = GetGlobalShaderPassContextPtr() == nullptr;
    if (ownContext)
    {
        ASSERT_TRUE(CreateGlobalShaderPassContext());
    }
    Object* savedSettings = GetManagerFromContext(ManagerContext::kRenderSettings);
    RenderSettings* settings = CreateObjectFromCode<RenderSettings>();
    ASSERT_TRUE(SetManagerInContext(ManagerContext::kRenderSettings, settings));
    Shader* skyShader = MakeSkyShaderGLES("Skybox/Procedural", {skyText});
    Material* sky = MakeProceduralSkyMaterialGLES(skyShader);
    settings->SetSkyboxMaterial(sky);

    PresentedFramesGLES frames;
    {
        ForwardLoopSceneGLES scene;
        ASSERT_TRUE(scene.Create(text));
        scene.AddBox(Vector3f(-0.9f, 0.1f, 0.5f), 1.3f);
        scene.AddBox(Vector3f(0.9f, -0.2f, 1.5f), 1.6f);
        scene.AddTransparentQuad(Vector3f(0.3f, -0.1f, -1.5f), 1.6f);
        GetRendererUpdateManager().UpdateAll(GetRendererScene());

        // The forward loop clears the camera's target before the opaque items; the render loop
        // draws the skybox after them.
        scene.camera->SetClearFlags(param.clearFlags);
        scene.camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.12f, 0.2f, 1.0f));
        device->BeginFrame();
        // What the frame held before the camera: only a depth-only camera leaves it showing.
        const ColorRGBAf before(0.3f, 0.1f, 0.1f, 1.0f);
        device->Clear(kGfxClearAll, &before, 1.0f, 0);
        scene.camera->StandaloneRenderDefault(kCameraRenderApplyViewport);
        device->EndFrame();
        device->PresentFrame();
        device->FinishRendering();
        scene.Release();
    }
    SetManagerInContext(ManagerContext::kRenderSettings, savedSettings);
    DestroySingleObject(sky);
    DestroySingleObject(skyShader);
    DestroySingleObject(settings);
    if (ownContext)
        DeleteGlobalShaderPassContext();
    DestroyGfxDevice();

    std::lock_guard<std::mutex> lock(frames.mutex);
    ASSERT_EQ(1u, frames.frames.size());
    ASSERT_EQ(uint32_t(kForwardLoopWidth), frames.width);
    ASSERT_EQ(uint32_t(kForwardLoopHeight), frames.height);
    EXPECT_TRUE(MatchesGoldenImage(ForwardLoopGoldenPath(param.golden), frames.frames[0].data(), frames.width, frames.height, 2));
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
}

// Each picture is drawn directly and through the render thread, against the same golden file.
INSTANTIATE_TEST_SUITE_P(
    ClearFlagsAndThreadingModes, ForwardRenderLoopGLESTest,
    testing::Values(ForwardLoopCaseGLES{0, Camera::kSkybox, "ForwardLoopBoxesAndQuadOverSky.png"},
                    ForwardLoopCaseGLES{2, Camera::kSkybox, "ForwardLoopBoxesAndQuadOverSky.png"},
                    ForwardLoopCaseGLES{0, Camera::kSolidColor, "ForwardLoopBoxesAndQuad.png"},
                    ForwardLoopCaseGLES{2, Camera::kSolidColor, "ForwardLoopBoxesAndQuad.png"},
                    ForwardLoopCaseGLES{0, Camera::kDepthOnly, "ForwardLoopBoxesAndQuadDepthOnly.png"},
                    ForwardLoopCaseGLES{2, Camera::kDepthOnly, "ForwardLoopBoxesAndQuadDepthOnly.png"}),
    [](const testing::TestParamInfo<ForwardLoopCaseGLES>& info) {
        return std::string(info.param.threadingMode == 0 ? "Direct" : "RenderThread") + "Flags" +
               std::to_string(info.param.clearFlags);
    });
} // namespace
