// The scene list, the active scene, the scene for new roots, the root lists, the don't-destroy-
// on-load scene, unloading and merging, per-scene managers, physics scenes and the refused load
// requests (loads that read files are tested with the loading tests).
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/SceneTestHelpers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

// Exercises the scene manager through its public calls, with scenes made empty in memory and put
// into loading or unloading states by hand, so no scene file is read. The fixture below swaps in
// its own script invokers, which turn the load, unload and active-scene notifications into a list
// the tests compare in order. Scenes made through the fixture are remembered for clean-up, so a
// test that gets rid of one must also take it off that list. This class is a stand-alone level
// manager that counts resets and records awake modes, which shows how a scene treats its per-scene
// managers.
class TestSceneSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(TestSceneSettings, LevelGameManager)

    TestSceneSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    ~TestSceneSettings() override = default;
    // Counting the calls, instead of setting a flag, lets a test tell one reset from two.
    void Reset() override { ++m_Resets; }
    void AwakeFromLoad(AwakeFromLoadMode mode) override { m_AwakeModes.push_back(mode); }

    int m_Resets = 0;
    std::vector<int> m_AwakeModes;
};

// The class adds no serialized fields of its own; its counters are test bookkeeping and stay out
// of the transfer.
template <class TransferFunction>
void TestSceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(TestSceneSettings, 930400, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestSceneSettings)

namespace
{
// One notification to the scripts. The meaning of a and b depends on the event: handle and load
// mode for "Loaded", handle and 0 for "Unloaded", previous and new handle for "ActiveChanged".
struct ScriptEvent
{
    std::string what;
    int32_t a;
    int32_t b;
    bool operator==(const ScriptEvent& other) const { return what == other.what && a == other.a && b == other.b; }
};
// At namespace scope because the invokers that fill it are lambdas without captures, which can't
// reach a member of the fixture. It outlives each test, so SetUp empties it.
std::vector<ScriptEvent> s_ScriptEvents;

// Fixture that owns the clean-up of process-wide state: the script invokers, the scenes in the
// manager's list and the roots of the don't-destroy-on-load scene.
class SceneManagerTest : public GameObjectTestBase
{
protected:
    void SetUp() override
    {
        GameObjectTestBase::SetUp();
        s_ScriptEvents.clear();
        m_SavedInvokers = GetCoreScriptMethodInvokers();
        // Starts from a copy of the installed invokers, so just the three scene events are
        // redirected and the other entries keep their behaviour.
        CoreScriptMethodInvokers invokers = m_SavedInvokers;
        invokers.sceneLoaded = [](int32_t handle, int32_t mode) { s_ScriptEvents.push_back({"Loaded", handle, mode}); };
        invokers.sceneUnloaded = [](int32_t handle) { s_ScriptEvents.push_back({"Unloaded", handle, 0}); };
        invokers.activeSceneChanged = [](int32_t previous, int32_t now) {
            s_ScriptEvents.push_back({"ActiveChanged", previous, now});
        };
        SetCoreScriptMethodInvokers(invokers);
    }
    void TearDown() override
    {
        // The saved invokers go back before the scenes are removed, so what the clean-up triggers
        // is no longer recorded in the test's event list.
        SetCoreScriptMethodInvokers(m_SavedInvokers);
        // Expects each remembered scene to be still alive. The list holds plain pointers, so a
        // test that has already unloaded or removed a scene must erase its entry first, or this
        // loop would be handed a stale pointer.
        for (TevraScene* scene : m_Scenes)
            RemoveSceneForTest(scene);
        // This scene isn't in m_Scenes and stays with the process-wide manager, so roots a test
        // moved there are detached here; otherwise they would show up in later tests.
        GetSceneManager().GetDontDestroyOnLoadScene().DetachAllRoots();
        GameObjectTestBase::TearDown();
    }
    // Makes a loaded scene without local physics and remembers it for TearDown. It doesn't
    // activate the scene: a test that wants new game objects to land in it must call
    // SetActiveScene first.
    TevraScene* MakeScene()
    {
        TevraScene* scene = GetSceneManager().CreateEmptyScene(0);
        m_Scenes.push_back(scene);
        return scene;
    }
    std::vector<TevraScene*> m_Scenes;
    CoreScriptMethodInvokers m_SavedInvokers;
};

// Compares pointers, not handles or names, so two empty scenes, which both have the name "", are
// still told apart.
bool ListHolds(const dynamic_array<TevraScene*>& list, const TevraScene* scene)
{
    for (const TevraScene* entry : list)
    {
        if (entry == scene)
            return true;
    }
    return false;
}
} // namespace

