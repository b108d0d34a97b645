// The forward render loop's lighting on the OpenGL ES device: the boxes of the forward-loop scene
// drawn with the content's lit shader, lit by a directional light (base pass) and a red point
// light (a scissored additive pass) with a halo, and the transparent quad in front, against one
// golden picture.
#include <gtest/gtest.h>
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>
#include "DataBuilder/CompiledShaderAsset.h"
#include "DataBuilder/Tests/OpenGLES/BuiltinLightMeshesGLES.h"
#include "DataBuilder/Tests/OpenGLES/ContentShadersGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopPictureFixtureGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "DataBuilder/Tests/OpenGLES/WhiteTextureGLES.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flares/HaloManager.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/CommandBuffer/RenderEvents.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"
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

// The scene drawn once by a camera of the rendering path, compared with the golden picture; with
// `halo` the point light also glows (the content's halo shader drawn after the opaque world).
void RenderLitSceneGLES(LogCapture& capture, int renderingPath, const char* golden, bool halo = false)
{
    std::string colored;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, colored));
    GfxDevice* device = StartForwardLoopDeviceGLES(0);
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
    GfxDevice* device = StartForwardLoopDeviceGLES(0);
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
// A box standing on a floor, lit by one shadowed light: the box's shadow falls on the floor (the
// map drawn with the lit shader's caster pass, compared by the floor's lit pass).
struct ShadowSceneCaseGLES
{
    const char* golden;
    int32_t lightType;
    int32_t cascades;
    int32_t shadowType;
    // The graphics settings name the screen-space collector: the sun's cascades are resolved into
    // the camera's mask from its depth texture, and the floor samples the mask.
    bool collector = false;
    // An orthographic camera: the collector places its pixels through the inverse projection,
    // since its rays are parallel.
    bool orthographic = false;
    // The camera's rendering path: 3 draws the scene deferred (2 through the light pre-pass), the
    // light's map drawn as the light is drawn over the G-buffer (the normals) and compared by the
    // deferred shading (pre-pass lighting) shader.
    int renderingPath = 1;
    // The quality level's shadow distance: shadows fade out over its last fifth (measured from the
    // stable fit's sphere centre), so a short one fades the box's shadow across the floor.
    float shadowDistance = 20.0f;
};

// The screen-space mask as the collector left it, read when its light event runs (the mask is
// the device's target then), and its size.
std::vector<uint8_t> s_ShadowSceneMaskGLES;
int s_ShadowSceneMaskSizeGLES[2] = {0, 0};
int s_ShadowSceneMaskFilterGLES = -1;
void ShadowSceneMaskProbeGLES(int)
{
    const RenderTexture* mask = RenderTexture::GetActive(0);
    s_ShadowSceneMaskFilterGLES = mask != nullptr ? mask->GetSettings().m_FilterMode : -1;
    GfxDeviceGLES& device = static_cast<GfxDeviceGLES&>(GetRealGfxDevice());
    const Rectf viewport = device.GetViewport();
    const int width = int(viewport.width), height = int(viewport.height);
    s_ShadowSceneMaskGLES.assign(size_t(width) * size_t(height) * 4, 0);
    s_ShadowSceneMaskSizeGLES[0] = width;
    s_ShadowSceneMaskSizeGLES[1] = height;
    if (!device.ReadPixelsRect(0, 0, width, height, s_ShadowSceneMaskGLES.data()))
        s_ShadowSceneMaskGLES.clear();
}

