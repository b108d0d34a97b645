// Two cameras on the OpenGL ES back buffer as one stack: the first clears and draws a box, the
// second draws another box over it and has an image filter that inverts the picture. Both draw
// into the stack's one intermediate, and the filter writes the back buffer: the whole picture,
// both boxes and the clear colour, comes out inverted, against one golden picture.
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include "DataBuilder/Tests/OpenGLES/CameraStackInvertFilterGLES.h"
#include "DataBuilder/Tests/OpenGLES/CameraStackInvertShaderGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/DirectDeviceGLES.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Both the screen and the back buffer take their size from these constants; if they differed, the
// cameras would render for another size than the one presented.
constexpr int kCameraStackWidthGLES = 96;
constexpr int kCameraStackHeightGLES = 72;

// Stands in as the global screen manager for the test, so that code asking for the screen size
// gets that of the small back buffer.
class CameraStackScreenGLES : public ScreenManager
{
public:
    int GetWidth() const override { return kCameraStackWidthGLES; }
    int GetHeight() const override { return kCameraStackHeightGLES; }
};

TEST(CameraStackGLES, TwoCamerasWithAnInvertingFilterMatchTheGoldenPicture)
{
    StartObjectModelForTests();
    // A full copy, since creating a device changes the global caps; it is written back at the end
    // for the tests that follow.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    LogCapture capture;
    std::string coloredText, invertText;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, coloredText)) << capture.Text();
    ShaderCompileResult invert;
    ASSERT_TRUE(CompileShaderSource("Invert.shader", kCameraStackInvertShaderSourceGLES, invert))
        << (invert.errors.empty() ? "" : invert.errors[0]);
    ASSERT_TRUE(FindPassTextGLES(invert, "INVERT", {}, invertText));

    CameraStackScreenGLES screen;
    // The previous manager is kept because the replacement is a local object and must not stay
    // installed after the test returns.
    ScreenManager* savedScreen = GetScreenManagerPtr();
    SetScreenManager(&screen);
    GfxDevice* device = InstallDirectGfxDeviceGLES();
    ASSERT_NE(nullptr, device) << capture.Text();
    static_cast<GfxDeviceGLES&>(GetRealGfxDevice()).SetBackBufferSize(kCameraStackWidthGLES, kCameraStackHeightGLES);
    const bool ownPool = !IsRenderBufferPoolOpen();
    if (ownPool)
    {
        ASSERT_TRUE(InitializeRenderBufferManager());
    }
    const bool ownContext = GetGlobalShaderPassContextPtr() == nullptr;
    if (ownContext)
    {
        ASSERT_TRUE(CreateGlobalShaderPassContext());
    }

    PresentedFramesGLES frames;
    {
        Shader* invertShader = MakeCameraStackInvertShaderGLES(invertText);
        Material* invertMaterial = Material::CreateMaterial(invertShader, 0);
        // Also resets the run count, so the check after the render sees this frame's filter runs
        // only.
        SetCameraStackInvertMaterialGLES(invertMaterial);
        ForwardLoopSceneGLES scene;
        ASSERT_TRUE(scene.Create(coloredText));
        scene.AddBox(Vector3f(-0.9f, 0.1f, 0.5f), 1.3f);
        GameObject* second = scene.AddBox(Vector3f(0.9f, -0.2f, 1.5f), 1.6f);
        // Layer 8 is the one the first camera masks out, so this box reaches the picture through
        // the second camera alone.
        second->SetLayer(8);
        GetRendererUpdateManager().UpdateAll(GetRendererScene());

        // The first camera clears and sees all but layer 8; the second, in front of it in the
        // same place, keeps what is there and sees everything.
        Camera& first = *scene.camera;
        first.SetClearFlags(Camera::kSolidColor);
        // Where only the clear shows, the filter turns this into (0.9, 0.7, 0.4), which proves
        // that it also received what the first camera drew.
        first.SetBackgroundColor(ColorRGBAf(0.1f, 0.3f, 0.6f, 1.0f));
        // Every bit is set but bit 8, giving 0xFFFFFEFF.
        first.SetCullingMask(~(1u << 8));
        first.SetHDR(false);
        first.SetAllowMSAA(false);
        GameObject* secondObject = CreateGameObject("Second camera", "Transform", "Camera", nullptr);
        ASSERT_NE(secondObject, nullptr);
        secondObject->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -5));
        Camera& filtered = *secondObject->QueryComponent<Camera>();
        // The greater depth puts this camera after the first, whose picture it draws over.
        filtered.SetDepth(1.0f);
        // Clearing depth only keeps the first camera's colours. A colour clear here would wipe out
        // its box and background before the filter ran.
        filtered.SetClearFlags(Camera::kDepthOnly);
        filtered.SetHDR(false);
        filtered.SetAllowMSAA(false);
        ImageFilter filter;
        // The filter sits on the second camera alone and still inverts the whole picture, because
        // both cameras draw into the same intermediate.
        filter.behaviour = &filtered;
        filter.callback = &CameraStackInvertFilterGLES;
        filtered.GetImageFilters().AddImageFilter(filter);

        device->BeginFrame();
        // Gives the back buffer a known content, so pixels the filter failed to write would come
        // out black and not undefined.
        const ColorRGBAf before(0.0f, 0.0f, 0.0f, 1.0f);
        device->Clear(kGfxClearAll, &before, 1.0f, 0);
        GetRenderManager().RenderCameras(0, nullptr, nullptr);
        device->EndFrame();
        device->PresentFrame();
        device->FinishRendering();
        // The count matters because a second inversion would undo the first: 1 - (1 - c) is c
        // again.
        EXPECT_EQ(GetCameraStackInvertRunsGLES(), 1);

        // The second camera was created outside the scene helper, so it is destroyed separately.
        // It goes first, along with its filter, before the material that filter draws with.
        DestroyObjectHighLevel(secondObject);
        scene.Release();
        SetCameraStackInvertMaterialGLES(nullptr);
        DestroySingleObject(invertMaterial);
        DestroySingleObject(invertShader);
    }
    // The pool gives up its buffers before the device is destroyed, and is itself closed
    // afterwards only if this test opened it.
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->GarbageCollect(0);
    if (ownContext)
        DeleteGlobalShaderPassContext();
    DestroyGfxDevice();
    if (ownPool)
        CleanupRenderBufferManager();
    SetGfxThreadingMode(0);
    SetScreenManager(savedScreen);
    // Assigns through the returned reference, and comes after the device's destruction so that
    // nothing done there can alter the restored caps.
    GetGraphicsCaps() = savedCaps;

    std::lock_guard<std::mutex> lock(frames.mutex);
    ASSERT_EQ(1u, frames.frames.size());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/CameraStackInvertedByFilter.png",
                                   frames.frames[0].data(), frames.width, frames.height, 2));
    EXPECT_FALSE(capture.Contains("GLSL")) << capture.Text();
}
} // namespace
