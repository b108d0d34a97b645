// Particle lights drawn by the forward loop on the OpenGL ES device: two particle systems with the
// lights module, one red particle and one blue, in front of a lit wall that no scene light
// reaches (the template light is switched off). Their update builds the lights, the camera's
// light culling takes them from the particle systems' listener, and the wall shows a red pool of
// light on the left and a blue one on the right, against its golden picture.
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/ContentShadersGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopPictureFixtureGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "DataBuilder/Tests/OpenGLES/WhiteTextureGLES.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleUpdateManager.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
class ParticleLightGLESTest : public ForwardLoopPictureFixtureGLES<>
{
protected:
    void SetUp() override
    {
        ForwardLoopPictureFixtureGLES<>::SetUp();
        InitializeParticlesModule();
        m_WasPlaying = IsPlaying();
        SetIsPlaying(true);
    }
    void TearDown() override
    {
        SetIsPlaying(m_WasPlaying);
        ForwardLoopPictureFixtureGLES<>::TearDown();
    }

    // One particle at the system's place, in world space, carrying a light of the template's.
    static GameObject* MakeSparks(const char* name, const Vector3f& position, const ColorRGBAf& color, Light& lamp)
    {
        // The renderer (without a material: it draws nothing) is what the camera sees of the
        // system, and so what brings its lights to the camera.
        GameObject* object = CreateGameObject(name, "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
        object->QueryComponent<Transform>()->SetPosition(position);
        ParticleSystem& system = *object->QueryComponent<ParticleSystem>();
        ParticleSystemReadOnlyState& main = system.GetReadOnlyState();
        main.playOnAwake = false;
        main.autoRandomSeed = false;
        main.randomSeed = 7;
        main.moveWithTransform = kParticleSystemSimulationSpaceWorld;
        ParticleSystemModules& modules = system.GetModules();
        modules.shape.enabled = false;
        modules.initial.startSpeed.Reset(kMinMaxStateScalar, 0.0f);
        modules.initial.startLifetime.Reset(kMinMaxStateScalar, 10.0f);
        modules.initial.startColor.minColor = modules.initial.startColor.maxColor = color;
        ParticleSystemEmissionData& emission = modules.emission.GetEmissionData();
        emission.rateOverTime.Reset(kMinMaxStateScalar, 0.0f);
        emission.m_BurstCount = 1;
        emission.m_Bursts[0].countCurve.Reset(kMinMaxStateScalar, 1.0f);
        modules.lights.enabled = true;
        modules.lights.ratio = 1.0f;
        modules.lights.light = PPtr<Light>(&lamp);
        modules.lights.range = false;
        return object;
    }

    bool m_WasPlaying = false;
};

TEST_F(ParticleLightGLESTest, TwoParticleLightsLightAWallInTheirColours)
{
    std::string colored;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, colored));
    GfxDevice* device = StartForwardLoopDeviceGLES(0);
    ASSERT_NE(nullptr, device) << m_Capture.Text();

    PresentedFramesGLES frames;
    std::vector<Shader*> shaders;
    size_t built[2] = {};
    bool listening = false;
    {
        std::string error;
        const bool loaded = LoadContentShadersGLES({"Lit.shader", "Standard.shader", "Unlit.shader"}, shaders, error);
        ForwardLoopSceneGLES scene;
        if (!loaded || !shaders[0]->IsSupported() || !scene.Create(colored))
        {
            for (Shader* shader : shaders)
                DestroySingleObject(shader);
            DestroyGfxDevice();
            FAIL() << "scene set-up: " << error;
        }
        Texture* white = MakeWhiteTextureGLES();
        Material* lit = Material::CreateMaterial(shaders[0], 0);
        lit->SetColor(FastPropertyName::FromName("_Color"), ColorRGBAf(1, 1, 1, 1));
        lit->SetTexture(FastPropertyName::FromName("_MainTex"), white);
        // A wall facing the camera, 1.5 in front of the origin.
        GameObject* wall = scene.AddObject(scene.box, lit, Vector3f(0.0f, 0.0f, 1.5f), Quaternionf::identity(), 1.0f);
        wall->QueryComponent<Transform>()->SetLocalScale(Vector3f(6.0f, 4.5f, 0.2f));

        // The template: a warm point light, switched off so that only the particles' copies shine.
        GameObject* lampObject = CreateGameObject("Lamp", "Transform", "Light", nullptr);
        Light& lamp = *lampObject->QueryComponent<Light>();
        lamp.SetType(kLightPoint);
        lamp.SetRange(2.2f);
        lamp.SetIntensity(2.0f);
        lamp.SetRenderMode(kLightRenderImportant);
        lamp.SetEnabled(false);
        GameObject* red = MakeSparks("Red", Vector3f(-1.1f, 0.2f, 0.6f), ColorRGBAf(1.0f, 0.25f, 0.15f, 1.0f), lamp);
        GameObject* blue = MakeSparks("Blue", Vector3f(1.2f, -0.3f, 0.8f), ColorRGBAf(0.2f, 0.45f, 1.0f, 1.0f), lamp);

        for (GameObject* sparks : {red, blue})
            sparks->QueryComponent<ParticleSystem>()->Play(false);
        // One frame of the particle systems' two player-loop passes.
        GetParticleUpdateManager().ScheduleUpdatesWithSteps(0.05f, 0.05f);
        GetParticleUpdateManager().EndUpdateAll();
        built[0] = red->QueryComponent<ParticleSystem>()->GetModules().lights.GetActiveLightCount();
        built[1] = blue->QueryComponent<ParticleSystem>()->GetModules().lights.GetActiveLightCount();
        // The end pass finishes each update on the main thread once the clock has moved; this
        // runtime has no clock, so the test finishes them as that pass would.
        for (GameObject* sparks : {red, blue})
            sparks->QueryComponent<ParticleSystem>()->FinishUpdate();
        listening = GlobalCallbacks::Get().lightCullingListeners.Contains(&ParticleSystem::LightsCallback);

        GetRendererUpdateManager().UpdateAll(GetRendererScene());
        scene.camera->SetClearFlags(Camera::kSolidColor);
        scene.camera->SetBackgroundColor(ColorRGBAf(0.02f, 0.02f, 0.03f, 1.0f));
        device->BeginFrame();
        scene.camera->StandaloneRenderDefault(kCameraRenderApplyViewport);
        device->EndFrame();
        device->PresentFrame();
        device->FinishRendering();

        ParticleSystem::UnregisterLightsCallback();
        DestroyObjectHighLevel(red);
        DestroyObjectHighLevel(blue);
        DestroyObjectHighLevel(lampObject);
        scene.Release();
        DestroySingleObject(lit);
        DestroyWhiteTextureGLES(white);
    }
    for (Shader* shader : shaders)
        DestroySingleObject(shader);
    DestroyGfxDevice();

    EXPECT_EQ(1u, built[0]);
    EXPECT_EQ(1u, built[1]);
    EXPECT_TRUE(listening) << "finishing an update with the lights module registers the listener";
    std::lock_guard<std::mutex> lock(frames.mutex);
    ASSERT_EQ(1u, frames.frames.size());
    const std::vector<uint8_t>& rgba = frames.frames[0];
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/ParticleLights.png", rgba.data(),
                                   frames.width, frames.height, 2));
    // The left half is lit red, the right half blue; the wall is dark between the pools.
    double left[3] = {}, right[3] = {};
    for (uint32_t y = 0; y < frames.height; ++y)
        for (uint32_t x = 0; x < frames.width; ++x)
        {
            const uint8_t* p = rgba.data() + 4 * (size_t(y) * frames.width + x);
            double* side = x < frames.width / 2 ? left : right;
            for (int c = 0; c < 3; ++c)
                side[c] += p[c];
        }
    EXPECT_GT(left[0], 2.0 * left[2]);
    EXPECT_GT(right[2], 2.0 * right[0]);
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
}
} // namespace
