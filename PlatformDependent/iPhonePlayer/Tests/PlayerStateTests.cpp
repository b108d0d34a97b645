// The player's run state, focus, low-memory notice and quit decision.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/PlayerInitialization.h"
#include "PlatformDependent/iPhonePlayer/PlayerState.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/Tests/PlayerTestEnvironment.h"
#include "Runtime/BaseClasses/IAudio.h"
#include "Runtime/Testing/NeutralAudio.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Director/Core/DirectorPauseHook.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Scripting/CoreScriptMethods.h"

namespace
{
using Strings = std::vector<std::string>;

// The callbacks are plain functions with no test object to write to, so they share this list;
// SetUp empties it before each test.
std::vector<int>& PauseCalls()
{
    static std::vector<int> calls;
    return calls;
}
void OnPauseState(bool paused)
{
    PauseCalls().push_back(paused ? 1 : 0);
}
// Adds the flag to the number behind the user data. With an offset of 10 it records 11 for a pause
// and 10 for a resume, which cannot be confused with the 1 and 0 of OnPauseState.
void OnPauseStateWithData(void* userData, bool paused)
{
    PauseCalls().push_back(*static_cast<int*>(userData) + (paused ? 1 : 0));
}

int s_LowMemoryCalls = 0;
void OnLowMemory()
{
    ++s_LowMemoryCalls;
}

// Cleans up the callback lists for its tests: whatever a test registers is removed in TearDown,
// even when an assertion ended the test early.
class PlayerStateTest : public PlayerEngineTest
{
protected:
    void SetUp() override
    {
        PlayerEngineTest::SetUp();
        PauseCalls().clear();
        s_LowMemoryCalls = 0;
    }
    void TearDown() override
    {
        GetPlayerPauseStateCallbacks().Unregister(&OnPauseState);
        // The user data pointer has to match the registered one. It points into this fixture, so a
        // registration left behind would refer to a destroyed object in the next test.
        GetPlayerPauseStateCallbacks().Unregister(&OnPauseStateWithData, &m_Offset);
        GetPlayerLowMemoryCallbacks().Unregister(&OnLowMemory);
        PlayerEngineTest::TearDown();
    }
    int m_Offset = 10;
};

TEST_F(PlayerStateTest, StateChangesFollowTheirRules)
{
    // One request: the state is forced to "from", "to" is asked for, and "expected" is what must
    // remain. A refused request leaves "from" in place.
    struct Case
    {
        const char* what;
        bool buildSettings;
        int from;
        int to;
        int expected;
    };
    // With build settings only the step from paused (2) to 1 is refused, so that row expects 2;
    // without them both requests are dropped and the starting state stays.
    const Case cases[] = {
        {"no build settings loaded", false, 0, 2, 0},
        {"no build settings, paused", false, 2, 0, 2},
        {"running to paused", true, 0, 2, 2},
        {"paused to running", true, 2, 0, 0},
        {"running to 1", true, 0, 1, 1},
        {"1 to paused", true, 1, 2, 2},
        {"1 while paused is refused", true, 2, 1, 2},
        {"the same state", true, 2, 2, 2},
    };
    bool installed = false;
    for (const Case& c : cases)
    {
        // The settings are installed once, at the first case that needs them, and stay for the
        // rest. Rows without them must therefore come first, which the assertion below enforces.
        if (c.buildSettings && !installed)
        {
            InstallBuildSettings();
            installed = true;
        }
        ASSERT_EQ(c.buildSettings, installed) << "cases without build settings come first: " << c.what;
        // Sets the starting state without the rules under test; going through PlayerSetState would
        // be ignored while no build settings are loaded.
        PlayerSetStateDirect(c.from);
        PlayerSetState(c.to, false);
        EXPECT_EQ(PlayerGetState(), c.expected) << c.what;
    }
}

TEST_F(PlayerStateTest, NotifiedChangesRunThePauseStateCallbacks)
{
    InstallBuildSettings();
    GetPlayerPauseStateCallbacks().Register(&OnPauseState);
    GetPlayerPauseStateCallbacks().Register(&OnPauseStateWithData, &m_Offset);

    PlayerSetState(kPlayerPaused, true);
    // The plain callback adds 1 and the one with user data adds 10 + 1 = 11, in the order they
    // were registered.
    EXPECT_EQ(PauseCalls(), (std::vector<int>{1, 11})) << "paused, each with its user data";
    PlayerSetState(kPlayerPaused, true);
    EXPECT_EQ(PauseCalls().size(), 2u) << "no change, no call";
    PlayerSetState(kPlayerRunning, false);
    EXPECT_EQ(PauseCalls().size(), 2u) << "a change without notify is silent";
    PlayerSetState(kPlayerStateOne, true);
    EXPECT_EQ(PlayerGetState(), kPlayerStateOne);
    EXPECT_EQ(PauseCalls().size(), 2u) << "state 1 is not told";
    PlayerSetState(kPlayerRunning, true);
    // Leaving state 1 for running is told as a resume, 0 and 10, although entering state 1 was not
    // told as a pause.
    EXPECT_EQ(PauseCalls(), (std::vector<int>{1, 11, 0, 10}));
}

TEST_F(PlayerStateTest, FocusIsBroadcastOnceForEachChangeUnlessForced)
{
    MakeListener("Active");
    MakeListener("Inactive", false);
    PlayerSetFocus(true, false);
    EXPECT_TRUE(GetApplicationMessages().empty()) << "nothing without build settings";

    InstallBuildSettings();
    // Focus is kept outside the fixture, so it is forced to a known value; the message this sends
    // is cleared before the checks start.
    PlayerSetFocus(false, true); // a known start, whatever an earlier test left
    GetApplicationMessages().clear();
    PlayerSetFocus(false, false);
    EXPECT_TRUE(GetApplicationMessages().empty()) << "the same value again";
    PlayerSetFocus(true, false);
    EXPECT_EQ(PlayerGetFocus(), 1);
    PlayerSetFocus(true, false);
    PlayerSetFocus(true, true);
    PlayerSetFocus(false, false);
    EXPECT_EQ(PlayerGetFocus(), 0);
    // Of the five calls after the clear, the first false and the second true repeat the current
    // value and send nothing. The first true, the forced true and the last false give 1, 1, 0,
    // once each because the inactive object receives none.
    EXPECT_EQ(GetApplicationMessages(),
              (Strings{"OnApplicationFocus:1", "OnApplicationFocus:1", "OnApplicationFocus:0"}))
        << "active game objects only; a forced repeat goes out";
}

TEST_F(PlayerStateTest, LowMemoryRunsItsCallbacks)
{
    // Runs before anything is registered, so it is not counted: three notices give two calls.
    PlayerLowMemory();
    GetPlayerLowMemoryCallbacks().Register(&OnLowMemory);
    PlayerLowMemory();
    PlayerLowMemory();
    EXPECT_EQ(s_LowMemoryCalls, 2);
}

TEST_F(PlayerStateTest, QuitWithoutPlayerSettingsGoesAheadSilently)
{
    MakeListener("Listener");
    // Installed only so that the quit request can be inspected; without player settings it must
    // stay untouched.
    InstallInputManager();
    EXPECT_TRUE(PlayerHandleQuit(false));
    EXPECT_TRUE(GetApplicationMessages().empty());
    EXPECT_FALSE(GetInputManagerPtr()->GetShouldQuit()) << "nothing was requested";
}

TEST_F(PlayerStateTest, QuitBroadcastsAndSetsTheQuitRequests)
{
    MakeListener("Listener");
    InstallPlayerSettings();
    InstallInputManager();
    InputManager& input = *GetInputManagerPtr();
    // A non-zero start makes the final check meaningful: the quit itself has to bring the exit
    // code back to 0.
    input.SetExitCode(3);
    for (bool force : {false, true})
    {
        GetApplicationMessages().clear();
        // The previous pass left both requests set, so they are cleared to show that this pass
        // sets them again.
        input.SetShouldQuit(false);
        input.SetShouldUnload(false);
        EXPECT_TRUE(PlayerHandleQuit(force)) << "nothing refuses the quit; force " << force;
        EXPECT_EQ(GetApplicationMessages(), Strings{"OnApplicationQuit"});
        EXPECT_TRUE(input.GetShouldQuit());
        EXPECT_TRUE(input.GetShouldUnload());
        EXPECT_EQ(input.GetExitCode(), 0);
    }
}

TEST_F(PlayerStateTest, PendingPauseAndResumeAreDeliveredOnceInOrder)
{
    MakeListener("Listener");
    // Marked in the opposite order to the expected delivery: pause goes out before resume
    // whichever was marked first.
    MarkResumePending();
    MarkPausePending();
    EXPECT_TRUE(IsPausePending());
    EXPECT_TRUE(IsResumePending());
    DeliverPlatformEvents();
    EXPECT_FALSE(IsPausePending());
    EXPECT_FALSE(IsResumePending());
    // The first delivery used up both marks, so this one adds no messages.
    DeliverPlatformEvents();
    EXPECT_EQ(GetApplicationMessages(), (Strings{"OnApplicationPause:1", "OnApplicationPause:0"}));
}
} // namespace

