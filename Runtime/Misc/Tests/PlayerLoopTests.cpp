/*
 * Runs whole frames through PlayerLoop() with small recording functions in chosen system slots,
 * then compares the order in g_Calls and the loop's frame, phase and recursion counters. Slots,
 * installed trees, the clock and the time manager are process-wide, so the fixture saves what it
 * replaces, starts each test with empty slots and no time manager, and restores them afterwards.
 * Tests that need moving time call UseTimeManager before their first frame and advance g_Clock by
 * hand. Tests that replace other global state, such as the input manager or a hook, put it back
 * themselves.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EndOfFrameCallback.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/Tests/PlayerSettingsTestHelpers.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ThreadTestHelpers.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

using namespace settings_tests;

namespace
{
// Looked up in the captured log, so it has to match the logged text word for word.
const char kRecursionError[] =
    "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. Please "
    "contact Customer Support with a sample project so that we can reproduce the problem and troubleshoot it.";

// The recorders are plain functions without state of their own, so they report through this
// global. Tests clear it between frames to look at one frame alone.
std::vector<std::string> g_Calls;
// Time in seconds as the time manager sees it once VirtualClock is installed. It stands still
// unless a test moves it.
double g_Clock = 0.0;

double VirtualClock()
{
    return g_Clock;
}

// A slot takes a bare function pointer, so the number is part of the function itself: Record<3>
// appends "system3".
template <int N>
void Record()
{
    g_Calls.push_back("system" + std::to_string(N));
}

void RecordFixed()
{
    g_Calls.push_back("fixed");
}

// Records before the nested call, so the trace shows that the system ran even though the loop
// refuses the call.
void CallPlayerLoopAgain()
{
    g_Calls.push_back("recursing");
    PlayerLoop();
}

// Global so that InstallReplacement, which takes no arguments, can reach it. TearDown frees its
// memory because it outlives the test.
dynamic_array<PlayerLoopSystem> g_ReplacementTree;
void InstallReplacement()
{
    g_Calls.push_back("installing");
    EXPECT_TRUE(SetPlayerLoop(g_ReplacementTree));
}

void RecordPreloadingState(bool loading)
{
    g_Calls.push_back(loading ? "loading" : "idle");
}

void BackToDefault()
{
    g_Calls.push_back("back to default");
    ResetToDefaultLoop();
}

// A tree of a root and the given systems (slot pointers owned by the caller).
dynamic_array<PlayerLoopSystem> FlatTree(std::vector<PlayerLoopNativeFunction*> slots)
{
    dynamic_array<PlayerLoopSystem> tree;
    tree.resize_initialized(slots.size() + 1);
    // The count covers the nodes after the root, not the root itself: two slots give a tree of 3
    // nodes and a count of 2. The children stay leaves with a count of 0.
    tree[0].numSubSystems = slots.size();
    // A node stores the address of a slot, not the function in it. The slots must therefore
    // outlive the tree, which is why the tests declare them static.
    for (size_t i = 0; i < slots.size(); ++i)
        tree[i + 1].updateFunction = slots[i];
    return tree;
}

// Gives each test an empty loop: no system functions, no installed tree and no time manager.
class PlayerLoopTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        // Saved by slot number before the clearing below; TearDown uses the same index to find
        // each slot's name and put its function back.
        for (size_t slot = 0; slot < kPlayerLoopSystemCount; ++slot)
            m_SavedSlots.push_back(GetPlayerLoopSystemFunction(slot));
        m_SavedTime = GetManagerFromContext(ManagerContext::kTimeManager);
        m_SavedClock = TimeManager::GetRealClock();
        ClearPlayerLoopSystemFunctions();
        FreePlayerLoops();
        // Without a time manager the fixed phase stays off unless a test asks for one.
        SetManagerInContext(ManagerContext::kTimeManager, nullptr);
        g_Calls.clear();
    }

    void TearDown() override
    {
        // Drops a tree that the test installed or left waiting, so it cannot run in the next test.
        FreePlayerLoops();
        for (size_t slot = 0; slot < kPlayerLoopSystemCount; ++slot)
            SetPlayerLoopSystemFunction(GetPlayerLoopSystemName(slot), m_SavedSlots[slot]);
        SetManagerInContext(ManagerContext::kTimeManager, m_SavedTime);
        TimeManager::SetRealClock(m_SavedClock);
        g_ReplacementTree.clear_dealloc();
        // Runs last, when the context slot and the clock no longer refer to what the test put
        // there.
        SettingsTest::TearDown();
    }

    // A time manager on a virtual clock, in its context slot, with the time update installed.
    TimeManager& UseTimeManager()
    {
        g_Clock = 50.0;
        // Installed before the manager is created and reset, so the times it reads on the way come
        // from the virtual clock.
        TimeManager::SetRealClock(&VirtualClock);
        TimeManager* time = CreateReset<TimeManager>();
        time->AwakeFromLoad(kAwakeFromLoadFromFile);
        time->ResetTime(true);
        SetManagerInContext(ManagerContext::kTimeManager, time);
        // Fills slots with the engine's own functions, so a test sets its recorders after this
        // call.
        InstallPlayerLoopCoreSystems();
        return *time;
    }

    std::vector<PlayerLoopNativeFunction> m_SavedSlots;
    Object* m_SavedTime = nullptr;
    TimeManager::RealClock m_SavedClock = nullptr;
};

// The tree is flat: a phase node is followed directly by its systems, so the next phase sits at
// node + systems + 1. For example 1 + 5 + 1 = 7, then 7 + 31 + 1 = 39. The seven phases hold 110
// systems, and 110 + 7 gives the root's count of 117.
TEST_F(PlayerLoopTest, DefaultTreeHasSevenPhasesAtTheirPositions)
{
    const dynamic_array<PlayerLoopSystem>& tree = GetDefaultPlayerLoop();
    ASSERT_EQ(kPlayerLoopDefaultNodeCount, tree.size());
    EXPECT_EQ(117u, tree[0].numSubSystems);
    struct Phase
    {
        size_t node;
        uint64_t systems;
        bool conditional;
    };
    const Phase phases[] = {{1, 5, false},  {7, 31, false}, {39, 12, true}, {52, 9, false},
                            {62, 4, false}, {67, 9, false}, {77, 40, false}};
    size_t systems = 0;
    for (const Phase& phase : phases)
    {
        SCOPED_TRACE(phase.node);
        EXPECT_EQ(phase.systems, tree[phase.node].numSubSystems);
        // Only the phase at node 39, the fixed update, decides at run time whether to run.
        EXPECT_EQ(phase.conditional, tree[phase.node].loopCondition != nullptr);
        EXPECT_EQ(nullptr, tree[phase.node].updateFunction);
        for (size_t i = 1; i <= phase.systems; ++i)
        {
            EXPECT_EQ(0u, tree[phase.node + i].numSubSystems);
            // SetUp has emptied the slots, yet this is not null: the node holds the slot's
            // address, and the slot holds the null.
            EXPECT_NE(nullptr, tree[phase.node + i].updateFunction) << "every system has its slot";
        }
        systems += phase.systems;
    }
    EXPECT_EQ(kPlayerLoopSystemCount, systems);
}

// Slots are numbered through all phases in order. Initialization has 5 systems and EarlyUpdate 31,
// so the first of FixedUpdate is slot 36. The phase is a required part of the name because systems
// such as ClearLines occur in more than one phase; a bare name gives -1, as do empty and null
// ones.
TEST_F(PlayerLoopTest, SystemsAreNamedByPhaseAndFoundByName)
{
    struct Case
    {
        const char* name;
        int slot;
    };
    for (const Case& c :
         {Case{"Initialization/PlayerUpdateTime", 0}, Case{"EarlyUpdate/UpdatePreloading", 19},
          Case{"EarlyUpdate/ClearLines", 13}, Case{"FixedUpdate/ClearLines", 36},
          Case{"Update/ScriptRunDelayedDynamicFrameRate", 58},
          Case{"PostLateUpdate/ScriptRunDelayedDynamicFrameRate", 72}, Case{"PostLateUpdate/ProfilerEndFrame", 109},
          Case{"ProfilerEndFrame", -1}, Case{"Update/Nothing", -1}, Case{"", -1}})
        EXPECT_EQ(c.slot, FindPlayerLoopSystemSlot(c.name)) << c.name;
    EXPECT_EQ(-1, FindPlayerLoopSystemSlot(nullptr));
    LogCapture capture;
    EXPECT_FALSE(SetPlayerLoopSystemFunction("Update/Nothing", &Record<1>));
    EXPECT_TRUE(capture.Contains("Update/Nothing"));
}

// The functions are installed out of order on purpose: the position in the table decides when a
// system runs, not the order of installation.
TEST_F(PlayerLoopTest, SystemsRunInTableOrderAndPhasesAreCounted)
{
    // The fixed phase does not run without a time manager: its condition answers false.
    ASSERT_TRUE(SetPlayerLoopSystemFunction("PostLateUpdate/ProfilerEndFrame", &Record<4>));
    ASSERT_TRUE(SetPlayerLoopSystemFunction("Initialization/XREarlyUpdate", &Record<1>));
    ASSERT_TRUE(SetPlayerLoopSystemFunction("Update/ScriptRunBehaviourUpdate", &Record<3>));
    ASSERT_TRUE(SetPlayerLoopSystemFunction("EarlyUpdate/UpdatePreloading", &Record<2>));
    ASSERT_TRUE(SetPlayerLoopSystemFunction("FixedUpdate/ScriptRunBehaviourFixedUpdate", &RecordFixed));
    PlayerLoop();
    PlayerLoop();
    EXPECT_EQ((std::vector<std::string>{"system1", "system2", "system3", "system4", "system1", "system2", "system3",
                                        "system4"}),
              g_Calls);
    EXPECT_EQ(2u, GetPlayerLoopFrameCount());
    // A phase is counted when it is run, even with all its slots empty, as PreUpdate is here.
    for (PlayerLoopPhase phase : {kPlayerLoopInitialization, kPlayerLoopEarlyUpdate, kPlayerLoopPreUpdate,
                                  kPlayerLoopUpdate, kPlayerLoopPreLateUpdate, kPlayerLoopPostLateUpdate})
        EXPECT_EQ(2u, GetPlayerLoopPhaseRunCount(phase)) << GetPlayerLoopPhaseName(phase);
    EXPECT_EQ(0u, GetPlayerLoopPhaseRunCount(kPlayerLoopFixedUpdate));
}

// Fixed steps are 0.02 s, and a frame runs as many as fit into the game time gained. At 0.05 past
// the origin two steps fit, with 0.01 left over. At 0.10 that remainder helps make three. The last
// jump is cut to 0.333, which gives 16 whole steps.
TEST_F(PlayerLoopTest, FixedPhaseCatchesUpWithGameTime)
{
    TimeManager& time = UseTimeManager();
    ASSERT_TRUE(SetPlayerLoopSystemFunction("FixedUpdate/ScriptRunBehaviourFixedUpdate", &RecordFixed));
    PlayerLoop(); // first frame: time holds, the forced fixed pass runs
    EXPECT_EQ(1u, GetPlayerLoopPhaseRunCount(kPlayerLoopFixedUpdate));
    PlayerLoop(); // reset step: game time 0.02, one fixed step
    EXPECT_EQ(2u, GetPlayerLoopPhaseRunCount(kPlayerLoopFixedUpdate));
    const double origin = time.GetGameTime();
    ASSERT_NEAR(origin, time.GetFixedTime(), 1e-9);
    struct Case
    {
        double gameTime;
        uint64_t passes;
    };
    // The last frame's 0.4 s jump is clamped to the maximum allowed timestep (1/3 s): 16 steps, not 20.
    for (const Case& c : {Case{0.05, 2}, Case{0.10, 3}, Case{0.5, 16}})
    {
        // The counter runs on across frames, so each case compares the difference.
        const uint64_t before = GetPlayerLoopPhaseRunCount(kPlayerLoopFixedUpdate);
        // Moves the clock by the distance from the current game time to the target, so targets are
        // absolute offsets from the origin. The first case adds 0.05.
        g_Clock += origin + c.gameTime - time.GetGameTime();
        g_Calls.clear();
        PlayerLoop();
        EXPECT_EQ(c.passes, GetPlayerLoopPhaseRunCount(kPlayerLoopFixedUpdate) - before) << c.gameTime;
        EXPECT_EQ(c.passes, g_Calls.size());
        EXPECT_FALSE(time.IsInFixedStep()) << "the frame's times are restored after the phase";
    }
}

// The refused inner call logs an error and raises the recursion count, but does not count as a
// frame. The outer frame goes on to its later systems.
TEST_F(PlayerLoopTest, RecursiveCallIsRefusedOnceAndTheFrameCarriesOn)
{
    ASSERT_TRUE(SetPlayerLoopSystemFunction("Update/ScriptRunBehaviourUpdate", &CallPlayerLoopAgain));
    ASSERT_TRUE(SetPlayerLoopSystemFunction("PostLateUpdate/ProfilerEndFrame", &Record<9>));
    LogCapture capture;
    PlayerLoop();
    EXPECT_EQ((std::vector<std::string>{"recursing", "system9"}), g_Calls);
    EXPECT_TRUE(capture.Contains(kRecursionError));
    EXPECT_EQ(1u, GetPlayerLoopRecursionCount());
    EXPECT_EQ(1u, GetPlayerLoopFrameCount());
    // The flag is cleared at the frame's end: the next frame runs.
    ASSERT_TRUE(SetPlayerLoopSystemFunction("Update/ScriptRunBehaviourUpdate", nullptr));
    g_Calls.clear();
    PlayerLoop();
    EXPECT_EQ((std::vector<std::string>{"system9"}), g_Calls);
    EXPECT_EQ(1u, GetPlayerLoopRecursionCount());
}

// A replacement is held back until the running frame has finished, because swapping the tree
// during the walk would pull the nodes from under it. The same holds for going back to the
// default.
TEST_F(PlayerLoopTest, ReplacementTreeTakesEffectAtTheNextFrame)
{
    static PlayerLoopNativeFunction record7 = &Record<7>;
    static PlayerLoopNativeFunction record8 = &Record<8>;
    static PlayerLoopNativeFunction backToDefault = &BackToDefault;
    ASSERT_TRUE(SetPlayerLoopSystemFunction("Update/ScriptRunBehaviourUpdate", &InstallReplacement));
    ASSERT_TRUE(SetPlayerLoopSystemFunction("PostLateUpdate/ProfilerEndFrame", &Record<9>));
    g_ReplacementTree = FlatTree({&record7, &backToDefault, &record8});
    PlayerLoop();
    EXPECT_EQ((std::vector<std::string>{"installing", "system9"}), g_Calls) << "frame N finishes the old tree";
    g_Calls.clear();
    PlayerLoop();
    EXPECT_EQ((std::vector<std::string>{"system7", "back to default", "system8"}), g_Calls)
        << "frame N+1 runs the new one, whole, even when it asks for the default back";
    g_Calls.clear();
    // The default tree still has InstallReplacement in its slot, so this frame leaves another
    // replacement waiting, which TearDown drops.
    PlayerLoop();
    EXPECT_EQ((std::vector<std::string>{"installing", "system9"}), g_Calls);
}

// The tree passed in is a temporary that is gone before the first frame, so the loop has to keep
// its own copy. Two frames per round show that it stays installed; round 3 wraps around and runs
// system3, then system0.
TEST_F(PlayerLoopTest, SuccessiveReplacementsKeepTheInstalledTree)
{
    static PlayerLoopNativeFunction record[4] = {&Record<0>, &Record<1>, &Record<2>, &Record<3>};
    for (int round = 0; round < 4; ++round)
    {
        ASSERT_TRUE(SetPlayerLoop(FlatTree({&record[round], &record[(round + 1) % 4]})));
        g_Calls.clear();
        PlayerLoop();
        PlayerLoop();
        EXPECT_EQ(
            (std::vector<std::string>{"system" + std::to_string(round), "system" + std::to_string((round + 1) % 4),
                                      "system" + std::to_string(round), "system" + std::to_string((round + 1) % 4)}),
            g_Calls)
            << "round " << round;
    }
}

TEST_F(PlayerLoopTest, MalformedTreesAreRefused)
{
    static PlayerLoopNativeFunction record = &Record<1>;
    std::vector<dynamic_array<PlayerLoopSystem>> bad;
    // An empty tree has no root to read a count from.
    bad.push_back(dynamic_array<PlayerLoopSystem>());
    bad.push_back(FlatTree({&record, &record}));
    bad.back()[0].numSubSystems = 3; // root claims more than there is
    bad.push_back(FlatTree({&record, &record}));
    // Node 1 claims nodes 2 and 3, but the root's range ends at node 2.
    bad.back()[1].numSubSystems = 2; // a child runs past its parent
    bad.push_back(FlatTree({&record, &record}));
    bad.back()[0].numSubSystems = ~0ull; // would wrap a pointer
    for (const dynamic_array<PlayerLoopSystem>& tree : bad)
    {
        // A new capture for each tree, so each refusal has to log its own message.
        LogCapture capture;
        EXPECT_FALSE(SetPlayerLoop(tree));
        EXPECT_FALSE(capture.Text().empty());
    }
    ASSERT_TRUE(SetPlayerLoopSystemFunction("PostLateUpdate/ProfilerEndFrame", &Record<9>));
    PlayerLoop();
    EXPECT_EQ((std::vector<std::string>{"system9"}), g_Calls) << "the default tree still runs";
}

TEST_F(PlayerLoopTest, EveryFramePumpsThePreloadManager)
{
    GetPreloadManager();
    InstallPlayerLoopCoreSystems();
    GlobalCallbacks::Get().preloadingState.Register(&RecordPreloadingState);
    PlayerLoop();
    PlayerLoop();
    // Unregistered before the manager is stopped, so the shutdown cannot add entries to the calls
    // compared below.
    GlobalCallbacks::Get().preloadingState.Unregister(&RecordPreloadingState);
    StopPreloadManager();
    ReleasePreloadManager();
    EXPECT_EQ((std::vector<std::string>{"idle", "idle"}), g_Calls) << "one pump a frame, nothing queued";
}

// Records that it ran, then destroys itself.
class EndOfFrameProbe final : public EndOfFrameCallback
{
public:
    void Execute() override
    {
        g_Calls.push_back("end of frame");
        // Uses the label the probe was allocated with. It has to be the last statement, as the
        // object is gone afterwards.
        TEVRA_DELETE(this, kMemDefault);
    }
};

TEST_F(PlayerLoopTest, WorkQueuedFromAnotherThreadRunsOnceAtTheEndOfTheFrame)
{
    InstallPlayerLoopCoreSystems();
    // A late system to compare against: the queued work must come after it.
    ASSERT_TRUE(SetPlayerLoopSystemFunction("PostLateUpdate/PresentAfterDraw", &Record<1>));
    EndOfFrameCallbacks::Trigger(); // both queues empty, whatever ran before
    EndOfFrameCallbacks::Trigger();
    // The probe belongs to the queue from here on and deletes itself when executed, so no pointer
    // to it is kept.
    threadtests::RunConcurrently(1,
                                 [](int) { EndOfFrameCallbacks::Enqueue(TEVRA_NEW(EndOfFrameProbe, kMemDefault)()); });
    PlayerLoop();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"system1", "end of frame"})) << "after the frame's other systems";
    PlayerLoop();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"system1", "end of frame", "system1"})) << "once";
    // The frames pumped loading, which made the preload manager.
    StopPreloadManager();
    ReleasePreloadManager();
}

TEST_F(PlayerLoopTest, TheScriptsBeforeRenderCallbacksRunAfterLateUpdateAndBeforeDrawing)
{
    // The invokers are shared by the whole process and the fixture does not save them. The test
    // changes one field of a copy and puts the saved set back after its frames.
    const CoreScriptMethodInvokers saved = GetCoreScriptMethodInvokers();
    CoreScriptMethodInvokers invokers = saved;
    invokers.applicationBeforeRender = [] { g_Calls.push_back("before render"); };
    SetCoreScriptMethodInvokers(invokers);
    InstallPlayerLoopCoreSystems();
    ASSERT_TRUE(SetPlayerLoopSystemFunction("PreLateUpdate/ScriptRunBehaviourLateUpdate", &Record<1>));
    // With a recorder on each side, the order shows that the callback falls between late update
    // and the renderer update.
    ASSERT_TRUE(SetPlayerLoopSystemFunction("PostLateUpdate/UpdateAllRenderers", &Record<2>));
    PlayerLoop();
    PlayerLoop();
    SetCoreScriptMethodInvokers(saved);
    StopPreloadManager();
    ReleasePreloadManager();
    EXPECT_EQ((std::vector<std::string>{"system1", "before render", "system2", "system1", "before render", "system2"}),
              g_Calls)
        << "once a frame";
}

TEST_F(PlayerLoopTest, WorldPlaysInThePlayer)
{
    PlayerLoop();
    EXPECT_TRUE(IsWorldPlayingThisFrame());
}
} // namespace

// The Horizontal axis moves by 3 units a second, towards 1 while the key is held and back to 0
// after release. With a frame of 0.1 s it reaches 0.3, and a released frame of 0.05 s brings it
// down to 0.15. The expected values use the measured delta time, so they follow the frame's actual
// length.
TEST_F(PlayerLoopTest, TheInputStepsMoveTheAxesEveryFrameAndEndTheFramesKeys)
{
    TimeManager& time = UseTimeManager();
    Object* savedInput = GetManagerFromContext(ManagerContext::kInputManager);
    InputManager* input = CreateReset<InputManager>();
    SetManagerInContext(ManagerContext::kInputManager, input);
    PlayerLoop(); // first frame: time holds
    PlayerLoop();

    // Set between frames, so the next frame's input step is the first to see the key.
    input->SetKeyState(StringToKey("right"), true);
    g_Clock += 0.1;
    PlayerLoop();
    const float pressed = input->GetAxis(core::string("Horizontal"));
    EXPECT_GT(time.GetDeltaTime(), 0.0f);
    EXPECT_NEAR(std::min(1.0f, 3.0f * time.GetDeltaTime()), pressed, 1e-5f);
    EXPECT_TRUE(input->GetKey(StringToKey("right")));
    EXPECT_FALSE(input->GetKeyDown(StringToKey("right"))) << "the frame's end cleared the down bit";

    input->SetKeyState(StringToKey("right"), false);
    g_Clock += 0.05;
    PlayerLoop();
    EXPECT_NEAR(std::max(0.0f, pressed - 3.0f * time.GetDeltaTime()), input->GetAxis(core::string("Horizontal")), 1e-5f)
        << "released: gravity pulls it back";
    // The up bit, like the down bit, lasts only until the end of the frame in which it was seen.
    EXPECT_FALSE(input->GetKeyUp(StringToKey("right")));

    // The fixture restores only the time manager's slot, so this one is put back here.
    SetManagerInContext(ManagerContext::kInputManager, savedInput);
}

namespace
{
// Starts at -2 to tell a hook that never ran from one that ran without a time manager, which
// stores -1.
int g_FrameCountSeenBeforeTimeUpdate = -2;
void RecordFrameCountBeforeTimeUpdate()
{
    const TimeManager* time = GetTimeManagerPtr();
    g_FrameCountSeenBeforeTimeUpdate = time != nullptr ? time->GetFrameCount() : -1;
}
} // namespace

// The time update raises the frame count by one during the frame. A hook that runs ahead of it
// still reads the count from before the frame; one that ran after it would read one more.
TEST_F(PlayerLoopTest, TheBeforeTimeUpdateHookRunsAheadOfTheClockEveryFrame)
{
    const PlayerLoopNativeFunction saved = GetPlayerBeforeTimeUpdateHook();
    TimeManager& time = UseTimeManager();
    SetPlayerBeforeTimeUpdateHook(&RecordFrameCountBeforeTimeUpdate);
    for (int frame = 0; frame < 3; ++frame)
    {
        const int before = time.GetFrameCount();
        PlayerLoop();
        EXPECT_EQ(before, g_FrameCountSeenBeforeTimeUpdate) << "the hook saw the frame before the update: " << frame;
        EXPECT_EQ(before + 1, time.GetFrameCount());
    }
    SetPlayerBeforeTimeUpdateHook(saved);
}
