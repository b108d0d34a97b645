// The director core without script code: delays, speeds and weights in the prepare traversal,
// play-state changes on start and stop, the cycle check, handles after destruction, commands
// posted from another thread, thread-safe graphs prepared on the job workers, and the manager's
// ten player-loop systems in their places.
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableHandleScripting.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace playablegraphtests
{
// Records what the core tells it.
class RecordingPlayable : public Playable
{
public:
    void PrepareFrame(const PlayableTraverseContext& context) override
    {
        // The count shows how often the node was visited; the values below are overwritten by each
        // visit, so a test reads those of the latest frame.
        ++prepares;
        lastWeight = context.frameData->effectiveWeight;
        lastSpeed = context.frameData->effectiveSpeed;
        lastDelta = context.delta;
    }
    // States are appended, not overwritten, so a test can check their order and notice a state
    // that was reported twice.
    void OnPlayStateChanged(int state) override { states.push_back(state); }

    int prepares = 0;
    float lastWeight = 0.0f;
    float lastSpeed = 0.0f;
    double lastDelta = 0.0;
    std::vector<int> states;
};

// Gives each test one graph named "Test". Play goes through the manager's command queue, while
// Frame evaluates the graph directly with a delta the test chooses, which keeps the expected times
// exact.
class PlayableGraphTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_Graph = GetDirectorManager().CreateGraph("Test");
    }
    void TearDown() override
    {
        // This reads through m_Graph, so a test that destroys the graph itself must set the
        // pointer to null first.
        if (m_Graph != nullptr && m_GraphHandle().IsValid())
        {
            GetDirectorManager().EnqueueCommand(kDirectorDestroy, m_Graph->GetHandle());
            GetDirectorManager().ProcessCommands();
        }
    }
    HPlayableGraph m_GraphHandle() const { return m_Graph->m_HandleRecord != nullptr ? HPlayableGraph{m_Graph->m_HandleRecord, static_cast<uint32_t>(m_Graph->m_HandleRecord->version)} : HPlayableGraph::Null(); }

    // A graph with one output whose source is `root`.
    template <class T>
    T* Root(int inputs = 0)
    {
        T* root = m_Graph->CreatePlayable<T>(inputs);
        // Evaluation starts at the outputs, so a node that no output leads to would not be
        // prepared.
        m_Graph->CreateOutput<PlayableOutput>()->SetSourcePlayable(root);
        return root;
    }
    void Play()
    {
        GetDirectorManager().EnqueueCommand(kDirectorPlay, m_Graph->GetHandle());
        GetDirectorManager().ProcessCommands();
    }
    void Frame(double delta)
    {
        // Each playable is prepared once per graph frame, and Frame bypasses the manager, so the
        // test moves the frame id on itself before it evaluates.
        ++m_Graph->m_FrameID;
        m_Graph->Evaluate(kEvaluateUpdate, 0, 0, 0, delta);
    }

    PlayableGraph* m_Graph = nullptr;
};

// The delay is 0.5. The first frame of 0.2 leaves 0.3 of it. The second frame of 0.4 uses up that
// 0.3, and the remaining 0.1 becomes the child's time in the same frame. The root has no delay and
// runs for the whole 0.6.
TEST_F(PlayableGraphTest, ADelayCountsDownWhileTheParentPlaysAndHandsOnTheRestOfTheFrame)
{
    RecordingPlayable* root = Root<RecordingPlayable>(1);
    RecordingPlayable* child = m_Graph->CreatePlayable<RecordingPlayable>(0);
    ASSERT_TRUE(m_Graph->Connect(child, 0, root, 0, 1.0f));
    child->m_Delay = 0.5;
    Play();
    Frame(0.2);
    EXPECT_NEAR(child->m_Delay, 0.3, 1e-9);
    EXPECT_EQ(child->m_Time, 0.0);
    // While the delay runs the child is not prepared at all, and its state reads delayed rather
    // than paused.
    EXPECT_EQ(child->prepares, 0);
    EXPECT_EQ(child->GetPlayState(), kPlayStateDelayed);
    Frame(0.4);
    // Compared exactly: the delay has to end at zero, not at the -0.1 that a plain subtraction
    // would leave.
    EXPECT_EQ(child->m_Delay, 0.0);
    EXPECT_NEAR(child->m_Time, 0.1, 1e-9);
    EXPECT_EQ(child->prepares, 1);
    EXPECT_EQ(child->GetPlayState(), kPlayStatePlaying);
    EXPECT_NEAR(root->m_Time, 0.6, 1e-9);
}

