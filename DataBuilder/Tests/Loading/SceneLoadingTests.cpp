// Scenes loaded through the scene manager and the preload manager from files that DataBuilder
// writes: "level0" and "level1" (a root game object with a component and a child, a scene asset,
// "level0" also a settings manager) and "sharedassets0.assets" (a PreloadData at local ID 1 that
// lists an asset of the same file), loose in a folder or packed in an archive mounted through the
// archive file system.
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include "DataBuilder/Tests/ArchiveTestSupport.h"
#include "DataBuilder/Tests/Loading/LoadingTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IManagedObjectHost.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/NameCache.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/PersistentTestFiles.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
// The manager slot the tests borrow. SetUp puts LoadTestSettings into it as the slot's type and
// TearDown puts the saved type back.
constexpr int kSettingsSlot = ManagerContext::kOcclusionCullingSettings;

// Gives an empty vector when the file can't be opened, so a caller can't tell that from an empty
// file.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces an existing file. An empty vector still creates the file with no bytes in it, which the
// "empty" case of the unreadable scene files needs.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A root game object "<prefix>Root" with a LoadTestComponent and a child "<prefix>Child", a scene
// asset "<prefix>Asset" and, when asked, a settings manager.
bool WriteScene(const std::string& path, const std::string& prefix, bool withSettings)
{
    GameObject* root = CreateGameObject((prefix + "Root").c_str(), "Transform", nullptr);
    GameObject* child = CreateGameObject((prefix + "Child").c_str(), "Transform", nullptr);
    // Parenting makes the child part of the root's hierarchy, so destroying the root at the end
    // takes it along.
    child->QueryTransform()->SetParent(root->QueryTransform());
    core::string error;
    Component* component = AddComponent(*root, TypeOf<LoadTestComponent>(), nullptr, &error);
    LoadTestAsset* asset = CreateObjectFromCode<LoadTestAsset>();
    asset->SetName((prefix + "Asset").c_str());
    asset->m_Value = 7;
    LoadTestSettings* settings = withSettings ? CreateObjectFromCode<LoadTestSettings>() : nullptr;
    // The second number is the local ID inside the file. IDs 1 to 6 are the same for each scene
    // written here, and 7 is taken when there is a settings manager.
    std::vector<TestFileObject> objects = {
        {root, 1}, {root->QueryTransform(), 2}, {child, 3}, {child->QueryTransform(), 4}, {component, 5}, {asset, 6}};
    if (settings != nullptr)
    {
        // Differs from the member's default of 0, so a test can tell the stored manager from one
        // the scene made itself.
        settings->m_Setting = 5;
        objects.push_back({settings, 7});
    }
    // The component is checked first, so a failed AddComponent skips the write and is reported as
    // false, while the clean-up below still runs.
    const bool written = component != nullptr && WriteTestFile(path, objects);
    // Takes the transforms, the component and the child with it. The asset and the settings belong
    // to no game object and are destroyed on their own. With the originals gone, what a test finds
    // later was read from the file.
    DestroyObjectHighLevel(root);
    DestroySingleObject(asset);
    DestroySingleObject(settings);
    return written;
}

bool WriteSharedAssets(const std::string& path)
{
    LoadTestAsset* asset = CreateObjectFromCode<LoadTestAsset>();
    asset->SetName("SharedAsset");
    asset->m_Value = 11;
    PreloadData* preload = CreateObjectFromCode<PreloadData>();
    // Refers to the asset by its in-memory instance ID. Both objects go into the same file, the
    // asset at local ID 2, where later tests look it up.
    preload->m_Assets.push_back(asset->GetInstanceID());
    const bool written = WriteTestFile(path, {{preload, 1}, {asset, 2}});
    DestroySingleObject(preload);
    DestroySingleObject(asset);
    return written;
}

// Pumps the preload manager once per frame until the condition holds; bounded.
template <class Condition>
bool PumpUntil(Condition condition)
{
    // Checks the condition before each pump, so one that already holds pumps nothing. A condition
    // that never holds gives up after 5000 rounds of at least 1 ms each, so after 5 seconds or
    // more.
    for (int frame = 0; frame < 5000 && !condition(); ++frame)
    {
        GetPreloadManager().UpdatePreloading();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked again after the loop, so the result is the final state, even when the last permitted
    // round made it true.
    return condition();
}

// Releases the creator's reference at the end of a scope.
struct OperationHolder
{
    // Holds one reference and gives it back in the destructor, also when a failed ASSERT leaves
    // the test early. A copy would release the same reference twice, so keep it a plain local. It
    // may hold null, but then the arrow operator must not be used, which is why tests assert on
    // the member first.
    LoadSceneOperation* operation;
    ~OperationHolder()
    {
        if (operation != nullptr)
            operation->Release();
    }
    LoadSceneOperation* operator->() const { return operation; }
};
} // namespace