TEST_F(SceneManagerTest, ScenesAndTheActiveOne)
{
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* a = MakeScene();
    TevraScene* b = MakeScene();
    EXPECT_STREQ(a->GetName(), "") << "an empty scene has no path";
    EXPECT_EQ(a->GetBuildIndex(), -1);
    EXPECT_EQ(a->GetState(), TevraScene::kLoaded);
    EXPECT_NE(a->GetHandle(), b->GetHandle());
    EXPECT_LT(a->GetHandle(), 0) << "handles are runtime instance IDs";
    // In C++ the remainder of a negative even number is 0, so this check holds for negative
    // handles: -6 % 2 is 0, while -5 % 2 is -1.
    EXPECT_EQ(a->GetHandle() % 2, 0);
    EXPECT_EQ(manager.GetSceneByHandle(b->GetHandle()), b);
    EXPECT_EQ(manager.GetActiveScene(), nullptr);
    EXPECT_EQ(manager.GetSceneForNewRoots(), nullptr);

    EXPECT_TRUE(manager.SetActiveScene(a));
    EXPECT_FALSE(manager.SetActiveScene(a)) << "already active";
    // CreateEmptyScene returns a loaded scene, so the state is set back by hand to get the loading
    // scene that SetActiveScene must refuse.
    b->SetState(TevraScene::kLoading);
    EXPECT_FALSE(manager.SetActiveScene(b)) << "not loaded";
    EXPECT_FALSE(manager.SetActiveScene(nullptr));
    EXPECT_EQ(manager.GetActiveScene(), a);
    // Four calls to SetActiveScene were made and one succeeded. Comparing the whole list, not just
    // its last entry, proves that the three refusals sent nothing.
    EXPECT_EQ(s_ScriptEvents, (std::vector<ScriptEvent>{{"ActiveChanged", 0, a->GetHandle()}}))
        << "scripts hear of the one change, with 0 for no previous scene";

    // A scene being integrated takes the new roots; when it finishes, the active scene stays.
    manager.PushIntegratingScene(b);
    // The two getters rank the same candidates in opposite order. GetSceneForNewRoots prefers the
    // integrating scene, so objects being loaded join their own scene; GetActiveScene prefers the
    // scene set active, so here it still answers a.
    EXPECT_EQ(manager.GetSceneForNewRoots(), b);
    EXPECT_EQ(manager.GetActiveScene(), a);
    manager.FinishSceneLoad(b, kLoadSceneAdditive);
    EXPECT_EQ(b->GetState(), TevraScene::kLoaded);
    EXPECT_EQ(manager.GetSceneForNewRoots(), a);
    EXPECT_EQ(manager.GetActiveScene(), a);
    EXPECT_EQ(s_ScriptEvents.back(), (ScriptEvent{"Loaded", b->GetHandle(), kLoadSceneAdditive}));

    // Without an active scene the integrating scene serves, and becomes active when it finishes.
    RemoveSceneForTest(a);
    // Scene a was made first, so it is the front entry. It has to leave the list here, because
    // TearDown would otherwise remove it a second time.
    m_Scenes.erase(m_Scenes.begin());
    EXPECT_EQ(manager.GetActiveScene(), nullptr) << "no scene is active after an unload";
    TevraScene* c = MakeScene();
    c->SetState(TevraScene::kLoading);
    manager.PushIntegratingScene(c);
    // Scene b is still loaded at this point but isn't picked: with no scene set active, the
    // fallback is the integrating stack, whose innermost entry is c. After the finish the stack no
    // longer holds c, so the next answer must come from c having been made active.
    EXPECT_EQ(manager.GetActiveScene(), c);
    manager.FinishSceneLoad(c, kLoadSceneSingle);
    EXPECT_EQ(manager.GetActiveScene(), c);
    EXPECT_EQ(c->GetState(), TevraScene::kLoaded);
}

TEST_F(SceneManagerTest, TheDontDestroyOnLoadSceneIsFoundByHandleButIsNotListed)
{
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene& keep = manager.GetDontDestroyOnLoadScene();
    EXPECT_STREQ(keep.GetName(), "DontDestroyOnLoad");
    EXPECT_EQ(keep.GetPath(), "DontDestroyOnLoad");
    EXPECT_EQ(keep.GetBuildIndex(), -1);
    EXPECT_EQ(keep.GetState(), TevraScene::kLoaded);
    EXPECT_EQ(manager.GetSceneByHandle(keep.GetHandle()), &keep);
    EXPECT_FALSE(ListHolds(manager.GetScenes(), &keep));
    // Handles are negative and even, so a positive odd number can't belong to a scene that happens
    // to exist.
    EXPECT_EQ(manager.GetSceneByHandle(12345), nullptr);
    dynamic_array<TevraScene*> loaded(kMemTempAlloc);
    manager.CollectLoadedScenes(loaded);
    EXPECT_FALSE(ListHolds(loaded, &keep));
}