namespace
{
// Time for the test below moves only when it changes this number, which makes the measured step
// exact.
double s_Clock = 0.0;
double StateTestClock()
{
    return s_Clock;
}

TEST_F(PlayerStateTest, PauseAndResumeRestartFrameTiming)
{
    InstallBuildSettings();
    const TimeManager::RealClock savedClock = TimeManager::GetRealClock();
    // The slot's manager and the clock are shared by the process, so both are kept here and put
    // back at the end.
    Object* savedTime = GetManagerFromContext(ManagerContext::kTimeManager);
    TimeManager::SetRealClock(&StateTestClock);
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    SetManagerInContext(ManagerContext::kTimeManager, time);
    time->ResetTime(true);
    time->UpdateTime();
    time->UpdateTime();
    PlayerSetStateDirect(kPlayerRunning);

    PlayerSetState(kPlayerPaused, true);
    s_Clock += 30.0; // a long pause
    PlayerSetState(kPlayerRunning, true);
    const double before = time->GetGameTime();
    time->UpdateTime();
    // The clock jumped 30 seconds between pause and resume, but the first update afterwards adds
    // only 0.02 seconds, because the resume restarted frame timing.
    EXPECT_NEAR(0.02, time->GetGameTime() - before, 1e-6) << "the pause is not a step of game time";

    // The slot is put back before the test's manager is destroyed, so the context does not hold a
    // pointer to a deleted object.
    SetManagerInContext(ManagerContext::kTimeManager, savedTime);
    DestroySingleObject(time);
    TimeManager::SetRealClock(savedClock);
}
} // namespace

