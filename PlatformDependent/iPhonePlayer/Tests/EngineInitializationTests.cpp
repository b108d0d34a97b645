// The engine's initialisation sequence: its steps in order, failures reported by step and
// undone, the services up between InitializeEngineNoGraphics and CleanupEngine, the graphics
// half, and the order in which shutdown destroys objects.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Shaders/ShaderLOD.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
std::vector<std::string> s_Calls;
bool s_FailB = false;

bool InitA()
{
    s_Calls.push_back("init a");
    return true;
}
bool InitB()
{
    s_Calls.push_back("init b");
    return !s_FailB;
}
bool InitC()
{
    s_Calls.push_back("init c");
    return true;
}
void CleanupA()
{
    s_Calls.push_back("cleanup a");
}
void CleanupB()
{
    s_Calls.push_back("cleanup b");
}

const EngineInitializationStep kSteps[] = {
    {"a", &InitA, &CleanupA},
    {"b", &InitB, &CleanupB},
    {"c", &InitC, nullptr},
};

TEST(EngineInitializationSteps, RunInOrderAndCleanUpInReverse)
{
    s_Calls.clear();
    s_FailB = false;
    LogCapture capture;
    EXPECT_TRUE(RunInitializationSteps("Start", kSteps, 3));
    EXPECT_EQ((std::vector<std::string>{"init a", "init b", "init c"}), s_Calls);
    EXPECT_EQ("", capture.Text());

    s_Calls.clear();
    RunCleanupSteps(kSteps, 3);
    EXPECT_EQ((std::vector<std::string>{"cleanup b", "cleanup a"}), s_Calls);
}

TEST(EngineInitializationSteps, AFailedStepIsReportedByNameAndWhatWasTakenIsUndone)
{
    s_Calls.clear();
    s_FailB = true;
    LogCapture capture;
    EXPECT_FALSE(RunInitializationSteps("Start", kSteps, 3));
    EXPECT_TRUE(capture.Contains("Start: step 'b' failed")) << capture.Text();
    EXPECT_EQ((std::vector<std::string>{"init a", "init b", "cleanup b", "cleanup a"}), s_Calls)
        << "the later steps do not run";
    s_FailB = false;
}

TEST(EngineInitialization, TheNoGraphicsStepsComeInTheEnginesOrder)
{
    size_t count = 0;
    const EngineInitializationStep* steps = GetEngineNoGraphicsSteps(count);
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i)
        names.push_back(steps[i].name);
    // Classes are numbered before anything reads files; the persistent manager exists before the
    // reads it serves; the managers' types before the modules and the classes' callbacks.
    EXPECT_EQ((std::vector<std::string>{"main thread", "job system", "batch deletion", "class registration",
                                        "class-ID remapping", "persistent manager", "asynchronous read",
                                        "message tables", "manager types", "render buffer manager", "caller steps",
                                        "modules", "class init callbacks", "player loop"}),
              names);
}

TEST(EngineInitialization, ServicesLiveFromInitialisationToCleanup)
{
    StopObjectModelForTests(); // these tests bring the engine up themselves
    ASSERT_FALSE(IsEngineInitialized());
    ASSERT_TRUE(InitializeEngineNoGraphics());
    EXPECT_TRUE(IsEngineInitialized());
    EXPECT_TRUE(IsJobSystemCreated());
    EXPECT_TRUE(IsBatchDeleteThreadRunning());
    EXPECT_NE(nullptr, GetPersistentManagerPtr());
    ASSERT_NE(nullptr, GetAsyncReadManager());
    EXPECT_TRUE(GetAsyncReadManager()->IsStarted());
    EXPECT_EQ(TypeOf<RuntimeInitializeOnLoadManager>(),
              GetManagerContext().m_ManagerTypes[ManagerContext::kRuntimeInitializeOnLoadManager]);
    EXPECT_EQ(TypeOf<BuildSettings>(), GetManagerContext().m_ManagerTypes[ManagerContext::kBuildSettings]);
    EXPECT_TRUE(IsRenderBufferPoolOpen());

    {
        LogCapture capture;
        EXPECT_FALSE(InitializeEngineNoGraphics()) << "the engine is initialised once";
        EXPECT_TRUE(capture.Contains("already initialised")) << capture.Text();
    }

    CleanupEngine();
    EXPECT_FALSE(IsEngineInitialized());
    EXPECT_FALSE(IsJobSystemCreated());
    EXPECT_FALSE(IsBatchDeleteThreadRunning());
    EXPECT_EQ(nullptr, GetPersistentManagerPtr());
    EXPECT_EQ(nullptr, GetAsyncReadManager());
    EXPECT_EQ(nullptr, GetManagerContext().m_ManagerTypes[ManagerContext::kBuildSettings]);
    EXPECT_FALSE(IsRenderBufferPoolOpen());
    EXPECT_EQ(nullptr, GetRenderBufferPool());
    CleanupEngine(); // a second cleanup finds nothing to do
}