TEST_F(SceneManagerTest, RootsJoinAndLeaveTheirLists)
{
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* a = MakeScene();
    TevraScene* b = MakeScene();
    ASSERT_TRUE(manager.SetActiveScene(a));
    GameObject& first = MakeGameObject("First");
    GameObject& second = MakeGameObject("Second");
    Transform& t1 = *first.QueryTransform();
    Transform& t2 = *second.QueryTransform();
    // Both new transforms joined a because it is active and no scene is integrating. The exact
    // count matters: the checks below follow it from 2 to 1 as one root moves away.
    ASSERT_EQ(a->GetRootCount(), 2u);
    EXPECT_EQ(a->GetRootTransforms().begin()->GetData(), &t1) << "roots are appended";

    // The transform is still listed in a when it is added to b. The counts afterwards, 1 and 1,
    // show that adding also unlinks it from the old list, so a root is never in two lists and
    // callers needn't remove it first.
    AddToSceneRoots(t1, *b);
    EXPECT_EQ(t1.GetScene(), b);
    EXPECT_EQ(a->GetRootCount(), 1u);
    EXPECT_EQ(b->GetRootCount(), 1u);
    EXPECT_EQ(FindSceneOfRoot(t1), b);
    RemoveFromSceneRoots(t1);
    EXPECT_EQ(t1.GetScene(), nullptr);
    EXPECT_EQ(FindSceneOfRoot(t1), nullptr);
    RemoveFromSceneRoots(t1); // not listed: nothing

    // A scene that goes away lets its roots go.
    RemoveSceneForTest(a);
    m_Scenes.erase(m_Scenes.begin());
    // The game object outlives its scene here. Its transform must drop both the scene pointer and
    // its place in the root list, or it would go on referring to a scene that is gone.
    EXPECT_EQ(t2.GetScene(), nullptr);
    EXPECT_FALSE(t2.IsInSceneRootList());
}

TEST_F(SceneManagerTest, MovesBetweenScenesAreAnnounced)
{
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* a = MakeScene();
    TevraScene* b = MakeScene();
    // Static, because the callback is registered as a plain function pointer and so its lambda
    // can't capture. A static also keeps its contents when the test is repeated in one process,
    // hence the clear.
    static std::vector<TevraScene*> heard;
    heard.clear();
    auto callback = [](void* userData, GameObject*, TevraScene* to, TevraScene* from)
    {
        EXPECT_EQ(userData, &heard);
        // The new scene is pushed before the old one, in the order of the callback's parameters. A
        // move from a to b is therefore heard as {b, a}.
        heard.push_back(to);
        heard.push_back(from);
    };
    manager.RegisterSceneChangedCallback(callback, &heard);
    GameObject& go = MakeGameObject("Go");
    NotifyGameObjectSceneChanged(go, a, a);
    EXPECT_TRUE(heard.empty()) << "no move";
    NotifyGameObjectSceneChanged(go, b, a);
    EXPECT_EQ(heard, (std::vector<TevraScene*>{b, a}));
    // A registration is identified by callback and user data together, so both are passed again.
    // The size of 2 after the next notification shows that the callback is no longer reached.
    manager.UnregisterSceneChangedCallback(callback, &heard);
    NotifyGameObjectSceneChanged(go, a, b);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(SceneManagerTest, DontDestroyOnLoadMovesRootsOnly)
{
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* scene = MakeScene();
    ASSERT_TRUE(manager.SetActiveScene(scene));
    TevraScene& keep = manager.GetDontDestroyOnLoadScene();
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child");
    // Parenting takes Child out of the scene's root list, leaving Root and Other as the two roots.
    // The later counts of 1 and 0 depend on this.
    Parent(child, root);
    TestComponent& onRoot = Add<TestComponent>(root, "onRoot");
    GameObject& other = MakeGameObject("Other");
    TestComponent& onOther = Add<TestComponent>(other, "onOther");

    static std::vector<std::pair<TevraScene*, TevraScene*>> moves;
    moves.clear();
    auto record = [](void*, GameObject*, TevraScene* to, TevraScene* from) { moves.push_back({to, from}); };
    manager.RegisterSceneChangedCallback(record, nullptr);

    LogCapture capture;
    // The refusal must come before anything is moved: the child stays where it is and no scene
    // change is announced.
    EXPECT_FALSE(manager.DontDestroyOnLoad(child));
    EXPECT_TRUE(
        capture.Contains("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects."));
    EXPECT_TRUE(moves.empty());

    EXPECT_TRUE(manager.DontDestroyOnLoad(root));
    EXPECT_TRUE(keep.IsRootOfThisScene(*root.QueryTransform()));
    EXPECT_EQ(scene->GetRootCount(), 1u) << "only Other is left";
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(&keep, scene));

    // Here the object passed is a component. It stands for its game object, which is already in
    // the scene, so the call reports success without moving or announcing anything.
    EXPECT_TRUE(manager.DontDestroyOnLoad(onRoot)) << "already there";
    EXPECT_EQ(moves.size(), 1u) << "no callbacks the second time";

    EXPECT_TRUE(manager.DontDestroyOnLoad(onOther)) << "a component moves its game object";
    EXPECT_TRUE(keep.IsRootOfThisScene(*other.QueryTransform()));
    EXPECT_EQ(scene->GetRootCount(), 0u);
    manager.UnregisterSceneChangedCallback(record, nullptr);

    // Objects that are neither game objects nor components are refused without a word.
    TestSceneSettings* settings = NewObjectUnregistered<TestSceneSettings>();
    Object::AllocateInstanceIDAndRegister(settings);
    Track(settings);
    LogCapture quiet;
    EXPECT_FALSE(manager.DontDestroyOnLoad(*settings));
    EXPECT_TRUE(quiet.Prints().empty());

    std::set<int32_t> ids;
    // A marker that belongs to no object under the roots. It would survive in the result if the
    // function only added to the set it is given.
    ids.insert(42);
    manager.CollectDontDestroyOnLoadObjects(ids);
    // Eight IDs: three each for Root and Other (game object, transform, test component) and two
    // for Child (game object, transform). Child counts although it isn't a root, because the walk
    // goes down the hierarchy.
    const std::set<int32_t> expected = {root.GetInstanceID(),
                                        root.QueryTransform()->GetInstanceID(),
                                        onRoot.GetInstanceID(),
                                        child.GetInstanceID(),
                                        child.QueryTransform()->GetInstanceID(),
                                        other.GetInstanceID(),
                                        other.QueryTransform()->GetInstanceID(),
                                        onOther.GetInstanceID()};
    EXPECT_EQ(ids, expected) << "the set is cleared first, then every object under every root";
}

