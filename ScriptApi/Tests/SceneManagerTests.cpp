// Scenes from script code against the engine's scene manager: names by handle, the active scene,
// loads refused and started, the AsyncOperation bound to a started load, and the three scene
// events the engine reports to the script handlers.
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/PreloadManager/AsyncOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/SceneTestHelpers.h"
#include "ScriptApi/CoreModule/AsyncOperation.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/SceneManager.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace te = TevraEngine;

// The handlers append one line per call here, in the order they run, since static script methods
// have no fixture to write to. SetUp empties it before each test.
std::vector<std::string> s_Calls;
// The operation the completion handler was called with.
osk::Object* s_CompletedWith = nullptr;

// Gives the handle as decimal text, so a whole sequence of calls can be compared as strings.
std::string Handle(te::Scene scene)
{
    return std::to_string(scene.m_Handle);
}

// Mechs.Tests.SceneHandler, the delegate class of the handlers.
struct SceneHandler : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
};

// Mechs.Tests.SceneHandlers: the handlers as static methods of a script class.
struct SceneHandlers : osk::Object
{
    OSK_CLASS(osk::Object);
    // Logs the mode as a number too: handle 7 with mode 1 gives "loaded 7 mode 1".
    static void OnLoaded(te::Scene scene, te::LoadSceneMode mode);
    static void OnLoadedAgain(te::Scene scene, te::LoadSceneMode mode);
    static void OnUnloaded(te::Scene scene);
    static void OnActiveChanged(te::Scene previous, te::Scene next);
    static void OnLoadedFails(te::Scene scene, te::LoadSceneMode mode);
    static void OnCompleted(te::AsyncOperation* operation);
};

void SceneHandlers::OnLoaded(te::Scene scene, te::LoadSceneMode mode)
{
    s_Calls.push_back("loaded " + Handle(scene) + " mode " + std::to_string(mode));
}
// A second handler for the same event, with text of its own, so that a test can see the order of
// two handlers and which of them a removal took away.
void SceneHandlers::OnLoadedAgain(te::Scene scene, te::LoadSceneMode)
{
    s_Calls.push_back("loaded again " + Handle(scene));
}
void SceneHandlers::OnUnloaded(te::Scene scene)
{
    s_Calls.push_back("unloaded " + Handle(scene));
}
void SceneHandlers::OnActiveChanged(te::Scene previous, te::Scene next)
{
    s_Calls.push_back("active " + Handle(previous) + " -> " + Handle(next));
}
void SceneHandlers::OnLoadedFails(te::Scene, te::LoadSceneMode)
{
    // Logged before the raise, so the log shows that the handler ran although it never returns
    // normally.
    s_Calls.push_back("fails");
    osk::RaiseInvalidOperationException("no hangar");
}
void SceneHandlers::OnCompleted(te::AsyncOperation* operation)
{
    s_Calls.push_back("completed");
    // Stored through StoreReference rather than by assignment: the test main starts the collector
    // in incremental mode, where stores of references have to pass the write barrier.
    osk::StoreReference(&s_CompletedWith, operation);
}

OSK_DEFINE_CLASS(SceneHandler, te::kCoreModuleImageName, "Mechs.Tests")
{
    d.Sealed();
}

OSK_DEFINE_CLASS(SceneHandlers, te::kCoreModuleImageName, "Mechs.Tests")
{
    // Handler() finds a method by the name registered here, with one string given for each
    // parameter. A handler missing from this list would come back from Handler() as null.
    OSK_METHOD(OnLoaded, "s", "m");
    OSK_METHOD(OnLoadedAgain, "s", "m");
    OSK_METHOD(OnUnloaded, "s");
    OSK_METHOD(OnActiveChanged, "p", "n");
    OSK_METHOD(OnLoadedFails, "s", "m");
    OSK_METHOD(OnCompleted, "o");
}

