// The runtime's kit systems and their atlases: systems of one atlas share its record and its
// three textures, the kit's solve lands in the atlas texels and the real-time lightmap table,
// removal gives the counts back and the next release frees the record; a system whose block
// leaves its atlas is refused and gives back what it took.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "DataBuilder/GIDataFileWriter.h"
#include "Platform/GIKit/MaterialBuffers.h"
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/LightProbes/LightProbesAccess.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
class EnlightenKitSystemsTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        StartObjectModelForTests();
        m_Atlas.atlasHash = Hash128(0xA71A5, 4);
        m_Atlas.atlasSize = 16;
    }

    // Two 8 x 8 systems side by side in the atlas (the second at offset x), written and loaded
    // as the scene's data.
    void LoadScene(int32_t secondOffsetX)
    {
        std::string error;
        for (uint64_t seed = 60; seed < 62; ++seed)
        {
            m_Systems.push_back(MakeGIDataSystem(seed));
            m_Systems.back().atlasOffsetX = seed == 60 ? 0 : secondOffsetX;
            ASSERT_TRUE(WriteGISystemFiles(m_Root, m_Systems.back(), error)) << error;
        }
        LightmapSettings& settings = m_Settings.Install();
        BuildGISceneMapping(m_Systems, {m_Atlas}, {}, settings.GetEnlightenSceneMapping());
        m_Manager.LoadSceneGIDataForHandle(kScene, m_Root.c_str(), settings.GetEnlightenSceneMapping());
        m_Manager.SyncWithSceneMappingForHandle(kScene, settings.GetEnlightenSceneMapping());
    }

    // One kit update, then the textures it wrote go up.
    void Solve()
    {
        m_Manager.GetUpdateManager()->EnqueueUpdate();
        m_Manager.GetUpdateManager()->FlushCommands();
        m_Manager.UploadOutputTextures();
    }

    static constexpr int32_t kScene = 12;
    GIDataAtlasDescription m_Atlas;
    std::vector<GIDataSystemDescription> m_Systems;
    TestManagerSlot<LightmapSettings> m_Settings{ManagerContext::kLightmapSettings};
    EnlightenRuntimeManager m_Manager;
};

// RGBM over a range of 5, as the kit writes four-byte irradiance.
float EnlightenKitSystemsTestDecodeRGBM(const uint8_t* texel, int channel)
{
    return float(texel[channel]) / 255.0f * float(texel[3]) / 255.0f * 5.0f;
}
} // namespace

TEST_F(EnlightenKitSystemsTest, TwoSystemsShareOneAtlasUntilBothAreGone)
{
    LoadScene(8);
    ASSERT_EQ(2u, m_Manager.GetKitSystemCount());
    ASSERT_EQ(1u, m_Manager.GetAtlasCount());
    EnlightenAtlasRecord* atlas = m_Manager.FindAtlas(m_Atlas.atlasHash);
    ASSERT_NE(nullptr, atlas);
    EXPECT_EQ(4, atlas->userCount.load()) << "two output textures for each of two systems";
    std::vector<int32_t> textures(atlas->textures, atlas->textures + 3);
    for (int32_t id : textures)
        EXPECT_NE(nullptr, Object::IDToPointer(id));
    m_Manager.GetUpdateManager()->FlushCommands();
    EXPECT_EQ(2u, m_Manager.GetUpdateManager()->GetSystemCount());
    // The real-time lightmap table lists the atlas's textures.
    const SharedLightmapSettingsData& shared = m_Settings.Get()->GetSharedData();
    ASSERT_EQ(1u, shared.m_Realtime.size());
    EXPECT_EQ(static_cast<Texture2D*>(Object::IDToPointer(textures[0]))->GetTextureID(), shared.m_Realtime[0].color);

    // The scene goes: the kit lets the systems go, the counts return, the record stays until
    // the next release of unused atlases, which takes its textures with it.
    m_Manager.SyncWithSceneMappingForHandle(-1, EnlightenSceneMapping());
    m_Manager.GetUpdateManager()->FlushCommands();
    EXPECT_EQ(0u, m_Manager.GetKitSystemCount());
    EXPECT_EQ(0u, m_Manager.GetUpdateManager()->GetSystemCount());
    ASSERT_EQ(atlas, m_Manager.FindAtlas(m_Atlas.atlasHash));
    EXPECT_EQ(0, atlas->userCount.load());
    m_Manager.ReleaseUnusedAtlases();
    EXPECT_EQ(0u, m_Manager.GetAtlasCount());
    for (int32_t id : textures)
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
}

TEST_F(EnlightenKitSystemsTest, TheSolveFillsTheAtlasAndTheOutputsBecomeReady)
{
    LoadScene(8);
    std::vector<float> sky(EnlightenRuntimeManager::kEnvironmentFloatCount, 0.5f);
    ASSERT_TRUE(m_Manager.SetEnvironmentData(sky.data(), sky.size()));
    EXPECT_FALSE(m_Manager.AreOutputsReady()) << "nothing solved yet";
    Solve();
    EXPECT_TRUE(m_Manager.AreOutputsReady());

    Texture2D* irradiance = m_Manager.GetSystemOutputTexture(m_Systems[1].systemHash, 0);
    ASSERT_NE(nullptr, irradiance);
    if (irradiance->GetTextureFormat() != kTexFormatRGBA32)
        GTEST_SKIP() << "the device samples shared-exponent irradiance";
    const SharedTextureData* pixels = irradiance->GetSharedTextureData();
    ASSERT_NE(nullptr, pixels);
    // Every texel of both blocks holds the environment's average times white albedo.
    for (int32_t x : {0, 7, 8, 15})
    {
        const uint8_t* texel = pixels->GetData() + size_t(3 * 16 + x) * 4;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(0.5f, EnlightenKitSystemsTestDecodeRGBM(texel, c), 0.02f) << "x " << x;
    }
}

TEST_F(EnlightenKitSystemsTest, ASystemOutsideItsAtlasIsRefusedAndGivesBackItsCounts)
{
    LogCapture capture;
    LoadScene(12); // 12 + 8 passes the 16 texels of the atlas
    EXPECT_TRUE(capture.Contains("Failed to get the system texture pointer."));
    EXPECT_EQ(1u, m_Manager.GetKitSystemCount());
    m_Manager.GetUpdateManager()->FlushCommands();
    EXPECT_EQ(1u, m_Manager.GetUpdateManager()->GetSystemCount()) << "the refused system was withdrawn";
    EnlightenAtlasRecord* atlas = m_Manager.FindAtlas(m_Atlas.atlasHash);
    ASSERT_NE(nullptr, atlas);
    EXPECT_EQ(2, atlas->userCount.load()) << "only the system that fits holds counts";
}

TEST_F(EnlightenKitSystemsTest, ReleasingAnAtlasInUseKeepsItsTextures)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    auto* inUse = TEVRA_NEW(EnlightenAtlasRecord, kMemGI)();
    inUse->textures[0] = texture->GetInstanceID();
    LogCapture capture;
    EnlightenRuntimeManager::ReleaseAtlasRecord(inUse);
    EXPECT_TRUE(capture.Contains("Attempting to release atlas texture that is in use. Cannot release texture."));
    EXPECT_EQ(texture, Object::IDToPointer(texture->GetInstanceID()));
    DestroySingleObject(texture);
}