TEST_F(SceneManagerTest, UnloadSceneRefusesTheLastLoadedSceneAndScenesInMotion)
{
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* a = MakeScene();
    ASSERT_TRUE(manager.SetActiveScene(a));
    {
        LogCapture capture;
        // Scene a is the only loaded scene, so unloading it would leave none. The refusal is
        // logged, unlike the refusals by state below, and a keeps its loaded state.
        EXPECT_FALSE(manager.UnloadScene(a, true));
        EXPECT_TRUE(capture.Contains("Unloading the last loaded scene (build index: -1), is not supported. Please use "
                                     "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another "
                                     "scene."));
    }
    EXPECT_EQ(a->GetState(), TevraScene::kLoaded);

    TevraScene* b = MakeScene();
    // With a loaded as well, b isn't the only loaded scene, so the refusals here come from its own
    // state. The states are set by hand because no real load or unload is running.
    for (TevraScene::State state : {TevraScene::kLoading, TevraScene::kUnloading})
    {
        b->SetState(state);
        LogCapture capture;
        EXPECT_FALSE(manager.UnloadScene(b, true)) << state;
        EXPECT_TRUE(capture.Prints().empty()) << "refused silently";
    }
    EXPECT_FALSE(manager.UnloadScene(nullptr, true));
}

TEST_F(SceneManagerTest, UnloadSceneDestroysItsRootsAndMovesTheActiveScene)
{
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* a = MakeScene();
    TevraScene* b = MakeScene();
    ASSERT_TRUE(manager.SetActiveScene(a));
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child");
    Parent(child, root);
    // IDs and handle are read while the objects exist. Afterwards the game objects are destroyed,
    // and only the numbers can still be used to ask about them.
    const int32_t rootID = root.GetInstanceID();
    const int32_t childID = child.GetInstanceID();
    const int32_t handle = a->GetHandle();
    static std::vector<int32_t> unloaded;
    unloaded.clear();
    auto heard = [](int32_t h) { unloaded.push_back(h); };
    GlobalCallbacks::Get().sceneUnloaded.Register(heard);
    // Drops the event from activating a, so the comparison below sees just what the unload sends.
    s_ScriptEvents.clear();

    // The list's reference goes away with the unload. Without this extra one, reading the root
    // count and state of a afterwards could touch a deleted scene; the Release below gives it
    // back.
    a->Retain(); // to look at it afterwards
    EXPECT_TRUE(manager.UnloadScene(a, true));
    GlobalCallbacks::Get().sceneUnloaded.Unregister(heard);
    EXPECT_FALSE(ObjectExists(rootID));
    EXPECT_FALSE(ObjectExists(childID));
    EXPECT_EQ(a->GetRootCount(), 0u);
    EXPECT_EQ(a->GetState(), TevraScene::kNotLoaded);
    EXPECT_FALSE(ListHolds(manager.GetScenes(), a));
    EXPECT_EQ(manager.GetActiveScene(), b) << "the first other loaded scene";
    EXPECT_EQ(unloaded, std::vector<int32_t>{handle});
    // The order is part of the contract: scripts hear that b has become active before they hear
    // that the old scene is unloaded.
    EXPECT_EQ(s_ScriptEvents,
              (std::vector<ScriptEvent>{{"ActiveChanged", handle, b->GetHandle()}, {"Unloaded", handle, 0}}));
    a->Release();
    m_Scenes.erase(m_Scenes.begin());

    // A scene that is not loaded may go even when it is the last one of its kind.
    TevraScene* c = MakeScene();
    c->SetState(TevraScene::kNotLoaded);
    EXPECT_TRUE(manager.UnloadScene(c, false));
    m_Scenes.pop_back();
}