TEST(EngineInitialization, TheGraphicsHalfRunsOnceAfterTheNoGraphicsHalf)
{
    StopObjectModelForTests(); // these tests bring the engine up themselves
    {
        LogCapture capture;
        EXPECT_TRUE(CleanupEngineGraphics()) << "nothing to clean up is not a failure";
        EXPECT_FALSE(InitializeEngineGraphics()) << "not before the engine is initialised";
        EXPECT_TRUE(capture.Contains("not initialised")) << capture.Text();
    }
    ASSERT_TRUE(InitializeEngineNoGraphics());
    int raised = 0;
    static int* s_Raised;
    s_Raised = &raised;
    auto onRaised = [] { ++*s_Raised; };
    GlobalCallbacks::Get().afterEngineGraphicsInit.Register(onRaised);
    {
        LogCapture capture;
        EXPECT_TRUE(InitializeEngineGraphics());
        EXPECT_TRUE(capture.Contains("Initialize engine version: ")) << capture.Text();
        EXPECT_EQ(1, raised);
        capture.Clear();
        EXPECT_TRUE(InitializeEngineGraphics());
        EXPECT_EQ("", capture.Text()) << "a second call prints nothing";
        EXPECT_EQ(1, raised);
    }
    EXPECT_TRUE(IsEngineGraphicsInitialized());
    GlobalCallbacks::Get().afterEngineGraphicsInit.Unregister(onRaised);
    CleanupEngine();
    EXPECT_FALSE(IsEngineGraphicsInitialized());
}

TEST(EngineInitialization, TheGraphicsHalfKeepsAShaderLevelSetBeforeItAndMakesThePassContext)
{
    StopObjectModelForTests(); // these tests bring the engine up themselves
    ASSERT_TRUE(InitializeEngineNoGraphics());
    SetGlobalMaximumShaderLOD(300);
    ASSERT_TRUE(InitializeEngineGraphics());
    EXPECT_EQ(300, GetGlobalMaximumShaderLOD()) << "set before the graphics start: kept";
    EXPECT_NE(nullptr, GetGlobalShaderPassContextPtr());

    CleanupEngineGraphics();
    EXPECT_EQ(nullptr, GetGlobalShaderPassContextPtr());
    ASSERT_TRUE(InitializeEngineGraphics());
    EXPECT_EQ(kDefaultGlobalMaximumShaderLOD, GetGlobalMaximumShaderLOD()) << "not set since the clean-up: the default";
    EXPECT_NE(nullptr, GetGlobalShaderPassContextPtr());
    CleanupEngine();
    EXPECT_EQ(nullptr, GetGlobalShaderPassContextPtr());
}

// What each shutdown event sees alive.
struct Seen
{
    bool gameObject = false;
    bool slot3 = false;
    bool slot0 = false;
};
int32_t s_GameObjectID;
int32_t s_Slot3ID;
int32_t s_Slot0ID;
Seen s_BeforeManagers;
Seen s_After;

Seen Look()
{
    Seen seen;
    seen.gameObject = Object::IDToPointer(s_GameObjectID) != nullptr;
    seen.slot3 = Object::IDToPointer(s_Slot3ID) != nullptr;
    seen.slot0 = Object::IDToPointer(s_Slot0ID) != nullptr;
    return seen;
}

TEST(EngineInitialization, ShutdownDestroysOrdinaryObjectsBeforeTheManagers)
{
    StopObjectModelForTests(); // these tests bring the engine up themselves
    ASSERT_TRUE(InitializeEngineNoGraphics());
    GameObject* gameObject = CreateGameObject("Crate", "Transform", nullptr);
    ASSERT_NE(nullptr, gameObject);
    TagManager* tags = CreateObjectFromCode<TagManager>();
    PlayerSettings* player = CreateObjectFromCode<PlayerSettings>();
    ASSERT_TRUE(tags != nullptr && player != nullptr);
    GetManagerContext().m_Managers[ManagerContext::kTagManager] = tags;
    GetManagerContext().m_Managers[ManagerContext::kPlayerSettings] = player;
    s_GameObjectID = gameObject->GetInstanceID();
    s_Slot3ID = tags->GetInstanceID();
    s_Slot0ID = player->GetInstanceID();

    auto beforeManagers = [] { s_BeforeManagers = Look(); };
    auto after = [] { s_After = Look(); };
    GlobalCallbacks::Get().objectsDestroyedBeforeManagers.Register(beforeManagers);
    GlobalCallbacks::Get().afterDestroyAllObjects.Register(after);
    DestroyAllObjects();
    GlobalCallbacks::Get().objectsDestroyedBeforeManagers.Unregister(beforeManagers);
    GlobalCallbacks::Get().afterDestroyAllObjects.Unregister(after);

    EXPECT_FALSE(s_BeforeManagers.gameObject);
    EXPECT_TRUE(s_BeforeManagers.slot3);
    EXPECT_TRUE(s_BeforeManagers.slot0);
    EXPECT_FALSE(s_After.gameObject || s_After.slot3 || s_After.slot0);
    EXPECT_EQ(nullptr, GetManagerContext().m_Managers[ManagerContext::kTagManager]);
    EXPECT_EQ(nullptr, GetManagerContext().m_Managers[ManagerContext::kPlayerSettings]);
    CleanupEngine();
}
// What the engine's shutdown shows at each of its events: the events in order, the loading
// thread already gone (it must not integrate objects while they are destroyed), and the
// batch-deletion thread still there until every object is gone (it deletes what the destruction
// hands it), stopped once the cleanup returns.
std::vector<std::string> s_ShutdownEvents;