TEST_F(PlayableGraphTest, WeightsAndSpeedsMultiplyDownTheInputs)
{
    RecordingPlayable* root = Root<RecordingPlayable>(1);
    RecordingPlayable* mixer = m_Graph->CreatePlayable<RecordingPlayable>(1);
    RecordingPlayable* clip = m_Graph->CreatePlayable<RecordingPlayable>(0);
    ASSERT_TRUE(m_Graph->Connect(mixer, 0, root, 0, 0.5f));
    ASSERT_TRUE(m_Graph->Connect(clip, 0, mixer, 0, 0.4f));
    root->m_Speed = 2.0;
    mixer->m_Speed = 0.5;
    clip->m_Speed = 3.0;
    Play();
    Frame(0.1);
    EXPECT_FLOAT_EQ(clip->lastWeight, 0.2f);
    EXPECT_FLOAT_EQ(clip->lastSpeed, 3.0f);
    EXPECT_NEAR(clip->m_Time, 0.3, 1e-6);
    EXPECT_NEAR(root->m_Time, 0.2, 1e-6);
    // A paused playable stops its subtree.
    mixer->m_PlayState = kPlayStatePaused;
    Frame(0.1);
    // One more running frame would have brought the clip to 0.6.
    EXPECT_NEAR(clip->m_Time, 0.3, 1e-6);
    // Only the mixer was paused, yet the clip below it is told of the pause as well.
    EXPECT_EQ(clip->states.back(), kPlayStatePaused);
}

// A state is reported when it changes, not once per command: play, stop and a second stop give two
// entries.
TEST_F(PlayableGraphTest, StartAndStopReportPlayStatesOnceEach)
{
    RecordingPlayable* root = Root<RecordingPlayable>();
    Play();
    ASSERT_EQ(root->states, std::vector<int>({kPlayStatePlaying}));
    EXPECT_TRUE(m_Graph->IsPlaying());
    GetDirectorManager().EnqueueCommand(kDirectorStop, m_Graph->GetHandle());
    GetDirectorManager().ProcessCommands();
    EXPECT_EQ(root->states, std::vector<int>({kPlayStatePlaying, kPlayStatePaused}));
    EXPECT_NE(root->m_Flags & kPlayableGraphStopNotified, 0u);
    GetDirectorManager().EnqueueCommand(kDirectorStop, m_Graph->GetHandle());
    GetDirectorManager().ProcessCommands();
    // The graph was already stopped, so the repeated command must add nothing to the list.
    EXPECT_EQ(root->states.size(), 2u);
    EXPECT_FALSE(m_Graph->IsPlaying());
}

