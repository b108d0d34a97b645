// The real-time GI runtime manager: a scene's GI data loaded on a loading thread and staged, then
// committed on the main thread and dropped when no mapping lists it; the environment data; the
// loading thread's requests handed to the main thread; and the scene's GI folder.
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include "DataBuilder/GIDataFileWriter.h"
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/Utilities/GUID.h"

namespace
{
// Each test works on a manager of its own, fed from files that SetUp writes to the temporary
// folder and from the mapping built over the same descriptions. Loading reads the files and stages
// the data under a scene handle; the sync with a mapping then commits it to the registry, where it
// can be looked up by hash. So a load must come before the sync that relies on it, and a sync with
// a mapping that lists nothing empties the registry again. The environment tests need no scene and
// share only the manager's buffer, hash and kit.
class EnlightenRuntimeManagerTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        // The kit's systems get atlas textures: the object model makes them.
        StartObjectModelForTests();
        // Two systems sharing one atlas, and a probe set, as DataBuilder writes a scene's GI data.
        for (uint64_t seed = 10; seed < 12; ++seed)
        {
            m_Systems.push_back(MakeGIDataSystem(seed));
            // Seed 10 gives offset 0 and seed 11 gives 8, so the two blocks start at different
            // texels of the shared atlas.
            m_Systems.back().atlasOffsetX = int32_t(seed - 10) * 8;
            std::string error;
            // A fatal failure in SetUp keeps the test body from running, so no test sees
            // half-written data.
            ASSERT_TRUE(WriteGISystemFiles(m_Root, m_Systems.back(), error)) << error;
        }
        m_ProbeSets.push_back(MakeGIDataProbeSet(4, 6));
        std::string error;
        ASSERT_TRUE(WriteGIProbeSetFiles(m_Root, m_ProbeSets.back(), error)) << error;
        GIDataAtlasDescription atlas;
        atlas.atlasHash = Hash128(0xA71A5, 1);
        BuildGISceneMapping(m_Systems, {atlas}, m_ProbeSets, m_Mapping);
    }

    std::vector<GIDataSystemDescription> m_Systems;
    std::vector<GIDataProbeSetDescription> m_ProbeSets;
    EnlightenSceneMapping m_Mapping;
    EnlightenRuntimeManager m_Manager;
};

std::vector<float> EnlightenRuntimeManagerTestSky(size_t count, float value)
{
    return std::vector<float>(count, value);
}
} // namespace

// This looks at the process's registered manager, not a fixture's own. The resolution of 8 is the
// face size behind the 1536 floats used further down.
TEST(EnlightenRuntime, IsRegisteredAsTheEnginesGIInterface)
{
    ASSERT_NE(nullptr, GetEnlightenRuntimeManager());
    EXPECT_EQ(static_cast<IEnlighten*>(GetEnlightenRuntimeManager()), GetIEnlighten());
    EXPECT_EQ(8, GetIEnlighten()->GetEnvironmentResolution());
}

TEST_F(EnlightenRuntimeManagerTest, SceneDataIsStagedOnTheLoaderCommittedOnLoadAndDroppedAtUnload)
{
    const int32_t scene = 41;
    // Suspended first so that the check after the join proves something: the load itself ends the
    // suspension.
    m_Manager.SuspendUpdates();
    std::thread loader([&] { EXPECT_TRUE(m_Manager.LoadSceneGIDataForHandle(scene, m_Root.c_str(), m_Mapping)); });
    // The registry is read from this thread next, so the loader must have finished.
    loader.join();
    EXPECT_FALSE(m_Manager.IsSuspended());
    EXPECT_EQ(2u, m_Manager.GetRegistry().GetStagedSystemCount(scene));
    // Staged data is counted per scene but cannot be looked up by hash until the sync commits it.
    EXPECT_EQ(nullptr, m_Manager.GetRegistry().GetRadiosityData(m_Systems[0].systemHash));

    m_Manager.SyncWithSceneMappingForHandle(scene, m_Mapping);
    EXPECT_EQ(0u, m_Manager.GetRegistry().GetStagedSystemCount(scene));
    for (const GIDataSystemDescription& system : m_Systems)
    {
        RadiosityData* data = m_Manager.GetRegistry().GetRadiosityData(system.systemHash);
        ASSERT_NE(nullptr, data);
        EXPECT_NE(nullptr, data->systemCore);
    }
    ASSERT_NE(nullptr, m_Manager.GetRegistry().GetProbeSetData(m_ProbeSets[0].probeSetHash));
    EXPECT_NE(nullptr, m_Manager.GetUpdateManager());

    // The scene unloads: the remaining mapping lists nothing.
    EnlightenSceneMapping empty;
    m_Manager.SyncWithSceneMappingForHandle(-1, empty);
    EXPECT_EQ(nullptr, m_Manager.GetRegistry().GetRadiosityData(m_Systems[0].systemHash));
    EXPECT_EQ(nullptr, m_Manager.GetRegistry().GetProbeSetData(m_ProbeSets[0].probeSetHash));
}

