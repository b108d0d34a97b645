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
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/LightProbes/LightProbesAccess.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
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

TEST_F(EnlightenKitSystemsTest, PendingSystemsHoldTheUpdateBackForFourFramesAtMost)
{
    LoadScene(8);
    ASSERT_EQ(2, m_Manager.GetPendingSystemCount()) << "new systems wait for their albedo";
    m_Manager.GetUpdateManager()->FlushCommands();
    for (int frame = 1; frame <= 4; ++frame)
    {
        m_Manager.RunFrameUpdate();
        EXPECT_EQ(frame, m_Manager.GetUnfinishedFrameCount());
        EXPECT_EQ(0, m_Manager.GetKitUpdateCount()) << "frame " << frame;
    }
    m_Manager.RunFrameUpdate();
    EXPECT_EQ(1, m_Manager.GetKitUpdateCount()) << "the fifth stalled frame runs the update";
    EXPECT_EQ(0, m_Manager.GetUnfinishedFrameCount());
    EXPECT_TRUE(m_Manager.AreOutputsReady()) << "solved and uploaded in that frame";
}

TEST_F(EnlightenKitSystemsTest, ADirectionalModeChangeRemakesTheKitWithEverythingInIt)
{
    LoadScene(8);
    SharedLightData sun(kMemDefault);
    sun.m_Type = kLightDirectional;
    const SharedLightData* lights[] = {&sun};
    m_Manager.SetLights(lights, 1);
    m_Manager.UpdateLights();
    m_Manager.GetUpdateManager()->FlushCommands();
    EXPECT_EQ(1u, m_Manager.GetLights().GetExplicitCount());
    EXPECT_EQ(1u, m_Manager.GetLights().GetSentCount());
    ASSERT_EQ(1u, m_Manager.GetUpdateManager()->GetLightCount());
    EXPECT_FALSE(m_Manager.NeedsNewUpdateManager());

    m_Settings.Get()->SetLightmapsMode(m_Settings.Get()->GetLightmapsMode() == 0 ? 1 : 0);
    EXPECT_TRUE(m_Manager.NeedsNewUpdateManager());
    m_Manager.GetUpdateManager()->FlushCommands();
    m_Manager.RunFrameUpdate(); // the frame notices the change first
    EXPECT_EQ(0u, m_Manager.GetLights().GetSentCount()) << "the new kit holds no light";
    // The next frame's culling lists the light again.
    m_Manager.SetLights(lights, 1);
    m_Manager.UpdateLights();
    Enlighten::MultithreadCpuUpdateManager* kit = m_Manager.GetUpdateManager();
    kit->FlushCommands();
    EXPECT_FALSE(m_Manager.NeedsNewUpdateManager());
    EXPECT_EQ(1u, kit->GetLightCount()) << "every light is sent again";
    EXPECT_EQ(2u, kit->GetSystemCount()) << "the registry's systems are back";
    EXPECT_EQ(2u, m_Manager.GetKitSystemCount());
    EnlightenAtlasRecord* atlas = m_Manager.FindAtlas(m_Atlas.atlasHash);
    ASSERT_NE(nullptr, atlas);
    EXPECT_EQ(4, atlas->userCount.load()) << "the old kit's systems gave their counts back";
}

TEST_F(EnlightenKitSystemsTest, AlbedoOfAnUnknownSystemIsRefused)
{
    LogCapture capture;
    EXPECT_FALSE(m_Manager.ApplyAlbedo(Hash128(3, 4)));
    EXPECT_TRUE(capture.Contains("Failed to apply albedo. SystemCoreData 00000000000000000000000000000000 not found."));
}

