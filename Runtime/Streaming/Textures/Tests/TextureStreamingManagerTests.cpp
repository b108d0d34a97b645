// The streaming manager over real streamed textures: quality levels switch it on and set its
// budget, renderers link textures, each update applies the previous job's results by reloading
// textures through the asynchronous upload, and a budget of 0 brings every texture back whole.
// Renderers in the scene join by themselves and link the textures of their materials; their
// bounds follow them one slice a frame.
#include <gtest/gtest.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Streaming/Textures/TextureStreamingManager.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

namespace
{
// A camera right at the renderers, which would ask for every texture whole.
void StreamingManagerTestCameraNearby(dynamic_array<StreamingCameraRecord>& cameras)
{
    cameras.push_back(StreamingCameraRecord{Vector3f(0.0f, 0.0f, 1.0f), 60.0f, 1080, 0.0f, 1.0f});
}

class StreamingManagerFixture : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        GetGraphicsCaps().supportsMipStreaming = true;
        CreateAsyncReadManager();
        m_Folder = testing::TempDir() + "streamingmanager-" + std::to_string(getpid()) + "/";
        mkdir(m_Folder.c_str(), 0777);
        if (GetTextureStreamingManagerPtr() == nullptr || GetAsyncUploadManagerPtr() == nullptr)
            GTEST_SKIP() << "no engine streaming or upload manager in this runtime";
        m_Quality = CreateObjectFromCode<QualitySettings>();
        m_Made.push_back(m_Quality->GetInstanceID());
        TextureStreamingManager::SetSceneCameraQuery(&StreamingManagerTestCameraNearby);
    }
    void TearDown() override
    {
        for (auto it = m_GameObjects.rbegin(); it != m_GameObjects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object);
        if (GetTextureStreamingManagerPtr() != nullptr && m_Quality != nullptr)
        {
            Manager().SetActive(false);
            Settle(20);
            while (Manager().GetRendererCount() > 0)
                Manager().RemoveRenderer(Manager().GetRendererCount() - 1);
        }
        TextureStreamingManager::SetSceneCameraQuery(nullptr);
        // The folder goes with its files: a run would otherwise leave one per process behind.
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
        TextureDeviceTest::TearDown();
    }

    TextureStreamingManager& Manager() { return GetTextureStreamingManager(); }

    void ApplyLevel(bool active, bool addAllCameras, float budgetMB, int maxReduction)
    {
        std::vector<QualitySettings::QualitySetting> levels(1);
        levels[0].streamingMipmapsActive = active;
        levels[0].streamingMipmapsAddAllCameras = addAllCameras;
        levels[0].streamingMipmapsMemoryBudget = budgetMB;
        levels[0].streamingMipmapsMaxLevelReduction = maxReduction;
        levels[0].streamingMipmapsMaxFileIORequests = 2;
        levels[0].textureQuality = 0; // no master texture limit
        m_Quality->SetQualityLevels(levels);
    }

    // A 256 x 256 RGBA32 texture of nine levels streamed from a file of its own, linked to a
    // record at the origin fed by hand (or to nothing).
    Texture2D* StreamedTexture(bool linkByHand = true)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
        m_Made.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->InitTexture(256, 256, kTexFormatRGBA32, kTextureCreateMipChain, 1, -1));
        const uint64_t chain = ComputeTextureMipChainSize(256, 256, kTexFormatRGBA32, texture->GetMipmapCount());
        const std::string path = m_Folder + "texture" + std::to_string(m_Made.size()) + ".resS";
        std::ofstream(path, std::ios::binary) << std::string(size_t(chain), 'm');
        StreamingInfo& stream = texture->GetStreamDataForWrite();
        stream.path = path.c_str();
        stream.size = uint32_t(chain);
        texture->SetStreamingMipmaps(true);
        texture->SetIsReadable(false);
        // Made from code it registered when it woke, without streamed pixels yet.
        Manager().RemoveTexture(*texture);
        Manager().AddTexture(*texture);
        m_Streamed.push_back(texture);
        if (!linkByHand)
            return texture;
        const int renderer = Manager().AddRenderer();
        Manager().SetRendererBounds(renderer, Vector3f(0, 0, 0), Vector3f(1, 1, 1), 1.0f);
        Texture2D* textures[] = {texture};
        const float metrics[] = {1.0f};
        Manager().SetRendererTextures(renderer, textures, metrics, 1);
        return texture;
    }

    enum class StreamingTestMesh
    {
        kNone,
        kWithoutUVs,
        kWithUVs
    };
    // A mesh renderer at the position on a game object whose mesh filter holds the mesh kind,
    // drawing one material (of no shader) whose saved "_MainTex" holds the texture.
    MeshRenderer& SceneRenderer(const Vector3f& position, StreamingTestMesh meshKind, Texture2D* texture)
    {
        GameObject* go = CreateGameObject("Streamed", "Transform", nullptr);
        m_GameObjects.push_back(go->GetInstanceID());
        go->QueryComponent<Transform>()->SetPosition(position);
        auto* filter = static_cast<MeshFilter*>(AddComponent(*go, TypeOf<MeshFilter>()));
        if (meshKind != StreamingTestMesh::kNone)
        {
            Mesh* mesh = CreateObjectFromCode<Mesh>();
            m_Made.push_back(mesh->GetInstanceID());
            const Vector3f positions[3] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
            mesh->SetVertices(positions, 3);
            if (meshKind == StreamingTestMesh::kWithUVs)
            {
                const float uvs[6] = {0, 0, 1, 0, 0.5f, 1};
                mesh->SetUV(0, uvs, 2, 3);
            }
            filter->SetSharedMesh(PPtr<Mesh>(mesh));
        }
        auto& renderer = *static_cast<MeshRenderer*>(AddComponent(*go, TypeOf<MeshRenderer>()));
        Material* material = Material::CreateMaterial(nullptr, 0);
        m_Made.push_back(material->GetInstanceID());
        TevraTexEnv env;
        env.m_Texture = texture;
        material->GetSavedProperties().m_TexEnvs[MainTexName().index] = env;
        renderer.SetMaterial(material);
        return renderer;
    }
    static FastPropertyName MainTexName() { return FastPropertyName::FromName("_MainTex"); }
    std::vector<int32_t> m_GameObjects;

    // Frames of the streaming update, each followed by time slices until the reloads it started
    // are done.
    void Settle(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            Manager().Update();
            for (Texture2D* texture : m_Streamed)
                threadtests::WaitUntil(
                    [&]
                    {
                        GetGfxDevice().AsyncUploadTimeSlicedUpdate(5, AsyncUploadSettings());
                        return AsyncUploadManager::IsDone(texture->GetAsyncUploadHandle());
                    },
                    20.0);
        }
    }
    std::vector<Texture2D*> m_Streamed;

    QualitySettings* m_Quality = nullptr;
    std::string m_Folder;
};

