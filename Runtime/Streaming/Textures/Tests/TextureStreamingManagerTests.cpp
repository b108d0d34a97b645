// The streaming manager over real streamed textures: quality levels switch it on and set its
// budget, renderers link textures, each update applies the previous job's results by reloading
// textures through the asynchronous upload, and a budget of 0 brings every texture back whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/QualitySettings.h"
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
        if (GetTextureStreamingManagerPtr() != nullptr && m_Quality != nullptr)
        {
            Manager().SetActive(false);
            Settle(20);
            while (Manager().GetRendererCount() > 0)
                Manager().RemoveRenderer(Manager().GetRendererCount() - 1);
        }
        TextureStreamingManager::SetSceneCameraQuery(nullptr);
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
    // renderer at the origin.
    Texture2D* StreamedTexture()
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
        const int renderer = Manager().AddRenderer();
        Manager().SetRendererBounds(renderer, Vector3f(0, 0, 0), Vector3f(1, 1, 1), 1.0f);
        Texture2D* textures[] = {texture};
        const float metrics[] = {1.0f};
        Manager().SetRendererTextures(renderer, textures, metrics, 1);
        m_Streamed.push_back(texture);
        return texture;
    }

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
} // namespace
