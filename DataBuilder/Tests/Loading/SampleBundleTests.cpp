// The sample player bundle that `DataBuilder bundle` writes, read back the way the player reads
// it: the project-wide managers of "globalgamemanagers" through the manager loader, then the
// scenes through the scene manager, from the loose files of its "Data" folder or from its data
// archive mounted on that folder (with the loose files gone).
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include "DataBuilder/SampleBundle.h"
#include "DataBuilder/Tests/ArchiveTestSupport.h"
#include "DataBuilder/Tests/Loading/LoadingTestSupport.h"
#include "DataBuilder/Tests/SampleBundleCopy.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsModuleStartup.h"
#include "Modules/Physics/PhysicsSimulation.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Rigidbody.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/ShaderCompilerPlatform.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/PersistentTestFiles.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
constexpr uint32_t kAllGlobalSlots = (1u << ManagerContext::kGlobalManagerCount) - 1;

const char* ParentName(GameObject& gameObject)
{
    Transform* parent = gameObject.QueryTransform()->GetParent();
    return parent != nullptr ? parent->GetGameObjectPtr()->GetName() : "";
}
} // namespace

// Parameter: true reads the bundle from its archive, false from its loose files.
class SampleBundleTest : public ArchiveTest, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        StartLoadingTestRuntime();
        ManagerContext& context = GetManagerContext();
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            m_SavedManagers[slot] = context.m_Managers[slot];

        std::string error;
        ASSERT_TRUE(CopySampleBundle(PathOf("bundle"), error, [](const std::string& folder, std::string& failure) {
            return WriteSampleBundle(folder, failure);
        })) << error;
        m_Data = PathOf("bundle/Data");
        if (GetParam())
        {
            // As the player installs it: mounted on the data folder, which keeps no loose copy.
            for (const std::string& name : GetSampleBundleDataFiles())
                ASSERT_TRUE(std::filesystem::remove(m_Data + "/" + name)) << name;
            m_Archive = TEVRA_NEW(ArchiveFileSystem, kMemFile)(kMemFile, m_Data.c_str());
            ASSERT_TRUE(m_Archive->MountArchive((m_Data + "/" + kSampleBundleArchiveName).c_str(), nullptr));
            ASSERT_TRUE(GetVirtualFileSystem().MountHandler(m_Archive));
        }
        // The player's current folder is the data folder: the files' own names lead there.
        PersistentManager& persistent = GetPersistentManager();
        for (const std::string& name : GetSampleBundleDataFiles())
            persistent.SetPathRedirect(core::string(name.c_str()), core::string((m_Data + "/" + name).c_str()));
    }

    void TearDown() override
    {
        UnloadBundle();
        ArchiveTest::TearDown();
    }

    // What the bundle brought in goes and the engine is as before it. TearDown calls it again
    // after a test that did, and then finds nothing left to undo.
    void UnloadBundle()
    {
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        RuntimeSceneManager& manager = GetSceneManager();
        manager.GetDontDestroyOnLoadScene().DetachAllRoots();
        manager.RemoveUnloadedScenes();
        dynamic_array<Object*> left(kMemTempAlloc);
        Object::FindObjectsOfType(TypeOf<GameObject>(), left, false);
        for (Object* object : left)
            object->SetHideFlags(0);
        UnloadGameObjectsForSceneLoad();

        // Everything read from the bundle's files goes: the managers, the preload data and the
        // assets (the crate, the prefabs, the shaders, the scripts). Closing a file keeps its
        // objects and their identity, so a survivor would stand in for the object of the same
        // local ID when a later test loads another file of the same name.
        DestroyObjectsOfBundleFiles();
        ManagerContext& context = GetManagerContext();
        PersistentManager& persistent = GetPersistentManager();
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            context.m_Managers[slot] = m_SavedManagers[slot];
        for (const std::string& name : GetSampleBundleDataFiles())
        {
            persistent.UnloadFile(core::string(name.c_str()), true);
            persistent.SetPathRedirect(core::string(name.c_str()), core::string());
        }
        if (m_Archive != nullptr)
        {
            GetVirtualFileSystem().UnmountHandler(m_Archive);
            TEVRA_DELETE(m_Archive, kMemFile);
            m_Archive = nullptr;
        }
    }

    // Game objects go with their components and children, the rest one by one.
    static void DestroyObjectsOfBundleFiles()
    {
        PersistentManager& persistent = GetPersistentManager();
        std::vector<int32_t> fileIndices;
        for (const std::string& name : GetSampleBundleDataFiles())
        {
            const int32_t fileIndex = persistent.PathNameToFileIndex(core::string(name.c_str()), false);
            if (fileIndex >= 0)
                fileIndices.push_back(fileIndex);
        }
        dynamic_array<Object*> loaded(kMemTempAlloc);
        Object::FindObjectsOfType(TypeOf<Object>(), loaded, false);
        std::vector<int32_t> gameObjects;
        std::vector<int32_t> others;
        for (Object* object : loaded)
        {
            int32_t fileIndex = 0;
            int64_t localID = 0;
            persistent.InstanceIDToFileAndLocalID(object->GetInstanceID(), fileIndex, localID);
            if (localID == 0 || std::find(fileIndices.begin(), fileIndices.end(), fileIndex) == fileIndices.end())
                continue;
            (object->GetType()->IsDerivedFrom(TypeOf<GameObject>()) ? gameObjects : others)
                .push_back(object->GetInstanceID());
        }
        for (int32_t id : gameObjects)
        {
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
        }
        for (int32_t id : others)
        {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
    }

    // As the player's engine initialisation does with graphics.
    std::string LoadManagers()
    {
        return LoadGlobalManagersAndPreloadData("globalgamemanagers", "globalgamemanagers.assets", kAllGlobalSlots)
            .c_str();
    }

    // As the player loads its first scene.
    TevraScene* LoadFirstScene()
    {
        BuildSettings* build = GetBuildSettingsPtr();
        if (build == nullptr || build->scenes.empty())
            return nullptr;
        LoadSceneParameters parameters;
        parameters.loadMode = kLoadSceneFirstScene;
        return GetSceneManager().LoadSceneSync(build->scenes[0], build->GetLevelName(0),
                                               core::string("sharedassets0.assets"), GUID(), 0, parameters);
    }

    std::string m_Data;
    ArchiveFileSystem* m_Archive = nullptr;
    Object* m_SavedManagers[ManagerContext::kManagerCount] = {};
};