TEST_F(StreamingManagerFixture, WithoutTheSceneCamerasTexturesSettleAtTheMaximumReduction)
{
    const struct
    {
        bool addAllCameras;
        int settled;
    } cases[] = {{false, 3}, {true, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.addAllCameras);
        ApplyLevel(true, c.addAllCameras, 512.0f, 3);
        Texture2D* texture = StreamedTexture();
        ASSERT_TRUE(Manager().IsStreamingTexture(*texture));
        Settle(6);
        EXPECT_EQ(c.settled, Manager().GetLoadedMipLevel(*texture));
        EXPECT_EQ(c.settled, Manager().GetBudgetedMipLevel(*texture));
        if (c.settled == 0)
        {
            // It started at the maximum reduction and was reloaded whole for the camera.
            ASSERT_FALSE(Device().uploads.empty());
            EXPECT_EQ(256, Device().uploads.back().width);
        }
    }
}

TEST_F(StreamingManagerFixture, ABudgetOf0ReloadsEveryTextureToTheMasterLimit)
{
    ApplyLevel(true, false, 512.0f, 3);
    Texture2D* first = StreamedTexture();
    Texture2D* second = StreamedTexture();
    Texture2D* third = StreamedTexture();
    Settle(6);
    ASSERT_EQ(3, Manager().GetLoadedMipLevel(*first));

    ApplyLevel(true, false, 0.0f, 3);
    EXPECT_FALSE(Manager().IsEnabled());
    // Two reloads a frame at most; a reload counts as done in the frame after it finished.
    Settle(4);
    for (Texture2D* texture : {first, second, third})
        EXPECT_EQ(0, Manager().GetLoadedMipLevel(*texture));
    const uint64_t whole = ComputeTextureMipChainSize(256, 256, kTexFormatRGBA32, 9);
    EXPECT_EQ(3 * whole, Manager().GetStatistics().fullMemory);
    EXPECT_EQ(3 * whole, Manager().GetStatistics().desiredMemory);
    EXPECT_EQ(3 * whole, Manager().GetStatistics().targetMemory);
}