// Gives each test freshly written scene files, a build list with two scenes and a settings type in
// the borrowed slot. SetUp leaves the build's file names undirected: a test calls UseFolder or
// UseArchive before its first load. TearDown undoes all of it, because the managers, open files
// and redirects are shared by the whole process.
class SceneLoadingTest : public ArchiveTest
{
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        // Has to come before the manager types are touched, since bringing up the runtime fills
        // that table and would overwrite a type put there earlier.
        StartLoadingTestRuntime();
        ManagerContext& context = GetManagerContext();
        // Saved so TearDown can restore it. From here on a scene without a settings manager in its
        // file gets a default LoadTestSettings for this slot.
        m_SavedSettingsType = context.m_ManagerTypes[kSettingsSlot];
        context.m_ManagerTypes[kSettingsSlot] = TypeOf<LoadTestSettings>();

        m_Build = CreateObjectFromCode<BuildSettings>();
        // The order sets the build indices: Level0 is 0 and Level1 is 1. The tests count on these
        // numbers in scene lookups, level messages and timing records.
        m_Build->scenes.push_back(core::string("Assets/Scenes/Level0.scene"));
        m_Build->scenes.push_back(core::string("Assets/Scenes/Level1.scene"));
        // Called by hand once the list is complete, so the awake runs with both scenes in place.
        m_Build->AwakeFromLoad(kAwakeFromLoadFromCode);
        ASSERT_TRUE(SetManagerInContext(ManagerContext::kBuildSettings, m_Build));

        m_Loose = MakeTestFilePath("loose");
        ASSERT_TRUE(std::filesystem::create_directories(m_Loose));
        ASSERT_TRUE(WriteScene(m_Loose + "/level0", "L0", true));
        ASSERT_TRUE(WriteScene(m_Loose + "/level1", "L1", false));
        ASSERT_TRUE(WriteSharedAssets(m_Loose + "/sharedassets0.assets"));
        // Drops whatever writing the files has logged, so a test starts with an empty log.
        GetLoadingTestLog().clear();
    }

    void TearDown() override
    {
        // Comes first, so no load is still running while the scenes, objects and files it uses are
        // taken apart.
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        RuntimeSceneManager& manager = GetSceneManager();
        manager.GetDontDestroyOnLoadScene().DetachAllRoots();
        manager.RemoveUnloadedScenes();
        dynamic_array<Object*> left(kMemTempAlloc);
        Object::FindObjectsOfType(TypeOf<GameObject>(), left, false);
        // Objects carrying the keep mark survive a scene unload. With their flags at zero, the
        // unload below takes them too and none leaks into the next test.
        for (Object* object : left)
            object->SetHideFlags(0);
        UnloadGameObjectsForSceneLoad();
        left.clear();
        // These are no game objects, so the unload above doesn't cover them and they are searched
        // for by type.
        for (const TypeRecord* type : {TypeOf<LoadTestAsset>(), TypeOf<LoadTestSettings>(), TypeOf<PreloadData>()})
        {
            Object::FindObjectsOfType(type, left, false);
            for (Object* object : left)
                DestroySingleObject(object);
            // Emptied after each type, because the list still holds pointers to objects that were
            // just destroyed.
            left.clear();
        }
        PersistentManager& persistent = GetPersistentManager();
        // Destroyed assets are remembered as deleted while their file is open: later tests load
        // these names again from other files.
        for (const char* name : {"level0", "level1", "sharedassets0.assets"})
        {
            persistent.UnloadFile(core::string(name), true);
            persistent.SetPathRedirect(core::string(name), core::string());
        }
        // The slot is emptied before the build settings are destroyed, so the context never holds
        // a pointer to a deleted object.
        SetManagerInContext(ManagerContext::kBuildSettings, nullptr);
        DestroySingleObject(m_Build);
        GetManagerContext().m_ManagerTypes[kSettingsSlot] = m_SavedSettingsType;
        if (m_Archive != nullptr)
        {
            // Taken out of the virtual file system before it is deleted, and after the files that
            // may have been read through it were closed above.
            GetVirtualFileSystem().UnmountHandler(m_Archive);
            TEVRA_DELETE(m_Archive, kMemFile);
        }
        ArchiveTest::TearDown();
    }

    // The build's file names lead to the files of the folder.
    void UseFolder(const std::string& folder)
    {
        // The loads ask for bare names such as "level0". The redirect turns that into
        // "<folder>/level0", so the same test code can run on loose and on archived files.
        PersistentManager& persistent = GetPersistentManager();
        for (const char* name : {"level0", "level1", "sharedassets0.assets"})
            persistent.SetPathRedirect(core::string(name), core::string((folder + "/" + name).c_str()));
    }

    // The same files packed into an archive, mounted on a folder that does not exist on disk.
    void UseArchive()
    {
        // Packs the loose files byte for byte, so both variants of a test read equal content.
        std::vector<ArchiveInputFile> files;
        for (const char* name : {"level0", "level1", "sharedassets0.assets"})
            files.push_back({name, ReadBytes(m_Loose + "/" + name), false});
        ArchiveWriteOptions options;
        const std::string archive = WriteArchive("data.tevra3d", files, options);
        // The loose copies stay on disk in another folder. Since the mount folder holds no real
        // files, a read that succeeds under it must have gone through the archive.
        const std::string mount = m_Root + "/Packed";
        m_Archive = TEVRA_NEW(ArchiveFileSystem, kMemFile)(kMemFile, mount.c_str());
        ASSERT_TRUE(m_Archive->MountArchive(archive.c_str(), nullptr));
        ASSERT_TRUE(GetVirtualFileSystem().MountHandler(m_Archive));
        UseFolder(mount);
    }

    // Loads build index 0 synchronously in first-scene mode and returns the scene, or null on
    // failure. It needs the file names to be redirected already.
    TevraScene* LoadFirstScene()
    {
        LoadSceneParameters parameters;
        parameters.loadMode = kLoadSceneFirstScene;
        return GetSceneManager().LoadSceneSync(m_Build->scenes[0], core::string("level0"),
                                               core::string("sharedassets0.assets"), GUID(), 0, parameters);
    }

    // Owned by the fixture and installed in the context for the length of a test; TearDown
    // destroys it.
    BuildSettings* m_Build = nullptr;
    const TypeRecord* m_SavedSettingsType = nullptr;
    std::string m_Loose;
    // Stays null unless the test called UseArchive, and TearDown uses that to decide whether there
    // is something to unmount.
    ArchiveFileSystem* m_Archive = nullptr;
};