// The mask's pixels are either the collector's (one value in every channel) or the clear's
// (1, 0, 1, 0), and the collector's lie in one rectangle, which the receivers' bounds span: a
// forward camera's collector shades only the pixels its receivers (the floor and the box) can
// cover, and leaves the rest of the view, beyond the floor's far edge, as cleared. The mask is
// point-sampled.
void ExpectMaskShadedOnlyOverReceiversGLES(const ShadowSceneCaseGLES& c)
{
    ASSERT_FALSE(s_ShadowSceneMaskGLES.empty()) << c.golden << ": the mask was not read";
    const int width = s_ShadowSceneMaskSizeGLES[0], height = s_ShadowSceneMaskSizeGLES[1];
    int shadedMin[2] = {width, height}, shadedMax[2] = {-1, -1};
    size_t cleared = 0, other = 0;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* p = &s_ShadowSceneMaskGLES[(size_t(y) * size_t(width) + size_t(x)) * 4];
            if (p[0] == 255 && p[1] == 0 && p[2] == 255 && p[3] == 0)
                ++cleared;
            else if (p[1] == p[0] && p[2] == p[0] && p[3] == p[0])
            {
                shadedMin[0] = std::min(shadedMin[0], x), shadedMin[1] = std::min(shadedMin[1], y);
                shadedMax[0] = std::max(shadedMax[0], x), shadedMax[1] = std::max(shadedMax[1], y);
            }
            else
                ++other;
        }
    }
    // Receivers read the texel of their own pixel: a filtered read would cost four fetches for it.
    EXPECT_EQ(int(kTexFilterPoint), s_ShadowSceneMaskFilterGLES) << c.golden;
    EXPECT_EQ(0u, other) << c.golden;
    const size_t shadedArea = size_t(shadedMax[0] - shadedMin[0] + 1) * size_t(shadedMax[1] - shadedMin[1] + 1);
    EXPECT_EQ(size_t(width) * size_t(height), cleared + shadedArea) << c.golden << ": the shaded pixels are no rectangle";
    EXPECT_GT(cleared, 0u) << c.golden << ": the collector shaded pixels no receiver covers";
    EXPECT_GT(shadedArea, size_t(width) * size_t(height) / 2) << c.golden;
}

// The light events the sun's probe command buffers ran, in order.
std::vector<int> s_ShadowSceneEventsGLES;
void ShadowSceneEventProbeGLES(int event)
{
    s_ShadowSceneEventsGLES.push_back(event);
}