// Makes a new delegate on each call, with a null target because the handlers are static.
// Subscribing and removing therefore pass different objects for the same method, so the removals
// in this file work only if delegates are matched by target and method, not by identity. An
// unknown name gives null.
osk::Object* Handler(const char* method)
{
    for (const osk::Method* each : SceneHandlers::GetClass()->methods)
    {
        if (std::string(each->name) == method)
            return osk::NewDelegate(SceneHandler::GetClass(), nullptr, each);
    }
    return nullptr;
}

// Boxes the handle under the Scene class, the form in which Scene::Equals receives a scene through
// its object parameter.
osk::Object* Boxed(int32_t handle)
{
    te::Scene scene{handle};
    return osk::Box(te::Scene::GetClass(), &scene);
}

// Records what a test changes in state shared by the whole process (scenes, build settings, the
// active scene, event handlers) and puts it back in TearDown, because later tests run against the
// same engine.
class SceneScriptTest : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        s_Calls.clear();
        // Drops the operation an earlier test left, so that a value found here later comes from
        // this test's own handler.
        osk::StoreReference(&s_CompletedWith, static_cast<osk::Object*>(nullptr));
    }
    void TearDown() override
    {
        // The events belong to the script class, not to the fixture, so handlers left subscribed
        // would log into later tests. Every test comes through here, also those that subscribed
        // none of them, so removing an absent handler has to be harmless. The handlers go before
        // the scenes, so nothing that the removals below report can reach them.
        for (const char* method : {"OnLoaded", "OnLoadedAgain", "OnLoadedFails"})
            te::SceneManager::remove_sceneLoaded(Handler(method));
        te::SceneManager::remove_sceneUnloaded(Handler("OnUnloaded"));
        te::SceneManager::remove_activeSceneChanged(Handler("OnActiveChanged"));
        // The list may name only scenes the manager still has. A test that removes or unloads a
        // scene itself must take it out of m_Scenes first.
        for (TevraScene* scene : m_Scenes)
            RemoveSceneForTest(scene);
        // Null unless the test called InstallBuildSettings. The saved object goes back into the
        // context before the test's own is destroyed, so the context never points at a destroyed
        // manager.
        if (m_Build != nullptr)
        {
            SetManagerInContext(ManagerContext::kBuildSettings, m_SavedBuild);
            DestroySingleObject(m_Build);
        }
        // Done after the test's scenes are gone. Without an active scene at the start there is
        // nothing to set.
        if (m_SavedActive != nullptr)
            GetSceneManager().SetActiveScene(m_SavedActive);
        EngineObjectsTest::TearDown();
    }

    // The new scene has no name, and TearDown removes it through m_Scenes.
    TevraScene* MakeScene()
    {
        TevraScene* scene = GetSceneManager().CreateEmptyScene(0);
        m_Scenes.push_back(scene);
        return scene;
    }

    // Build settings naming two scenes whose files the test does not have.
    void InstallBuildSettings()
    {
        // Creation, registration and AwakeFromLoad are separate steps here. The scene paths are
        // filled in before AwakeFromLoad so that it sees both of them.
        m_Build = NewObjectUnregistered<BuildSettings>();
        Object::AllocateInstanceIDAndRegister(m_Build);
        // The build index is the position in this list: Arena is 0 and Hangar is 1, which makes 2
        // the first index out of range.
        m_Build->scenes.push_back(core::string("Assets/Scenes/Arena.tevrascene"));
        m_Build->scenes.push_back(core::string("Assets/Scenes/Hangar.tevrascene"));
        m_Build->AwakeFromLoad(kAwakeFromLoadFromCode);
        // Read before the replacement, since afterwards the context would return m_Build itself.
        // The ASSERT below leaves only this helper when it fails; the calling test goes on.
        m_SavedBuild = GetManagerFromContext(ManagerContext::kBuildSettings);
        ASSERT_TRUE(SetManagerInContext(ManagerContext::kBuildSettings, m_Build));
    }

    std::vector<TevraScene*> m_Scenes;
    BuildSettings* m_Build = nullptr;
    ::Object* m_SavedBuild = nullptr;
    // Read while the fixture is constructed, before SetUp and the test body can change the active
    // scene. This relies on the engine having been started before the tests run.
    TevraScene* m_SavedActive = GetSceneManager().GetActiveScene();
    LogCapture m_Capture;
};