// The parameter picks the source: true reads from the mounted archive, false from the loose
// folder.
class SceneLoadingSourceTest : public SceneLoadingTest, public testing::WithParamInterface<bool>
{
};

TEST_P(SceneLoadingSourceTest, FirstSceneLoadsSynchronously)
{
    if (GetParam())
        UseArchive();
    else
        UseFolder(m_Loose);
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* empty = manager.CreateAndActivateEmptyScene();
    // Kept as a number because the load removes the empty scene, after which its pointer must not
    // be used.
    const int32_t emptyHandle = empty->GetHandle();

    TevraScene* scene = LoadFirstScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetState(), TevraScene::kLoaded);
    EXPECT_STREQ(scene->GetName(), "Level0");
    EXPECT_EQ(scene->GetBuildIndex(), 0);
    EXPECT_EQ(manager.GetActiveScene(), scene);
    ASSERT_EQ(manager.GetScenes().size(), 1u) << "the empty start-up scene went with the first scene";
    EXPECT_EQ(manager.GetSceneByHandle(emptyHandle), nullptr);
    EXPECT_TRUE(manager.GetLoadingScenes().empty());

    // The hierarchy, in the scene's root list.
    EXPECT_EQ(RootNames(*scene), std::vector<std::string>{"L0Root"});
    GameObject* root = FindGameObject("L0Root");
    GameObject* child = FindGameObject("L0Child");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->QueryTransform()->GetParent(), root->QueryTransform());
    EXPECT_TRUE(root->IsActive());
    EXPECT_FALSE(root->IsPersistent()) << "scene objects are not persistent";

    // The scene asset is the scene's own object; the settings manager is installed.
    ASSERT_EQ(scene->GetSceneObjects().size(), 1u);
    Object* asset = Object::IDToPointer(scene->GetSceneObjects()[0]);
    ASSERT_NE(asset, nullptr);
    EXPECT_STREQ(asset->GetName(), "L0Asset");
    Object* settings = scene->GetLevelManager(kSettingsSlot);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(static_cast<LoadTestSettings*>(settings)->m_Setting, 5) << "the stored one, not a default";
    EXPECT_EQ(GetManagerFromContext(kSettingsSlot), settings);

    // Awake order: the preloaded shared asset in the time slices, then the scene by buckets.
    // (The empty start-up scene made a default manager first.)
    const std::vector<std::string> expected = {"Awake:LoadTestSettings:LoadTestSettings:0",
                                               "Awake:LoadTestAsset:SharedAsset:3",
                                               "Awake:LoadTestSettings:LoadTestSettings:3",
                                               "Awake:LoadTestAsset:L0Asset:3", "Awake:LoadTestComponent:L0Root:3"};
    std::vector<std::string> awakes;
    for (const std::string& entry : GetLoadingTestLog())
    {
        // Searching backwards from position 0 can match nowhere but at the start, so this is a
        // test for a prefix. Entries of other kinds are left out before the order is compared.
        if (entry.rfind("Awake:", 0) == 0)
            awakes.push_back(entry);
    }
    EXPECT_EQ(awakes, expected);
    for (const std::string& entry : GetLoadingTestLog())
        EXPECT_EQ(entry.rfind("LevelWasLoaded", 0), std::string::npos) << "not sent for the first scene";
}