void RenderShadowSceneGLES(LogCapture& capture, const ShadowSceneCaseGLES& c)
{
    s_ShadowSceneEventsGLES.clear();
    s_ShadowSceneMaskGLES.clear();
    s_ShadowSceneMaskFilterGLES = -1;
    std::string colored;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, colored));
    GfxDevice* device = StartForwardLoopDeviceGLES(0);
    ASSERT_NE(nullptr, device) << capture.Text();

    // The camera's depth texture, which the collector reads, is published in the global context;
    // the deferred loop draws with it.
    const bool deferred = c.renderingPath == 2 || c.renderingPath == 3;
    const bool ownContext = (c.collector || deferred) && GetGlobalShaderPassContextPtr() == nullptr;
    if (ownContext)
    {
        ASSERT_TRUE(CreateGlobalShaderPassContext());
    }
    if (deferred)
    {
        // What the player's device start-up decides once the device is installed.
        GetGraphicsCaps().UpdateDeferredSupport();
        ASSERT_TRUE(GetGraphicsCaps().hasDeferredShadingPath);
        ASSERT_TRUE(GetGraphicsCaps().hasDeferredLightingPath);
    }
    // The device's own record: comparison sampling is core from ES 3.0, so the camera asks for the
    // depth texture the collector reads without any help from the test.
    EXPECT_TRUE(GetGraphicsCaps().hasShadowSamplers);
    PresentedFramesGLES frames;
    std::vector<Shader*> shaders;
    {
        TestManagerSlot<QualitySettings> qualitySlot{ManagerContext::kQualitySettings};
        QualitySettings::QualitySetting level;
        level.shadows = 2;
        level.shadowResolution = 3;
        level.shadowDistance = c.shadowDistance;
        level.shadowCascades = c.cascades;
        level.shadowCascade2Split = 0.25f;
        level.pixelLightCount = 4;
        qualitySlot.Install().SetQualityLevels({level});
        TestManagerSlot<GraphicsSettings> graphicsSlot{ManagerContext::kGraphicsSettings};
        GraphicsSettings& graphics = graphicsSlot.Install();
        TierGraphicsSettings tier = graphics.GetTierSettings(GetGraphicsCaps().activeTier);
        tier.useCascadedShadowMaps = c.cascades > 1;
        graphics.SetTierSettings(GetGraphicsCaps().activeTier, tier);

        std::string error;
        std::vector<const char*> files{"Lit.shader", "Standard.shader", "Unlit.shader"};
        if (c.collector)
            files.push_back("Internal-ScreenSpaceShadows.shader");
        const size_t firstDeferred = files.size();
        if (deferred)
            files.insert(files.end(), {c.renderingPath == 3 ? "Internal-DeferredShading.shader" : "Internal-PrePassLighting.shader",
                                       "Internal-StencilWrite.shader", "BlitCopy.shader"});
        const bool loaded = LoadContentShadersGLES(files, shaders, error);
        // The light volumes' stencil marks and the camera stack's blit find their shaders by name.
        TestManagerSlot<ScriptMapper> mapper{ManagerContext::kScriptMapper};
        if (deferred && loaded)
        {
            graphics
                .GetBuiltinShaderSettings(c.renderingPath == 3 ? BuiltinShaderType::Deferred : BuiltinShaderType::LegacyDeferred)
                .m_Shader = shaders[firstDeferred];
            mapper.Install().AddShader(shaders[firstDeferred + 1]);
            mapper.Get()->AddShader(shaders[firstDeferred + 2]);
        }
        ForwardLoopSceneGLES scene;
        if (!loaded || !shaders[0]->IsSupported() || !scene.Create(colored))
        {
            for (Shader* shader : shaders)
                DestroySingleObject(shader);
            DestroyGfxDevice();
            FAIL() << "scene set-up: " << error;
        }
        BuiltinShaderSettings& collector = graphics.GetBuiltinShaderSettings(BuiltinShaderType::ScreenSpaceShadows);
        collector.m_Mode = c.collector ? 1 : 0;
        collector.m_Shader =
            c.collector ? PPtr<Shader>::FromInstanceID(shaders[firstDeferred - 1]->GetInstanceID()) : PPtr<Shader>();
        scene.camera->SetRenderingPath(c.renderingPath);
        scene.cameraObject->QueryComponent<Transform>()->SetPositionAndRotation(
            Vector3f(0, 2.2f, -5), EulerToQuaternion(Vector3f(0.4f, 0, 0)));
        if (c.orthographic)
        {
            scene.camera->SetOrthographic(true);
            scene.camera->SetOrthographicSize(2.5f);
        }
        Texture* white = MakeWhiteTextureGLES();
        Material* lit = Material::CreateMaterial(shaders[0], 0);
        lit->SetColor(FastPropertyName::FromName("_Color"), ColorRGBAf(0.9f, 0.9f, 0.85f, 1.0f));
        lit->SetTexture(FastPropertyName::FromName("_MainTex"), white);
        Mesh* plane = MakeLightmappedPlaneGLES();
        scene.AddObject(plane, lit, Vector3f(0, -1, 0.5f), EulerToQuaternion(Vector3f(1.5707964f, 0, 0)), 7.0f);
        scene.AddObject(scene.box, lit, Vector3f(-0.3f, -0.4f, 0.2f), EulerToQuaternion(Vector3f(0, 0.6f, 0)), 1.2f);
        std::vector<GameObject*> lights;
        if (c.lightType == kLightDirectional)
        {
            Light* sun = AddLightGLES(lights, kLightDirectional, ColorRGBAf(1, 1, 1, 1), 0.9f, Vector3f(0, 3, 0),
                                      EulerToQuaternion(Vector3f(0.55f, -1.3f, 0)));
            sun->SetShadowType(c.shadowType);
            // Probes of the map's and the mask's events: the mask's run only where it is drawn.
            for (int event : {kLightEventBeforeShadowMap, kLightEventBeforeScreenspaceMask,
                              kLightEventAfterScreenspaceMask, kLightEventAfterShadowMap})
            {
                RenderingCommandBuffer* probe = RenderingCommandBuffer::Create(kMemRenderer, "Probe");
                probe->IssuePluginEvent(&ShadowSceneEventProbeGLES, event);
                EXPECT_TRUE(sun->AddCommandBuffer(event, probe, ~0u));
                probe->Release();
            }
            RenderingCommandBuffer* maskProbe = RenderingCommandBuffer::Create(kMemRenderer, "Mask probe");
            maskProbe->IssuePluginEvent(&ShadowSceneMaskProbeGLES, 0);
            EXPECT_TRUE(sun->AddCommandBuffer(kLightEventAfterScreenspaceMask, maskProbe, ~0u));
            maskProbe->Release();
        }
        else
        {
            // A dim unshadowed sun for the base pass, and the shadowed local light as an additive
            // light: a spot from the upper right, or a point light beside the box, whose shadow
            // then falls across the floor away from it.
            AddLightGLES(lights, kLightDirectional, ColorRGBAf(1, 1, 1, 1), 0.15f, Vector3f(0, 3, 0),
                         EulerToQuaternion(Vector3f(1.2f, 0, 0)));
            Light* local = nullptr;
            if (c.lightType == kLightSpot)
            {
                local = AddLightGLES(lights, kLightSpot, ColorRGBAf(1.0f, 0.9f, 0.7f, 1), 2.0f,
                                     Vector3f(2.0f, 2.5f, -1.0f), EulerToQuaternion(Vector3f(0.8f, -1.0f, 0)));
                local->SetRange(9.0f);
                local->SetSpotAngle(70.0f);
            }
            else
            {
                local = AddLightGLES(lights, kLightPoint, ColorRGBAf(1.0f, 0.9f, 0.7f, 1), 2.5f,
                                     Vector3f(1.3f, 0.9f, -0.4f), Quaternionf::identity());
                local->SetRange(7.0f);
            }
            local->SetRenderMode(kLightRenderImportant);
            local->SetShadowType(c.shadowType);
        }
        // Made last: materials made while the table is ready look for the built-in error shader.
        const std::vector<Mesh*> volumes = deferred ? InstallBuiltinLightMeshesGLES() : std::vector<Mesh*>();
        GetRendererUpdateManager().UpdateAll(GetRendererScene());

        DrawLitLoopFrameGLES(*device, *scene.camera);
        for (GameObject* go : lights)
            DestroyObjectHighLevel(go);
        for (Mesh* mesh : volumes)
            DestroySingleObject(mesh);
        if (deferred)
            GetBuiltinResources().UnloadAllResources();
        scene.Release();
        DestroySingleObject(lit);
        DestroySingleObject(plane);
        DestroyWhiteTextureGLES(white);
    }
    for (Shader* shader : shaders)
        DestroySingleObject(shader);
    // The shadow map went back to the render-buffer pool; it goes with the device.
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->GarbageCollect(0);
    if (ownContext)
        DeleteGlobalShaderPassContext();
    DestroyGfxDevice();

    ExpectLitLoopGoldenGLES(frames, c.golden, capture);
    // The map is a depth texture of the device's own shadow-map format, not a fallback.
    EXPECT_FALSE(capture.Contains("RenderTexture")) << capture.Text();
    // A named collector draws: nothing falls back to sampling the map directly.
    if (c.collector)
    {
        EXPECT_FALSE(capture.Contains("Screenspace cascaded shadow map support is disabled")) << capture.Text();
    }
    if (c.lightType == kLightDirectional)
    {
        const std::vector<int> mapOnly{kLightEventBeforeShadowMap, kLightEventAfterShadowMap};
        const std::vector<int> withMask{kLightEventBeforeShadowMap, kLightEventAfterShadowMap,
                                        kLightEventBeforeScreenspaceMask, kLightEventAfterScreenspaceMask};
        EXPECT_EQ(c.collector ? withMask : mapOnly, s_ShadowSceneEventsGLES);
    }
    if (c.collector && c.renderingPath == 1)
        ExpectMaskShadedOnlyOverReceiversGLES(c);
}