// Two answers must stay apart: an existing scene without a name gives an empty string, while a
// handle that belongs to no scene gives null.
TEST_F(SceneScriptTest, ANameComesFromTheEnginesSceneAndAHandleWithoutSceneHasNone)
{
    TevraScene* scene = MakeScene();
    TevraScene& kept = GetSceneManager().GetDontDestroyOnLoadScene();
    struct Case
    {
        int32_t handle;
        const char* name; // null: no scene
    };
    // The last case is a positive handle well above the new scene's, so null must come from a
    // failed lookup and not just from a test for zero or negative handles.
    const Case cases[] = {
        {kept.GetHandle(), "DontDestroyOnLoad"}, {scene->GetHandle(), ""}, {0, nullptr}, {-1, nullptr},
        {scene->GetHandle() + 1000, nullptr},
    };
    for (const Case& c : cases)
    {
        const te::Scene value{c.handle};
        osk::String* name = value.get_name();
        if (c.name == nullptr)
        {
            EXPECT_EQ(name, nullptr) << c.handle;
        }
        else
        {
            // An ASSERT, because the next line converts the string and needs one.
            ASSERT_NE(name, nullptr) << c.handle;
            EXPECT_EQ(osk::ToUtf8(name), c.name);
        }
    }
}

TEST_F(SceneScriptTest, TheActiveSceneIsTheEnginesAndHandleZeroWithoutOne)
{
    TevraScene* scene = MakeScene();
    // The scene has to be the active one first, or removing it below would not show what happens
    // when the active scene disappears.
    ASSERT_TRUE(GetSceneManager().SetActiveScene(scene));
    EXPECT_EQ(te::SceneManager::GetActiveScene().m_Handle, scene->GetHandle());
    // Taken out of the list, the scene leaves no active scene behind.
    RemoveSceneForTest(scene);
    // Already removed above; left in the list, it would be removed a second time in TearDown.
    m_Scenes.clear();
    ASSERT_EQ(GetSceneManager().GetActiveScene(), nullptr);
    // The script side returns a Scene by value, so having no active scene shows as handle 0 and
    // not as null.
    EXPECT_EQ(te::SceneManager::GetActiveScene().m_Handle, 0);
}

TEST_F(SceneScriptTest, ScenesEqualOnlyBoxedScenesOfTheSameHandle)
{
    const te::Scene scene{42};
    const int32_t number = 42;
    struct Case
    {
        const char* name;
        osk::Object* other;
        bool equal;
    };
    // The boxed integer holds the same 42 as the scene, so Equals has to look at the class of the
    // object before it compares values.
    const Case cases[] = {
        {"same handle", Boxed(42), true},
        {"other handle", Boxed(43), false},
        {"boxed integer of the same value", osk::Box(osk::Corlib().int32, &number), false},
        {"null", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene.Equals(c.other), c.equal) << c.name;
    // The hash code is the handle itself, 42 here, so equal scenes have equal hash codes.
    EXPECT_EQ(scene.GetHashCode(), te::Scene{42}.m_Handle);
}

TEST_F(SceneScriptTest, RefusedLoadsAnswerNullAfterTheEnginesErrorAndRaiseNothing)
{
    InstallBuildSettings();
    // Counted before the first load: a refused load must not leave a scene behind in the manager's
    // list.
    const size_t sceneCount = GetSceneManager().GetScenes().size();
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each load runs
        // later, inside CatchScriptException, not while the table is built.
        te::AsyncOperation* (*load)();
        const char* error;
    };
    // A load by name without a usable name reports build index -1, and a negative index reports an
    // empty name with that index, such as -3. Index 2 is one past the two installed scenes and
    // gets the other message. Two cases go through the overloads that take LoadSceneParameters.
    const Case cases[] = {
        {"null name", [] { return te::SceneManager::LoadSceneAsync(static_cast<osk::String*>(nullptr)); },
         "Cannot load scene: Invalid scene name (empty string) and invalid build index -1"},
        {"empty name", [] { return te::SceneManager::LoadSceneAsync(osk::NewString("")); },
         "Cannot load scene: Invalid scene name (empty string) and invalid build index -1"},
        {"unknown name",
         [] {
             return te::SceneManager::LoadSceneAsync(osk::NewString("Depot"), te::LoadSceneParameters{1, 0});
         },
         "Scene 'Depot' couldn't be loaded because it has not been added to the build settings"},
        {"index out of range", [] { return te::SceneManager::LoadSceneAsync(2); },
         "Scene with build index: 2 couldn't be loaded because it has not been added to the build settings."},
        {"negative index",
         [] {
             return te::SceneManager::LoadSceneAsync(-3, te::LoadSceneParameters{1, 0});
         },
         "Cannot load scene: Invalid scene name (empty string) and invalid build index -3"},
    };
    for (const Case& c : cases)
    {
        // The null and the empty name expect the same message, so without clearing, the first
        // case's error would also satisfy the second.
        m_Capture.Clear();
        // Stays null when the load raises as well, which is why the raised class is checked
        // separately.
        te::AsyncOperation* operation = nullptr;
        const RaisedScriptException raised = CatchScriptException([&] { operation = c.load(); });
        EXPECT_EQ(raised.className, "") << c.name;
        EXPECT_EQ(operation, nullptr) << c.name;
        EXPECT_TRUE(m_Capture.Contains(c.error)) << c.name << ": " << m_Capture.Text();
        EXPECT_EQ(GetSceneManager().GetScenes().size(), sceneCount) << c.name;
    }
}