INSTANTIATE_TEST_SUITE_P(LooseAndArchived, SceneLoadingSourceTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Archive" : "Loose"; });

TEST_F(SceneLoadingTest, AnAdditiveLoadWaitsForActivationAndKeepsTheActiveScene)
{
    UseFolder(m_Loose);
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* first = LoadFirstScene();
    ASSERT_NE(first, nullptr);
    // Forgets the first scene's awakes, so the check at the end looks at the additive load alone.
    GetLoadingTestLog().clear();

    // An index of -1 leaves the choice to the name. The first number in the braces is the load
    // mode: 1 adds the scene and 0 replaces the loaded ones.
    OperationHolder operation{manager.LoadSceneAsyncNameIndex(core::string("level1"), -1, {1, 0}, false)};
    ASSERT_NE(operation.operation, nullptr);
    // Set before the first pump, since the load could otherwise run to its end before the test
    // sees the waiting state.
    operation->SetAllowSceneActivation(false);
    TevraScene* second = operation->GetScene();
    EXPECT_EQ(second->GetState(), TevraScene::kLoading);
    EXPECT_STREQ(second->GetName(), "Level1");
    // The name follows from build index 1. The fixture writes no file of that name, and the load
    // still has to complete.
    EXPECT_EQ(second->GetSharedAssetsName(), "sharedassets1.assets");
    ASSERT_TRUE(PumpUntil([&] { return operation->GetStatus() == PreloadManagerOperation::kStatusLoaded; }));
    // Twenty more pumps show that the operation is really being held and isn't just one pump short
    // of finishing.
    for (int frame = 0; frame < 20; ++frame)
        GetPreloadManager().UpdatePreloading();
    EXPECT_FALSE(operation->IsDone()) << "held back";
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_EQ(second->GetState(), TevraScene::kLoading);
    EXPECT_EQ(FindGameObject("L1Root"), nullptr) << "not registered before the final step";

    // Static, so the lambda can use it without a capture and can therefore be passed as a plain
    // function. It keeps its content between runs, hence the clear.
    static std::vector<std::pair<int32_t, std::string>> timings;
    timings.clear();
    auto heard = [](const LoadSceneOperation::Timings& record, const char* name)
    {
        timings.push_back({record.buildIndex, name});
        EXPECT_GE(record.totalMs, record.loadingMs);
    };
    // Registered just before the release and removed right after the pump, so a record can come
    // from this load alone and the listener doesn't stay behind.
    LoadSceneOperation::GetTimingCallbacks().Register(heard);
    operation->SetAllowSceneActivation(true);
    GetPreloadManager().UpdatePreloading();
    LoadSceneOperation::GetTimingCallbacks().Unregister(heard);
    EXPECT_TRUE(operation->IsDone()) << "the first pump after the release finishes it";
    EXPECT_EQ(timings, (std::vector<std::pair<int32_t, std::string>>{{1, "Level1"}})) << "reported once";
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_EQ(second->GetState(), TevraScene::kLoaded);
    EXPECT_EQ(manager.GetActiveScene(), first) << "an additive load keeps the active scene";
    EXPECT_EQ(manager.GetScenes().size(), 2u);
    EXPECT_EQ(RootNames(*second), std::vector<std::string>{"L1Root"});
    EXPECT_NE(FindGameObject("L0Root"), nullptr);
    // Without a manager in its file the scene got a default one, named after its class.
    Object* settings = second->GetLevelManager(kSettingsSlot);
    ASSERT_NE(settings, nullptr);
    EXPECT_STREQ(settings->GetName(), "LoadTestSettings");
    // 0 is the member's default. Level1 was written without settings, so another value would mean
    // that the first scene's stored 5 had leaked in.
    EXPECT_EQ(static_cast<LoadTestSettings*>(settings)->m_Setting, 0);
    EXPECT_EQ(GetManagerFromContext(kSettingsSlot), first->GetLevelManager(kSettingsSlot))
        << "an additive load keeps the installed managers";
    for (const std::string& entry : GetLoadingTestLog())
        EXPECT_EQ(entry.rfind("LevelWasLoaded", 0), std::string::npos) << "additive loads send no level message";
}

TEST_F(SceneLoadingTest, TheFinalStepComesOneStepAfterTheTimeSlicesEmptied)
{
    UseFolder(m_Loose);
    // Chooses the scene by build index 0, where the other tests pass a name and -1.
    OperationHolder operation{GetSceneManager().LoadSceneAsyncNameIndex(core::string(), 0, {1, 0}, false)};
    ASSERT_NE(operation.operation, nullptr);
    PreloadManager& preload = GetPreloadManager();
    // Started by the first step; the loading thread then runs the load.
    preload.UpdatePreloadingSingleStep(0, 0);
    // Sleeps without pumping, so it must be the loading thread that brings the operation to the
    // loaded state.
    for (int i = 0; i < 5000 && operation->GetStatus() != PreloadManagerOperation::kStatusLoaded; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(operation->GetStatus(), PreloadManagerOperation::kStatusLoaded);
    // Even with a loaded operation, two steps are needed: the first works off the time slices and
    // returns false, the second runs the final step and returns true.
    EXPECT_FALSE(preload.UpdatePreloadingSingleStep(0, 1000)) << "this step empties the time slices";
    EXPECT_FALSE(operation->IsDone());
    EXPECT_TRUE(preload.UpdatePreloadingSingleStep(0, 1000));
    EXPECT_TRUE(operation->IsDone());
}

TEST_F(SceneLoadingTest, ASingleLoadReplacesLoadedScenesButKeepsLoadingOnesAndKeptObjects)
{
    UseFolder(m_Loose);
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* first = LoadFirstScene();
    ASSERT_NE(first, nullptr);
    // A second loaded scene without content, to show that a single load removes each loaded scene
    // and not just the active one.
    TevraScene* extra = manager.CreateEmptyScene(0);
    GameObject* kept = FindGameObject("L0Root");
    ASSERT_NE(kept, nullptr);
    // L0Child would go with its root: made a root of the scene, it stays behind.
    ASSERT_TRUE(FindGameObject("L0Child")->QueryTransform()->SetParent(nullptr));
    ASSERT_EQ(FindGameObject("L0Child")->QueryTransform()->GetScene(), first);
    // Moves the root out of the first scene into the scene for kept objects, so it no longer
    // depends on the first scene.
    ASSERT_TRUE(manager.DontDestroyOnLoad(*kept));
    GameObject* marked = CreateGameObject("AlreadyMarked", "Transform", nullptr);
    ASSERT_TRUE(manager.DontDestroyOnLoad(*marked));
    // Sets by hand the mark that the load uses for its own purposes. The load has to clear the
    // marks it added and leave this one alone.
    marked->SetHideFlags(Object::kHideFlag4);
    // IDs and handles are taken now, because the load may free what the pointers refer to. Looking
    // up an ID afterwards gives null for an object that is gone.
    const int32_t keptID = kept->GetInstanceID();
    const int32_t markedID = marked->GetInstanceID();
    const int32_t goneID = FindGameObject("L0Child")->GetInstanceID();
    const int32_t firstHandle = first->GetHandle();
    const int32_t extraHandle = extra->GetHandle();
    GetLoadingTestLog().clear();

    // Both operations are queued before the first pump, so the additive scene already exists in
    // its loading state when the single load clears the loaded ones.
    OperationHolder single{manager.LoadSceneAsyncNameIndex(core::string("Level1"), -1, {0, 0}, false)};
    OperationHolder additive{manager.LoadSceneAsyncNameIndex(core::string("Level0"), -1, {1, 0}, false)};
    ASSERT_NE(single.operation, nullptr);
    ASSERT_NE(additive.operation, nullptr);
    // Holds the additive load back, so it can't become a loaded scene while the single load is
    // being checked.
    additive->SetAllowSceneActivation(false);
    TevraScene* loading = additive->GetScene();
    ASSERT_TRUE(PumpUntil([&] { return single->IsDone(); }));

    TevraScene* second = single->GetScene();
    EXPECT_EQ(manager.GetSceneByHandle(firstHandle), nullptr);
    EXPECT_EQ(manager.GetSceneByHandle(extraHandle), nullptr) << "every loaded scene goes";
    // Three scenes existed besides the new one: two loaded ones, which go, and the one still
    // loading, which stays behind the new scene in the list.
    ASSERT_EQ(manager.GetScenes().size(), 2u);
    EXPECT_EQ(manager.GetScenes()[0], second);
    EXPECT_EQ(manager.GetScenes()[1], loading) << "a scene still loading stays";
    EXPECT_EQ(loading->GetState(), TevraScene::kLoading);
    EXPECT_EQ(manager.GetActiveScene(), second) << "none was active after the unload";

    EXPECT_FALSE(Object::IDToPointer(goneID) != nullptr) << "scene objects without the keep mark go";
    ASSERT_NE(Object::IDToPointer(keptID), nullptr);
    ASSERT_NE(Object::IDToPointer(markedID), nullptr);
    EXPECT_FALSE(Object::IDToPointer(keptID)->HasHideFlag4()) << "the keep mark is cleared afterwards";
    EXPECT_TRUE(Object::IDToPointer(markedID)->HasHideFlag4()) << "a mark set before stays";
    EXPECT_TRUE(manager.GetDontDestroyOnLoadScene().IsRootOfThisScene(*kept->QueryTransform()));

    // The level message reaches the active game objects, with the build index.
    const std::vector<std::string>& log = GetLoadingTestLog();
    // The index is that of the scene just loaded. L0Root therefore also hears 1, although it came
    // from the scene with index 0.
    EXPECT_NE(std::find(log.begin(), log.end(), "LevelWasLoaded:L1Root:1"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "LevelWasLoaded:L0Root:1"), log.end()) << "the kept one too";

    // Lets the held load go on, to show that a scene that outlived the single load can still be
    // completed.
    additive->SetAllowSceneActivation(true);
    ASSERT_TRUE(PumpUntil([&] { return additive->IsDone(); }));
    EXPECT_EQ(loading->GetState(), TevraScene::kLoaded);
}

namespace
{
// A scripting host whose every script object stands alone.
class StandAloneScriptHost final : public IManagedObjectHost
{
public:
    // The other answers are neutral; the one that matters is the last, which declares each script
    // object to stand alone and so decides that the scene takes it into its object list.
    bool IsScriptType(const TypeRecord*) const override { return false; }
    void SetupScript(Object&, int32_t, Object*) const override {}
    core::string GetLoadedScriptClassName(const Object&) const override { return core::string(); }
    int32_t GetScriptInstanceID(const Object&) const override { return 0; }
    bool IsStandAloneScriptObject(const Object&) const override { return true; }
};

// Installs it for one test.
struct ScopedStandAloneScriptHost
{
    // Reads the installed host in the initialiser, before the body replaces it. The destructor's
    // body puts that one back while the member host still exists, so the global pointer never
    // refers to a dead object.
    ScopedStandAloneScriptHost() : previous(GetManagedObjectHostInterface(TypeOf<ScriptBehaviour>()))
    {
        SetManagedObjectHostInterface(&host);
    }
    ~ScopedStandAloneScriptHost() { SetManagedObjectHostInterface(previous); }
    StandAloneScriptHost host;
    const IManagedObjectHost* previous;
};
} // namespace

TEST_F(SceneLoadingTest, StandAloneScriptObjectsOfTheSceneFileBelongToTheSceneAndGoWithIt)
{
    ScopedStandAloneScriptHost host;
    {
        // level0 with a script object of its own next to its game objects.
        GameObject* root = CreateGameObject("L0Root", "Transform", nullptr);
        ScriptBehaviour* standAlone = CreateObjectFromCode<ScriptBehaviour>();
        // Overwrites the level0 that SetUp wrote. This must happen before the first load, since it
        // changes the file's content and not an object in memory.
        ASSERT_TRUE(WriteTestFile(m_Loose + "/level0", {{root, 1}, {root->QueryTransform(), 2}, {standAlone, 8}}));
        DestroyObjectHighLevel(root);
        DestroySingleObject(standAlone);
    }
    UseFolder(m_Loose);
    TevraScene* first = LoadFirstScene();
    ASSERT_NE(first, nullptr);
    int32_t standAloneID = 0;
    // Searches by type and not by position, so the check doesn't depend on how the scene orders
    // its objects. The ID stays 0 when there is no script object.
    for (int32_t id : first->GetSceneObjects())
    {
        if (Object* object = Object::IDToPointer(id); object != nullptr && object->Is<ScriptBehaviour>())
            standAloneID = id;
    }
    EXPECT_NE(standAloneID, 0) << "the scene's object list holds the script object";

    OperationHolder single{GetSceneManager().LoadSceneAsyncNameIndex(core::string("Level1"), -1, {0, 0}, false)};
    ASSERT_NE(single.operation, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return single->IsDone(); }));
    EXPECT_EQ(Object::IDToPointer(standAloneID), nullptr) << "gone with its scene";
}