class ForwardShadowGLESTest : public ForwardLoopPictureFixtureGLES<testing::TestWithParam<ShadowSceneCaseGLES>>
{
};

TEST_P(ForwardShadowGLESTest, ABoxShadowsTheFloorAsTheGoldenPictureShows)
{
    RenderShadowSceneGLES(m_Capture, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lights, ForwardShadowGLESTest,
                         testing::Values(ShadowSceneCaseGLES{"ShadowDirectionalHard.png", kLightDirectional, 1, 1},
                                         ShadowSceneCaseGLES{"ShadowDirectionalTwoCascades.png", kLightDirectional, 2, 1},
                                         ShadowSceneCaseGLES{"ShadowSpotHard.png", kLightSpot, 1, 1},
                                         ShadowSceneCaseGLES{"ShadowPointHard.png", kLightPoint, 1, 1},
                                         ShadowSceneCaseGLES{"ShadowDirectionalSoft.png", kLightDirectional, 1, 2},
                                         ShadowSceneCaseGLES{"ShadowSpotSoft.png", kLightSpot, 1, 2},
                                         ShadowSceneCaseGLES{"ShadowDirectionalScreenSpace.png", kLightDirectional,
                                                             2, 1, true},
                                         ShadowSceneCaseGLES{"ShadowDirectionalScreenSpaceSoft.png", kLightDirectional,
                                                             2, 2, true},
                                         ShadowSceneCaseGLES{"ShadowDirectionalOrthographic.png", kLightDirectional, 2,
                                                             1, false, true},
                                         ShadowSceneCaseGLES{"ShadowDirectionalScreenSpaceOrthographic.png",
                                                             kLightDirectional, 2, 1, true, true},
                                         // Deferred shading draws the same pictures as the forward path.
                                         ShadowSceneCaseGLES{"ShadowDirectionalHard.png", kLightDirectional, 1, 1,
                                                             false, false, 3},
                                         ShadowSceneCaseGLES{"ShadowDirectionalSoft.png", kLightDirectional, 1, 2,
                                                             false, false, 3},
                                         ShadowSceneCaseGLES{"ShadowDirectionalTwoCascades.png", kLightDirectional, 2,
                                                             1, false, false, 3},
                                         ShadowSceneCaseGLES{"ShadowSpotHard.png", kLightSpot, 1, 1, false, false, 3},
                                         ShadowSceneCaseGLES{"ShadowPointHard.png", kLightPoint, 1, 1, false, false, 3},
                                         // And so does the light pre-pass path.
                                         ShadowSceneCaseGLES{"ShadowDirectionalHard.png", kLightDirectional, 1, 1,
                                                             false, false, 2},
                                         // Near the shadow distance the shadow fades out, alike on both paths.
                                         ShadowSceneCaseGLES{"ShadowDirectionalFaded.png", kLightDirectional, 1, 1,
                                                             false, false, 1, 8.0f},
                                         ShadowSceneCaseGLES{"ShadowDirectionalFaded.png", kLightDirectional, 1, 1,
                                                             false, false, 3, 8.0f}),
                         [](const testing::TestParamInfo<ShadowSceneCaseGLES>& info) {
                             const std::string name = info.param.golden;
                             const int path = info.param.renderingPath;
                             return (path == 3 ? "Deferred" : path == 2 ? "PrePass" : "") + name.substr(0, name.size() - 4);
                         });
// A sphere of radius 0.5 in rings and segments, normals outwards, front faces clockwise from outside.
Mesh* MakeProbeSphereGLES(int rings, int segments)
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<float> uvs;
    for (int r = 0; r <= rings; ++r)
    {
        const float theta = 3.14159265f * float(r) / float(rings);
        for (int s = 0; s <= segments; ++s)
        {
            const float phi = 2.0f * 3.14159265f * float(s) / float(segments);
            const Vector3f n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            positions.push_back(n * 0.5f);
            normals.push_back(n);
            uvs.push_back(float(s) / float(segments));
            uvs.push_back(float(r) / float(rings));
        }
    }
    std::vector<uint32_t> indices;
    for (int r = 0; r < rings; ++r)
    {
        for (int s = 0; s < segments; ++s)
        {
            const uint32_t a = uint32_t(r * (segments + 1) + s), b = a + uint32_t(segments + 1);
            const uint32_t tri[6] = {a, a + 1, b, a + 1, b + 1, b};
            indices.insert(indices.end(), tri, tri + 6);
        }
    }
    Mesh* mesh = CreateObjectFromCode<Mesh>(kMemMesh);
    mesh->SetName("ProbeSphere");
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    mesh->SetUV(0, uvs.data(), 2, uint32_t(positions.size()));
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles, 0, 0);
    return mesh;
}