namespace
{
// Adds a screen manager to the engine, created after the build settings because PlayerSetState and
// PlayerSetFocus do nothing useful without those. It is destroyed while the engine is still up.
class PlayerCursorTest : public PlayerEngineTest
{
protected:
    void SetUp() override
    {
        PlayerEngineTest::SetUp();
        InstallBuildSettings();
        CreateScreenManager();
    }
    void TearDown() override
    {
        DestroyScreenManager();
        PlayerSetStateDirect(kPlayerRunning);
        PlayerEngineTest::TearDown();
    }
};

TEST_F(PlayerCursorTest, PauseAndFocusSuppressTheCursorLock)
{
    ScreenManager& screen = GetScreenManager();
    screen.SetCursorShown(true);
    screen.SetCursorLockRequested(1);
    ASSERT_EQ(1, screen.GetEffectiveCursorLock());

    // Notification is off here, yet the cursor is still hidden and its lock suppressed: these do
    // not depend on the notify flag.
    PlayerSetState(kPlayerPaused, false);
    EXPECT_FALSE(screen.GetCursorShown()) << "hidden while paused";
    EXPECT_EQ(0, screen.GetEffectiveCursorLock());
    // Focus is lost while paused, so two reasons now suppress the lock. Running again removes only
    // the pause reason, and the lock stays off until focus returns.
    PlayerSetFocus(false, true);
    PlayerSetState(kPlayerRunning, false);
    EXPECT_EQ(kCursorLockSuppressedWithoutFocus, screen.GetCursorLockSuppression()) << "still unfocused";
    EXPECT_EQ(0, screen.GetEffectiveCursorLock());
    PlayerSetFocus(true, false);
    EXPECT_EQ(0, screen.GetCursorLockSuppression());
    // The request of 1 was kept throughout and applies again once no reason for suppression is
    // left.
    EXPECT_EQ(1, screen.GetEffectiveCursorLock());
}

TEST_F(PlayerCursorTest, AQuitGivesTheCursorBack)
{
    InstallPlayerSettings();
    ScreenManager& screen = GetScreenManager();
    screen.SetCursorLockRequested(2);
    EXPECT_TRUE(PlayerHandleQuit(true));
    // A quit drops the request itself, from 2 to 0, where a pause only suppresses it; ending the
    // suppression would not bring the lock back.
    EXPECT_EQ(0, screen.GetCursorLockRequested());
    EXPECT_EQ(0, screen.GetEffectiveCursorLock());
    EXPECT_EQ(kCursorLockSuppressedWhilePaused, screen.GetCursorLockSuppression());
}
} // namespace

