// Lens flares on the OpenGL ES device: the flare asset a light carries, drawn by a camera with a
// flare layer over a box of the forward-loop scene, then gone once a box collider stands between
// the camera and the light (the flare fades out over the next frame).
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/ContentShadersGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopPictureFixtureGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "DataBuilder/Tests/OpenGLES/WhiteTextureGLES.h"
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsModuleStartup.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flares/Flare.h"
#include "Runtime/Camera/Flares/FlareManager.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
// Two tests draw a light's flare through a camera with a flare layer. The first compares two
// presented frames, without and with a wall, against golden pictures; the second reads the flare's
// visibility from inside a frame's render. Both switch the simulation off, put the flare shader
// into temporary graphics settings before drawing, and release the scene before the shader and the
// device. Statics carry the camera, slot and result between the second test and its callback.
class LensFlareGLESTest : public ForwardLoopPictureFixtureGLES<>
{
};

// The caller owns the returned shader and must destroy it before the device. On failure the result
// is null and error holds text for the caller's assertion.
Shader* LoadFlareShaderGLES(std::string& error)
{
    std::vector<Shader*> loaded;
    if (LoadContentShadersGLES({"Internal-Flare.shader"}, loaded, error))
        return loaded.front();
    // Whatever a failed load put in the list is destroyed here, because the caller gets only null.
    for (Shader* shader : loaded)
        DestroySingleObject(shader);
    return nullptr;
}

// Each call presents one frame, so the order of the calls is the order of the captured pictures.
void DrawFlareFrameGLES(GfxDevice& device, Camera& camera)
{
    camera.SetClearFlags(Camera::kSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.05f, 0.06f, 0.12f, 1.0f));
    device.BeginFrame();
    camera.StandaloneRenderDefault(kCameraRenderApplyViewport);
    device.EndFrame();
    device.PresentFrame();
    device.FinishRendering();
}

