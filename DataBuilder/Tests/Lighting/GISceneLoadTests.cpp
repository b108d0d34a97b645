// A scene's real-time GI data through real scene loads: DataBuilder writes a scene file whose
// lightmap settings list two systems sharing an atlas and a probe set, and their GI data files in
// the folder beside the scene. The scene manager loads it; the preload manager's loading thread
// stages the data, the scene-loaded event commits it and puts its systems into the kit, the
// frame updates light them, and unloading the scene drops it all again.
#include <gtest/gtest.h>
#include <chrono>
#include <string>
#include <thread>
#include <vector>
#include "DataBuilder/GIDataFileWriter.h"
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDataRegistry.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettingsManager.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/PersistentTestFiles.h"
#include "Runtime/Testing/SceneTestHelpers.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
class GISceneLoadTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        StartObjectModelForTests();
        ASSERT_NE(nullptr, GetEnlightenRuntimeManager());
        // The GI folder of a scene at <root>/Scenes/GIArena.scene.
        m_ScenePath = m_Root + "/Scenes/GIArena.scene";
        const std::string giFolder = m_Root + "/Scenes/GI/GIArena";
        std::string error;
        for (uint64_t seed = 20; seed < 22; ++seed)
        {
            m_Systems.push_back(MakeGIDataSystem(seed));
            m_Systems.back().atlasOffsetX = int32_t(seed - 20) * 8;
            ASSERT_TRUE(WriteGISystemFiles(giFolder, m_Systems.back(), error)) << error;
        }
        m_ProbeSets.push_back(MakeGIDataProbeSet(7, 5));
        ASSERT_TRUE(WriteGIProbeSetFiles(giFolder, m_ProbeSets.back(), error)) << error;

        LightmapSettings* settings = CreateObjectFromCode<LightmapSettings>();
        GIDataAtlasDescription atlas;
        atlas.atlasHash = Hash128(0xA71A5, 2);
        BuildGISceneMapping(m_Systems, {atlas}, m_ProbeSets, settings->GetEnlightenSceneMapping());
        m_SceneFile = MakeTestFilePath("gi-arena");
        const bool written = WriteTestFile(m_SceneFile, {{settings, 1}});
        DestroySingleObject(settings);
        ASSERT_TRUE(written);
    }

    void TearDown() override
    {
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        RuntimeSceneManager& manager = GetSceneManager();
        while (!manager.GetScenes().empty())
            RemoveSceneForTest(manager.GetScenes().back());
        GetPersistentManager().UnloadFile(core::string(m_SceneFile.c_str()), true);
        TemporaryFolderTest::TearDown();
    }

    // Starts the scene's load in the mode and pumps the preload manager until the loading
    // thread is through; the main thread's integration is still to come.
    LoadSceneOperation* StartLoad(int32_t mode)
    {
        LoadSceneParameters parameters;
        parameters.loadMode = mode;
        TevraScene* scene = nullptr;
        LoadSceneOperation* operation = GetSceneManager().CreateSceneAndLoadOperation(
            core::string(m_ScenePath.c_str()), core::string(m_SceneFile.c_str()), core::string(), GUID(), -1,
            parameters, &scene);
        operation->SetAllowSceneActivation(false);
        for (int frame = 0; frame < 5000 && operation->GetStatus() != PreloadManagerOperation::kStatusLoaded; ++frame)
        {
            GetPreloadManager().UpdatePreloading();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return operation;
    }

    // Lets the load finish on the main thread.
    static void FinishLoad(LoadSceneOperation* operation)
    {
        operation->SetAllowSceneActivation(true);
        for (int frame = 0; frame < 100 && !operation->IsDone(); ++frame)
            GetPreloadManager().UpdatePreloading();
    }

    void ExpectLoaded(bool loaded) const
    {
        GIDataRegistry& registry = GetEnlightenRuntimeManager()->GetRegistry();
        for (const GIDataSystemDescription& system : m_Systems)
            EXPECT_EQ(loaded, registry.GetRadiosityData(system.systemHash) != nullptr);
        EXPECT_EQ(loaded, registry.GetProbeSetData(m_ProbeSets[0].probeSetHash) != nullptr);
    }

    std::string m_ScenePath;
    std::string m_SceneFile;
    std::vector<GIDataSystemDescription> m_Systems;
    std::vector<GIDataProbeSetDescription> m_ProbeSets;
};
} // namespace