TEST_F(SceneScriptTest, AStartedLoadAnswersAnOperationThatTheEngineAndTheScriptHoldEachOther)
{
    InstallBuildSettings();
    // The name is given in lower case without folder or extension, and still finds
    // "Assets/Scenes/Hangar.tevrascene".
    te::AsyncOperation* script =
        te::SceneManager::LoadSceneAsync(osk::NewString("hangar"), te::LoadSceneParameters{1, 0});
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->klass, te::AsyncOperation::GetClass());
    ::AsyncOperation* operation = reinterpret_cast<::AsyncOperation*>(script->m_Ptr);
    // m_Ptr holds the address of the engine's operation as an integer. The checks below read the
    // engine's object through it to see that script calls arrive there.
    ASSERT_NE(operation, nullptr);
    ASSERT_NE(GetSceneManager().GetLoadingScenes().size(), 0u);
    // The load just started is the last in the loading list. TearDown would remove its scene, so
    // the list is cleared at the end of the test, once the load is over.
    m_Scenes.push_back(GetSceneManager().GetLoadingScenes().back());
    // The engine holds the script object strongly until the operation completes; the script
    // object holds the creator's reference, and the preload queue its own.
    EXPECT_TRUE(operation->HasScriptObject());
    EXPECT_EQ(operation->GetRefCount(), 2);

    EXPECT_TRUE(te::AsyncOperation::get_allowSceneActivation(script));
    // Read back from the engine's object, not through the script getter, and set to true again
    // before the wait below.
    te::AsyncOperation::set_allowSceneActivation(script, false);
    EXPECT_FALSE(operation->GetAllowSceneActivation());
    te::AsyncOperation::set_allowSceneActivation(script, true);
    te::AsyncOperation::set_priority(script, 7);
    EXPECT_EQ(te::AsyncOperation::get_priority(script), 7);
    EXPECT_EQ(operation->GetPriority(), 7);
    const float progress = te::AsyncOperation::get_progress(script);
    // Only the range is checked, since the value depends on how far the load has come by now.
    EXPECT_GE(progress, 0.0f);
    EXPECT_LE(progress, 1.0f);
    te::AsyncOperation::add_completed(script, Handler("OnCompleted"));
    // From here on the new delegate is held by the operation's m_completeCallback; it has to
    // survive the collection for "completed" to be logged below.
    osk::Collect();

    // The scene file is missing: the load ends with the engine's error, and completes.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(te::AsyncOperation::get_isDone(script));
    EXPECT_EQ(s_Calls, std::vector<std::string>{"completed"});
    EXPECT_EQ(s_CompletedWith, script);
    EXPECT_EQ(script->m_completeCallback, nullptr) << "a completion handler runs once";
    // The callback is already null, so a second completion event calls nobody and the count stays
    // at 1.
    te::AsyncOperation::InvokeCompletionEvent(script);
    EXPECT_EQ(s_Calls.size(), 1u);
    EXPECT_FALSE(operation->HasScriptObject()) << "completion lets the script object go";
    EXPECT_EQ(operation->GetRefCount(), 1) << "only the script object's reference is left";
    // A handler added to a finished operation runs at once.
    te::AsyncOperation::add_completed(script, Handler("OnCompleted"));
    // The count goes from 1 to 2 without another wait or completion event.
    EXPECT_EQ(s_Calls.size(), 2u);

    // The script object's release drops the last reference (at once, on the main thread: nothing
    // of it is left to a later drain); releasing nothing does nothing.
    te::AsyncOperation::InternalDestroy(0);
    te::AsyncOperation::InternalDestroy(script->m_Ptr);
    // The reference has been given back, so the address is cleared; a later finalisation then
    // passes 0, which releases nothing.
    script->m_Ptr = 0;
    // The failed load is over, so its scene must not be handed to RemoveSceneForTest.
    m_Scenes.clear();
}