TEST_F(SceneManagerTest, RemoveUnloadedScenesKeepsOnlyLoadingScenes)
{
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* empty = MakeScene();
    TevraScene* loading = MakeScene();
    TevraScene* unloading = MakeScene();
    ASSERT_TRUE(manager.SetActiveScene(empty));
    // Joins the scene named empty, which is the active one. So the scene has a root when it is
    // removed, and the test can see what happens to it.
    GameObject& root = MakeGameObject("Root");
    loading->SetState(TevraScene::kLoading);
    unloading->SetState(TevraScene::kUnloading);
    const int32_t emptyHandle = empty->GetHandle();
    const int32_t unloadingHandle = unloading->GetHandle();
    s_ScriptEvents.clear();

    manager.RemoveUnloadedScenes();
    ASSERT_EQ(manager.GetScenes().size(), 1u);
    EXPECT_EQ(manager.GetScenes()[0], loading);
    EXPECT_EQ(manager.GetActiveScene(), nullptr);
    EXPECT_EQ(root.QueryTransform()->GetScene(), nullptr) << "roots are let go, not destroyed";
    EXPECT_TRUE(ObjectExists(root.GetInstanceID()));
    // The events follow the order of the list, and there is no "ActiveChanged" even though the
    // active scene has just become null. Code that tracks the active scene through script events
    // doesn't hear of this change.
    EXPECT_EQ(s_ScriptEvents,
              (std::vector<ScriptEvent>{{"Unloaded", emptyHandle, 0}, {"Unloaded", unloadingHandle, 0}}));
    // The other two scenes have left the manager's list, so TearDown may only be given the one
    // that stayed.
    m_Scenes = {loading};
}

TEST_F(SceneManagerTest, MergeScenesMovesEveryRootAndUnloadsTheSource)
{
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* source = MakeScene();
    TevraScene* destination = MakeScene();
    // The active scene is switched between the creations to choose where the roots land: Kept goes
    // to the destination, First and Second to the source.
    ASSERT_TRUE(manager.SetActiveScene(destination));
    GameObject& kept = MakeGameObject("Kept");
    ASSERT_TRUE(manager.SetActiveScene(source));
    GameObject& first = MakeGameObject("First");
    GameObject& second = MakeGameObject("Second");
    static std::vector<std::pair<TevraScene*, TevraScene*>> merged;
    merged.clear();
    auto heard = [](TevraScene* from, TevraScene* to) { merged.push_back({from, to}); };
    GlobalCallbacks::Get().scenesMerged.Register(heard);

    // Merging a scene into itself must stop early; going on would end in unloading the scene that
    // is also meant to receive the roots.
    manager.MergeScenes(source, source); // the same scene: nothing
    EXPECT_TRUE(merged.empty());
    manager.MergeScenes(source, destination);
    GlobalCallbacks::Get().scenesMerged.Unregister(heard);

    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0], std::make_pair(source, destination));
    std::vector<GameObject*> roots;
    for (ListNode<Transform>& node : destination->GetRootTransforms())
        roots.push_back(node.GetData()->GetGameObjectPtr());
    EXPECT_EQ(roots, (std::vector<GameObject*>{&kept, &first, &second})) << "spliced onto the tail, in order";
    EXPECT_EQ(first.QueryTransform()->GetScene(), destination);
    EXPECT_TRUE(ObjectExists(second.GetInstanceID())) << "moved, not destroyed";
    EXPECT_FALSE(ListHolds(manager.GetScenes(), source));
    // The source was active when it was merged. Its unload passes activity on to the remaining
    // loaded scene, so the caller needn't activate the destination.
    EXPECT_EQ(manager.GetActiveScene(), destination);
    m_Scenes = {destination};
}

TEST_F(SceneManagerTest, RefusedLoadRequestsSayWhyAndCreateNothing)
{
    BuildSettings* build = NewObjectUnregistered<BuildSettings>();
    Object::AllocateInstanceIDAndRegister(build);
    Track(build);
    build->scenes.push_back(core::string("Assets/Scenes/Arena.scene"));
    build->scenes.push_back(core::string("Assets/Scenes/Hangar.scene"));
    build->AwakeFromLoad(kAwakeFromLoadFromCode);
    // Load requests look the scenes up in the build settings of the manager context, so the object
    // has to be installed there before a request can be resolved or refused.
    ASSERT_TRUE(SetManagerInContext(ManagerContext::kBuildSettings, build));

    struct Case
    {
        const char* name;
        int32_t index;
        const char* message;
    };
    // A non-negative index decides alone: {"Arena", 7} fails on the index although the name
    // exists, and index 2 is just past the two scenes, 0 and 1. With a negative index the name is
    // looked up; only when that is empty too does the message report both as invalid, quoting the
    // index given.
    const Case cases[] = {
        {"", 2,
         "Scene with build index: 2 couldn't be loaded because it has not been added to the build settings.\nTo add "
         "a scene to the build settings use the menu File->Build Settings..."},
        {"Arena", 7, "Scene with build index: 7 couldn't be loaded"},
        {"Missing", -1,
         "Scene 'Missing' couldn't be loaded because it has not been added to the build settings or the AssetBundle "
         "has not been loaded.\nTo add a scene to the build settings use the menu File->Build Settings..."},
        {"Assets/Scenes/Arena.scene/", -1, "Scene 'Assets/Scenes/Arena.scene/' couldn't be loaded"},
        {"", -1, "Cannot load scene: Invalid scene name (empty string) and invalid build index -1"},
        {"", -5, "Cannot load scene: Invalid scene name (empty string) and invalid build index -5"},
        {"Arena", -5, "Scene 'Arena' couldn't be loaded because"},
    };
    RuntimeSceneManager& manager = GetSceneManager();
    // The count is taken before the requests and compared after each one, so a scene record
    // created before the refusal, and left behind, would show up.
    const size_t sceneCount = manager.GetScenes().size();
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_EQ(manager.LoadSceneAsyncNameIndex(core::string(c.name), c.index, {}, false), nullptr) << c.message;
        EXPECT_TRUE(capture.Contains(c.message)) << c.message;
        EXPECT_EQ(manager.GetScenes().size(), sceneCount);
        EXPECT_TRUE(manager.GetLoadingScenes().empty());
    }
    // The context slot outlives the test but the settings object belongs to it, so the slot is
    // emptied to leave no pointer behind.
    SetManagerInContext(ManagerContext::kBuildSettings, nullptr);
}