TEST_F(PlayableGraphTest, ACycleIsWarnedOnceUntilTheTopologyChanges)
{
    Playable* a = Root<Playable>(1);
    Playable* b = m_Graph->CreatePlayable<Playable>(1);
    ASSERT_TRUE(m_Graph->Connect(b, 0, a, 0, 1.0f));
    // This link closes the loop, as a and b now feed each other. Connect accepts it, because
    // finding cycles is left to CheckCycles.
    ASSERT_TRUE(m_Graph->Connect(a, 1, b, 0, 1.0f));
    const std::string warning = "A cycle has been detected in an unnamed PlayableGraph; cycles are not supported.";
    {
        LogCapture log;
        m_Graph->CheckCycles();
        // Nothing changed since the first check, so this one must not warn again.
        m_Graph->CheckCycles();
        const std::string text = log.Text();
        ASSERT_NE(text.find(warning), std::string::npos);
        // The search starts one character after the first hit, so a second warning in the text
        // would be found.
        EXPECT_EQ(text.find(warning, text.find(warning) + 1), std::string::npos);
    }
    // The second check was silent but must not have cleared the flag; the graph still has its
    // cycle.
    EXPECT_NE(m_Graph->m_Flags & kGraphHasCycle, 0);
    // The traversal still ends: each playable is visited once per frame.
    Play();
    // No expectation follows this call: a walk that went round the loop for ever would show as a
    // test that does not return.
    Frame(0.1);
    // Cutting one link opens the loop. The next check has to look again, stay silent and take the
    // flag back.
    a->Disconnect(0);
    LogCapture log;
    m_Graph->CheckCycles();
    EXPECT_FALSE(log.Contains("cycle"));
    EXPECT_EQ(m_Graph->m_Flags & kGraphHasCycle, 0);
}

// The node has one input, so 0 is its only valid index. DisconnectInput reports the bad index in
// the log, and Connect reports it through its result.
TEST_F(PlayableGraphTest, AnInvalidInputIsRefusedWithItsIndex)
{
    Playable* a = Root<Playable>(1);
    LogCapture log;
    a->DisconnectInput(3);
    EXPECT_TRUE(log.Contains("Attempt to disconnect invalid input (3)"));
    Playable* b = m_Graph->CreatePlayable<Playable>(0);
    EXPECT_FALSE(m_Graph->Connect(b, 0, a, 5, 1.0f));
}

TEST_F(PlayableGraphTest, DestroyingTheGraphInvalidatesEveryHandle)
{
    Playable* root = Root<Playable>(1);
    Playable* child = m_Graph->CreatePlayable<Playable>(0);
    ASSERT_TRUE(m_Graph->Connect(child, 0, root, 0, 1.0f));
    // The handles are taken before the destruction, because the objects they come from cannot be
    // asked afterwards.
    const HPlayable rootHandle = root->GetHandle();
    const HPlayable childHandle = child->GetHandle();
    const HPlayableGraph graphHandle = m_Graph->GetHandle();
    const HPlayableOutput outputHandle = m_Graph->GetOutput(0)->GetHandle();
    ASSERT_TRUE(rootHandle.IsValid() && childHandle.IsValid() && graphHandle.IsValid() && outputHandle.IsValid());
    // Bit 0 of a handle's version is ignored.
    EXPECT_TRUE((HPlayable{rootHandle.m_Handle, rootHandle.m_Version | 1u}).IsValid());

    GetDirectorManager().EnqueueCommand(kDirectorDestroy, graphHandle);
    GetDirectorManager().ProcessCommands();
    EXPECT_FALSE(rootHandle.IsValid());
    EXPECT_FALSE(childHandle.IsValid());
    EXPECT_FALSE(graphHandle.IsValid());
    EXPECT_FALSE(outputHandle.IsValid());
    // The version moves by 2 so that it stays even. Validity clears bit 0 of the handle but not of
    // the record, so a record with an odd version would match no handle. Reading the record here
    // is possible because the manager keeps it in its pool.
    EXPECT_EQ(rootHandle.m_Handle->version, static_cast<int32_t>(rootHandle.m_Version) + 2);
    EXPECT_EQ(graphHandle.m_Handle->version, static_cast<int32_t>(graphHandle.m_Version) + 2);
    // TearDown must not touch the graph that was just destroyed.
    m_Graph = nullptr;

    // The script checks: invalid, then null.
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    // The slot may be null; the caller then gets just the result.
    EXPECT_FALSE(CheckPlayableHandle(rootHandle, nullptr));
    // This check lets the null handle pass; CheckPlayableHandleNotNull is the one that refuses it.
    EXPECT_TRUE(CheckPlayableHandle(HPlayable::Null(), &exception));
    EXPECT_FALSE(PlayableHandleScripting::IsValid(rootHandle));
}