void RecordShutdownEvent(const char* name)
{
    std::string line(name);
    line += GetPreloadManagerPtr() != nullptr ? " preload" : " no-preload";
    line += IsBatchDeleteThreadRunning() ? " batch-thread" : " no-batch-thread";
    s_ShutdownEvents.push_back(line);
}

TEST(EngineInitialization, ShutdownRaisesItsEventsInOrderWithTheThreadsTheyNeed)
{
    ASSERT_TRUE(InitializeEngineNoGraphics());
    ASSERT_NE(nullptr, &GetPreloadManager()); // the loading thread exists, as in a running player
    ASSERT_NE(nullptr, CreateGameObject("Crate", "Transform", nullptr));
    s_ShutdownEvents.clear();
    auto before = [] { RecordShutdownEvent("beforeDestroyAllObjects"); };
    auto beforeManagers = [] { RecordShutdownEvent("objectsDestroyedBeforeManagers"); };
    auto after = [] { RecordShutdownEvent("afterDestroyAllObjects"); };
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.beforeDestroyAllObjects.Register(before);
    callbacks.objectsDestroyedBeforeManagers.Register(beforeManagers);
    callbacks.afterDestroyAllObjects.Register(after);
    CleanupEngine();
    callbacks.beforeDestroyAllObjects.Unregister(before);
    callbacks.objectsDestroyedBeforeManagers.Unregister(beforeManagers);
    callbacks.afterDestroyAllObjects.Unregister(after);

    EXPECT_EQ((std::vector<std::string>{"beforeDestroyAllObjects no-preload batch-thread",
                                        "objectsDestroyedBeforeManagers no-preload batch-thread",
                                        "afterDestroyAllObjects no-preload batch-thread"}),
              s_ShutdownEvents);
    EXPECT_FALSE(IsBatchDeleteThreadRunning());
    EXPECT_EQ(nullptr, GetPreloadManagerPtr());
}
// The batch-deletion thread finishes what the destruction of every object handed it, and stops,
// before the cleanup steps take down what its destructors use: the caller's cleanup, which runs
// before the manager table's types are cleared, finds it gone (a destructor on that thread once
// read the manager table while the main thread cleared it).
bool s_BatchThreadRanAtCallerCleanup = true;

TEST(EngineInitialization, BatchDeletionEndsBeforeTheCleanupStepsRun)
{
    StopObjectModelForTests(); // these tests bring the engine up themselves
    EngineInitializationOptions options;
    options.callerCleanup = [] { s_BatchThreadRanAtCallerCleanup = IsBatchDeleteThreadRunning(); };
    ASSERT_TRUE(InitializeEngineNoGraphics(options));
    ASSERT_TRUE(IsBatchDeleteThreadRunning());
    ASSERT_NE(nullptr, CreateGameObject("Crate", "Transform", nullptr));
    CleanupEngine();
    EXPECT_FALSE(s_BatchThreadRanAtCallerCleanup);
}

TEST(EngineInitialization, SceneGameObjectsAreCollectedInTableOrderWithoutPersistentOrHiddenOnes)
{
    ASSERT_TRUE(InitializeEngineNoGraphics());
    GameObject* first = CreateGameObject("First", "Transform", nullptr);
    GameObject* hidden = CreateGameObject("Hidden", "Transform", nullptr);
    GameObject* persistent = CreateGameObject("Stored", "Transform", nullptr);
    GameObject* last = CreateGameObject("Last", nullptr);
    ASSERT_TRUE(first != nullptr && hidden != nullptr && persistent != nullptr && last != nullptr);
    hidden->SetHideFlags(Object::kHideFlag4);
    persistent->SetIsPersistent(true);

    dynamic_array<int> ids;
    ids.push_back(-7); // appended to, not replaced
    CollectSceneGameObjectIDs(ids);
    dynamic_array<Object*> table;
    Object::FindObjectsOfType(TypeOf<GameObject>(), table, false);
    std::vector<int> expected{-7};
    for (Object* object : table)
    {
        if (object == first || object == last)
            expected.push_back(object->GetInstanceID());
    }
    EXPECT_EQ(expected, std::vector<int>(ids.begin(), ids.end()));
    persistent->SetIsPersistent(false);
    CleanupEngine();
}
} // namespace