// Every comparison ignores ASCII case, also the part of a path after "Assets/".
TEST_F(SceneManagerTest, SceneLookupByNameIgnoresCase)
{
    BuildSettings* build = NewObjectUnregistered<BuildSettings>();
    Object::AllocateInstanceIDAndRegister(build);
    Track(build);
    build->scenes.push_back(core::string("Assets/Scenes/Arena.scene"));
    build->scenes.push_back(core::string("Levels/Hangar.scene"));
    // The three entries cover the stored forms: under "Assets/" with an extension, outside
    // "Assets/", and under "Assets/" without an extension.
    build->scenes.push_back(core::string("Assets/Menu"));
    struct Case
    {
        const char* name;
        int index;
    };
    // A name matches as the full stored path, as the path without "Assets/" and extension, or as
    // the bare file name without extension. So "Arena.scene" fails, since the file name is
    // compared without its extension. A partial name must start at a folder boundary: "Hangar"
    // finds 1, "evels/Hangar" finds nothing.
    const Case cases[] = {
        {"Arena", 0},
        {"aRENA", 0},
        {"Arena.scene", -1},
        {"Assets/Scenes/Arena.scene", 0},
        {"assets/scenes/arena.SCENE", 0},
        {"Scenes/Arena", 0},
        {"scenes/arena", 0},
        {"ASSETS/scenes/ARENA.scene", 0},
        {"Assets/Scenes/Arena", -1}, // without extension, the path is compared without "Assets/"
        {"Assets/Levels/Hangar", -1},
        {"Scenes/Aren", -1},
        {"Levels/Hangar", 1},
        {"Hangar", 1},
        {"evels/Hangar", -1},
        {"Menu", 2},
        {"Assets/Menu", 2},
        {"AssetsX/Menu", -1},
        {"", -1},
    };
    // The lookup is called on the object itself, so unlike the previous test this one needn't
    // install the settings in the manager context.
    for (const Case& c : cases)
        EXPECT_EQ(build->GetSceneIndex(core::string(c.name)), c.index) << c.name;
}

TEST_F(SceneManagerTest, LevelManagersComeFromTheQueueOrAreMadeWithDefaults)
{
    ManagerContext& context = GetManagerContext();
    // The manager types and managers are shared by the whole process. Both are saved because the
    // test replaces the type here, and activating a scene later overwrites the installed manager.
    const TypeRecord* savedType = context.m_ManagerTypes[ManagerContext::kOcclusionCullingSettings];
    Object* savedManager = context.m_Managers[ManagerContext::kOcclusionCullingSettings];
    // Must come before the first MakeScene: the default managers are made when a scene is created,
    // from the types the slots name at that moment.
    context.m_ManagerTypes[ManagerContext::kOcclusionCullingSettings] = TypeOf<TestSceneSettings>();
    // A slot whose class the build does not register (whatever classes this program links).
    const TypeRecord* savedLightmapType = context.m_ManagerTypes[ManagerContext::kLightmapSettings];
    context.m_ManagerTypes[ManagerContext::kLightmapSettings] = nullptr;

    // None in the queue: one is made, reset, woken with mode 0 and named after its class.
    TevraScene* empty = MakeScene();
    auto* made = static_cast<TestSceneSettings*>(empty->GetLevelManager(ManagerContext::kOcclusionCullingSettings));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_Resets, 1);
    EXPECT_EQ(made->m_AwakeModes, std::vector<int>{kAwakeFromLoadDefault});
    EXPECT_STREQ(made->GetName(), "TestSceneSettings");
    EXPECT_EQ(empty->GetLevelManager(ManagerContext::kLightmapSettings), nullptr) << "no class, no manager";
    EXPECT_EQ(empty->GetLevelManager(19), nullptr);
    EXPECT_EQ(empty->GetLevelManager(24), nullptr);

    // Two in the queue: the first is kept, the second reported.
    TestSceneSettings* first = NewObjectUnregistered<TestSceneSettings>();
    TestSceneSettings* second = NewObjectUnregistered<TestSceneSettings>();
    Object::AllocateInstanceIDAndRegister(first);
    Object::AllocateInstanceIDAndRegister(second);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    // The order of adding decides the outcome: the first manager of a type is kept, and the second
    // is only reported.
    queue.Add(*first);
    queue.Add(*second);
    TevraScene* loaded = MakeScene();
    {
        LogCapture capture;
        loaded->RegisterLevelManagers(queue);
        EXPECT_TRUE(capture.Contains("Multiple managers are loaded of type: TestSceneSettings"));
    }
    // The scene got a default manager when it was created, as the empty one above did. The queued
    // manager takes that slot, so loaded settings win over defaults.
    EXPECT_EQ(loaded->GetLevelManager(ManagerContext::kOcclusionCullingSettings), first);

    // Activation installs them; a scene's unload destroys them.
    ASSERT_TRUE(GetSceneManager().SetActiveScene(loaded));
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kOcclusionCullingSettings), first);
    const int32_t madeID = made->GetInstanceID();
    const int32_t firstID = first->GetInstanceID();
    RemoveSceneForTest(empty);
    RemoveSceneForTest(loaded);
    m_Scenes.clear();
    EXPECT_FALSE(ObjectExists(madeID));
    EXPECT_FALSE(ObjectExists(firstID));
    // The scene never took the second manager, so no unload destroys it and the test has to.
    DestroySingleObject(second);

    context.m_ManagerTypes[ManagerContext::kOcclusionCullingSettings] = savedType;
    // The slot was last set to a manager that died with its scene. Putting the saved pointer back
    // keeps later code from reaching a destroyed object.
    context.m_Managers[ManagerContext::kOcclusionCullingSettings] = savedManager;
    context.m_ManagerTypes[ManagerContext::kLightmapSettings] = savedLightmapType;
}

