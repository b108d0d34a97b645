// The player's systems of the player loop that need no graphics: the scripts' per-frame calls
// with the frame-started hooks, and the cursor shown only while the mouse is over the screen.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "PlatformDependent/iPhonePlayer/PlayerHooks.h"
#include "PlatformDependent/iPhonePlayer/PlayerLoopSystems.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/Tests/PlayerTestEnvironment.h"
#include "Runtime/GameCode/SendMessageQueue.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
using Strings = std::vector<std::string>;
Strings s_Calls;

void ScriptsBeforeRender()
{
    s_Calls.push_back("scripts: before render");
}
void ScriptsExecuteTasks()
{
    s_Calls.push_back("scripts: execute tasks");
}
void FrameStarted()
{
    s_Calls.push_back("frame started");
}
void FrameStarted2()
{
    s_Calls.push_back("frame started 2");
}
void FrameStarted3()
{
    s_Calls.push_back("frame started 3");
}
void PostPresent()
{
    s_Calls.push_back("post present");
}

class PlayerLoopSystemsTest : public PlayerEngineTest
{
protected:
    void SetUp() override
    {
        PlayerEngineTest::SetUp();
        s_Calls.clear();
        ResetPlayerHooks();
        // The invokers are process-wide, so the previous set is saved here and put back by
        // TearDown.
        m_Saved = GetCoreScriptMethodInvokers();
        CoreScriptMethodInvokers scripts = {};
        scripts.applicationBeforeRender = &ScriptsBeforeRender;
        scripts.executeSynchronizationContextTasks = &ScriptsExecuteTasks;
        SetCoreScriptMethodInvokers(scripts);
        // The engine's own systems first, as its initialisation installs them.
        InstallPlayerLoopCoreSystems();
        PlayerRegisterLoopSystems();
    }
    void TearDown() override
    {
        // The loop's functions are cleared first, so none is left installed once the hooks and
        // invokers they use are reset.
        ClearPlayerLoopSystemFunctions();
        SetPlayerFrameStartedHook(nullptr);
        SetCoreScriptMethodInvokers(m_Saved);
        ResetPlayerHooks();
        SetIsBatchmode(false);
        PlayerEngineTest::TearDown();
    }
    // Runs one system by its path name, without the rest of the frame. A negative slot means the
    // name is unknown, and a null function that nothing is installed there. A failed ASSERT leaves
    // only this function, so the calling test goes on after it.
    static void Run(const char* system)
    {
        const int slot = FindPlayerLoopSystemSlot(system);
        ASSERT_GE(slot, 0) << system;
        PlayerLoopNativeFunction function = GetPlayerLoopSystemFunction(static_cast<size_t>(slot));
        ASSERT_NE(function, nullptr) << system;
        function();
    }
    CoreScriptMethodInvokers m_Saved = {};
};
} // namespace

TEST_F(PlayerLoopSystemsTest, TheScriptsPerFrameCallsRunInTheirSystems)
{
    PlayerHooks& hooks = GetPlayerHooks();
    hooks.frameStarted = &FrameStarted;
    hooks.frameStarted2 = &FrameStarted2;
    hooks.frameStarted3 = &FrameStarted3;
    hooks.framePostPresent = &PostPresent;
    Run("Update/ScriptRunDelayedTasks");
    Run("PostLateUpdate/PlayerSendFrameStarted");
    Run("PostLateUpdate/PlayerSendFramePostPresent");
    // The delayed tasks come from the first system, the three frame-started hooks follow in the
    // order of their numbers, and post-present comes last.
    EXPECT_EQ(s_Calls, (Strings{"scripts: execute tasks", "frame started", "frame started 2", "frame started 3",
                                "scripts: before render", "post present"}));

    s_Calls.clear();
    GetPlayerFrameFlags().renderingEnabled = false;
    Run("PostLateUpdate/PlayerSendFramePostPresent");
    EXPECT_TRUE(s_Calls.empty()) << "no post-present hook for a frame with rendering skipped";
}

TEST_F(PlayerLoopSystemsTest, TheCursorShowsOnlyWhileTheMouseIsOverTheScreen)
{
    // Both managers are needed: the system takes the mouse position from one and sets the cursor
    // on the other. The screen manager has to exist before its size can be set, and this test
    // destroys it itself at the end.
    CreateScreenManager();
    InstallInputManager();
    SetScreenSizeAndOrientation(640, 480, 3);
    ScreenManager& screen = *GetScreenManagerPtr();
    ASSERT_EQ(screen.GetWidth(), 640);
    ASSERT_EQ(screen.GetHeight(), 480);
    struct Case
    {
        float x, y;
        bool shown;
    };
    // The screen covers 0 up to but not including its size on each axis, so 639.5 is inside and
    // 640 is outside. The last case is inside on purpose: it leaves the cursor shown for the batch
    // mode check below.
    const Case cases[] = {
        {0, 0, true},       {639.5f, 479.5f, true}, {640, 10, false}, {10, 480, false},
        {-0.5f, 10, false}, {10, -1, false},        {320, 240, true},
    };
    for (const Case& c : cases)
    {
        GetInputManagerPtr()->SetMousePosition(Vector2f(c.x, c.y));
        Run("EarlyUpdate/ProcessMouseInWindow");
        EXPECT_EQ(screen.GetCursorShown(), c.shown) << c.x << ", " << c.y;
    }
    // In batch mode the system leaves the cursor alone.
    SetIsBatchmode(true);
    // Outside the screen, so the system would hide the cursor if it ran as usual; the cursor
    // staying shown proves it was left alone.
    GetInputManagerPtr()->SetMousePosition(Vector2f(-5, -5));
    Run("EarlyUpdate/ProcessMouseInWindow");
    EXPECT_TRUE(screen.GetCursorShown());
    DestroyScreenManager();
}

