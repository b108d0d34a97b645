// A coroutine that yields the operation of a scene load started from script code waits for the
// load to complete, and resumes in the completion, before the operation's completion handler.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/SceneTestHelpers.h"
#include "ScriptApi/CoreModule/AsyncOperation.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/SceneManager.h"
#include "ScriptApi/Tests/CoroutineSceneFixture.h"
#include "ScriptApi/Tests/CoroutineTestScripts.h"

namespace
{
namespace te = TevraEngine;
using coroutinetests::AddProgram;
using coroutinetests::NewRoutine;
using coroutinetests::Step;
using coroutinetests::Yield;
// Starts a scene load from script code, lets a coroutine yield its operation and checks when the
// coroutine resumes. The coroutine's steps and the completion handler write to one shared log, so
// the order of its lines is the order of events. The fixture installs build settings that list a
// single scene. The test holds the load back over some frames, releases it, waits for completion
// and reads the log at each stage.
typedef std::vector<std::string> Lines;

// Mechs.Tests.LoadCompletion, the delegate class of the completion handler.
struct LoadCompletion : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
};

// Mechs.Tests.LoadCompletionHandlers: the handler as a static method of a script class.
struct LoadCompletionHandlers : osk::Object
{
    OSK_CLASS(osk::Object);
    static void OnLoadCompleted(te::AsyncOperation* operation);
};

void LoadCompletionHandlers::OnLoadCompleted(te::AsyncOperation*)
{
    coroutinetests::Log().push_back("completion handler");
}

OSK_DEFINE_CLASS(LoadCompletion, te::kCoreModuleImageName, "Mechs.Tests")
{
    d.Sealed();
}

OSK_DEFINE_CLASS(LoadCompletionHandlers, te::kCoreModuleImageName, "Mechs.Tests")
{
    // The test picks this handler as methods[0], so it has to stay the first method registered
    // here.
    OSK_METHOD(OnLoadCompleted, "o");
}

// With the default yield the coroutine goes on in the next frame. Held makes it wait for the
// object set with SetHeldObject, and End marks the last step.
Step Say(const char* text, Yield yield = Yield::Null)
{
    Step step;
    step.text = text;
    step.yield = yield;
    return step;
}

class SceneLoadCoroutineTest : public CoroutineSceneTest
{
protected:
    void SetUp() override
    {
        CoroutineSceneTest::SetUp();
        m_Build = NewObjectUnregistered<BuildSettings>();
        Object::AllocateInstanceIDAndRegister(m_Build);
        // The scene file is missing: the load runs and ends with the engine's error.
        m_Build->scenes.push_back(core::string("Assets/Scenes/Hangar.tevrascene"));
        m_Build->AwakeFromLoad(kAwakeFromLoadFromCode);
        // Kept so that TearDown can reinstall it before the test's settings are destroyed.
        m_SavedBuild = GetManagerFromContext(ManagerContext::kBuildSettings);
        SetManagerInContext(ManagerContext::kBuildSettings, m_Build);
    }
    void TearDown() override
    {
        SetManagerInContext(ManagerContext::kBuildSettings, m_SavedBuild);
        DestroySingleObject(m_Build);
        CoroutineSceneTest::TearDown();
    }

    BuildSettings* m_Build = nullptr;
    ::Object* m_SavedBuild = nullptr;
    // A member, so it is in place before SetUp and through the whole load, which ends with an
    // error.
    LogCapture m_Capture;
};
} // namespace

TEST_F(SceneLoadCoroutineTest, AYieldedSceneLoadResumesTheCoroutineWhenItCompletes)
{
    ::ScriptBehaviour& runner = AddRunner(*MakeGameObject("Loader"), "Runner");
    // Lets the runner start up and drops what it logged, so later reads hold only lines from the
    // load onwards.
    RunFrame();
    TakeLog();
    // The scene is asked for by its bare name, which matches the file name in the build settings
    // without folder and extension.
    te::AsyncOperation* operation =
        te::SceneManager::LoadSceneAsync(osk::NewString("Hangar"), te::LoadSceneParameters{1, 0});
    ASSERT_NE(operation, nullptr);
    // The handler is added before the coroutine starts waiting, yet the coroutine must resume
    // first; the expected order is therefore not simply the order of registration.
    te::AsyncOperation::add_completed(operation, osk::NewDelegate(LoadCompletion::GetClass(), nullptr,
                                                                  LoadCompletionHandlers::GetClass()->methods[0]));
    // Set before the coroutine starts, since its first step yields this object.
    coroutinetests::SetHeldObject(operation);
    TevraEngine::ScriptBehaviour::StartCoroutine(
        Script(runner), NewRoutine(AddProgram({Say("waits for the load", Yield::Held), Say("load done"),
                                               Say("next frame", Yield::End)}),
                                   Script(runner)));
    // Held before activation, the load cannot complete during these frames however fast its
    // thread runs.
    te::AsyncOperation::set_allowSceneActivation(operation, false);
    RunFrames(2);
    Lines log = TakeLog();
    EXPECT_FALSE(te::AsyncOperation::get_isDone(operation));
    // Counts one line instead of comparing the whole log, so other lines logged during the frames
    // do not matter.
    EXPECT_EQ(std::count(log.begin(), log.end(), "load done"), 0) << "not resumed before the load completes";

    // The load has to be released before the wait, because it cannot complete while activation is
    // held.
    te::AsyncOperation::set_allowSceneActivation(operation, true);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(te::AsyncOperation::get_isDone(operation));
    // No frame has run since the release, so both lines come from the completion itself. "next
    // frame" is still missing because the step before it yielded null; the single frame below adds
    // it exactly once.
    EXPECT_EQ(TakeLog(), (Lines{"load done", "completion handler"}));
    RunFrame();
    log = TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "next frame"), 1);
    // The failed load can leave its scene in the loading list; it is removed so that it does not
    // carry over into other tests.
    if (!GetSceneManager().GetLoadingScenes().empty())
        RemoveSceneForTest(GetSceneManager().GetLoadingScenes().back());
}
