// The deferred paths on the OpenGL ES device: the forward loop's boxes drawn with the content's
// lit shader, lit by a directional light and a red point light, the transparent quad drawn forward
// on top. Deferred shading in HDR (lights added into the camera target) and in LDR (an
// exponentially encoded light buffer decoded by the final pass), and the light pre-pass path
// (normals, a light buffer, the objects drawn again with it).
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/BuiltinLightMeshesGLES.h"
#include "DataBuilder/Tests/OpenGLES/ContentShadersGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopPictureFixtureGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/FrameServicesGLES.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "DataBuilder/Tests/OpenGLES/TemporaryReadbackGLES.h"
#include "DataBuilder/Tests/OpenGLES/WhiteTextureGLES.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraEvents.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
struct DeferredPictureCase
{
    int renderingPath;
    bool hdr;
    const char* golden;
};

class DeferredLoopGLESTest : public ForwardLoopPictureFixtureGLES<testing::TestWithParam<DeferredPictureCase>>
{
};

// The combined depth-normals texture, read back before the transparent objects draw; and whether
// the camera drew a depth texture of its own before the deferred loop.
std::vector<float>* s_DepthNormalsReadback = nullptr;
bool s_DeferredGLESCameraDepthPass = false;

void ReadDepthNormalsGLES(Camera&, int event)
{
    if (event == 16 && s_DepthNormalsReadback != nullptr)
        ReadTemporaryBuiltinGLES(4, kForwardLoopWidth, kForwardLoopHeight, *s_DepthNormalsReadback);
    if (event == kCameraEventBeforeDepthTexture)
        s_DeferredGLESCameraDepthPass = true;
}

Light* AddDeferredLightGLES(std::vector<GameObject*>& objects, int32_t type, const ColorRGBAf& color, float intensity,
                            const Vector3f& position, const Quaternionf& rotation)
{
    GameObject* go = CreateGameObject("Light", "Transform", "Light", nullptr);
    go->QueryComponent<Transform>()->SetPositionAndRotation(position, rotation);
    Light* light = go->QueryComponent<Light>();
    light->SetType(type);
    light->SetColor(color);
    light->SetIntensity(intensity);
    objects.push_back(go);
    return light;
}