// Destruction has two steps. DestroyPlayable cuts the links at once, but the node and its handle
// live on until ReleaseDestroyedPlayables.
TEST_F(PlayableGraphTest, DestroyedPlayablesLeaveAtTheReleaseStep)
{
    Playable* root = Root<Playable>(1);
    Playable* child = m_Graph->CreatePlayable<Playable>(0);
    ASSERT_TRUE(m_Graph->Connect(child, 0, root, 0, 1.0f));
    const HPlayable rootHandle = root->GetHandle();
    m_Graph->DestroyPlayable(rootHandle);
    EXPECT_EQ(child->m_Outputs[0], nullptr);
    EXPECT_TRUE(rootHandle.IsValid()); // lives until the release step
    // The output already answers null here, although the root's handle still resolves.
    EXPECT_EQ(m_Graph->GetOutput(0)->GetSourcePlayable(), nullptr);
    m_Graph->ReleaseDestroyedPlayables();
    EXPECT_FALSE(rootHandle.IsValid());
    EXPECT_TRUE(m_Graph->GetOutput(0)->m_SourcePlayable.IsNull());
    // Two nodes were made and one released: destroying a node does not take its inputs with it.
    EXPECT_EQ(m_Graph->m_PlayableCount, 1);
}

TEST_F(PlayableGraphTest, PlayThenStopPostedFromAnotherThreadEndStopped)
{
    RecordingPlayable* root = Root<RecordingPlayable>();
    const HPlayableGraph handle = m_Graph->GetHandle();
    std::thread poster([handle] {
        GetDirectorManager().EnqueueCommand(kDirectorPlay, handle);
        GetDirectorManager().EnqueueCommand(kDirectorStop, handle);
    });
    // Joining first makes sure both commands are queued before the manager's update runs.
    poster.join();
    // The test does not call ProcessCommands; the phase update has to apply the queued commands
    // itself.
    GetDirectorManager().UpdatePhase(2);
    // Both states in this order show that the commands ran as posted and that the stop did not
    // simply cancel the play.
    EXPECT_EQ(root->states, std::vector<int>({kPlayStatePlaying, kPlayStatePaused}));
    EXPECT_FALSE(m_Graph->IsPlaying());
    bool stopped = false;
    // IsPlaying only reads a flag, so the list is walked too, to show that the graph really moved
    // there.
    for (const ListNode<PlayableGraph>& node : const_cast<List<PlayableGraph>&>(GetDirectorManager().GetStoppedGraphs()))
        stopped = stopped || node.GetData() == m_Graph;
    EXPECT_TRUE(stopped);
}

TEST_F(PlayableGraphTest, AGraphOfPhaseThreeIsEvaluatedInTheAnimationBeginSystem)
{
    RecordingPlayable* root = Root<RecordingPlayable>();
    // The default phase is 2, which the next update runs and which must now pass this graph by.
    m_Graph->m_UpdatePhase = 3;
    Play();
    GetDirectorManager().UpdatePhase(2);
    EXPECT_EQ(root->prepares, 0);
    GetDirectorManager().SampleFrameTime();
    const int slot = FindPlayerLoopSystemSlot("PreLateUpdate/DirectorUpdateAnimationBegin");
    ASSERT_GE(slot, 0);
    PlayerLoopNativeFunction system = GetPlayerLoopSystemFunction(static_cast<size_t>(slot));
    ASSERT_NE(system, nullptr);
    // Calling the function registered in the player loop, instead of UpdatePhase(3), also tests
    // that the system is tied to the right phase.
    system();
    EXPECT_EQ(root->prepares, 1);
}