namespace
{
// Scripts as the player sees them through the core script-method hook: what they are told
// lands in the same list as the game objects' messages, so the order shows.
bool s_ScriptsAllowQuit = true;
// Records the question before answering, so a test sees that the scripts were asked even when
// their answer is overruled.
bool ScriptsWantToQuit()
{
    GetApplicationMessages().push_back("scripts: wants to quit?");
    return s_ScriptsAllowQuit;
}
void ScriptsQuit()
{
    GetApplicationMessages().push_back("scripts: quit");
}
void ScriptsFocus(bool focused)
{
    GetApplicationMessages().push_back(focused ? "scripts: focus 1" : "scripts: focus 0");
}
void ScriptsLowMemory()
{
    GetApplicationMessages().push_back("scripts: low memory");
}
void RecordLowMemoryCallback()
{
    GetApplicationMessages().push_back("low-memory callback");
}

// Swaps the whole table of script invokers for recording ones and restores the saved table before
// the base teardown, so the engine shuts down with the original invokers.
class PlayerScriptEventsTest : public PlayerStateTest
{
protected:
    void SetUp() override
    {
        PlayerStateTest::SetUp();
        m_Saved = GetCoreScriptMethodInvokers();
        // Empty braces zero the members that are not assigned below, so they carry nothing over
        // from the saved table.
        CoreScriptMethodInvokers scripts = {};
        scripts.applicationWantsToQuit = &ScriptsWantToQuit;
        scripts.applicationQuit = &ScriptsQuit;
        scripts.applicationFocusChanged = &ScriptsFocus;
        scripts.applicationLowMemory = &ScriptsLowMemory;
        SetCoreScriptMethodInvokers(scripts);
        // A test may leave this false, and it lives as long as the process, so each test starts
        // again from consent.
        s_ScriptsAllowQuit = true;
    }
    void TearDown() override
    {
        SetCoreScriptMethodInvokers(m_Saved);
        GetPlayerLowMemoryCallbacks().Unregister(&RecordLowMemoryCallback);
        PlayerStateTest::TearDown();
    }
    CoreScriptMethodInvokers m_Saved = {};
};
} // namespace

TEST_F(PlayerScriptEventsTest, ScriptsMayCancelAQuitThatIsNotForced)
{
    struct Case
    {
        bool scriptsAllow;
        bool force;
        bool goesAhead;
        Strings messages;
    };
    // Game objects are told first, then the scripts are asked. Force does not skip the question,
    // it only overrules a refusal: row two stops after the question, while row three, with the
    // same refusal, goes on to "scripts: quit".
    const Case cases[] = {
        {true, false, true, {"OnApplicationQuit", "scripts: wants to quit?", "scripts: quit"}},
        {false, false, false, {"OnApplicationQuit", "scripts: wants to quit?"}},
        {false, true, true, {"OnApplicationQuit", "scripts: wants to quit?", "scripts: quit"}},
        {true, true, true, {"OnApplicationQuit", "scripts: wants to quit?", "scripts: quit"}},
    };
    MakeListener("Listener");
    InstallPlayerSettings();
    InstallInputManager();
    InputManager& input = *GetInputManagerPtr();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scripts allow " << c.scriptsAllow << ", force " << c.force);
        GetApplicationMessages().clear();
        input.SetShouldQuit(false);
        input.SetShouldUnload(false);
        s_ScriptsAllowQuit = c.scriptsAllow;
        EXPECT_EQ(PlayerHandleQuit(c.force), c.goesAhead);
        EXPECT_EQ(GetApplicationMessages(), c.messages);
        EXPECT_EQ(input.GetShouldQuit(), c.goesAhead) << "a cancelled quit clears its requests";
        EXPECT_EQ(input.GetShouldUnload(), c.goesAhead);
    }
}

