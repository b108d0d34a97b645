// The sample player bundle that `DataBuilder bundle` writes, read back the way the player reads
// it: the project-wide managers of "globalgamemanagers" through the manager loader, then the
// scenes through the scene manager, from the loose files of its "Data" folder or from its data
// archive mounted on that folder (with the loose files gone).
#include <gtest/gtest.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include "DataBuilder/SampleBundle.h"
#include "DataBuilder/Tests/ArchiveTestSupport.h"
#include "DataBuilder/Tests/Loading/LoadingTestSupport.h"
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
        ASSERT_TRUE(WriteSampleBundle(PathOf("bundle"), error)) << error;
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
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        RuntimeSceneManager& manager = GetSceneManager();
        manager.GetDontDestroyOnLoadScene().DetachAllRoots();
        manager.RemoveUnloadedScenes();
        dynamic_array<Object*> left(kMemTempAlloc);
        Object::FindObjectsOfType(TypeOf<GameObject>(), left, false);
        for (Object* object : left)
            object->SetHideFlags(0);
        UnloadGameObjectsForSceneLoad();

        // The managers and preload data read from the bundle go; the context is as it was.
        ManagerContext& context = GetManagerContext();
        PersistentManager& persistent = GetPersistentManager();
        for (const std::string& name : GetSampleBundleDataFiles())
        {
            for (int64_t localID = 1; localID <= ManagerContext::kGlobalManagerCount; ++localID)
            {
                const int32_t id = persistent.PathAndLocalIDToInstanceID(core::string(name.c_str()), localID);
                if (Object* object = Object::IDToPointer(id))
                {
                    if (!object->GetType()->IsDerivedFrom(TypeOf<GameObject>()) &&
                        !object->GetType()->IsDerivedFrom(TypeOf<Transform>()))
                        DestroySingleObject(object);
                }
            }
        }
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
        }
        ArchiveTest::TearDown();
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