TEST_F(PlayableGraphTest, ThreadSafeGraphsArePreparedOnTheWorkers)
{
    // The test runs with a job system of its own, so it remembers whether one existed and creates
    // one again at the end if so.
    const bool hadJobSystem = IsJobSystemCreated();
    if (hadJobSystem)
        DestroyJobSystem();
    CreateJobSystem(4);
    std::vector<PlayableGraph*> graphs;
    std::vector<RecordingPlayable*> leaves;
    for (int g = 0; g < 8; ++g)
    {
        PlayableGraph* graph = GetDirectorManager().CreateGraph("Worker");
        graph->m_Flags |= kGraphWorkerThreads;
        RecordingPlayable* root = graph->CreatePlayable<RecordingPlayable>(4);
        root->m_Flags |= kPlayableWorkerThreadSafe;
        graph->CreateOutput<PlayableOutput>()->SetSourcePlayable(root);
        for (int i = 0; i < 4; ++i)
        {
            RecordingPlayable* leaf = graph->CreatePlayable<RecordingPlayable>(0);
            leaf->m_Flags |= kPlayableWorkerThreadSafe;
            graph->Connect(leaf, 0, root, i, 0.25f);
            leaves.push_back(leaf);
        }
        // The nodes were flagged after they had been added, so the graph's own flag has to be
        // worked out again from them.
        graph->RecomputeThreadSafety();
        ASSERT_NE(graph->m_Flags & kGraphThreadSafe, 0);
        GetDirectorManager().EnqueueCommand(kDirectorPlay, graph->GetHandle());
        graphs.push_back(graph);
    }
    GetDirectorManager().ProcessCommands();
    // Each frame must prepare each leaf exactly once, giving 3; a skipped or repeated visit would
    // change the count. The plain counters need no lock, as a leaf belongs to one graph and a
    // graph is one job entry.
    for (int frame = 0; frame < 3; ++frame)
    {
        GetDirectorManager().SampleFrameTime();
        GetDirectorManager().UpdatePhase(2);
    }
    for (RecordingPlayable* leaf : leaves)
    {
        EXPECT_EQ(leaf->prepares, 3);
        EXPECT_FLOAT_EQ(leaf->lastWeight, 0.25f);
    }
    // TearDown only knows the fixture's graph, so these eight are destroyed here.
    for (PlayableGraph* graph : graphs)
        GetDirectorManager().EnqueueCommand(kDirectorDestroy, graph->GetHandle());
    GetDirectorManager().ProcessCommands();
    DestroyJobSystem();
    if (hadJobSystem)
        CreateJobSystem();
}

TEST(DirectorManagerTest, TheTenSystemsSitInTheirPlaces)
{
    StartObjectModelForTests();
    // Called for its effect: the first use creates the manager.
    GetDirectorManager();
    InstallDirectorPlayerLoopSystems(true);
    const char* const systems[] = {
        "EarlyUpdate/DirectorSampleTime",        "FixedUpdate/DirectorFixedSampleTime",
        "FixedUpdate/DirectorFixedUpdate",       "FixedUpdate/DirectorFixedUpdatePostPhysics",
        "Update/DirectorUpdate",                 "PreLateUpdate/DirectorUpdateAnimationBegin",
        "PreLateUpdate/DirectorUpdateAnimationEnd", "PreLateUpdate/DirectorDeferredEvaluate",
        "PostLateUpdate/DirectorLateUpdate",     "PostLateUpdate/DirectorRenderImage",
    };
    for (const char* name : systems)
    {
        SCOPED_TRACE(name);
        const int slot = FindPlayerLoopSystemSlot(name);
        ASSERT_GE(slot, 0);
        EXPECT_NE(GetPlayerLoopSystemFunction(static_cast<size_t>(slot)), nullptr);
    }
    // Slots are compared as positions in the loop, a lower slot running earlier.
    auto before = [](const char* a, const char* b) { return FindPlayerLoopSystemSlot(a) < FindPlayerLoopSystemSlot(b); };
    // The fixed step has to run as director update, legacy animation, physics, then the
    // post-physics director update.
    EXPECT_TRUE(before("FixedUpdate/DirectorFixedUpdate", "FixedUpdate/LegacyFixedAnimationUpdate"));
    EXPECT_TRUE(before("FixedUpdate/LegacyFixedAnimationUpdate", "FixedUpdate/PhysicsFixedUpdate"));
    EXPECT_TRUE(before("FixedUpdate/PhysicsFixedUpdate", "FixedUpdate/DirectorFixedUpdatePostPhysics"));
    // The begin and end systems must enclose the legacy animation update.
    EXPECT_TRUE(before("PreLateUpdate/DirectorUpdateAnimationBegin", "PreLateUpdate/LegacyAnimationUpdate"));
    EXPECT_TRUE(before("PreLateUpdate/LegacyAnimationUpdate", "PreLateUpdate/DirectorUpdateAnimationEnd"));
}