// A reflective lit sphere inside a custom reflection probe of one colour per cube face, beside a
// matte lit box; both take their ambient light from the render settings' custom ambient probe
// (blue from above, brown from below) under a dim directional light.
TEST_F(ForwardLitLoopGLESTest, AReflectiveSphereShowsItsProbeAndTheAmbientProbeLightsBothObjects)
{
    std::string colored;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, colored));
    GfxDevice* device = StartForwardLoopDeviceGLES(0);
    ASSERT_NE(nullptr, device) << m_Capture.Text();

    PresentedFramesGLES frames;
    std::vector<Shader*> shaders;
    const bool madeProbes = GetReflectionProbes() == nullptr;
    if (madeProbes)
        ReflectionProbes::Initialize();
    {
        std::string error;
        const bool loaded = LoadContentShadersGLES({"Lit.shader", "Standard.shader", "Unlit.shader"}, shaders, error);
        ForwardLoopSceneGLES scene;
        if (!loaded || !shaders[0]->IsSupported() || !scene.Create(colored))
        {
            for (Shader* shader : shaders)
                DestroySingleObject(shader);
            if (madeProbes)
                ReflectionProbes::Cleanup();
            DestroyGfxDevice();
            FAIL() << "scene set-up: " << error;
        }
        TestManagerSlot<RenderSettings> settingsSlot{ManagerContext::kRenderSettings};
        RenderSettings& settings = settingsSlot.Install();
        SphericalHarmonicsL2 ambient;
        ambient.SetZero();
        ambient.AddAmbient(ColorRGBAf(0.05f, 0.05f, 0.05f, 1));
        ambient.AddDirectionalLight(Vector3f(0, 1, 0), ColorRGBAf(0.15f, 0.25f, 0.6f, 1));
        ambient.AddDirectionalLight(Vector3f(0, -1, 0), ColorRGBAf(0.35f, 0.2f, 0.08f, 1));
        settings.SetAmbientMode(RenderSettings::kAmbientCustom);
        settings.SetAmbientProbe(ambient);
        settings.UpdateAmbientProbe();

        Texture* white = MakeWhiteTextureGLES();
        Texture* cube = MakeFaceColouredCubeGLES();
        Material* shiny = Material::CreateMaterial(shaders[0], 0);
        shiny->SetColor(FastPropertyName::FromName("_Color"), ColorRGBAf(0.8f, 0.8f, 0.8f, 1));
        shiny->SetTexture(FastPropertyName::FromName("_MainTex"), white);
        shiny->SetFloat(FastPropertyName::FromName("_Reflectivity"), 0.6f);
        shiny->EnableKeyword("REFLECTIONS_ON");
        Material* matte = Material::CreateMaterial(shaders[0], 0);
        matte->SetColor(FastPropertyName::FromName("_Color"), ColorRGBAf(0.9f, 0.9f, 0.85f, 1));
        matte->SetTexture(FastPropertyName::FromName("_MainTex"), white);
        Mesh* sphere = MakeProbeSphereGLES(16, 24);
        scene.AddObject(sphere, shiny, Vector3f(-0.7f, 0, 0), Quaternionf::identity(), 2.2f);
        scene.AddObject(scene.box, matte, Vector3f(1.4f, -0.2f, 0.5f), EulerToQuaternion(Vector3f(0.5f, 0.7f, 0)),
                        1.3f);

        GameObject* probeObject = CreateGameObject("Probe", "Transform", "ReflectionProbe", nullptr);
        probeObject->QueryComponent<Transform>()->SetPosition(Vector3f(-0.7f, 0, 0));
        ReflectionProbe* probe = probeObject->QueryComponent<ReflectionProbe>();
        probe->SetMode(kReflectionProbeCustom);
        probe->SetCustomBakedTexture(PPtr<Texture>::FromInstanceID(InstanceIDOfGLES(cube)));
        probe->SetBoxSize(Vector3f(4, 4, 4));
        GetReflectionProbes()->RebuildProbeArrays();

        std::vector<GameObject*> lights;
        AddLightGLES(lights, kLightDirectional, ColorRGBAf(1, 1, 1, 1), 0.35f, Vector3f(0, 3, -3),
                     EulerToQuaternion(Vector3f(0.4f, 0.4f, 0.0f)));
        GetRendererUpdateManager().UpdateAll(GetRendererScene());

        DrawLitLoopFrameGLES(*device, *scene.camera);
        for (GameObject* go : lights)
            DestroyObjectHighLevel(go);
        DestroyObjectHighLevel(probeObject);
        scene.Release();
        DestroySingleObject(shiny);
        DestroySingleObject(matte);
        DestroySingleObject(sphere);
        DestroyWhiteTextureGLES(cube);
        DestroyWhiteTextureGLES(white);
    }
    for (Shader* shader : shaders)
        DestroySingleObject(shader);
    if (madeProbes)
        ReflectionProbes::Cleanup();
    DestroyGfxDevice();

    ExpectLitLoopGoldenGLES(frames, "ForwardLoopReflectiveSphereAndAmbientProbe.png", m_Capture);
}
// A real-time probe at a reflective sphere's centre, refreshed one face per update (slicing mode
// 1) through the hidden capture camera, shows the coloured boxes around the sphere on it.
TEST_F(ForwardLitLoopGLESTest, ASphereReflectsTheBoxesItsRealtimeProbeCapturedFaceByFace)
{
    std::string colored;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, colored));
    GfxDevice* device = StartForwardLoopDeviceGLES(0);
    ASSERT_NE(nullptr, device) << m_Capture.Text();
    const bool ownPool = !IsRenderBufferPoolOpen();
    if (ownPool)
    {
        ASSERT_TRUE(InitializeRenderBufferManager());
    }
    const bool madeProbes = GetReflectionProbes() == nullptr;
    if (madeProbes)
        ReflectionProbes::Initialize();

    PresentedFramesGLES frames;
    std::vector<Shader*> shaders;
    {
        TestManagerSlot<ScriptMapper> mapperSlot{ManagerContext::kScriptMapper};
        ScriptMapper& mapper = mapperSlot.Install();
        std::string error;
        const bool loaded = LoadContentShadersGLES({"Lit.shader", "Standard.shader", "Unlit.shader", "CubeBlur.shader",
                                                    "CubeCopy.shader", "CubeBlend.shader", "BlitCopy.shader"},
                                                   shaders, error);
        for (Shader* shader : shaders)
            mapper.AddShader(shader);
        ForwardLoopSceneGLES scene;
        if (!loaded || !shaders[0]->IsSupported() || !scene.Create(colored))
        {
            for (Shader* shader : shaders)
                DestroySingleObject(shader);
            if (madeProbes)
                ReflectionProbes::Cleanup();
            DestroyGfxDevice();
            if (ownPool)
                CleanupRenderBufferManager();
            FAIL() << "scene set-up: " << error;
        }
        Texture* white = MakeWhiteTextureGLES();
        Material* shiny = Material::CreateMaterial(shaders[0], 0);
        shiny->SetColor(FastPropertyName::FromName("_Color"), ColorRGBAf(0.8f, 0.8f, 0.8f, 1));
        shiny->SetTexture(FastPropertyName::FromName("_MainTex"), white);
        shiny->SetFloat(FastPropertyName::FromName("_Reflectivity"), 0.85f);
        shiny->EnableKeyword("REFLECTIONS_ON");
        Mesh* sphere = MakeProbeSphereGLES(16, 24);
        scene.AddObject(sphere, shiny, Vector3f(0, 0, 0), Quaternionf::identity(), 2.4f);
        // Boxes beside, above and behind the sphere, and one between it and the camera, low left.
        scene.AddBox(Vector3f(3.0f, 0, 0), 1.5f);
        scene.AddBox(Vector3f(-3.0f, 0.5f, 0), 1.5f);
        scene.AddBox(Vector3f(0, 3.0f, 0.5f), 1.5f);
        scene.AddBox(Vector3f(0, 0, 3.5f), 2.0f);
        scene.AddBox(Vector3f(-1.6f, -1.4f, -2.2f), 0.6f);

        GameObject* probeObject = CreateGameObject("Probe", "Transform", "ReflectionProbe", nullptr);
        ReflectionProbe* probe = probeObject->QueryComponent<ReflectionProbe>();
        probe->SetMode(kReflectionProbeRealtime);
        probe->SetRefreshMode(kReflectionProbeRefreshViaScripting);
        probe->SetResolution(32);
        probe->SetHDR(false);
        probe->SetBoxSize(Vector3f(10, 10, 10));
        GetRendererUpdateManager().UpdateAll(GetRendererScene());
        ReflectionProbes& probes = *GetReflectionProbes();
        probes.RenderProbe(*probe, 1, nullptr, false);
        bool finished = false;
        for (int step = 0; step < 8; ++step)
        {
            device->BeginFrame();
            finished = probes.Update();
            device->EndFrame();
        }
        EXPECT_TRUE(finished) << "six face steps and two filtering steps";
        std::vector<GameObject*> lights;
        AddLightGLES(lights, kLightDirectional, ColorRGBAf(1, 1, 1, 1), 0.5f, Vector3f(0, 3, -3),
                     EulerToQuaternion(Vector3f(0.4f, 0.4f, 0.0f)));
        GetRendererUpdateManager().UpdateAll(GetRendererScene());

        DrawLitLoopFrameGLES(*device, *scene.camera);
        for (GameObject* go : lights)
            DestroyObjectHighLevel(go);
        DestroyObjectHighLevel(probeObject);
        probes.ReleaseFreeCaptureRecords(true);
        scene.Release();
        DestroySingleObject(shiny);
        DestroySingleObject(sphere);
        DestroyWhiteTextureGLES(white);
    }
    if (madeProbes)
        ReflectionProbes::Cleanup();
    for (Shader* shader : shaders)
        DestroySingleObject(shader);
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->GarbageCollect(0);
    DestroyGfxDevice();
    if (ownPool)
        CleanupRenderBufferManager();

    ExpectLitLoopGoldenGLES(frames, "ForwardLoopSphereWithRealtimeProbe.png", m_Capture);
}
} // namespace