namespace
{
int s_MainThreadCallbacks = 0;
// The argument is not used, which is why the test can queue this with a null pointer.
void CountMainThreadCallback(void*)
{
    ++s_MainThreadCallbacks;
    s_Calls.push_back("background work");
}
void MainThreadJobsAbove()
{
    s_Calls.push_back("work of the layers above");
}
} // namespace

TEST_F(PlayerLoopSystemsTest, WorkHandedBackToTheMainThreadRunsInItsSystems)
{
    BackgroundJobQueue* background = GetBackgroundJobQueue();
    ASSERT_NE(background, nullptr) << "the engine's job system is up";
    s_MainThreadCallbacks = 0;
    // Queueing does not run the callback. The same function queued twice is kept as two entries,
    // and both run when the system is run.
    background->QueueMainThreadCallback(&CountMainThreadCallback, nullptr);
    background->QueueMainThreadCallback(&CountMainThreadCallback, nullptr);
    GetPlayerHooks().mainThreadJobs = &MainThreadJobsAbove;
    Run("EarlyUpdate/ExecuteMainThreadJobs");
    EXPECT_EQ(s_MainThreadCallbacks, 2);
    // Callbacks of the background queue run before the hook of the layers above.
    EXPECT_EQ(s_Calls, (Strings{"background work", "background work", "work of the layers above"}));

    // A message to a game object that is not there is reported, and the queue is emptied.
    LogCapture log;
    // The message waits in the queue until its system runs. Since no object has this name it
    // cannot be delivered, but it is removed all the same and so is not tried again next frame.
    GetSendMessageQueue().Enqueue("/Nobody", "Wake", SendMessageArgument::Integer(1));
    Run("PostLateUpdate/ProcessWebSendMessages");
    EXPECT_TRUE(log.Contains("SendMessage: object /Nobody not found!")) << log.Text();
    EXPECT_EQ(GetSendMessageQueue().GetCount(), 0u);
}

namespace
{
void CachedDataHook()
{
    s_Calls.push_back("cached data hook");
}
} // namespace

namespace
{
// Stands in for the texture layer's pool: records the age limits the player loop collects with.
struct RecordingRenderBufferPool : RenderBufferPool
{
    // The frame count goes into the list as text, so the limit and its place relative to the hook
    // are checked together. Returning 0 reports nothing collected.
    int GarbageCollect(int frames) override
    {
        s_Calls.push_back("collect " + std::to_string(frames));
        return 0;
    }
    // Nothing to release, as this pool never holds a buffer.
    void Cleanup() override {}
    int32_t GetTextureFrameCounter() const override { return 0; }
    int32_t GetBufferFrameCounter() const override { return 0; }
};
} // namespace

TEST_F(PlayerLoopSystemsTest, EachFrameAgesTheTemporaryRenderBuffersThenRunsTheCachedDataHook)
{
    ASSERT_TRUE(IsRenderBufferPoolOpen()) << "the engine's initialisation opens the pool's lifetime";
    // A fresh lifetime holding the recording pool; the same again afterwards, for the next tests.
    struct PoolScope
    {
        PoolScope()
        {
            // Ending the current lifetime before starting a new one removes the pool already in
            // place, so that the recording one can be set.
            CleanupRenderBufferManager();
            InitializeRenderBufferManager();
        }
        ~PoolScope()
        {
            CleanupRenderBufferManager();
            InitializeRenderBufferManager();
        }
    } scope;
    // Set inside the new lifetime. The test keeps no pointer to the pool; the scope's destructor
    // ends the lifetime it belongs to.
    ASSERT_TRUE(SetRenderBufferPool(TEVRA_NEW(RecordingRenderBufferPool, kMemRenderTexture)()));
    GetPlayerHooks().cachedDataCleanup = &CachedDataHook;
    Run("EarlyUpdate/PlayerCleanupCachedData");
    // Run twice to show that collection happens each frame with the same limit of 15, and that the
    // hook follows it each time.
    Run("EarlyUpdate/PlayerCleanupCachedData");
    EXPECT_EQ(s_Calls, (Strings{"collect 15", "cached data hook", "collect 15", "cached data hook"}));
}