TEST(DirectorManagerTest, TheAudioClockResynchronisesAfterAJumpAndStandsStillWithoutAudio)
{
    // Static, so the lambdas below can read it without a capture.
    static uint64_t s_Clock = 0;
    DirectorAudioClock clock;
    clock.available = [] { return true; };
    clock.dspClock = [] { return s_Clock; };
    clock.sampleRate = [] { return 48000; };
    clock.bufferSize = [] { return 1024; };
    DirectorTimeSampler sampler;
    sampler.realDelta = 0.1f;
    s_Clock = 10000;
    DirectorManager::UpdateDspClock(sampler, clock);
    EXPECT_EQ(sampler.dspPosition, 10000u);
    EXPECT_EQ(sampler.dspDelta, 0.0f); // the first sampling only takes the position
    // At 48000 samples per second the real delta of 0.1 is 4800 samples, so the clock advances
    // exactly in step with real time.
    s_Clock = 10000 + 4800;
    DirectorManager::UpdateDspClock(sampler, clock);
    // 4800 samples of real time, and half the smoothed drift of 2400 samples over the frame.
    EXPECT_NEAR(sampler.dspDelta, 4920.0f / 48000.0f, 1e-5f);
    s_Clock += 100000; // a jump of far more than two buffers
    DirectorManager::UpdateDspClock(sampler, clock);
    // Two buffers are 2048 samples. After a jump beyond that the sampler takes the clock's value,
    // 114800, instead of easing towards it.
    EXPECT_EQ(sampler.clockPosition, s_Clock);

    // No callback is set here, and the sampler still carries values from the frames above; both
    // its delta and its position must go back to zero.
    DirectorAudioClock none;
    DirectorManager::UpdateDspClock(sampler, none);
    EXPECT_EQ(sampler.dspDelta, 0.0f);
    EXPECT_EQ(sampler.dspPosition, 0u);
}
TEST(DirectorManagerTest, DestroyingTheManagerFreesItsGraphsWithoutMakingANewOne)
{
    StartObjectModelForTests();
    // The graph is deliberately left alive and playing, so that destroying the manager has to
    // clean it up.
    PlayableGraph* graph = GetDirectorManager().CreateGraph("Left behind");
    Playable* root = graph->CreatePlayable<Playable>(0);
    graph->CreateOutput<PlayableOutput>()->SetSourcePlayable(root);
    GetDirectorManager().EnqueueCommand(kDirectorPlay, graph->GetHandle());
    GetDirectorManager().ProcessCommands();
    DestroyDirectorManager();
    // GetDirectorManager would create a manager if there were none, so only this query can show
    // that the teardown left none behind.
    EXPECT_EQ(GetDirectorManagerIfExists(), nullptr);
    // The next use makes a fresh manager with its systems.
    EXPECT_TRUE(GetDirectorManager().GetPlayingGraphs().empty());
    EXPECT_NE(GetDirectorManagerIfExists(), nullptr);
}
} // namespace playablegraphtests