TEST_F(SceneLoadingTest, ASingleLoadUnloadsTheAssetsNothingReachesButKeepsTheNewScenesManagers)
{
    UseFolder(m_Loose);
    RuntimeSceneManager& manager = GetSceneManager();
    ASSERT_NE(LoadFirstScene(), nullptr);
    // The first scene's shared asset: only its file's PreloadData names it, and the collection
    // does not follow PreloadData.
    const int32_t sharedID = GetPersistentManager().PathAndLocalIDToInstanceID(core::string("sharedassets0.assets"), 2);
    ASSERT_NE(Object::IDToPointer(sharedID), nullptr);

    OperationHolder single{manager.LoadSceneAsyncNameIndex(core::string("Level1"), -1, {0, 0}, false)};
    ASSERT_NE(single.operation, nullptr);
    // Waiting for the load itself isn't enough: the unload of unused assets is queued behind it,
    // so the queue has to run empty as well.
    ASSERT_TRUE(PumpUntil([&] { return single->IsDone() && !GetPreloadManager().IsLoadingOrQueued(); }));

    EXPECT_EQ(Object::IDToPointer(sharedID), nullptr) << "the unload queued behind the single load collects it";
    // Level1 has no settings manager of its own: the scene made a default one, which nothing but
    // the scene refers to.
    TevraScene* second = single->GetScene();
    Object* settings = second->GetLevelManager(kSettingsSlot);
    ASSERT_NE(settings, nullptr) << "the scene's managers are roots of the collection";
    EXPECT_TRUE(settings->IsDerivedFrom(TypeOf<LoadTestSettings>()));
}