namespace
{
class RecordingPhysics : public IPhysics
{
public:
    int32_t CreatePhysicsScene() override
    {
        // Records the handle before moving on, so the first call stores and returns 5 and a second
        // one would give 6.
        created.push_back(next);
        return next++;
    }
    void ReleasePhysicsScene(int32_t handle) override { destroyed.push_back(handle); }
    int32_t GetDefaultPhysicsSceneHandle() override { return defaultHandle; }
    Vector3f GetGravity() override { return Vector3f(0.0f, -9.81f, 0.0f); }
    void DeleteBuffer(void*) override {}
    bool GetAutoSyncTransforms() override { return false; }
    void SetAutoSyncTransforms(bool) override {}
    bool IsDefaultPhysicsScene(int32_t handle) override { return handle == defaultHandle; }
    int32_t GetPhysicsSceneHandle(const GameObject&) override { return defaultHandle; }
    // Not used by the scene manager.
    void OverlapBoxWithCallback(int32_t, const Vector3f&, const Vector3f&, const Quaternionf&, uint32_t, int32_t,
                                IOverlapCallback&) override
    {
    }
    bool DescribeColliderShape(Object*, ColliderDescription&) override { return false; }
    void GetCollidersInChildren(GameObject&, bool, bool, dynamic_array<Collider*>&) override {}
    void SetRigidbodyState(Rigidbody&, const RigidbodyState&) override {}
    void GetRigidbodyState(const Rigidbody&, RigidbodyState&) override {}
    Vector3f GetRigidbodyVelocity(const Rigidbody&) override { return Vector3f(0.0f, 0.0f, 0.0f); }
    bool IsRigidbodyKinematic(const Rigidbody&) override { return false; }
    void SetCapsuleHeight(Collider&, float) override {}
    osk::Object* CreateCollisionObject(const void*) override { return nullptr; }
    int32_t GetColliderMaterialID(const Collider&) override { return 0; }
    int32_t GetMeshColliderMeshID(const Collider&) override { return 0; }
    physx::PxBase* CreateCollisionMesh(const Mesh&, bool, int32_t, const Matrix4x4f&, int32_t) override
    {
        return nullptr;
    }
    void CookCollisionMesh(const Mesh&, bool, int32_t, int32_t, dynamic_array<uint8_t>&) override {}
    void ReservedOperation() override {}
    void ReleaseHeightField(physx::PxHeightField&) override {}
    physx::PxHeightField* CreateHeightField(const physx::PxHeightFieldDesc&) override { return nullptr; }
    void ReleaseTriangleMesh(physx::PxTriangleMesh&) override {}
    void ReleaseConvexMesh(physx::PxConvexMesh&) override {}
    physx::PxBase* CreateMeshFromCookedData(bool, const void*, uint32_t) override { return nullptr; }
    void SyncTransformsIfAutoSync() override {}

    // Starts away from both 0, which a scene reports when it has no physics scene of its own, and
    // the default handle 1, so a handle of 5 can only have come from a create call.
    int32_t next = 5;
    int32_t defaultHandle = 1;
    std::vector<int32_t> created;
    std::vector<int32_t> destroyed;
};
} // namespace