TEST_F(SceneScriptTest, TheEnginesSceneEventsReachTheHandlersInSubscriptionOrder)
{
    // Without handlers the entry points return at once.
    te::SceneManager::Internal_SceneLoaded(te::Scene{1}, 0);
    te::SceneManager::Internal_SceneUnloaded(te::Scene{1});
    te::SceneManager::Internal_ActiveSceneChanged(te::Scene{0}, te::Scene{1});
    EXPECT_TRUE(s_Calls.empty());

    te::SceneManager::add_sceneLoaded(Handler("OnLoaded"));
    te::SceneManager::add_sceneLoaded(Handler("OnLoadedAgain"));
    te::SceneManager::add_sceneUnloaded(Handler("OnUnloaded"));
    te::SceneManager::add_activeSceneChanged(Handler("OnActiveChanged"));
    // The delegates were temporaries, so only the subscriptions keep them alive through this
    // collection.
    osk::Collect();

    // The engine's own reports: a scene made active, a load finished, a scene unloaded.
    TevraScene* previous = GetSceneManager().GetActiveScene();
    TevraScene* first = MakeScene();
    TevraScene* second = MakeScene();
    // Handle 0 stands for no active scene, as it does in the script side's GetActiveScene.
    const std::string from = std::to_string(previous != nullptr ? previous->GetHandle() : 0);
    const std::string one = std::to_string(first->GetHandle());
    // Turned into text now, because the scene behind the pointer is unloaded before the
    // comparison.
    const std::string two = std::to_string(second->GetHandle());
    ASSERT_TRUE(GetSceneManager().SetActiveScene(first));
    // Reports a finished load without loading anything; the 1 is the mode that OnLoaded logs.
    EXPECT_TRUE(InvokeSceneLoaded(second->GetHandle(), 1));
    ASSERT_TRUE(GetSceneManager().UnloadScene(second, true));
    // The second scene has been unloaded, which leaves only the first for TearDown.
    m_Scenes = {first};
    // With no active scene before and handles 3 and 4, the log reads "active 0 -> 3", "loaded 4
    // mode 1", "loaded again 4", "unloaded 4".
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"active " + from + " -> " + one, "loaded " + two + " mode 1",
                                                 "loaded again " + two, "unloaded " + two}));

    // A removed handler is no longer called; the other stays.
    s_Calls.clear();
    te::SceneManager::remove_sceneLoaded(Handler("OnLoaded"));
    te::SceneManager::Internal_SceneLoaded(te::Scene{5}, 0);
    EXPECT_EQ(s_Calls, std::vector<std::string>{"loaded again 5"});
}