TEST_F(EnlightenKitSystemsTest, ProbeSetsWriteTheirProbesWhereTheLightProbesListThem)
{
    std::string error;
    GIDataProbeSetDescription listed = MakeGIDataProbeSet(70, 3);
    GIDataProbeSetDescription unlisted = MakeGIDataProbeSet(71, 2);
    ASSERT_TRUE(WriteGIProbeSetFiles(m_Root, listed, error)) << error;
    ASSERT_TRUE(WriteGIProbeSetFiles(m_Root, unlisted, error)) << error;
    LightmapSettings& settings = m_Settings.Install();
    BuildGISceneMapping({}, {}, {listed, unlisted}, settings.GetEnlightenSceneMapping());
    m_Manager.LoadSceneGIDataForHandle(kScene, m_Root.c_str(), settings.GetEnlightenSceneMapping());
    m_Manager.SyncWithSceneMappingForHandle(kScene, settings.GetEnlightenSceneMapping());
    EXPECT_EQ(0u, m_Manager.GetKitProbeSetCount()) << "no light probes list them yet";

    // Probes 0 and 1 belong to another set; the listed set's three start at 2.
    LightProbes probes(5);
    probes.GetProbeSets().push_back({listed.probeSetHash, 2});
    dynamic_array<LightProbeSetIndexEntry> map(kMemTempAlloc);
    m_Manager.PrepareProbeOutput(&probes, map);
    ASSERT_EQ(5u, m_Manager.GetProbeOutput().size());
    LogCapture capture;
    SortedHashArray<Hash128> wanted(kMemTempAlloc);
    wanted.push_back(listed.probeSetHash);
    wanted.push_back(unlisted.probeSetHash);
    m_Manager.SyncProbeSets(wanted, map, false);
    EXPECT_EQ(1u, m_Manager.GetKitProbeSetCount());
    EXPECT_FALSE(capture.Contains("Error")) << "a set the probes do not list is left out quietly";

    std::vector<float> sky(EnlightenRuntimeManager::kEnvironmentFloatCount, 0.5f);
    ASSERT_TRUE(m_Manager.SetEnvironmentData(sky.data(), sky.size()));
    m_Manager.GetUpdateManager()->EnqueueUpdate();
    m_Manager.GetUpdateManager()->FlushCommands();
    EXPECT_TRUE(m_Manager.ReadProbeOutputCounters()) << "the solve wrote probe output";
    EXPECT_FALSE(m_Manager.ReadProbeOutputCounters()) << "nothing new since";
    const dynamic_array<SphericalHarmonicsL2>& output = m_Manager.GetProbeOutput();
    EXPECT_EQ(0.0f, output[1].sh[0]) << "the other set's probes are untouched";
    for (size_t probe = 2; probe < 5; ++probe)
        EXPECT_NEAR(0.5f / 0.2820948f, output[probe].sh[0], 1e-4f) << "probe " << probe;

    // The light probes let the set go: the kit's probe sets go before the output moves.
    LightProbes none(0);
    m_Manager.PrepareProbeOutput(&none, map);
    EXPECT_EQ(0u, m_Manager.GetKitProbeSetCount());
    EXPECT_TRUE(m_Manager.GetProbeOutput().empty());
    m_Manager.GetUpdateManager()->FlushCommands();
    EXPECT_EQ(0u, m_Manager.GetUpdateManager()->GetProbeSetCount());
}

TEST_F(EnlightenKitSystemsTest, ARenderersEmissionReachesItsSystemsMaterialsInLinearColour)
{
    LoadScene(8);
    // A renderer of the first system.
    EnlightenSceneMapping& mapping = m_Settings.Get()->GetEnlightenSceneMapping();
    EnlightenRendererInformation renderer;
    renderer.renderer = 4242;
    renderer.systemId = 0;
    renderer.instanceHash = Hash128(0x1257A, 9);
    mapping.m_Renderers.push_back(renderer);
    mapping.m_Systems[0].rendererIndex = 0;
    mapping.m_Systems[0].rendererSize = 1;
    mapping.BuildRendererIdMap();

    EXPECT_FALSE(m_Manager.SetRendererEmission(999, ColorRGBAf(1, 1, 1, 1))) << "not part of a GI system";
    const size_t queued = m_Manager.GetAlbedoQueue().size();
    ASSERT_TRUE(m_Manager.SetRendererEmission(4242, ColorRGBAf(0.5f, 0.5f, 0.5f, 2.0f)));
    RadiosityData* data = m_Manager.GetRegistry().GetRadiosityData(m_Systems[0].systemHash);
    ASSERT_NE(nullptr, data);
    float colour[4];
    ASSERT_TRUE(Enlighten::GetMaterialEmissiveColour(GetDynamicMaterialWorkspace(*data), colour));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(0.2140411f, colour[c], 1e-5f);
    EXPECT_EQ(2.0f, colour[3]) << "the fourth component is not converted";
    ASSERT_EQ(queued + 1, m_Manager.GetAlbedoQueue().size());
    EXPECT_EQ(m_Systems[0].kitGuid, m_Manager.GetAlbedoQueue().back()) << "the system's albedo is sent again";
}