TEST_P(DeferredLoopGLESTest, LitBoxesThroughTheDeferredPathsMatchTheGoldenPicture)
{
    const DeferredPictureCase& c = GetParam();
    std::string colored;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, colored));
    SetRenderingInterfaceGLES(3);
    SetGfxThreadingMode(0);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
    ASSERT_NE(nullptr, device) << m_Capture.Text();
    InstallGfxDevice(*device);
    static_cast<GfxDeviceGLES&>(GetRealGfxDevice()).SetBackBufferSize(kForwardLoopWidth, kForwardLoopHeight);
    // What the player's device start-up decides once the device is installed.
    GetGraphicsCaps().UpdateDeferredSupport();
    ASSERT_TRUE(GetGraphicsCaps().hasDeferredShadingPath) << "the OpenGL ES 3 device renders deferred";
    ASSERT_TRUE(GetGraphicsCaps().hasDeferredLightingPath);

    PresentedFramesGLES frames;
    std::vector<Shader*> shaders;
    std::vector<float> depthNormals;
    const FrameServicesGLES services = OpenFrameServicesGLES();
    {
        std::string error;
        const bool loaded = LoadContentShadersGLES({"Lit.shader", "Standard.shader", "Unlit.shader",
                                                    "Internal-DeferredShading.shader", "BlitCopy.shader",
                                                    "Internal-StencilWrite.shader", "Internal-PrePassLighting.shader",
                                                    "Internal-DeferredReflections.shader",
                                                    "Internal-CombineDepthNormals.shader"},
                                                   shaders, error);
        TestManagerSlot<GraphicsSettings> graphicsSettings{ManagerContext::kGraphicsSettings};
        // The camera stack's blit and the light volumes' stencil marks find their shaders by name.
        TestManagerSlot<ScriptMapper> mapper{ManagerContext::kScriptMapper};
        if (loaded)
        {
            GraphicsSettings& settings = graphicsSettings.Install();
            settings.GetBuiltinShaderSettings(BuiltinShaderType::Deferred).m_Shader = shaders[3];
            settings.GetBuiltinShaderSettings(BuiltinShaderType::LegacyDeferred).m_Shader = shaders[6];
            // The lit shader writes no specular colour: reflections run and add nothing.
            settings.GetBuiltinShaderSettings(BuiltinShaderType::DeferredReflections).m_Shader = shaders[7];
            // HDR cameras render into a floating-point intermediate.
            TierGraphicsSettings tier = settings.GetTierSettings(GetGraphicsCaps().activeTier);
            tier.useHDR = true;
            settings.SetTierSettings(GetGraphicsCaps().activeTier, tier);
            mapper.Install().AddShader(shaders[4]);
            mapper.Get()->AddShader(shaders[5]);
            mapper.Get()->AddShader(shaders[8]);
        }
        ForwardLoopSceneGLES scene;
        if (!loaded || !shaders[0]->IsSupported() || !shaders[3]->IsSupported() || !scene.Create(colored))
        {
            for (Shader* shader : shaders)
                DestroySingleObject(shader);
            DestroyGfxDevice();
            FAIL() << "scene set-up: " << error << m_Capture.Text();
        }
        Texture* white = MakeWhiteTextureGLES();
        Material* lit = Material::CreateMaterial(shaders[0], 0);
        lit->SetColor(FastPropertyName::FromName("_Color"), ColorRGBAf(0.9f, 0.9f, 0.85f, 1.0f));
        lit->SetTexture(FastPropertyName::FromName("_MainTex"), white);
        const Quaternionf turn = EulerToQuaternion(Vector3f(0.5f, 0.7f, 0.0f));
        scene.AddObject(scene.box, lit, Vector3f(-0.9f, 0.1f, 0.5f), turn, 1.3f);
        scene.AddObject(scene.box, lit, Vector3f(0.9f, -0.2f, 1.5f), turn, 1.6f);
        scene.AddTransparentQuad(Vector3f(0.3f, -0.1f, -1.5f), 1.6f);
        scene.camera->SetRenderingPath(c.renderingPath);
        scene.camera->SetHDR(c.hdr);
        // The combined depth-normals texture is made too (it does not change the picture).
        scene.camera->SetDepthTextureMode(2);
        std::vector<GameObject*> lights;
        AddDeferredLightGLES(lights, kLightDirectional, ColorRGBAf(1, 1, 1, 1), 0.8f, Vector3f(0, 3, -3),
                             EulerToQuaternion(Vector3f(0.4f, 0.4f, 0.0f)));
        // A red light beside the boxes, drawn with its sphere after the stencil marked the volume.
        Light* point = AddDeferredLightGLES(lights, kLightPoint, ColorRGBAf(1.0f, 0.15f, 0.1f, 1), 1.5f,
                                            Vector3f(0.2f, 0.9f, -0.8f), Quaternionf::identity());
        point->SetRange(3.0f);
        // Made last: materials made while the table is ready look for the built-in error shader.
        const std::vector<Mesh*> volumes = InstallBuiltinLightMeshesGLES();
        GetRendererUpdateManager().UpdateAll(GetRendererScene());

        scene.camera->SetClearFlags(Camera::kSolidColor);
        scene.camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.12f, 0.2f, 1.0f));
        s_DepthNormalsReadback = &depthNormals;
        s_DeferredGLESCameraDepthPass = false;
        SetCameraEventExecutor(&ReadDepthNormalsGLES);
        device->BeginFrame();
        scene.camera->StandaloneRenderDefault(kCameraRenderApplyViewport);
        device->EndFrame();
        SetCameraEventExecutor(nullptr);
        s_DepthNormalsReadback = nullptr;
        device->PresentFrame();
        device->FinishRendering();
        for (GameObject* go : lights)
            DestroyObjectHighLevel(go);
        for (Mesh* mesh : volumes)
            DestroySingleObject(mesh);
        GetBuiltinResources().UnloadAllResources();
        scene.Release();
        DestroySingleObject(lit);
        DestroyWhiteTextureGLES(white);
    }
    for (Shader* shader : shaders)
        DestroySingleObject(shader);
    // The G-buffer and the other temporaries went back to the pool: freed before the device goes.
    CloseFrameServicesAndDeviceGLES(services);

    // The background keeps the flat clear (0.5, 0.5, 1, 1); the near box is closer than the far plane.
    ASSERT_EQ(size_t(kForwardLoopWidth) * kForwardLoopHeight * 4, depthNormals.size());
    const auto at = [&](int x, int y, int ch) {
        return depthNormals[(size_t(y) * kForwardLoopWidth + size_t(x)) * 4 + size_t(ch)];
    };
    EXPECT_NEAR(0.5f, at(2, 2, 0), 0.01f);
    EXPECT_NEAR(1.0f, at(2, 2, 2), 0.01f);
    EXPECT_LT(at(kForwardLoopWidth / 2 - 12, kForwardLoopHeight / 2, 2), 0.5f) << "the left box's depth";
    std::lock_guard<std::mutex> lock(frames.mutex);
    ASSERT_EQ(1u, frames.frames.size());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/" + c.golden, frames.frames[0].data(),
                                   frames.width, frames.height, 2));
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
    // The loop's copy of the depth it drew with is the camera's depth texture: no pass before it.
    EXPECT_FALSE(s_DeferredGLESCameraDepthPass) << "the camera drew a depth texture the deferred loop replaces";
}

INSTANTIATE_TEST_SUITE_P(Paths, DeferredLoopGLESTest,
                         testing::Values(DeferredPictureCase{3, true, "DeferredShadingHDRLitBoxes.png"},
                                         DeferredPictureCase{3, false, "DeferredShadingLDRLitBoxes.png"},
                                         DeferredPictureCase{2, false, "LightPrePassLitBoxes.png"}),
                         // Named after the golden picture (without ".png"): stable names to filter by.
                         [](const testing::TestParamInfo<DeferredPictureCase>& info) {
                             const std::string golden = info.param.golden;
                             return golden.substr(0, golden.find('.'));
                         });
} // namespace
