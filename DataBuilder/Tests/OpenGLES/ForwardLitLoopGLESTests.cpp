// The forward render loop's lighting on the OpenGL ES device: the boxes of the forward-loop scene
// drawn with the content's lit shader, lit by a directional light (base pass) and a red point
// light (a scissored additive pass) with a halo, and the transparent quad in front, against one
// golden picture.
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>
#include "DataBuilder/CompiledShaderAsset.h"
#include "DataBuilder/Tests/OpenGLES/ContentShadersGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopPictureFixtureGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "DataBuilder/Tests/OpenGLES/WhiteTextureGLES.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
Light* AddLightGLES(std::vector<GameObject*>& objects, int32_t type, const ColorRGBAf& color, float intensity,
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

class ForwardLitLoopGLESTest : public ForwardLoopPictureFixtureGLES<>
{
};

// A plane facing the camera with two texture coordinate sets: the second spans the plane once.
Mesh* MakeLightmappedPlaneGLES()
{
    const Vector3f positions[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    const float uvs[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    Mesh* mesh = CreateObjectFromCode<Mesh>(kMemMesh);
    mesh->SetName("LightmappedPlane");
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetUV(0, uvs, 2, 4);
    mesh->SetUV(1, uvs, 2, 4);
    mesh->SetSubMeshCount(1, false);
    const uint32_t indices[6] = {0, 2, 1, 0, 3, 2};
    mesh->SetIndices(indices, 6, 0, kMeshTopologyTriangles, 0, 0);
    return mesh;
}

// The scene drawn once by a camera of the rendering path, compared with the golden picture; with
// `halo` the point light also glows (the content's halo shader drawn after the opaque world).
// The OpenGL ES device the lit loop pictures draw on, installed with its back buffer sized; null
// when it cannot be made.
GfxDevice* StartLitLoopDeviceGLES()
{
    SetRenderingInterfaceGLES(3);
    SetGfxThreadingMode(0);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
    if (device == nullptr)
        return nullptr;
    InstallGfxDevice(*device);
    static_cast<GfxDeviceGLES&>(GetRealGfxDevice()).SetBackBufferSize(kForwardLoopWidth, kForwardLoopHeight);
    return device;
}

// One frame of the camera: the forward loop clears the camera's target to its solid colour
// before the opaque items.
void DrawLitLoopFrameGLES(GfxDevice& device, Camera& camera)
{
    camera.SetClearFlags(Camera::kSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.12f, 0.2f, 1.0f));
    device.BeginFrame();
    camera.StandaloneRenderDefault(kCameraRenderApplyViewport);
    device.EndFrame();
    device.PresentFrame();
    device.FinishRendering();
}

// The one presented frame matches the golden picture, and no GLSL error was logged.
void ExpectLitLoopGoldenGLES(PresentedFramesGLES& frames, const std::string& golden, LogCapture& capture)
{
    std::lock_guard<std::mutex> lock(frames.mutex);
    ASSERT_EQ(1u, frames.frames.size());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/" + golden, frames.frames[0].data(),
                                   frames.width, frames.height, 2));
    EXPECT_FALSE(capture.Contains("GLSL")) << capture.Text();
}

void RenderLitSceneGLES(LogCapture& capture, int renderingPath, const char* golden, bool halo = false)
{
    std::string colored;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, colored));
    GfxDevice* device = StartLitLoopDeviceGLES();
    ASSERT_NE(nullptr, device) << capture.Text();

    PresentedFramesGLES frames;
    std::vector<Shader*> shaders;
    bool ownPassContext = false;
    {
        std::string error;
        // The lit shader's fallback and the shader that one falls back to are loaded beside it.
        const bool loaded = LoadContentShadersGLES({"Lit.shader", "Standard.shader", "Unlit.shader", "Internal-Halo.shader"},
                                                   shaders, error);
        TestManagerSlot<GraphicsSettings> graphicsSettings{ManagerContext::kGraphicsSettings};
        if (halo && loaded)
            graphicsSettings.Install().GetBuiltinShaderSettings(BuiltinShaderType::LightHalo).m_Shader = shaders[3];
        ForwardLoopSceneGLES scene;
        if (!loaded || !shaders[0]->IsSupported() || !scene.Create(colored))
        {
            for (Shader* shader : shaders)
                DestroySingleObject(shader);
            DestroyGfxDevice();
            FAIL() << "scene set-up: " << error;
        }
        // A white albedo: the colour alone shows the lighting.
        Texture* white = MakeWhiteTextureGLES();
        Material* lit = Material::CreateMaterial(shaders[0], 0);
        lit->SetColor(FastPropertyName::FromName("_Color"), ColorRGBAf(0.9f, 0.9f, 0.85f, 1.0f));
        lit->SetTexture(FastPropertyName::FromName("_MainTex"), white);
        const Quaternionf turn = EulerToQuaternion(Vector3f(0.5f, 0.7f, 0.0f));
        scene.AddObject(scene.box, lit, Vector3f(-0.9f, 0.1f, 0.5f), turn, 1.3f);
        scene.AddObject(scene.box, lit, Vector3f(0.9f, -0.2f, 1.5f), turn, 1.6f);
        scene.AddTransparentQuad(Vector3f(0.3f, -0.1f, -1.5f), 1.6f);
        scene.camera->SetRenderingPath(renderingPath);
        std::vector<GameObject*> lights;
        AddLightGLES(lights, kLightDirectional, ColorRGBAf(1, 1, 1, 1), 0.8f, Vector3f(0, 3, -3),
                     EulerToQuaternion(Vector3f(0.4f, 0.4f, 0.0f)));
        Light* point = AddLightGLES(lights, kLightPoint, ColorRGBAf(1.0f, 0.15f, 0.1f, 1), 1.5f,
                                    Vector3f(0.2f, 0.9f, -0.8f), Quaternionf::identity());
        point->SetRange(3.0f);
        point->SetRenderMode(kLightRenderImportant);
        if (halo)
        {
            EXPECT_NE(GetHaloManager(), nullptr);
            point->SetDrawHalo(true);
            // Halos draw with the global pass context, and their falloff texture comes with the
            // render settings (none here): a white one.
            if (GetGlobalShaderPassContextPtr() == nullptr)
                ownPassContext = CreateGlobalShaderPassContext();
            GetGlobalShaderPassContextPtr()->properties.SetTextureByID(FastPropertyName::FromName("_HaloFalloff").index,
                                                                        TextureIDOfGLES(white), 2, 0);
        }
        GetRendererUpdateManager().UpdateAll(GetRendererScene());

        DrawLitLoopFrameGLES(*device, *scene.camera);
        for (GameObject* go : lights)
            DestroyObjectHighLevel(go);
        scene.Release();
        DestroySingleObject(lit);
        DestroyWhiteTextureGLES(white);
    }
    for (Shader* shader : shaders)
        DestroySingleObject(shader);
    if (ownPassContext)
        DeleteGlobalShaderPassContext();
    DestroyGfxDevice();

    ExpectLitLoopGoldenGLES(frames, golden, capture);
}