TEST_P(SampleBundleTest, TheGlobalManagersLoadWithTheSceneListAndTheResourceTable)
{
    LogCapture capture;
    ASSERT_EQ(LoadManagers(), "") << capture.Text();

    EXPECT_NE(DynamicObjectCast<PlayerSettings>(GetManagerFromContext(ManagerContext::kPlayerSettings)), nullptr);
    EXPECT_NE(GetManagerFromContext(ManagerContext::kDelayedCallManager), nullptr);
    TagManager* tags = DynamicObjectCast<TagManager>(GetManagerFromContext(ManagerContext::kTagManager));
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->LayerToName(8), "Mechs");

    BuildSettings* build = DynamicObjectCast<BuildSettings>(GetManagerFromContext(ManagerContext::kBuildSettings));
    ASSERT_NE(build, nullptr);
    ASSERT_EQ(build->GetLevelCount(), 2);
    EXPECT_EQ(build->GetLevelName(0), "level0");
    EXPECT_EQ(build->GetLevelName(1), "level1");
    EXPECT_EQ(build->GetSceneIndex("arena"), 0);
    EXPECT_EQ(build->GetSceneIndex("Hangar"), 1);
    EXPECT_FALSE(build->WasRefused());

    // Each manager is the object of its slot's local ID in the file.
    PersistentManager& persistent = GetPersistentManager();
    for (int slot : {ManagerContext::kPlayerSettings, ManagerContext::kTagManager, ManagerContext::kBuildSettings,
                     ManagerContext::kResourceManager})
    {
        EXPECT_EQ(GetManagerFromContext(slot)->GetInstanceID(),
                  persistent.PathAndLocalIDToInstanceID(core::string("globalgamemanagers"), slot + 1))
            << slot;
    }

    // The prefab is reached by its path in any letter case, loaded from "resources.assets" on use.
    ResourceManager* resources = GetResourceManager();
    ASSERT_NE(resources, nullptr);
    ResourceManager::Range range = resources->GetPathRange("Prefabs/Mech");
    ASSERT_NE(range.first, range.second);
    EXPECT_EQ(std::next(range.first), range.second) << "one object at the path";
    GameObject* prefab = DynamicObjectCast<GameObject>(static_cast<Object*>(range.first->second));
    ASSERT_NE(prefab, nullptr);
    EXPECT_STREQ(prefab->GetName(), "Mech");
    EXPECT_TRUE(prefab->IsPersistent());
    EXPECT_FALSE(prefab->IsActive()) << "an asset, never active";
    ASSERT_EQ(prefab->QueryTransform()->GetChildCount(), 1);
    EXPECT_STREQ(prefab->QueryTransform()->GetChild(0)->GetGameObjectPtr()->GetName(), "Turret");
    EXPECT_EQ(resources->GetPathRange("prefabs/walker").first, resources->GetPathRange("prefabs/walker").second);
    // The test scripts' text asset comes only with them.
    EXPECT_EQ(resources->GetPathRange(kSampleBundleTestTextPath).first,
              resources->GetPathRange(kSampleBundleTestTextPath).second);
}