TEST_F(StreamingManagerFixture, TexturesWithoutStreamedPixelsCountAsNonStreamingMemory)
{
    ApplyLevel(true, false, 512.0f, 3);
    Texture2D* plain = CreateObjectFromCode<Texture2D>(kMemTexture);
    m_Made.push_back(plain->GetInstanceID());
    ASSERT_TRUE(plain->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, 1));
    plain->SetStreamingMipmaps(true);
    // It registered when it woke, still empty; it leaves with what it was counted with.
    Manager().RemoveTexture(*plain);
    Manager().AddTexture(*plain);
    EXPECT_FALSE(Manager().IsStreamingTexture(*plain));
    EXPECT_EQ(-1, Manager().GetLoadedMipLevel(*plain));
    StreamedTexture();
    Settle(2);
    EXPECT_EQ(uint64_t(64 * 64 * 4), Manager().GetStatistics().nonStreamingMemory);
    Manager().RemoveTexture(*plain);
    EXPECT_EQ(-1, plain->GetStreamingIndex());
}

TEST_F(StreamingManagerFixture, SceneRenderersLinkTheTexturesOfTheirMaterialsOnMeshesWithUVs)
{
    // A nearby camera asks for every linked texture whole; an unlinked one stays where it started.
    const struct
    {
        const char* name;
        StreamingTestMesh mesh;
        bool textureInMaterial;
        int settled;
    } cases[] = {
        {"linked", StreamingTestMesh::kWithUVs, true, 0},
        {"no mesh", StreamingTestMesh::kNone, true, 3},
        {"mesh without UVs", StreamingTestMesh::kWithoutUVs, true, 3},
        {"material without the texture", StreamingTestMesh::kWithUVs, false, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ApplyLevel(true, true, 512.0f, 3);
        Texture2D* texture = StreamedTexture(false);
        ASSERT_EQ(3, Manager().GetLoadedMipLevel(*texture));
        MeshRenderer& renderer =
            SceneRenderer(Vector3f(0, 0, 0), c.mesh, c.textureInMaterial ? texture : nullptr);
        ASSERT_TRUE(renderer.IsInScene());
        EXPECT_NE(-1, renderer.GetTextureStreamingIndex());
        Settle(6);
        EXPECT_EQ(c.settled, Manager().GetLoadedMipLevel(*texture));
        if (c.settled == 0)
        {
            EXPECT_EQ(256, Device().uploads.back().width);
        }
    }
}

// The lightmap a renderer is baked into is linked beside its materials' textures: its colour or
// directional texture streams in whole for a nearby camera; an index past the sets, or no active
// lightmap settings, links nothing.
TEST_F(StreamingManagerFixture, ARenderersLightmapTexturesAreLinked)
{
    enum class Slot
    {
        kColor,
        kDirection
    };
    const struct
    {
        const char* name;
        bool activeSettings;
        Slot slot;
        uint16_t lightmapIndex;
        int settled;
    } cases[] = {
        {"colour lightmap", true, Slot::kColor, 0, 0},
        {"directional lightmap", true, Slot::kDirection, 0, 0},
        {"index past the sets", true, Slot::kColor, 1, 3},
        {"not lightmapped", true, Slot::kColor, 0xFFFF, 3},
        {"no active settings", false, Slot::kColor, 0, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ApplyLevel(true, true, 512.0f, 3);
        Texture2D* texture = StreamedTexture(false);
        LightmapSettings* settings = CreateObjectFromCode<LightmapSettings>();
        m_Made.push_back(settings->GetInstanceID());
        LightmapData set;
        (c.slot == Slot::kColor ? set.m_Lightmap : set.m_DirLightmap) = PPtr<Texture2D>(texture);
        settings->SetLightmaps(&set, 1);
        ASSERT_TRUE(SetManagerInContext(ManagerContext::kLightmapSettings, c.activeSettings ? settings : nullptr));
        MeshRenderer& renderer = SceneRenderer(Vector3f(0, 0, 0), StreamingTestMesh::kWithUVs, nullptr);
        renderer.SetLightmapIndex(c.lightmapIndex);
        renderer.SetLightmapTilingOffset(Vector4f(0.5f, 0.5f, 0.0f, 0.0f));
        Settle(6);
        EXPECT_EQ(c.settled, Manager().GetLoadedMipLevel(*texture));
        SetManagerInContext(ManagerContext::kLightmapSettings, nullptr);
    }
}

TEST_F(StreamingManagerFixture, ATextureSetOnARenderersOwnMaterialIsLinkedAgain)
{
    ApplyLevel(true, true, 512.0f, 3);
    Texture2D* texture = StreamedTexture(false);
    MeshRenderer& renderer = SceneRenderer(Vector3f(0, 0, 0), StreamingTestMesh::kWithUVs, nullptr);
    Settle(3);
    ASSERT_EQ(3, Manager().GetLoadedMipLevel(*texture));
    // The renderer's own material names it as owner: changing its texture relinks the renderer.
    Material* own = renderer.GetMaterialInstance(0);
    m_Made.push_back(own->GetInstanceID());
    own->SetTexture(MainTexName(), texture);
    Settle(6);
    EXPECT_EQ(0, Manager().GetLoadedMipLevel(*texture));
}

TEST_F(StreamingManagerFixture, TheRendererSliceBringsBoundsUpToDate)
{
    // Far from the camera the texture is wanted at no more than the maximum reduction; moved
    // next to it, the refreshed bounds ask for it whole.
    ApplyLevel(true, true, 512.0f, 3);
    Texture2D* texture = StreamedTexture(false);
    MeshRenderer& renderer = SceneRenderer(Vector3f(0, 0, 100000.0f), StreamingTestMesh::kWithUVs, texture);
    Settle(6);
    EXPECT_EQ(3, Manager().GetLoadedMipLevel(*texture));
    renderer.QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 0));
    Settle(6);
    EXPECT_EQ(0, Manager().GetLoadedMipLevel(*texture));
}