TEST_F(SceneLoadingTest, SceneFilesThatCannotBeReadEndTheLoadAndLeaveTheScenes)
{
    UseFolder(m_Loose);
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* first = LoadFirstScene();
    ASSERT_NE(first, nullptr);
    // Real level1 bytes serve as the base, so the damaged variants differ from a readable file
    // just in the damage.
    const std::vector<uint8_t> good = ReadBytes(m_Loose + "/level1");
    std::vector<uint8_t> refused = good;
    // The header's metadata size beyond the file.
    refused[0] = refused[1] = refused[2] = refused[3] = 0x7F;

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool write;
    };
    // The truncated case keeps the first 24 bytes. The missing case writes nothing, so its path
    // leads to no file.
    const Case cases[] = {
        {"missing", {}, false},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 24), true},
        {"refused", refused, true},
        {"empty", {}, true},
    };
    for (const Case& c : cases)
    {
        const std::string path = m_Loose + "/" + c.name;
        if (c.write)
            WriteFileBytes(path, c.bytes);
        // Created anew for each case, so a message from an earlier case can't satisfy this one.
        LogCapture capture;
        LoadSceneParameters parameters;
        // A single load is the strict choice here: had it unloaded the old scenes before finding
        // the file unreadable, the first scene would be gone.
        parameters.loadMode = kLoadSceneSingle;
        // Passes the full path as the file name, so no redirect is needed, and -1 as the index, as
        // the scene isn't in the build list. The name "Broken" in the message comes from the scene
        // path.
        TevraScene* scene = manager.LoadSceneSync(core::string("Assets/Broken.scene"), core::string(path.c_str()),
                                                  core::string(), GUID(), -1, parameters);
        EXPECT_EQ(scene, nullptr) << c.name;
        EXPECT_TRUE(capture.Contains("Scene 'Broken' couldn't be loaded: its file")) << c.name;
        ASSERT_EQ(manager.GetScenes().size(), 1u) << c.name;
        EXPECT_EQ(manager.GetScenes()[0], first) << c.name;
        EXPECT_EQ(first->GetState(), TevraScene::kLoaded) << c.name;
        EXPECT_EQ(manager.GetActiveScene(), first) << c.name;
        EXPECT_TRUE(manager.GetLoadingScenes().empty()) << c.name;
        EXPECT_NE(FindGameObject("L0Root"), nullptr) << c.name;
    }
}

