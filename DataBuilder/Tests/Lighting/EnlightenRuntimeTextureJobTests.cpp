// The GI debug textures of a system from its loaded GI data: sizes per kind (the input workspace
// laid out in a near-square of its points), the albedo view filled from the system's albedo
// texels, and the refusals for systems outside the active scene mapping.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "DataBuilder/GIDataFileWriter.h"
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeTextureJob.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/GI/GIHelpers.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
class RuntimeTextureJobTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        StartObjectModelForTests();
        ASSERT_NE(nullptr, GetEnlightenRuntimeManager());
        std::string error;
        for (int32_t points : {10, 1, 0})
        {
            m_Systems.push_back(MakeGIDataSystem(uint64_t(40 + points)));
            m_Systems.back().inputPoints = points;
            m_Systems.back().outputWidth = 6;
            m_Systems.back().outputHeight = 5;
            ASSERT_TRUE(WriteGISystemFiles(m_Root, m_Systems.back(), error)) << error;
        }
        LightmapSettings& settings = m_Settings.Install();
        GIDataAtlasDescription atlas;
        atlas.atlasHash = Hash128(0xA71A5, 3);
        BuildGISceneMapping(m_Systems, {atlas}, {}, settings.GetEnlightenSceneMapping());
        EnlightenRuntimeManager& manager = *GetEnlightenRuntimeManager();
        manager.LoadSceneGIDataForHandle(kScene, m_Root.c_str(), settings.GetEnlightenSceneMapping());
        manager.SyncWithSceneMappingForHandle(kScene, settings.GetEnlightenSceneMapping());
    }

    void TearDown() override
    {
        GetEnlightenRuntimeManager()->SyncWithSceneMappingForHandle(-1, EnlightenSceneMapping());
        m_Settings.Remove();
        TemporaryFolderTest::TearDown();
    }

    static constexpr int32_t kScene = 77;
    std::vector<GIDataSystemDescription> m_Systems;
    TestManagerSlot<LightmapSettings> m_Settings{ManagerContext::kLightmapSettings};
};
} // namespace