TEST_F(ForwardLitLoopGLESTest, BoxesLitByADirectionalAndARedPointLightWithAHaloMatchTheGoldenPicture)
{
    RenderLitSceneGLES(m_Capture, 1, "ForwardLoopLitBoxesQuadAndHalo.png", true);
}

// A plane whose renderer is lightmapped: the lit shader's lightmap variant samples the active
// lightmap settings' lightmap in the renderer's tile (the left half of a gradient lightmap), under
// a dim directional light.
TEST_F(ForwardLitLoopGLESTest, ALightmappedPlaneShowsItsTileOfTheLightmap)
{
    std::string colored;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, colored));
    GfxDevice* device = StartLitLoopDeviceGLES();
    ASSERT_NE(nullptr, device) << m_Capture.Text();

    PresentedFramesGLES frames;
    std::vector<Shader*> shaders;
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
        Texture* lightmap = MakeGradientLightmapGLES();
        TestManagerSlot<LightmapSettings> lightmapSlot{ManagerContext::kLightmapSettings};
        LightmapSettings& settings = lightmapSlot.Install();
        LightmapData set;
        set.m_Lightmap = PPtr<Texture2D>::FromInstanceID(InstanceIDOfGLES(lightmap));
        settings.SetLightmaps(&set, 1);

        Material* lit = Material::CreateMaterial(shaders[0], 0);
        lit->SetColor(FastPropertyName::FromName("_Color"), ColorRGBAf(1, 1, 1, 1));
        lit->SetTexture(FastPropertyName::FromName("_MainTex"), white);
        Mesh* plane = MakeLightmappedPlaneGLES();
        GameObject* planeObject = scene.AddObject(plane, lit, Vector3f(0, 0, 0), Quaternionf::identity(), 3.0f);
        MeshRenderer* renderer = planeObject->QueryComponent<MeshRenderer>();
        renderer->SetLightmapIndex(0);
        renderer->SetLightmapTilingOffset(Vector4f(0.5f, 1.0f, 0.0f, 0.0f));
        std::vector<GameObject*> lights;
        AddLightGLES(lights, kLightDirectional, ColorRGBAf(1, 1, 1, 1), 0.2f, Vector3f(0, 3, -3),
                     EulerToQuaternion(Vector3f(0.3f, 0.0f, 0.0f)));
        GetRendererUpdateManager().UpdateAll(GetRendererScene());

        DrawLitLoopFrameGLES(*device, *scene.camera);
        for (GameObject* go : lights)
            DestroyObjectHighLevel(go);
        scene.Release();
        DestroySingleObject(lit);
        DestroySingleObject(plane);
        DestroyWhiteTextureGLES(lightmap);
        DestroyWhiteTextureGLES(white);
    }
    for (Shader* shader : shaders)
        DestroySingleObject(shader);
    DestroyGfxDevice();

    ExpectLitLoopGoldenGLES(frames, "ForwardLoopLightmappedPlane.png", m_Capture);
}

// A vertex-lit camera draws the lit shader's vertex-lit fallback, both lights per vertex.
TEST_F(ForwardLitLoopGLESTest, AVertexLitCameraLightsTheBoxesPerVertex)
{
    RenderLitSceneGLES(m_Capture, 0, "ForwardLoopVertexLitBoxesAndQuad.png");
}
} // namespace
