// A clip fading a point light's intensity and a box renderer's colour, played by an Animation
// component and drawn by the forward loop on the OpenGL ES device: the frame at the clip's start
// and the one at its end, each against its golden picture. The light's curve reaches the light
// through its animation binding and the colour's through the renderer's material-property
// binding, both registered with the animation interface.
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
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationModuleRegistration.h"
#include "Modules/Animation/AnimationState.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/Lights/LightAnimationBinding.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Renderers/RendererAnimationBinding.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/GoldenImage.h"

namespace
{
class AnimatedLightAndColourGLESTest : public ForwardLoopPictureFixtureGLES<>
{
protected:
    void SetUp() override
    {
        ForwardLoopPictureFixtureGLES<>::SetUp();
        // The classes register their bindings with the interface the module installs, as their
        // start-up does in the player.
        InitializeAnimationModule();
        UnregisterLightAnimationBindings();
        RegisterLightAnimationBindings();
        UnregisterRendererAnimationBindings();
        RegisterRendererAnimationBindings();
    }
};

FloatCurve Ramp(const char* path, const TypeRecord* type, const char* attribute, float from, float to)
{
    FloatCurve curve;
    curve.path = path;
    curve.type = type;
    curve.attribute = attribute;
    curve.curve.AddKey(KeyframeTpl<float>(0.0f, from));
    curve.curve.AddKey(KeyframeTpl<float>(1.0f, to));
    return curve;
}

// The light dims from bright to faint, the box turns from warm white to blue (opaque throughout).
AnimationClip* MakeFadeClip()
{
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    clip->SetName("Fade");
    clip->SetLegacy(true);
    clip->GetFloatCurves().push_back(Ramp("Lamp", TypeOf<Light>(), "m_Intensity", 2.0f, 0.8f));
    clip->GetFloatCurves().push_back(Ramp("Box", TypeOf<MeshRenderer>(), "material._Color.r", 1.0f, 0.2f));
    clip->GetFloatCurves().push_back(Ramp("Box", TypeOf<MeshRenderer>(), "material._Color.g", 0.9f, 0.45f));
    clip->GetFloatCurves().push_back(Ramp("Box", TypeOf<MeshRenderer>(), "material._Color.b", 0.8f, 1.0f));
    // A new override starts at zero: the clip keys every channel, alpha included.
    clip->GetFloatCurves().push_back(Ramp("Box", TypeOf<MeshRenderer>(), "material._Color.a", 1.0f, 1.0f));
    clip->AwakeFromLoad(kAwakeFromLoadFromFile);
    return clip;
}

// The summed red, green and blue of the lit pixels (those above the dark background).
struct LitSums
{
    double red = 0, green = 0, blue = 0;
};
LitSums SumLitPixels(const std::vector<uint8_t>& rgba)
{
    LitSums sums;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    {
        if (rgba[i] + rgba[i + 1] + rgba[i + 2] <= 3 * 24)
            continue;
        sums.red += rgba[i];
        sums.green += rgba[i + 1];
        sums.blue += rgba[i + 2];
    }
    return sums;
}

TEST_F(AnimatedLightAndColourGLESTest, TheFramesAtTheClipsStartAndEndShowTheFadedLightAndColour)
{
    std::string colored;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, colored));
    GfxDevice* device = StartForwardLoopDeviceGLES(0);
    ASSERT_NE(nullptr, device) << m_Capture.Text();

    PresentedFramesGLES frames;
    std::vector<Shader*> shaders;
    float intensities[2] = {};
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

        // The animated rig: a box and a point light below the Animation component's object.
        GameObject* rig = CreateGameObject("Rig", "Transform", "Animation", nullptr);
        Transform& rigTransform = *rig->QueryComponent<Transform>();
        GameObject* box = scene.AddObject(scene.box, lit, Vector3f(0.0f, 0.0f, 0.5f),
                                          EulerToQuaternion(Vector3f(0.5f, 0.7f, 0.0f)), 1.8f);
        box->SetName("Box");
        box->QueryComponent<Transform>()->SetParent(&rigTransform, true);
        GameObject* lamp = CreateGameObject("Lamp", "Transform", "Light", nullptr);
        lamp->QueryComponent<Transform>()->SetParent(&rigTransform, false);
        lamp->QueryComponent<Transform>()->SetPosition(Vector3f(-0.6f, 1.0f, -1.2f));
        Light& light = *lamp->QueryComponent<Light>();
        light.SetType(kLightPoint);
        light.SetColor(ColorRGBAf(1.0f, 0.95f, 0.8f, 1.0f));
        light.SetRange(5.0f);
        light.SetRenderMode(kLightRenderImportant);

        AnimationClip* clip = MakeFadeClip();
        Animation& animation = *rig->QueryComponent<Animation>();
        animation.AddClip(clip);
        ASSERT_TRUE(animation.Play("Fade", Animation::kPlaySameLayer));
        AnimationState* state = animation.GetState("Fade");
        ASSERT_NE(nullptr, state);

        const double times[2] = {0.0, 1.0};
        for (int i = 0; i < 2; ++i)
        {
            state->SetTime(times[i]);
            animation.SampleAnimation();
            intensities[i] = light.GetIntensity();
            GetRendererUpdateManager().UpdateAll(GetRendererScene());
            scene.camera->SetClearFlags(Camera::kSolidColor);
            scene.camera->SetBackgroundColor(ColorRGBAf(0.05f, 0.05f, 0.08f, 1.0f));
            device->BeginFrame();
            scene.camera->StandaloneRenderDefault(kCameraRenderApplyViewport);
            device->EndFrame();
            device->PresentFrame();
            device->FinishRendering();
        }

        // The scene destroys the box itself.
        box->QueryComponent<Transform>()->SetParent(nullptr, true);
        DestroyObjectHighLevel(rig);
        scene.Release();
        DestroySingleObject(clip);
        DestroySingleObject(lit);
        DestroyWhiteTextureGLES(white);
    }
    for (Shader* shader : shaders)
        DestroySingleObject(shader);
    DestroyGfxDevice();

    EXPECT_FLOAT_EQ(2.0f, intensities[0]);
    EXPECT_FLOAT_EQ(0.8f, intensities[1]);
    std::lock_guard<std::mutex> lock(frames.mutex);
    ASSERT_EQ(2u, frames.frames.size());
    const std::string folder = std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/";
    EXPECT_TRUE(MatchesGoldenImage(folder + "AnimatedFadeStart.png", frames.frames[0].data(), frames.width,
                                   frames.height, 2));
    EXPECT_TRUE(MatchesGoldenImage(folder + "AnimatedFadeEnd.png", frames.frames[1].data(), frames.width,
                                   frames.height, 2));
    // As the curves say: the start is bright and warm, the end dimmer and blue.
    const LitSums start = SumLitPixels(frames.frames[0]);
    const LitSums end = SumLitPixels(frames.frames[1]);
    EXPECT_GT(start.red, start.blue);
    EXPECT_GT(end.blue, end.red);
    EXPECT_GT(start.red + start.green + start.blue, 2 * (end.red + end.green + end.blue));
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
}
} // namespace