namespace
{
// Time moves just when the test adds to this value, so the exact comparisons don't depend on how
// fast the machine runs. A plain function reads it, since the time manager is given a function
// pointer.
double s_SceneTestClock = 0.0;
double SceneTestClock()
{
    return s_SceneTestClock;
}
} // namespace

TEST_F(SceneLoadingTest, AnIntegratedSceneMarksTheLevelLoad)
{
    UseFolder(m_Loose);
    const TimeManager::RealClock savedClock = TimeManager::GetRealClock();
    // The installed manager is remembered and put back at the end, since the context is shared
    // with later tests.
    Object* savedTime = GetManagerFromContext(ManagerContext::kTimeManager);
    TimeManager::SetRealClock(&SceneTestClock);
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    ASSERT_TRUE(SetManagerInContext(ManagerContext::kTimeManager, time));
    time->ResetTime(true);
    // Five frames of 0.1 s bring the game time above zero. Without that, a time since level load
    // of 0 would hold even if the load marked nothing.
    for (int frame = 0; frame < 5; ++frame)
    {
        s_SceneTestClock += 0.1;
        time->UpdateTime();
    }
    const double beforeLoad = time->GetGameTime();
    ASSERT_GT(beforeLoad, 0.0);

    // An EXPECT and not an ASSERT, so a failed load still reaches the lines below that restore the
    // manager and the clock.
    EXPECT_NE(LoadFirstScene(), nullptr);
    EXPECT_EQ(0.0, time->GetTimeSinceLevelLoad());
    // The clock does advance by 0.1 s here, yet the game time has to stay equal to its value
    // before the load.
    s_SceneTestClock += 0.1;
    time->UpdateTime();
    EXPECT_EQ(beforeLoad, time->GetGameTime()) << "the frame after a load does not advance time";

    // The old manager goes back into the slot before the test's own is destroyed, so the slot
    // never points at a deleted one.
    SetManagerInContext(ManagerContext::kTimeManager, savedTime);
    DestroySingleObject(time);
    TimeManager::SetRealClock(savedClock);
}

