// The motion-vector pass on the OpenGL ES device: a lit box that moves to the right between two
// frames under a still camera; the second frame's motion-vector texture, read back while the
// camera renders, holds the box's motion where the box is and zero around it. The texture is
// compared with a golden picture of its motion (128 + 8 x the motion in pixels per channel).
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/ContentShadersGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopPictureFixtureGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/FrameServicesGLES.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/TemporaryReadbackGLES.h"
#include "DataBuilder/Tests/OpenGLES/WhiteTextureGLES.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraEvents.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
// Renders the same scene twice with the box moved in between, and checks the motion recorded in
// the second frame. The texture is read from inside the camera's rendering, by a camera event
// function that is installed for the second frame only. That function hands the pixels to the test
// through a file-level pointer. Once the device is closed, the test checks single pixels and then
// turns the floats into a picture for the comparison.
class MotionVectorGLESTest : public ForwardLoopPictureFixtureGLES<>
{
};

// What the camera event before the transparent objects read of the motion-vector texture.
std::vector<float>* s_MotionReadback = nullptr;

// The event function receives only a camera and an event number, so the destination has to come
// from the static pointer. Other events, and a null pointer, leave everything untouched.
void ReadMotionVectorsGLES(Camera&, int event)
{
    if (event == 16 && s_MotionReadback != nullptr)
        ReadTemporaryBuiltinGLES(15, kForwardLoopWidth, kForwardLoopHeight, *s_MotionReadback);
}

// There is no PresentFrame, since the result is the texture read on the way and not the back
// buffer.
void DrawMotionFrameGLES(GfxDevice& device, Camera& camera)
{
    device.BeginFrame();
    camera.StandaloneRenderDefault(kCameraRenderApplyViewport);
    device.EndFrame();
    device.FinishRendering();
}