TEST_F(EnlightenRuntimeManagerTest, DataListedButMissingIsLeftOut)
{
    // Described but never written to m_Root, so the mapping lists a system whose files cannot be
    // opened.
    GIDataSystemDescription missing = MakeGIDataSystem(99);
    std::vector<GIDataSystemDescription> systems = m_Systems;
    systems.push_back(missing);
    BuildGISceneMapping(systems, {GIDataAtlasDescription()}, m_ProbeSets, m_Mapping);
    // Has to exist before the load, which is where the message is logged.
    LogCapture capture;
    m_Manager.LoadSceneGIDataForHandle(3, m_Root.c_str(), m_Mapping);
    m_Manager.SyncWithSceneMappingForHandle(3, m_Mapping);
    EXPECT_TRUE(capture.Contains("Failed opening GI file"));
    EXPECT_EQ(nullptr, m_Manager.GetRegistry().GetRadiosityData(missing.systemHash));
    // One missing system does not cost the others: the second one is still committed.
    EXPECT_NE(nullptr, m_Manager.GetRegistry().GetRadiosityData(m_Systems[1].systemHash));
}

TEST_F(EnlightenRuntimeManagerTest, EnvironmentDataTakesExactlySixFacesOfEightByEight)
{
    LogCapture capture;
    // Six faces of 64 texels with 4 floats each make 1536; these two sizes miss it by one on
    // either side.
    for (size_t wrong : {size_t(1535), size_t(1537)})
    {
        const std::vector<float> sky = EnlightenRuntimeManagerTestSky(wrong, 0.5f);
        EXPECT_FALSE(m_Manager.SetEnvironmentData(sky.data(), sky.size())) << wrong;
        // A refused size leaves no buffer behind, not even an empty one.
        EXPECT_EQ(nullptr, m_Manager.GetEnvironmentBuffer());
    }
    const std::vector<float> sky = EnlightenRuntimeManagerTestSky(1536, 0.25f);
    ASSERT_TRUE(m_Manager.SetEnvironmentData(sky.data(), sky.size()));
    const float* buffer = m_Manager.GetEnvironmentBuffer();
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(0.25f, buffer[1535]);
    const std::vector<float> brighter = EnlightenRuntimeManagerTestSky(1536, 0.75f);
    ASSERT_TRUE(m_Manager.SetEnvironmentData(brighter.data(), brighter.size()));
    // The second sky goes into the same allocation, so a pointer taken earlier stays valid but now
    // reads the new values.
    EXPECT_EQ(buffer, m_Manager.GetEnvironmentBuffer());

    // The kit has the environment under its GUID once its worker has run the commands.
    Enlighten::MultithreadCpuUpdateManager* kit = m_Manager.GetUpdateManager();
    ASSERT_NE(nullptr, kit);
    kit->FlushCommands();
    float average[3];
    kit->GetEnvironmentAverage(Geo::GeoGuid::Create(0, 8), average);
    // The average is that of the second sky; 0.25 here would mean the later command was lost or
    // run out of order.
    EXPECT_EQ(0.75f, average[0]);
    EXPECT_EQ(2, kit->GetWorkerRequestCount());

    m_Manager.InvalidateEnvironment();
    // Zero floats is accepted although 1535 is refused: it sets no sky and puts the hash back to
    // its default, clearing the invalidation above.
    EXPECT_TRUE(m_Manager.SetEnvironmentData(nullptr, 0));
    EXPECT_EQ(Hash128(), m_Manager.GetEnvironmentHash());
}

TEST_F(EnlightenRuntimeManagerTest, OutputsAreReadyWithoutSystems)
{
    EXPECT_TRUE(m_Manager.AreOutputsReady());
    // With no system loaded there is nothing to wait for, so ready must be true or a scene without
    // GI would wait forever.
    EXPECT_EQ(0, m_Manager.GetPendingSystemCount());
}

TEST_F(EnlightenRuntimeManagerTest, LoaderRequestsWaitForTheMainThread)
{
    std::thread loader([&] { m_Manager.InvalidateEnvironment(); });
    loader.join();
    // Called off the main thread, the invalidation is only recorded; the hash stays untouched
    // until ApplyLoaderRequests runs.
    EXPECT_EQ(Hash128(), m_Manager.GetEnvironmentHash());
    m_Manager.ApplyLoaderRequests();
    EXPECT_EQ(Hash128(~0ull, ~0ull), m_Manager.GetEnvironmentHash());
    // On the main thread it applies at once.
    EXPECT_TRUE(m_Manager.SetEnvironmentData(nullptr, 0));
    // The empty set above restored the default hash, so the all-ones value below can come only
    // from this call, with no ApplyLoaderRequests between.
    m_Manager.InvalidateEnvironment();
    EXPECT_EQ(Hash128(~0ull, ~0ull), m_Manager.GetEnvironmentHash());
}

TEST_F(EnlightenRuntimeManagerTest, SceneGIFolderIsBesideTheSceneFile)
{
    TevraScene* scene = TevraScene::Create(kMemDefault, "Assets/Levels/Arena.tevra", "", GUID(), -1);
    core::string folder;
    // The folder is the scene's directory, then GI, then the file name without its extension.
    m_Manager.GetSceneGIFolder(*scene, nullptr, folder);
    EXPECT_EQ("Assets/Levels/GI/Arena", folder);
    // The scene was created by hand and no manager here owns it, so the test lets it go itself.
    scene->Release();
}