namespace
{
// Global because both listeners are plain functions and have no other place to leave what they
// saw. Each case clears it first.
std::vector<std::string> s_CleanupSteps;
// What a step of the cleanup finds of the device's cached state (the red immediate colour set
// before the load) and of the core's name cache (one name stored before the load).
std::string CachedStateSeen()
{
    // The cast holds because the test creates the null device before a listener can run.
    const NullGfxDevice& device = static_cast<const NullGfxDevice&>(GetRealGfxDevice());
    const bool stateKept = device.GetImmediateColor() == ColorRGBAf(1, 0, 0, 1);
    return std::string(stateKept ? " (device state kept" : " (device state invalidated") +
           (GetNameCacheSize() != 0 ? ", names kept)" : ", names cleared)");
}
// Runs at the scene-replaced event. Its entry shows that the device state and the names are still
// untouched at that moment.
void HeardSceneReplaced()
{
    s_CleanupSteps.push_back("scene replaced" + CachedStateSeen());
}
// Stands in for the garbage collection after a load, and records that the state and the names have
// gone by then.
void HeardCollection()
{
    s_CleanupSteps.push_back("collection" + CachedStateSeen());
}
} // namespace

TEST_F(SceneLoadingTest, LoadsThatReplaceTheScenesEndWithTheCleanupAfterThem)
{
    UseFolder(m_Loose);
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    ASSERT_NE(buffers, nullptr);
    // Undone however the test ends, so that a failed case leaves no device or listener behind.
    struct Listening
    {
        Listening()
        {
            GlobalCallbacks::Get().afterSceneReplaced.Register(&HeardSceneReplaced);
            SetSceneLoadGarbageCollector(&HeardCollection);
        }
        ~Listening()
        {
            // Checked first, because creating the device may have failed, and then there is none
            // to destroy. The device goes before the listeners are removed.
            if (IsGfxDevice())
                DestroyGfxDevice();
            SetSceneLoadGarbageCollector(nullptr);
            GlobalCallbacks::Get().afterSceneReplaced.Unregister(&HeardSceneReplaced);
        }
    } listening;
    ASSERT_TRUE(CreateNullGfxDevice());
    struct Case
    {
        const char* what;
        int loadSceneMode; // -1: the first scene
        bool cleanedUp;
    };
    const Case kCases[] = {
        {"the first scene", -1, true},
        {"an additive load", 1, false},
        {"a single load", 0, true},
    };
    for (const Case& c : kCases)
    {
        s_CleanupSteps.clear();
        // Compared as a difference, since the counter carries on from the earlier cases.
        const int32_t framesBefore = buffers->GetTextureFrameCounter();
        // Set again for each case, because a clean-up in the case before has made the device
        // forget the colour and has emptied the name cache.
        GetGfxDevice().ImmediateColor(1, 0, 0, 1);
        GetCachedName("Replaced");
        if (c.loadSceneMode < 0)
        {
            ASSERT_NE(LoadFirstScene(), nullptr) << c.what;
        }
        else
        {
            // The inner scope releases the operation before the results are compared and the next
            // case starts.
            OperationHolder operation{
                GetSceneManager().LoadSceneAsyncNameIndex(core::string("level1"), -1, {c.loadSceneMode, 0}, false)};
            ASSERT_NE(operation.operation, nullptr) << c.what;
            ASSERT_TRUE(PumpUntil([&] { return operation->IsDone(); })) << c.what;
        }
        // The device forgets its state and the names go after the event and before the collection.
        const std::vector<std::string> expected =
            c.cleanedUp ? std::vector<std::string>{"scene replaced (device state kept, names kept)",
                                                   "collection (device state invalidated, names cleared)"}
                        : std::vector<std::string>{};
        // Comparing the whole list checks order and count together: a step that runs twice, or any
        // step after an additive load, fails the case.
        EXPECT_EQ(s_CleanupSteps, expected) << c.what;
        EXPECT_EQ(buffers->GetTextureFrameCounter(), framesBefore + (c.cleanedUp ? 1 : 0))
            << c.what << ": the pools' free entries are collected";
    }
}