TEST_F(MotionVectorGLESTest, AMovingBoxHasMotionAndTheStillBackgroundNone)
{
    std::string colored;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, colored));
    SetRenderingInterfaceGLES(3);
    SetGfxThreadingMode(0);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
    ASSERT_NE(nullptr, device) << m_Capture.Text();
    InstallGfxDevice(*device);
    static_cast<GfxDeviceGLES&>(GetRealGfxDevice()).SetBackBufferSize(kForwardLoopWidth, kForwardLoopHeight);
    const FrameServicesGLES services = OpenFrameServicesGLES();

    std::vector<float> motion;
    std::vector<Shader*> shaders;
    {
        std::string error;
        // The order of the names matters: shaders[0] becomes the box's material and shaders[3] the
        // motion-vector shader in the settings.
        const bool loaded = LoadContentShadersGLES(
            {"Lit.shader", "Standard.shader", "Unlit.shader", "Internal-MotionVectors.shader"}, shaders, error);
        TestManagerSlot<GraphicsSettings> graphicsSettings{ManagerContext::kGraphicsSettings};
        if (loaded)
            graphicsSettings.Install().GetBuiltinShaderSettings(BuiltinShaderType::MotionVectors).m_Shader = shaders[3];
        ForwardLoopSceneGLES scene;
        // The order of the tests matters: shaders[3] is touched only after a successful load, and
        // the scene is created only if that shader is supported.
        if (!loaded || !shaders[3]->IsSupported() || !scene.Create(colored))
        {
            for (Shader* shader : shaders)
                DestroySingleObject(shader);
            DestroyGfxDevice();
            FAIL() << "scene set-up: " << error << m_Capture.Text();
        }
        Texture* white = MakeWhiteTextureGLES();
        Material* lit = Material::CreateMaterial(shaders[0], 0);
        lit->SetTexture(FastPropertyName::FromName("_MainTex"), white);
        GameObject* box = scene.AddObject(scene.box, lit, Vector3f(-0.4f, 0.0f, 0.5f), Quaternionf::identity(), 1.2f);
        scene.camera->SetDepthTextureMode(1 | 4);
        scene.camera->SetClearFlags(Camera::kSolidColor);
        GetRendererUpdateManager().UpdateAll(GetRendererScene());
        // This frame is not read. It gives the box a drawn position for the second frame to be
        // compared with.
        DrawMotionFrameGLES(*device, *scene.camera);

        // The next frame: the box moved right, the camera stood still.
        GetRendererUpdateManager().IncrementFrameIndex();
        // This must come before the box moves: the previous matrix then keeps x = -0.4 while the
        // update below brings in x = 0.4. Taken after the move, both would be equal and the motion
        // zero.
        GetRenderManager().UpdateAllPreviousMatrices();
        box->QueryComponent<Transform>()->SetPosition(Vector3f(0.4f, 0.0f, 0.5f));
        GetRendererUpdateManager().UpdateAll(GetRendererScene());
        // The pointer is set before the function is installed and cleared after it is removed, so
        // the function never runs with a stale destination.
        s_MotionReadback = &motion;
        SetCameraEventExecutor(&ReadMotionVectorsGLES);
        DrawMotionFrameGLES(*device, *scene.camera);
        SetCameraEventExecutor(nullptr);
        s_MotionReadback = nullptr;

        // Users go before what they use: the scene's objects, then their material, then its
        // texture, and the shaders last.
        scene.Release();
        DestroySingleObject(lit);
        DestroyWhiteTextureGLES(white);
    }
    for (Shader* shader : shaders)
        DestroySingleObject(shader);
    CloseFrameServicesAndDeviceGLES(services);

    // If the event never came, the vector is still empty, so the test stops here before indexing
    // into it.
    ASSERT_EQ(size_t(kForwardLoopWidth) * kForwardLoopHeight * 4, motion.size()) << "the texture was read back";
    // Four floats per pixel, rows from the bottom: at(2, 2, 1) reads element (2 *
    // kForwardLoopWidth + 2) * 4 + 1. There is no range check.
    const auto at = [&](int x, int y, int c) { return motion[(size_t(y) * kForwardLoopWidth + size_t(x)) * 4 + size_t(c)]; };
    EXPECT_NEAR(0.0f, at(2, 2, 0), 1e-4f) << "the still background";
    EXPECT_NEAR(0.0f, at(2, 2, 1), 1e-4f);
    // A positive first channel means motion to the right; the pixel lies just right of the middle,
    // where the moved box is.
    EXPECT_GT(at(kForwardLoopWidth / 2 + 4, kForwardLoopHeight / 2, 0), 0.01f) << "the box moved right";
    std::vector<uint8_t> picture(size_t(kForwardLoopWidth) * kForwardLoopHeight * 4);
    for (int y = 0; y < kForwardLoopHeight; ++y)
        for (int x = 0; x < kForwardLoopWidth; ++x)
        {
            // Row 0 of the picture is the top row; the read-back image starts at the bottom.
            uint8_t* out = &picture[(size_t(kForwardLoopHeight - 1 - y) * kForwardLoopWidth + size_t(x)) * 4];
            for (int c = 0; c < 2; ++c)
            {
                // The stored motion is a fraction of the view, so x is scaled by the width and y
                // by the height.
                const float pixels = at(x, y, c) * float(c == 0 ? kForwardLoopWidth : kForwardLoopHeight);
                // No motion gives 128, 3 pixels give 152 and -3 give 104. From -16 pixels down the
                // result stays 0, and from about 16 up it stays 255. Without the clamp, -20 pixels
                // would give -32, which wraps to 224 in a byte.
                out[c] = uint8_t(std::lround(std::fmin(255.0f, std::fmax(0.0f, 128.0f + 8.0f * pixels))));
            }
            out[2] = 0;
            out[3] = 255;
        }
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/MotionVectorsMovingBox.png",
                                   picture.data(), kForwardLoopWidth, kForwardLoopHeight, 2));
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
}
} // namespace