TEST_F(GISceneLoadTest, AdditiveSceneIsStagedWhileLoadingCommittedWhenLoadedAndDroppedAtUnload)
{
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* first = manager.CreateAndActivateEmptyScene();
    ASSERT_NE(nullptr, GetLightmapSettings());

    LoadSceneOperation* operation = StartLoad(kLoadSceneAdditive);
    ASSERT_EQ(PreloadManagerOperation::kStatusLoaded, operation->GetStatus());
    TevraScene* scene = operation->GetScene();
    GIDataRegistry& registry = GetEnlightenRuntimeManager()->GetRegistry();
    EXPECT_EQ(2u, registry.GetStagedSystemCount(scene->GetHandle())) << "read on the loading thread";
    ExpectLoaded(false);

    FinishLoad(operation);
    ASSERT_TRUE(operation->IsDone());
    operation->Release();
    EXPECT_EQ(0u, registry.GetStagedSystemCount(scene->GetHandle()));
    ExpectLoaded(true);
    // The active settings list the scene's part.
    EXPECT_EQ(2u, GetLightmapSettings()->GetEnlightenSceneMapping().m_Systems.size());
    EXPECT_EQ(first->GetLevelManager(ManagerContext::kLightmapSettings), GetLightmapSettings());

    ASSERT_TRUE(manager.UnloadScene(scene, true));
    ExpectLoaded(false);
    EXPECT_TRUE(GetLightmapSettings()->GetEnlightenSceneMapping().m_Systems.empty());
    EXPECT_EQ(nullptr, LightmapSettingsManager::Get().FindLightmapSettings(scene->GetHandle()));
}

TEST_F(GISceneLoadTest, SingleSceneIsCommittedAndLeavesWithTheSceneThatReplacesIt)
{
    LoadSceneOperation* operation = StartLoad(kLoadSceneSingle);
    FinishLoad(operation);
    ASSERT_TRUE(operation->IsDone());
    TevraScene* scene = operation->GetScene();
    operation->Release();
    ExpectLoaded(true);
    ASSERT_NE(nullptr, GetLightmapSettings());
    EXPECT_EQ(scene->GetLevelManager(ManagerContext::kLightmapSettings), GetLightmapSettings());
    // The loaded settings are the active ones: their mapping is the scene's whole range.
    const EnlightenSceneMapping& mapping = GetLightmapSettings()->GetEnlightenSceneMapping();
    EXPECT_EQ(0, mapping.FindSceneRange(scene->GetHandle()));

    // An empty scene replaces it.
    RemoveSceneForTest(scene);
    ExpectLoaded(false);
}

TEST_F(GISceneLoadTest, TheLoadedSceneIsLitByTheKitAndLeavesNothingInItWhenUnloaded)
{
    RuntimeSceneManager& manager = GetSceneManager();
    manager.CreateAndActivateEmptyScene();
    LoadSceneOperation* operation = StartLoad(kLoadSceneAdditive);
    FinishLoad(operation);
    ASSERT_TRUE(operation->IsDone());
    TevraScene* scene = operation->GetScene();
    operation->Release();

    EnlightenRuntimeManager& gi = *GetEnlightenRuntimeManager();
    ASSERT_EQ(2u, gi.GetKitSystemCount());
    std::vector<float> sky(EnlightenRuntimeManager::kEnvironmentFloatCount, 0.25f);
    ASSERT_TRUE(gi.SetEnvironmentData(sky.data(), sky.size()));
    SharedLightData sun(kMemDefault);
    sun.m_Type = kLightDirectional;
    const SharedLightData* lights[] = {&sun};
    // Frames run until the pending systems stop holding the update back (without a graphics
    // device their albedo cannot be rendered: they leave the pending list in the first frame).
    for (int frame = 0; frame < 5 && gi.GetKitUpdateCount() == 0; ++frame)
    {
        gi.GetUpdateManager()->FlushCommands();
        gi.SetLights(lights, 1);
        gi.RunFrameUpdate();
    }
    ASSERT_EQ(1, gi.GetKitUpdateCount());
    EXPECT_EQ(0, gi.GetPendingSystemCount());
    EXPECT_TRUE(gi.AreOutputsReady());
    Enlighten::MultithreadCpuUpdateManager* kit = gi.GetUpdateManager();
    EXPECT_EQ(2u, kit->GetSystemCount());
    EXPECT_EQ(1u, kit->GetLightCount());

    // The active settings' real-time table shows the one atlas, lit with the estimate.
    const SharedLightmapSettingsData& table = GetLightmapSettings()->GetSharedData();
    ASSERT_EQ(1u, table.m_Realtime.size());
    Texture2D* irradiance = gi.GetSystemOutputTexture(m_Systems[0].systemHash, 0);
    ASSERT_NE(nullptr, irradiance);
    EXPECT_EQ(irradiance->GetTextureID(), table.m_Realtime[0].color);
    if (irradiance->GetTextureFormat() == kTexFormatRGBA32)
    {
        const uint8_t* bytes = irradiance->GetSharedTextureData()->GetData();
        const float red = float(bytes[0]) / 255.0f * float(bytes[3]) / 255.0f * 5.0f;
        EXPECT_NEAR(0.25f, red, 0.02f) << "environment average times white albedo";
    }

    ASSERT_TRUE(manager.UnloadScene(scene, true));
    kit->FlushCommands();
    EXPECT_EQ(0u, gi.GetKitSystemCount());
    EXPECT_EQ(0u, kit->GetSystemCount());
    gi.ReleaseUnusedAtlases();
    EXPECT_EQ(0u, gi.GetAtlasCount()) << "the atlas goes with its last system";
    ExpectLoaded(false);
}