TEST_P(SampleBundleTest, TheGraphicsSettingsLoadWithTheirTiersAndDefines)
{
    LogCapture capture;
    ASSERT_EQ(LoadManagers(), "") << capture.Text();
    GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(graphics->GetInstanceID(),
              GetPersistentManager().PathAndLocalIDToInstanceID(core::string("globalgamemanagers"),
                                                                ManagerContext::kGraphicsSettings + 1));
    for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
    {
        const TierGraphicsSettings& settings = graphics->GetTierSettings(tier);
        EXPECT_EQ(settings.renderingPath, 1) << tier;
        EXPECT_EQ(settings.useHDR, tier > 0) << tier;
        EXPECT_EQ(settings.enableLPPV, tier == 2) << tier;
    }
    ASSERT_EQ(graphics->GetShaderDefinesPerShaderCompiler().size(), 1u);
    EXPECT_EQ(graphics->GetShaderDefinesPerShaderCompiler()[0].shaderPlatform, kShaderCompilerPlatformNone);
    EXPECT_EQ(graphics->GetBuiltinShaderSettings(BuiltinShaderType::DepthNormals).m_Mode, 1);
    // The cascaded directional shadows' collector is named, so a camera collects them on screen.
    EXPECT_NE(graphics->GetBuiltinShaderSettings(BuiltinShaderType::ScreenSpaceShadows).m_Shader.GetInstanceID(), 0);
    EXPECT_TRUE(graphics->GetPreloadedShaders().empty());
    EXPECT_FALSE(graphics->GetLightsUseLinearIntensity());
}

TEST_P(SampleBundleTest, TheFirstSceneLoadsWithItsHierarchyAndSharedAssets)
{
    LogCapture capture;
    ASSERT_EQ(LoadManagers(), "") << capture.Text();
    RuntimeSceneManager& manager = GetSceneManager();
    manager.CreateAndActivateEmptyScene();

    TevraScene* scene = LoadFirstScene();
    ASSERT_NE(scene, nullptr) << capture.Text();
    EXPECT_EQ(scene->GetState(), TevraScene::kLoaded);
    EXPECT_STREQ(scene->GetName(), "Arena");
    EXPECT_EQ(scene->GetBuildIndex(), 0);
    EXPECT_EQ(manager.GetActiveScene(), scene);
    EXPECT_EQ(manager.GetScenes().size(), 1u);
    EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"Arena", "Walker"}));

    // Every game object of the scene, under its parent, active and not persistent.
    for (const SampleBundleGameObject& entry : GetSampleBundleSceneObjects(0))
    {
        GameObject* gameObject = FindGameObject(entry.name, false);
        ASSERT_NE(gameObject, nullptr) << entry.name;
        EXPECT_STREQ(ParentName(*gameObject), entry.parent) << entry.name;
        EXPECT_TRUE(gameObject->IsActive()) << entry.name;
    }
    EXPECT_EQ(FindGameObject("SpawnB", false)->QueryTransform()->GetLocalPosition(), Vector3f(3, 0, 0));

    // The shared assets' preload data brought the crate in as an asset.
    GameObject* crate = FindGameObject("Crate", true);
    ASSERT_NE(crate, nullptr);
    EXPECT_FALSE(crate->IsActive());
    EXPECT_EQ(FindGameObject("Hangar", false), nullptr) << "only the first scene";
}