TEST_F(SceneScriptTest, AHandlersExceptionPropagatesOutOfTheEntryPoint)
{
    // The failing handler is subscribed first, so that a missing "loaded" line proves the
    // exception ended the calls.
    te::SceneManager::add_sceneLoaded(Handler("OnLoadedFails"));
    te::SceneManager::add_sceneLoaded(Handler("OnLoaded"));
    const RaisedScriptException raised =
        CatchScriptException([] { te::SceneManager::Internal_SceneLoaded(te::Scene{3}, 1); });
    EXPECT_EQ(raised.className, "System.InvalidOperationException");
    EXPECT_EQ(raised.message, "no hangar");
    EXPECT_EQ(s_Calls, std::vector<std::string>{"fails"}) << "the handlers after it are not called";
}

// The engine finds the script classes and entry points it calls by name.
TEST_F(SceneScriptTest, TheEngineFindsTheSceneEntryPointsAndTheOperationClass)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    EXPECT_EQ(core.asyncOperation, te::AsyncOperation::GetClass());
    // The classes are compared with the script side's own, while the methods are only checked for
    // having been found.
    EXPECT_NE(core.asyncOperationInvokeCompletionEvent, nullptr);
    EXPECT_EQ(core.sceneManager, te::SceneManager::GetClass());
    EXPECT_NE(core.sceneManagerInternal_SceneLoaded, nullptr);
    EXPECT_NE(core.sceneManagerInternal_SceneUnloaded, nullptr);
    EXPECT_NE(core.sceneManagerInternal_ActiveSceneChanged, nullptr);
}

namespace
{
// An operation of the engine that says when and on which thread it was destroyed.
class WatchedOperation : public ::AsyncOperation
{
public:
    // The flags belong to the test and are written by the destructor, so they must outlive the
    // operation.
    WatchedOperation(bool* destroyed, bool* onMainThread)
        : ::AsyncOperation(kMemDefault), m_Destroyed(destroyed), m_OnMainThread(onMainThread)
    {
    }
    ~WatchedOperation() override
    {
        *m_Destroyed = true;
        *m_OnMainThread = Thread::IsMainThread();
    }
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 1.0f; }

private:
    bool* m_Destroyed;
    bool* m_OnMainThread;
};
} // namespace

TEST_F(SceneScriptTest, AnOperationFinalizedOffTheMainThreadIsReleasedOnTheMainThread)
{
    bool destroyed = false;
    bool onMainThread = false;
    WatchedOperation* operation = TEVRA_NEW(WatchedOperation, kMemDefault)(&destroyed, &onMainThread);
    te::AsyncOperation* script = static_cast<te::AsyncOperation*>(osk::AllocateObject(te::AsyncOperation::GetClass()));
    // Cast to the base class before the conversion to an integer, because m_Ptr is read back as a
    // ::AsyncOperation pointer and has to hold that address.
    script->m_Ptr = reinterpret_cast<intptr_t>(static_cast<::AsyncOperation*>(operation));
    ::AsyncOperation::HoldForScripts(operation);

    // What the collector's finaliser thread does with an unreachable operation object.
    std::thread finalizer(
        [script]
        {
            // The new thread has to be attached to the script runtime before it touches script
            // objects.
            osk::ThreadAttachGuard attach;
            te::AsyncOperation::Finalize(script);
        });
    // After the join the finaliser has finished, so the flags can be read without a race.
    finalizer.join();
    EXPECT_FALSE(destroyed) << "queued, not destroyed on the finaliser thread";

    // Other operations the collector finalised meanwhile may be drained with it.
    EXPECT_GE(::AsyncOperation::ProcessPendingScriptReleases(), 1);
    // The drain ran on the test's own thread, and it is there that the last reference went.
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(onMainThread);
    // A second release of the same operation (the collector finalising the object again, or a
    // stale pointer) finds no reference to release: nothing is freed twice.
    te::AsyncOperation::InternalDestroy(script->m_Ptr);
    ::AsyncOperation::ProcessPendingScriptReleases();
}
} // namespace