TEST_F(SceneManagerTest, ScenesAskedForThemOwnPhysicsScenes)
{
    RecordingPhysics physics;
    IPhysics* saved = GetPhysicsInterface();
    SetPhysicsInterface(&physics);
    RuntimeSceneManager& manager = GetSceneManager();
    // Made through the manager directly, so the fixture doesn't know these scenes and the test
    // removes them itself. Asking for 3D and 2D gives handle 5 for 3D.
    TevraScene* own = manager.CreateEmptyScene(kLocalPhysics3D | kLocalPhysics2D);
    TevraScene* shared = manager.CreateEmptyScene(kLocalPhysicsNone);
    EXPECT_EQ(own->GetPhysicsSceneHandle(), 5);
    EXPECT_EQ(own->GetPhysics2DSceneHandle(), 0) << "no 2D physics in this build";
    EXPECT_EQ(shared->GetPhysicsSceneHandle(), 0);
    EXPECT_EQ(physics.created, std::vector<int32_t>{5});

    // The scenes go while the recording physics is still installed, since the release must reach
    // it. The saved interface goes back last, before the local object ends.
    RemoveSceneForTest(own);
    RemoveSceneForTest(shared);
    EXPECT_EQ(physics.destroyed, std::vector<int32_t>{5}) << "a scene's own physics scene goes with it";
    SetPhysicsInterface(saved);
}

TEST_F(SceneManagerTest, RootsThatLeaveTheirPhysicsSceneAreReactivated)
{
    TevraScene* a = MakeScene();
    TevraScene* b = MakeScene();
    GameObject& go = MakeGameObject("Go");
    Add<TestComponent>(go, "c");
    // Adding the component has already recorded events of its own; they are dropped so that the
    // checks count only what the move causes.
    GetComponentEvents().clear();
    // The arguments are the new scene, then the old one. The function is called directly and the
    // root lists aren't touched, so the test sees just the reactivation rule.
    TevraScene::OnRootMovedBetweenScenes(go, b, a);
    EXPECT_TRUE(ComponentEventStrings("Deactivate").empty()) << "both scenes share the physics scene";
    TevraScene::OnRootMovedBetweenScenes(go, nullptr, a);
    EXPECT_EQ(ComponentEventStrings("Deactivate").size(), 1u) << "to no scene: deactivated";
    EXPECT_TRUE(go.IsActive()) << "and activated again";
    GetComponentEvents().clear();
    TevraScene::OnRootMovedBetweenScenes(go, a, a);
    EXPECT_TRUE(GetComponentEvents().empty()) << "no move, nothing";
}

TEST_F(SceneManagerTest, LoadsStillQueuedAtQuitAreDroppedAndTheirScenesUnloaded)
{
    RuntimeSceneManager& manager = GetSceneManager();
    LoadSceneParameters parameters;
    parameters.loadMode = kLoadSceneAdditive;
    TevraScene* scene = nullptr;
    LoadSceneOperation* operation =
        manager.CreateSceneAndLoadOperation(core::string("Assets/Levels/Queued.scene"), core::string("queued"),
                                            core::string("sharedassets4.assets"), GUID(), 4, parameters, &scene);
    ASSERT_NE(operation, nullptr);
    ASSERT_NE(scene, nullptr);
    EXPECT_STREQ(scene->GetName(), "Queued");
    EXPECT_EQ(scene->GetBuildIndex(), 4);
    EXPECT_EQ(scene->GetSharedAssetsName(), "sharedassets4.assets");
    EXPECT_EQ(scene->GetState(), TevraScene::kLoading);
    EXPECT_TRUE(ListHolds(manager.GetScenes(), scene));
    EXPECT_TRUE(ListHolds(manager.GetLoadingScenes(), scene));
    // The three holders let go one by one below: with the test's own reference there are 4, the
    // operation's release leaves 3, and leaving the two lists leaves 1.
    EXPECT_EQ(scene->GetReferenceCount(), 3) << "the scene list, the loading list and the operation";
    EXPECT_EQ(operation->GetScene(), scene);
    EXPECT_EQ(operation->GetSceneFileName(), "queued");
    EXPECT_FALSE(operation->IsDone());
    EXPECT_TRUE(operation->GetAllowSceneActivation());
    EXPECT_FALSE(operation->MustCompleteNextFrame());
    dynamic_array<TevraScene*> loaded(kMemTempAlloc);
    manager.CollectLoadedScenes(loaded);
    EXPECT_TRUE(ListHolds(loaded, scene)) << "a loading scene counts";

    // The player's quit: the loading stops (the thread never started: the load is dropped), then
    // the scenes still loading are unloaded.
    scene->Retain();
    StopPreloadManager();
    // Stopping drops the queued load without completing it, so the operation never reports that it
    // is done. Code waiting on it at quit can't rely on IsDone.
    EXPECT_FALSE(operation->IsDone());
    operation->Release();
    EXPECT_EQ(scene->GetReferenceCount(), 3) << "the operation let its scene go";
    manager.UnloadLoadingScenes();
    EXPECT_TRUE(manager.GetLoadingScenes().empty());
    EXPECT_FALSE(ListHolds(manager.GetScenes(), scene));
    EXPECT_EQ(scene->GetState(), TevraScene::kNotLoaded);
    EXPECT_EQ(scene->GetReferenceCount(), 1);
    // Loaded state is restored by hand so that the refusal below can only come from the scene not
    // being in the list, not from its state.
    scene->SetState(TevraScene::kLoaded);
    EXPECT_FALSE(manager.SetActiveScene(scene)) << "a record out of the list never becomes active";
    scene->Release();
    ReleasePreloadManager();
}