TEST_P(SampleBundleTest, TheSecondSceneLoadsAdditivelyByItsNameInTheBuildSettings)
{
    ASSERT_EQ(LoadManagers(), "");
    ASSERT_NE(LoadFirstScene(), nullptr);
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* first = manager.GetActiveScene();

    LoadSceneOperation* operation = manager.LoadSceneAsyncNameIndex(core::string("hangar"), -1, {1, 0}, false);
    ASSERT_NE(operation, nullptr);
    TevraScene* second = operation->GetScene();
    for (int frame = 0; frame < 5000 && !operation->IsDone(); ++frame)
    {
        GetPreloadManager().UpdatePreloading();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool done = operation->IsDone();
    operation->Release();
    ASSERT_TRUE(done);
    EXPECT_EQ(second->GetState(), TevraScene::kLoaded);
    EXPECT_EQ(second->GetBuildIndex(), 1);
    EXPECT_EQ(second->GetSharedAssetsName(), "sharedassets1.assets");
    EXPECT_EQ(RootNames(*second), (std::vector<std::string>{"Hangar", "Crane"}));
    EXPECT_EQ(manager.GetActiveScene(), first) << "an additive load keeps the active scene";
    EXPECT_EQ(RootNames(*first), (std::vector<std::string>{"Arena", "Walker"}));
}

// What a later load in the same process meets: another file named as one of the bundle's, whose
// local IDs the bundle's own objects held.
TEST_P(SampleBundleTest, AnotherFileOfABundleFilesNameReadsItsOwnObjectsOnceTheBundleIsUnloaded)
{
    ASSERT_EQ(LoadManagers(), "");
    GetSceneManager().CreateAndActivateEmptyScene();
    ASSERT_NE(LoadFirstScene(), nullptr);
    ASSERT_NE(FindGameObject("Crate", true), nullptr) << "the shared assets' crate, at local ID 2";
    UnloadBundle();
    EXPECT_EQ(FindGameObject("Crate", true), nullptr) << "the crate outlived its bundle";

    LoadTestAsset* written = CreateObjectFromCode<LoadTestAsset>();
    written->SetName("Replacement");
    written->m_Value = 23;
    const std::string other = PathOf("other.assets");
    const bool wrote = WriteTestFile(other, {{written, 2}});
    DestroySingleObject(written);
    ASSERT_TRUE(wrote);
    PersistentManager& persistent = GetPersistentManager();
    const core::string shared("sharedassets0.assets");
    persistent.SetPathRedirect(shared, core::string(other.c_str()));

    const int32_t id = persistent.PathAndLocalIDToInstanceID(shared, 2);
    Object* object = Object::IDToPointer(id);
    EXPECT_EQ(object, nullptr) << "an object of the bundle's file still holds the ID";
    if (object == nullptr)
        object = persistent.LoadObject(id);
    LoadTestAsset* loaded = DynamicObjectCast<LoadTestAsset>(object);
    ASSERT_NE(loaded, nullptr) << "the new file's object is read";
    EXPECT_STREQ(loaded->GetName(), "Replacement");
    EXPECT_EQ(loaded->m_Value, 23);
}

TEST_P(SampleBundleTest, TheFirstScenesBarrelFallsOntoTheFloor)
{
    // The physics module as the player starts it; it stays up for the objects still to go.
    RegisterModule_Physics();
    InitializePhysicsModule();
    ASSERT_TRUE(IsPhysicsModuleReady());
    LogCapture capture;
    ASSERT_EQ(LoadManagers(), "") << capture.Text();
    GetSceneManager().CreateAndActivateEmptyScene();
    ASSERT_NE(LoadFirstScene(), nullptr) << capture.Text();

    GameObject* barrel = FindGameObject(kSampleBundleBodyName, false);
    ASSERT_NE(barrel, nullptr);
    Rigidbody* body = barrel->QueryComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetPhysicsScene(), GetPhysicsScene(GetDefaultPhysicsSceneHandle()))
        << "the body simulates in the default scene";
    EXPECT_EQ(2.0f, body->GetMass());
    const float start = barrel->QueryTransform()->GetPosition().y;
    for (int step = 0; step < 150; ++step)
        ASSERT_TRUE(SimulatePhysicsScene(GetDefaultPhysicsSceneHandle(), 0.02f));
    EXPECT_EQ(4.0f, start);
    EXPECT_NEAR(0.5f, barrel->QueryTransform()->GetPosition().y, 0.05f) << "resting on the floor, through the zone";
    EXPECT_EQ(std::string::npos, capture.Text().find("[Physics")) << capture.Text();
}

INSTANTIATE_TEST_SUITE_P(LooseAndArchived, SampleBundleTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Archive" : "Loose"; });