TEST_F(LensFlareGLESTest, AFlareShowsThenAColliderInFrontOfTheLightHidesIt)
{
    std::string colored;
    // Compiled first, so that a failure ends the test before it has changed any global state.
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, colored));
    SetRenderingInterfaceGLES(3);
    SetGfxThreadingMode(0);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
    ASSERT_NE(nullptr, device) << m_Capture.Text();
    InstallGfxDevice(*device);
    // The cast relies on the device having just been created as an OpenGL ES one.
    static_cast<GfxDeviceGLES&>(GetRealGfxDevice()).SetBackBufferSize(kForwardLoopWidth, kForwardLoopHeight);
    // Physics is needed for the collider that blocks the ray. The second test has no wall and does
    // without it.
    RegisterModule_Physics();
    InitializePhysicsModule();
    ASSERT_NE(nullptr, GetFlareManager());

    // Outside the simulation each frame takes one whole fade step.
    const bool wasSimulating = IsSimulationActive();
    SetSimulationActive(false);
    // Declared outside the block below because the pictures are read after the device has been
    // destroyed.
    PresentedFramesGLES frames;
    std::string error;
    Shader* flareShader = LoadFlareShaderGLES(error);
    {
        // The slots are locals of this block, so they go out of scope before the physics module is
        // cleaned up and the shader destroyed.
        TestManagerSlot<PhysicsManager> physicsSlot{ManagerContext::kPhysicsManager};
        physicsSlot.Install();
        TestManagerSlot<GraphicsSettings> graphicsSettings{ManagerContext::kGraphicsSettings};
        graphicsSettings.Install().GetBuiltinShaderSettings(BuiltinShaderType::LensFlare).m_Shader = flareShader;
        ForwardLoopSceneGLES scene;
        ASSERT_TRUE(flareShader != nullptr && scene.Create(colored)) << error;
        scene.AddBox(Vector3f(-1.2f, -0.5f, 1.0f), 1.2f);
        ASSERT_NE(nullptr, AddComponent(*scene.cameraObject, "FlareLayer"));
        // Checks that the camera itself knows of the new component; otherwise a missing flare
        // would show only as a picture mismatch.
        ASSERT_TRUE(scene.camera->HasFlareLayer());

        Texture* glow = MakeFlareGlowGLES();
        Flare* asset = CreateObjectFromCode<Flare>();
        asset->SetTexture(glow);
        asset->SetTextureLayout(2);
        asset->SetUseFog(false);
        FlareElement core;
        core.size = 60.0f;
        core.color = ColorRGBAf(1.0f, 0.8f, 0.5f, 1.0f);
        FlareElement ghost;
        ghost.position = 1.6f;
        ghost.size = 25.0f;
        ghost.color = ColorRGBAf(0.3f, 0.5f, 1.0f, 1.0f);
        asset->GetElements().push_back(core);
        asset->GetElements().push_back(ghost);
        // A white point light that carries the asset: its flare slot comes from the stored reference.
        GameObject* lightObject = CreateGameObject("FlareLight", "Transform", nullptr);
        lightObject->QueryComponent<Transform>()->SetPosition(Vector3f(1.0f, 0.8f, 4.0f));
        // A null pointer stays null through the cast, so the assertion still catches a component
        // that could not be added.
        Light* light = static_cast<Light*>(AddComponent(*lightObject, "Light"));
        ASSERT_NE(nullptr, light);
        light->SetType(kLightPoint);
        light->SetColor(ColorRGBAf(1, 1, 1, 1));
        light->SetIntensity(1.0f);
        light->SetFlare(asset);
        // A slot of zero or more shows that the light's flare is registered. The second test uses
        // the same number as an index into a camera's visibility values.
        ASSERT_GE(light->GetFlareSlot(), 0);
        FlareManager& flares = *GetFlareManager();
        // Passes pending renderer changes to the scene before the first frame. The wall added
        // later has no renderer, so the second frame goes without this call.
        GetRendererUpdateManager().UpdateAll(GetRendererScene());
        DrawFlareFrameGLES(*device, *scene.camera);

        // A wall between the camera and the light: the ray to the flare is blocked.
        GameObject* wall = CreateGameObject("Wall", "Transform", nullptr);
        // The wall has half the light's x and y, (0.5, 0.4) against (1.0, 0.8). If the light or
        // the camera moves, the wall must move too, or the ray will miss it.
        wall->QueryComponent<Transform>()->SetPosition(Vector3f(0.5f, 0.4f, 0.0f));
        BoxCollider* collider = static_cast<BoxCollider*>(AddComponent(*wall, "BoxCollider"));
        ASSERT_NE(nullptr, collider);
        // Centred on the wall, the box covers x 0.0 to 1.0 and y -0.1 to 0.9. It has no renderer,
        // so the wall itself does not appear in the second picture.
        collider->SetSize(Vector3f(1.0f, 1.0f, 0.2f));
        DrawFlareFrameGLES(*device, *scene.camera);

        // The manager keeps visibility by camera ID and does not belong to the scene, so the entry
        // is dropped while the camera can still give its ID.
        flares.RemoveCamera(scene.camera->GetInstanceID());
        DestroyObjectHighLevel(wall);
        DestroyObjectHighLevel(lightObject);
        DestroySingleObject(asset);
        scene.Release();
        // The texture goes after the asset that refers to it.
        DestroyWhiteTextureGLES(glow);
    }
    CleanupPhysicsModule();
    SetSimulationActive(wasSimulating);
    if (flareShader != nullptr)
        DestroySingleObject(flareShader);
    DestroyGfxDevice();

    // Comparing after the teardown means that a failed check here leaves no device or changed
    // simulation flag behind.
    std::lock_guard<std::mutex> lock(frames.mutex);
    ASSERT_EQ(2u, frames.frames.size());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/LensFlareSeen.png",
                                   frames.frames[0].data(), frames.width, frames.height, 2));
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/LensFlareHidden.png",
                                   frames.frames[1].data(), frames.width, frames.height, 2));
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
}
// The caller's step of a frame's render runs after the camera's lens flares: a frame's first
// flare pass has already run for the camera when the step comes.
Camera* s_FlareStepCamera = nullptr;
// -1 means that the step has not run for the watched camera; 0 means that it ran but found no
// visible flare. The test asks for more than 0, so both fail.
float s_FlareVisibilityAtStep = -1.0f;
int32_t s_FlareStepSlot = -1;