TEST_F(PlayerScriptEventsTest, FocusReachesTheScriptsBeforeTheGameObjects)
{
    MakeListener("Listener");
    InstallBuildSettings();
    // Forced, because focus may already be true from an earlier test and an unforced call would
    // then send nothing.
    PlayerSetFocus(true, true);
    PlayerSetFocus(false, false);
    PlayerSetFocus(false, false);
    EXPECT_EQ(GetApplicationMessages(),
              (Strings{"scripts: focus 1", "OnApplicationFocus:1", "scripts: focus 0", "OnApplicationFocus:0"}))
        << "a repeated value is not told again";
}

TEST_F(PlayerScriptEventsTest, LowMemoryReachesTheScriptsAfterTheCallbacks)
{
    GetPlayerLowMemoryCallbacks().Register(&RecordLowMemoryCallback);
    PlayerLowMemory();
    EXPECT_EQ(GetApplicationMessages(), (Strings{"low-memory callback", "scripts: low memory"}));
}

TEST_F(PlayerScriptEventsTest, ACleanupTheScriptsRefuseLeavesThePlayerRunning)
{
    InstallPlayerSettings();
    InstallInputManager();
    ASSERT_TRUE(IsEngineInitialized());
    // The cleanup below is not forced, so this refusal ends it before the state, the quit requests
    // or the engine are touched.
    s_ScriptsAllowQuit = false;
    EXPECT_FALSE(PlayerCleanup(false));
    EXPECT_EQ(PlayerGetState(), kPlayerRunning);
    EXPECT_FALSE(GetInputManagerPtr()->GetShouldQuit());
    EXPECT_FALSE(GetInputManagerPtr()->GetShouldUnload());
    EXPECT_TRUE(IsEngineInitialized()) << "nothing was torn down";
}

namespace
{
// An audio module that writes down what the player asks of it.
class RecordingAudio : public NeutralAudio
{
public:
    // Recorded although no test here expects it: the lists are compared whole, so an unexpected
    // unload call would make a comparison fail.
    void BeforeScenesUnload() override { calls.push_back("before scenes unload"); }
    void SetApplicationPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
    void ShutdownOutput() override { calls.push_back("shut output down"); }
    Strings calls;
};
} // namespace

TEST_F(PlayerStateTest, TheSoundsAndThePlayableGraphsPauseAndResumeWithThePlayer)
{
    InstallBuildSettings();
    RecordingAudio audio;
    SetIAudio(&audio);
    struct Case
    {
        int to;
        const char* audioCall; // null: not asked
        bool directorPaused;
    };
    // The rows form one sequence, each starting from the state the previous row left, so their
    // order matters. Entering state 1 pauses sound and graphs even though the pause-state
    // callbacks are not told of it.
    const Case cases[] = {
        {kPlayerPaused, "pause", true},    {kPlayerPaused, nullptr, true}, // no change
        {kPlayerRunning, "resume", false}, {kPlayerStateOne, "pause", true}, {kPlayerRunning, "resume", false},
    };
    for (const Case& c : cases)
    {
        audio.calls.clear();
        PlayerSetState(c.to, true);
        EXPECT_EQ(audio.calls, c.audioCall != nullptr ? Strings{c.audioCall} : Strings{}) << "to state " << c.to;
        EXPECT_EQ(IsDirectorPaused(), c.directorPaused) << "to state " << c.to;
    }
    // The module lives on this test's stack, so it is detached before it goes out of scope and
    // before the engine is torn down.
    SetIAudio(nullptr);
}

TEST_F(PlayerStateTest, AQuitThatGoesAheadShutsTheAudioOutputDown)
{
    InstallPlayerSettings();
    InstallInputManager();
    RecordingAudio audio;
    SetIAudio(&audio);
    EXPECT_TRUE(PlayerHandleQuit(true));
    SetIAudio(nullptr);
    EXPECT_EQ(audio.calls, Strings{"shut output down"});
}