TEST_F(RuntimeTextureJobTest, SizesFollowTheKind)
{
    struct Case
    {
        size_t system;
        int32_t kind;
        bool found;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {0, kGISystemTextureInputWorkspace, true, 3, 4},
        {1, kGISystemTextureInputWorkspace, true, 1, 2},
        {2, kGISystemTextureInputWorkspace, false, 0, 0},
        {0, kGISystemTextureCharting, true, 6, 5},
        {0, kGISystemTextureIrradiance, true, 6, 5},
        {0, kGISystemTextureBaked, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        int32_t width = 0;
        int32_t height = 0;
        EXPECT_EQ(c.found, GetSystemTextureSize(m_Systems[c.system].kitGuid, c.kind, width, height))
            << "system " << c.system << " kind " << c.kind;
        if (c.found)
        {
            EXPECT_EQ(c.width, width) << "system " << c.system << " kind " << c.kind;
            EXPECT_EQ(c.height, height) << "system " << c.system << " kind " << c.kind;
        }
    }
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_FALSE(GetSystemTextureSize(Hash128(1, 2), kGISystemTextureCharting, width, height)) << "no such system";
}

TEST_F(RuntimeTextureJobTest, AlbedoViewHoldsTheSystemsAlbedoTexels)
{
    RadiosityData* data = GetEnlightenRuntimeManager()->GetRegistry().GetRadiosityData(m_Systems[0].systemHash);
    ASSERT_NE(nullptr, data);
    uint8_t* albedo = GetAlbedoTextureData(*data);
    ASSERT_NE(nullptr, albedo);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(GetSystemTextureSize(m_Systems[0].kitGuid, kGISystemTextureAlbedo, width, height));
    for (int32_t i = 0; i < width * height; ++i)
    {
        albedo[i * 4 + 0] = uint8_t(i);
        albedo[i * 4 + 1] = 200;
        albedo[i * 4 + 2] = 10;
        albedo[i * 4 + 3] = 255;
    }
    EnlightenRuntimeTextureJob job(kGISystemTextureAlbedo, m_Systems[0].kitGuid);
    Texture2D* texture = job.CreateRuntimeTexture();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(kRuntimeTextureSuccess, job.GetResult());
    ASSERT_EQ(width, texture->GetDataWidth());
    std::vector<ColorRGBA32> pixels(size_t(width * height));
    ASSERT_TRUE(texture->GetPixels32(0, pixels.data(), int64_t(pixels.size())));
    EXPECT_EQ(ColorRGBA32(0, 200, 10, 255), pixels[0]);
    EXPECT_EQ(ColorRGBA32(uint8_t(width * height - 1), 200, 10, 255), pixels.back());

    // Building again replaces the texture the job owned.
    const int32_t first = texture->GetInstanceID();
    ASSERT_NE(nullptr, job.CreateRuntimeTexture());
    EXPECT_EQ(nullptr, Object::IDToPointer(first));
}

TEST_F(RuntimeTextureJobTest, RefusalsSayWhy)
{
    EnlightenRuntimeTextureJob unknown(kGISystemTextureAlbedo, Hash128(5, 5));
    EXPECT_EQ(nullptr, unknown.CreateRuntimeTexture());
    EXPECT_EQ(kRuntimeTextureNotInMapping, unknown.GetResult());

    EnlightenRuntimeTextureJob empty(kGISystemTextureInputWorkspace, m_Systems[2].kitGuid);
    EXPECT_EQ(nullptr, empty.CreateRuntimeTexture());
    EXPECT_EQ(kRuntimeTextureNoSize, empty.GetResult());

    // Charting has a size but no texels of its own to show.
    EnlightenRuntimeTextureJob charting(kGISystemTextureCharting, m_Systems[0].kitGuid);
    EXPECT_EQ(nullptr, charting.CreateRuntimeTexture());
    EXPECT_EQ(kRuntimeTextureNoData, charting.GetResult());
    EXPECT_NE(nullptr, charting.GetTexture()) << "the built texture stays with the job";
}

TEST_F(RuntimeTextureJobTest, TheIrradianceViewCopiesTheSystemsBlockOfItsAtlas)
{
    EnlightenRuntimeManager& manager = *GetEnlightenRuntimeManager();
    std::vector<float> sky(EnlightenRuntimeManager::kEnvironmentFloatCount, 0.5f);
    ASSERT_TRUE(manager.SetEnvironmentData(sky.data(), sky.size()));
    ASSERT_NE(nullptr, manager.GetUpdateManager());
    manager.GetUpdateManager()->EnqueueUpdate();
    manager.GetUpdateManager()->FlushCommands();
    manager.UploadOutputTextures();
    Texture2D* atlas = manager.GetSystemOutputTexture(m_Systems[0].systemHash, 0);
    ASSERT_NE(nullptr, atlas);

    EnlightenRuntimeTextureJob job(kGISystemTextureIrradiance, m_Systems[0].kitGuid);
    Texture2D* view = job.CreateRuntimeTexture();
    ASSERT_NE(nullptr, view) << "result " << job.GetResult();
    ASSERT_EQ(6, view->GetDataWidth());
    ASSERT_EQ(5, view->GetDataHeight());
    std::vector<ColorRGBA32> block(30);
    std::vector<ColorRGBA32> shown(30);
    if (view->GetTextureFormat() != kTexFormatRGBA32)
        GTEST_SKIP() << "the device samples shared-exponent irradiance";
    ASSERT_TRUE(atlas->GetPixels32Rect(0, 0, 6, 5, 0, block.data(), 0));
    ASSERT_TRUE(view->GetPixels32(0, shown.data(), int64_t(shown.size())));
    EXPECT_EQ(block, shown);
    EXPECT_NE(0, shown[0].a) << "the kit's estimate, not an empty texture";
}