void RecordFlareVisibilityAtStep(Camera& camera)
{
    // The step can be called for other cameras, whose values must not overwrite the result.
    if (&camera != s_FlareStepCamera)
        return;
    const dynamic_array<float>* visibility = GetFlareManager()->GetVisibility(camera.GetInstanceID());
    // No entry for the camera, a negative slot and a slot past the end all count as 0. With slot 2
    // and two values, 2 < 2 is false and 0 is recorded.
    s_FlareVisibilityAtStep =
        visibility != nullptr && s_FlareStepSlot >= 0 && size_t(s_FlareStepSlot) < visibility->size()
            ? (*visibility)[size_t(s_FlareStepSlot)]
            : 0.0f;
}

// Only one frame is drawn, so no earlier frame can have left a visibility value. A value above
// zero at the step therefore has to come from a flare pass of this same frame.
TEST_F(LensFlareGLESTest, TheFramesStepBeforeImageEffectsRunsAfterTheFlares)
{
    std::string colored;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, colored));
    GfxDevice* device = StartForwardLoopDeviceGLES(0);
    ASSERT_NE(nullptr, device) << m_Capture.Text();
    ASSERT_NE(nullptr, GetFlareManager());
    const bool wasSimulating = IsSimulationActive();
    SetSimulationActive(false);
    std::string error;
    Shader* flareShader = LoadFlareShaderGLES(error);
    {
        TestManagerSlot<GraphicsSettings> graphicsSettings{ManagerContext::kGraphicsSettings};
        graphicsSettings.Install().GetBuiltinShaderSettings(BuiltinShaderType::LensFlare).m_Shader = flareShader;
        ForwardLoopSceneGLES scene;
        ASSERT_TRUE(flareShader != nullptr && scene.Create(colored)) << error;
        ASSERT_NE(nullptr, AddComponent(*scene.cameraObject, "FlareLayer"));
        Texture* glow = MakeFlareGlowGLES();
        Flare* asset = CreateObjectFromCode<Flare>();
        asset->SetTexture(glow);
        asset->SetUseFog(false);
        // One element with default colour and position is enough, since no picture is compared.
        FlareElement core;
        core.size = 40.0f;
        asset->GetElements().push_back(core);
        GameObject* lightObject = CreateGameObject("FlareLight", "Transform", nullptr);
        lightObject->QueryComponent<Transform>()->SetPosition(Vector3f(0.5f, 0.4f, 4.0f));
        Light* light = static_cast<Light*>(AddComponent(*lightObject, "Light"));
        ASSERT_NE(nullptr, light);
        light->SetType(kLightPoint);
        light->SetFlare(asset);
        GetRendererUpdateManager().UpdateAll(GetRendererScene());

        s_FlareStepCamera = scene.camera;
        s_FlareStepSlot = light->GetFlareSlot();
        // Reset so that a value from an earlier run in the same process cannot pass the test.
        s_FlareVisibilityAtStep = -1.0f;
        scene.camera->SetClearFlags(Camera::kSolidColor);
        device->BeginFrame();
        // Drawn through the render manager instead of the camera's own render, because this call
        // accepts the step.
        GetRenderManager().RenderCameras(0, &RecordFlareVisibilityAtStep, nullptr);
        device->EndFrame();
        device->FinishRendering();
        EXPECT_GT(s_FlareVisibilityAtStep, 0.0f) << "the flare pass ran before the step";
        // Cleared before the scene is released, so the static does not keep a pointer to a
        // destroyed camera.
        s_FlareStepCamera = nullptr;

        GetFlareManager()->RemoveCamera(scene.camera->GetInstanceID());
        DestroyObjectHighLevel(lightObject);
        DestroySingleObject(asset);
        scene.Release();
        DestroyWhiteTextureGLES(glow);
    }
    SetSimulationActive(wasSimulating);
    if (flareShader != nullptr)
        DestroySingleObject(flareShader);
    DestroyGfxDevice();
}
} // namespace