TEST_F(StreamingManagerFixture, RenderersLeavingTheSceneGiveUpTheirRecords)
{
    ApplyLevel(true, true, 512.0f, 3);
    Texture2D* texture = StreamedTexture(false);
    MeshRenderer& first = SceneRenderer(Vector3f(0, 0, 0), StreamingTestMesh::kWithUVs, texture);
    MeshRenderer& second = SceneRenderer(Vector3f(0, 0, 0), StreamingTestMesh::kWithUVs, texture);
    ASSERT_EQ(2, Manager().GetRendererCount());
    ASSERT_EQ(0, first.GetTextureStreamingIndex());
    ASSERT_EQ(1, second.GetTextureStreamingIndex());

    first.SetEnabled(false);
    EXPECT_EQ(-1, first.GetTextureStreamingIndex());
    EXPECT_EQ(0, second.GetTextureStreamingIndex()); // moved into the freed record
    EXPECT_EQ(1, Manager().GetRendererCount());
    first.SetEnabled(true);
    EXPECT_EQ(1, first.GetTextureStreamingIndex());

    // A destroyed renderer leaves no record behind for the slices to visit.
    DestroyObjectHighLevel(second.GetGameObjectPtr());
    EXPECT_EQ(1, Manager().GetRendererCount());
    EXPECT_EQ(0, first.GetTextureStreamingIndex());
    Settle(3);
    EXPECT_EQ(0, Manager().GetLoadedMipLevel(*texture));
}

TEST_F(StreamingManagerFixture, SwitchingStreamingOnRegistersTheRenderersAlreadyInTheScene)
{
    if (Manager().IsActive() || Manager().GetRendererCount() != 0)
        GTEST_SKIP() << "streaming was switched on by an earlier test of this process";
    MeshRenderer& renderer = SceneRenderer(Vector3f(0, 0, 0), StreamingTestMesh::kWithUVs, nullptr);
    ASSERT_TRUE(renderer.IsInScene());
    const bool registeredBefore = renderer.GetTextureStreamingIndex() != -1;
    ApplyLevel(true, true, 512.0f, 3);
    if (registeredBefore)
        GTEST_SKIP() << "textures were registered by an earlier test of this process";
    EXPECT_NE(-1, renderer.GetTextureStreamingIndex());
    EXPECT_EQ(1, Manager().GetRendererCount());
}

TEST_F(StreamingManagerFixture, AStreamingTextureFirstUploadsFromTheInitialMipWhileStreamingIsOn)
{
    const struct
    {
        bool active;
        int maxReduction;
        int uploadedWidth;
    } cases[] = {{true, 3, 32}, {true, 20, 8} /* the upload keeps 8 texels a side */, {false, 3, 256}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.maxReduction);
        ApplyLevel(c.active, false, 512.0f, c.maxReduction);
        Texture2D* texture = StreamedTexture(false);
        EXPECT_EQ(c.active ? std::min(c.maxReduction, 8) : 0, Manager().GetInitialUploadMip(texture->GetMipmapCount()));
        // What the loading thread does for a texture read from a file.
        texture->AwakeOnLoadingThread();
        threadtests::WaitUntil(
            [&]
            {
                GetGfxDevice().AsyncUploadTimeSlicedUpdate(5, AsyncUploadSettings());
                return AsyncUploadManager::IsDone(texture->GetAsyncUploadHandle());
            },
            20.0);
        ASSERT_FALSE(Device().uploads.empty());
        EXPECT_EQ(c.uploadedWidth, Device().uploads.back().width);
    }
    EXPECT_EQ(0, Manager().GetInitialUploadMip(1));
}
} // namespace
