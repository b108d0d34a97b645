// Real-time GI in the picture on the OpenGL ES device (llvmpipe): a plane drawn with the content's
// "Standard" shader belongs to a GI system whose input points cover it; a point light in front
// lights it per vertex and, through the GI runtime's update (the camera's lights sent to the kit,
// solved, the atlas uploaded), through the real-time lightmap the renderer's
// DYNAMICLIGHTMAP_ON variant samples. The light turns from orange to blue, the GI updates, and the
// next frame shows it: two golden pictures.
#include <gtest/gtest.h>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>
#include "DataBuilder/GIDataFileWriter.h"
#include "DataBuilder/Tests/Lighting/SingleRendererSystemGI.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopPictureFixtureGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "Runtime/Transform/Transform.h"
#define TEVRA_SHADERS_FOLDER TEVRA_LIGHTING_SHADERS_FOLDER
#include "DataBuilder/Tests/OpenGLES/ContentShadersGLES.h"
#undef TEVRA_SHADERS_FOLDER

namespace
{
constexpr int32_t kGIPlaneOutput = 8;
constexpr float kGIPlaneScale = 3.0f;

// A plane facing the camera (-z), its first and third texture coordinates spanning it once.
Mesh* MakeGIPlaneMesh()
{
    const Vector3f positions[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    Mesh* mesh = CreateObjectFromCode<Mesh>(kMemMesh);
    mesh->SetName("GIPlane");
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    for (int set = 0; set < 3; ++set)
        mesh->SetUV(set, uvs, 2, 4);
    mesh->SetSubMeshCount(1, false);
    const uint32_t indices[6] = {0, 2, 1, 0, 3, 2};
    mesh->SetIndices(indices, 6, 0, kMeshTopologyTriangles, 0, 0);
    return mesh;
}

// The system's input points: one at the centre of each output texel, on the plane in world space.
std::vector<Enlighten::InputSamplePoint> GIPlanePlacement()
{
    std::vector<Enlighten::InputSamplePoint> points;
    for (int32_t y = 0; y < kGIPlaneOutput; ++y)
        for (int32_t x = 0; x < kGIPlaneOutput; ++x)
        {
            Enlighten::InputSamplePoint point;
            point.m_Position[0] = kGIPlaneScale * ((float(x) + 0.5f) / kGIPlaneOutput - 0.5f);
            point.m_Position[1] = kGIPlaneScale * ((float(y) + 0.5f) / kGIPlaneOutput - 0.5f);
            point.m_Normal[2] = -1.0f;
            points.push_back(point);
        }
    return points;
}

class GIRealtimeLightmapGLESTest : public ForwardLoopPictureFixtureGLES<TemporaryFolderTest>
{
};

void DrawGIFrameGLES(GfxDevice& device, Camera& camera)
{
    device.BeginFrame();
    camera.StandaloneRenderDefault(kCameraRenderApplyViewport);
    device.EndFrame();
    device.PresentFrame();
    device.FinishRendering();
}

// The GI runtime's frame update, run until the pending system's albedo is in and the kit has
// solved once more.
void UpdateGIGLES(EnlightenRuntimeManager& gi)
{
    const int32_t before = gi.GetKitUpdateCount();
    for (int frame = 0; frame < 6 && gi.GetKitUpdateCount() == before; ++frame)
    {
        gi.GetUpdateManager()->FlushCommands();
        gi.RunFrameUpdate();
    }
}
} // namespace

TEST_F(GIRealtimeLightmapGLESTest, ALightsNewColourReachesTheRealtimeLightmapInTheNextFrame)
{
    GfxDevice* device = StartForwardLoopDeviceGLES(0);
    ASSERT_NE(nullptr, device) << m_Capture.Text();
    // The cameras hand their lights to the engine's own GI runtime: a fresh one for this test.
    ShutdownEnlightenRuntime();
    InitializeEnlightenRuntime();
    EnlightenRuntimeManager* runtime = GetEnlightenRuntimeManager();
    ASSERT_NE(nullptr, runtime);
    EnlightenRuntimeManager& gi = *runtime;

    PresentedFramesGLES frames;
    std::vector<Shader*> shaders;
    {
        std::string error;
        const bool loaded = LoadContentShadersGLES({"Standard.shader", "Unlit.shader"}, shaders, error);
        if (!loaded || !shaders[0]->IsSupported())
        {
            for (Shader* shader : shaders)
                DestroySingleObject(shader);
            DestroyGfxDevice();
            FAIL() << "shaders: " << error;
        }
        Texture2D* white = CreateObjectFromCode<Texture2D>(kMemTexture);
        ASSERT_TRUE(white->InitTexture(1, 1, kTexFormatRGBA32, 0, 1, -1));
        memset(white->GetWritableTextureData()->GetData(), 255, 4);
        white->UpdateImageData();
        Material* material = Material::CreateMaterial(shaders[0], 0);
        material->SetColor(FastPropertyName::FromName("_Color"), ColorRGBAf(0.9f, 0.9f, 0.9f, 1.0f));
        material->SetTexture(FastPropertyName::FromName("_MainTex"), white);
        Mesh* mesh = MakeGIPlaneMesh();
        GameObject* plane = CreateGameObject("GI Plane", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        plane->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
        plane->QueryComponent<Transform>()->SetLocalScale(Vector3f(kGIPlaneScale, kGIPlaneScale, kGIPlaneScale));
        MeshRenderer* renderer = plane->QueryComponent<MeshRenderer>();
        renderer->SetMaterial(material);
        // Its tile: the lower right quarter of the real-time lightmap.
        renderer->SetLightmapIndexDynamic(0);
        renderer->SetLightmapTilingOffsetDynamic(Vector4f(0.5f, 0.5f, 0.5f, 0.0f));

        GameObject* cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        cameraObject->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -5));
        Camera* camera = cameraObject->QueryComponent<Camera>();
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.12f, 0.2f, 1.0f));

        GameObject* lightObject = CreateGameObject("Light", "Transform", "Light", nullptr);
        lightObject->QueryComponent<Transform>()->SetPosition(Vector3f(0.5f, 0.4f, -0.7f));
        Light* light = lightObject->QueryComponent<Light>();
        light->SetType(kLightPoint);
        light->SetRange(4.0f);
        light->SetColor(ColorRGBAf(1.0f, 0.6f, 0.2f, 1.0f));
        light->SetIntensity(1.5f);

        // The scene's GI data: one system of the plane, in the lower right quarter of its atlas.
        GIDataSystemDescription system = MakeGIDataSystem(140);
        system.outputWidth = system.outputHeight = kGIPlaneOutput;
        system.atlasOffsetX = kGIPlaneOutput;
        system.inputPoints = kGIPlaneOutput * kGIPlaneOutput;
        system.inputPlacement = GIPlanePlacement();
        std::string written;
        ASSERT_TRUE(WriteGISystemFiles(m_Root, system, written)) << written;
        GIDataAtlasDescription atlas;
        atlas.atlasHash = Hash128(0xA71A5, 14);
        atlas.atlasSize = 2 * kGIPlaneOutput;
        TestManagerSlot<LightmapSettings> settings{ManagerContext::kLightmapSettings};
        EnlightenSceneMapping& mapping = settings.Install().GetEnlightenSceneMapping();
        BuildGISceneMapping({system}, {atlas}, {}, mapping);
        MapSingleRendererToFirstSystemGI(mapping, renderer->GetInstanceID());
        constexpr int32_t kScene = 15;
        gi.LoadSceneGIDataForHandle(kScene, m_Root.c_str(), mapping);
        gi.SyncWithSceneMappingForHandle(kScene, mapping);
        EXPECT_EQ(1u, gi.GetKitSystemCount());
        GetRendererUpdateManager().UpdateAll(GetRendererScene());

        // The first frame's culling hands the light to the GI runtime, whose update lights the
        // atlas that the next frame samples.
        DrawGIFrameGLES(*device, *camera);
        UpdateGIGLES(gi);
        DrawGIFrameGLES(*device, *camera);

        light->SetColor(ColorRGBAf(0.2f, 0.5f, 1.0f, 1.0f));
        DrawGIFrameGLES(*device, *camera);
        UpdateGIGLES(gi);
        DrawGIFrameGLES(*device, *camera);
        EXPECT_EQ(1u, gi.GetUpdateManager()->GetLightCount()) << "the blue light replaced the orange one";

        gi.SyncWithSceneMappingForHandle(-1, EnlightenSceneMapping());
        // The next test finds a runtime that has seen nothing.
        ShutdownEnlightenRuntime();
        InitializeEnlightenRuntime();
        for (GameObject* go : {plane, cameraObject, lightObject})
            DestroyObjectHighLevel(go);
        DestroySingleObject(mesh);
        DestroySingleObject(material);
        DestroySingleObject(white);
    }
    for (Shader* shader : shaders)
        DestroySingleObject(shader);
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->GarbageCollect(0);
    DestroyGfxDevice();

    std::lock_guard<std::mutex> lock(frames.mutex);
    ASSERT_EQ(4u, frames.frames.size());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_LIGHTING_GOLDEN_FOLDER) + "/GIRealtimeLightmapOrange.png",
                                   frames.frames[1].data(), frames.width, frames.height, 2));
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_LIGHTING_GOLDEN_FOLDER) + "/GIRealtimeLightmapBlue.png",
                                   frames.frames[3].data(), frames.width, frames.height, 2));
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
}
