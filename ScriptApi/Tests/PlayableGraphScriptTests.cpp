// Script code building a playable graph: a script playable carrying a behaviour and a script
// output reading it. The director evaluates the playing graph in the player loop: the behaviour's
// PrepareFrame and ProcessFrame run each frame with the frame's delta and weight; stopping it
// pauses the behaviour, then stops the graph, once; destroying it invalidates every handle. The
// animation and graphics playable wrappers around handles.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableHandle.h"
#include "Runtime/Input/TimeManager.h"
#include "ScriptApi/AnimationModule/AnimationPlayables.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GraphicsPlayables.h"
#include "ScriptApi/CoreModule/PlayableBehaviour.h"
#include "ScriptApi/CoreModule/PlayableGraph.h"
#include "ScriptApi/Tests/CoroutineSceneFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace playablegraphscripttests
{
namespace te = TevraEngine;

// One notification as the behaviour received it. The graph start and stop calls come without frame
// data, so their ID, delta and weight are stored as zero.
struct Heard
{
    std::string what;
    uint64_t frameID;
    double delta;
    float weight;
};
// Shared by all recorders, so entries from different behaviours land in one list in call order
// with nothing to tell them apart. SetUp empties it, and tests clear it again before the stretch
// they check.
std::vector<Heard> s_Heard;

// PlayableGraphTests.Recorder: a behaviour that records its notifications.
struct Recorder : te::PlayableBehaviour
{
    OSK_CLASS(te::PlayableBehaviour);
    void Note(const char* what, const te::FrameData* info)
    {
        s_Heard.push_back(Heard{what, info != nullptr ? info->m_FrameID : 0, info != nullptr ? info->m_DeltaTime : 0.0,
                                info != nullptr ? info->m_EffectiveWeight : 0.0f});
    }
    void OnGraphStart(te::Playable) { Note("OnGraphStart", nullptr); }
    void OnGraphStop(te::Playable) { Note("OnGraphStop", nullptr); }
    void OnBehaviourPlay(te::Playable, te::FrameData info) { Note("OnBehaviourPlay", &info); }
    void OnBehaviourPause(te::Playable, te::FrameData info) { Note("OnBehaviourPause", &info); }
    void PrepareFrame(te::Playable, te::FrameData info) { Note("PrepareFrame", &info); }
    void ProcessFrame(te::Playable, te::FrameData info, osk::Object*) { Note("ProcessFrame", &info); }
};

OSK_DEFINE_CLASS(Recorder, te::kCoreModuleImageName, "PlayableGraphTests")
{
    // Each callback is declared virtual under the same name as the method it stands in for, so a
    // call made through the base behaviour class arrives at the recorder.
    OSK_METHOD(OnGraphStart, "playable", osk::kVirtual);
    OSK_METHOD(OnGraphStop, "playable", osk::kVirtual);
    OSK_METHOD(OnBehaviourPlay, "playable", "info", osk::kVirtual);
    OSK_METHOD(OnBehaviourPause, "playable", "info", osk::kVirtual);
    OSK_METHOD(PrepareFrame, "playable", "info", osk::kVirtual);
    OSK_METHOD(ProcessFrame, "playable", "info", "playerData", osk::kVirtual);
}

// Reduces the entries to their names, keeping order and repeats, so a test can compare a whole
// sequence at once or print it on failure.
std::vector<std::string> Names(const std::vector<Heard>& heard)
{
    std::vector<std::string> names;
    for (const Heard& entry : heard)
        names.push_back(entry.what);
    return names;
}

class PlayableGraphScript : public CoroutineSceneTest
{
protected:
    void SetUp() override
    {
        CoroutineSceneTest::SetUp();
        s_Heard.clear();
        // Puts the director's systems into the player loop; with them there, RunFrame evaluates a
        // playing graph without any call from the test.
        InstallDirectorPlayerLoopSystems(true);
        m_Graph = te::PlayableGraph::Create(osk::NewString("Script graph"));
        ASSERT_TRUE(m_Graph.IsValid());
        m_Recorder = static_cast<Recorder*>(osk::AllocateObject(Recorder::GetClass()));
        // The playable has no inputs and carries the recorder. Once it is the output's source
        // below, evaluating the graph reaches the recorder's callbacks.
        m_Playable = te::ScriptPlayable::Create(m_Graph, m_Recorder, 0);
        m_Output = te::ScriptPlayableOutput::Create(m_Graph, osk::NewString("Output"));
        m_Output.SetSourcePlayable(m_Playable, 0);
    }
    void TearDown() override
    {
        // A test may have destroyed the graph already, and calls on a dead graph raise, so
        // validity is checked first. The graph goes before the scene fixture it was built on.
        if (m_Graph.IsValid())
            m_Graph.Destroy();
        CoroutineSceneTest::TearDown();
    }

    te::PlayableGraph m_Graph{};
    te::Playable m_Playable{};
    te::ScriptPlayableOutput m_Output{};
    Recorder* m_Recorder = nullptr;
};

TEST_F(PlayableGraphScript, ThePlayingGraphPreparesAndProcessesEachFrame)
{
    EXPECT_EQ(m_Graph.GetPlayableCount(), 1);
    EXPECT_EQ(m_Graph.GetOutputCount(), 1);
    EXPECT_TRUE(m_Playable.IsValid());
    // The playable reports the class of the behaviour it carries as its type, not a general script
    // playable type.
    EXPECT_EQ(m_Playable.GetHandle().GetPlayableType(), te::TypeObjectFromHandle(Recorder::GetClass()));
    m_Graph.Play();
    EXPECT_TRUE(m_Graph.IsPlaying());
    // Play sends both notifications itself, before any frame has run.
    EXPECT_EQ(Names(s_Heard), (std::vector<std::string>{"OnGraphStart", "OnBehaviourPlay"}));
    s_Heard.clear();
    osk::Collect(); // the behaviour is held by its playable alone
    RunFrames(3);
    std::vector<Heard> prepares, processes;
    // Everything that is not PrepareFrame is put among the processes. The count of 3 below thus
    // also fails if some other notification arrives during these frames.
    for (const Heard& entry : s_Heard)
        (entry.what == "PrepareFrame" ? prepares : processes).push_back(entry);
    // An assertion that stops the test, because the loop below indexes both lists up to 2.
    ASSERT_EQ(prepares.size(), 3u) << testing::PrintToString(Names(s_Heard));
    ASSERT_EQ(processes.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        // Each frame prepares, then processes with the same frame's data.
        EXPECT_EQ(processes[i].frameID, prepares[i].frameID);
        EXPECT_DOUBLE_EQ(processes[i].delta, prepares[i].delta);
        EXPECT_FLOAT_EQ(prepares[i].weight, 1.0f);
        if (i > 0)
        {
            EXPECT_GT(prepares[i].frameID, prepares[i - 1].frameID);
        }
    }
    // The frames after the first run the virtual clock's step.
    EXPECT_NEAR(prepares[2].delta, Time().GetDeltaTime(), 1e-6);
    EXPECT_GT(prepares[2].delta, 0.0);
    // The playable's time starts at 0 and advances by each frame's delta, so after three frames it
    // equals their sum.
    EXPECT_NEAR(m_Playable.GetTime(), prepares[0].delta + prepares[1].delta + prepares[2].delta, 1e-6);
}

TEST_F(PlayableGraphScript, StoppingPausesTheBehaviourThenStopsTheGraphOnce)
{
    m_Graph.Play();
    RunFrame();
    s_Heard.clear();
    m_Graph.Stop();
    EXPECT_EQ(Names(s_Heard), (std::vector<std::string>{"OnBehaviourPause", "OnGraphStop"}));
    s_Heard.clear();
    // The graph is already stopped, so neither this call nor the following frame may notify the
    // behaviour again.
    m_Graph.Stop();
    RunFrame();
    EXPECT_TRUE(s_Heard.empty()) << testing::PrintToString(Names(s_Heard));
    EXPECT_FALSE(m_Graph.IsPlaying());
}

TEST_F(PlayableGraphScript, DestroyingTheGraphInvalidatesEveryHandle)
{
    m_Graph.Play();
    // Copies keep the record pointers and versions from before the destroy, which the checks below
    // need for comparison.
    const te::PlayableGraph graph = m_Graph;
    const te::PlayableHandle playable = m_Playable.GetHandle();
    const te::PlayableOutputHandle output = m_Output.GetHandle();
    m_Graph.Destroy();
    EXPECT_FALSE(m_Graph.IsValid());
    EXPECT_FALSE(m_Playable.IsValid());
    EXPECT_FALSE(m_Output.IsOutputValid());
    // A handle is out of date once its version differs from its record's. Destroying moves the
    // record on by 2, so a handle taken at version 4 would face a record at 6. The same holds for
    // the playable and the output.
    EXPECT_EQ(static_cast<DirectorHandleRecord*>(graph.m_Handle)->version, static_cast<int32_t>(graph.m_Version) + 2);
    EXPECT_EQ(static_cast<DirectorHandleRecord*>(playable.m_Handle)->version,
              static_cast<int32_t>(playable.m_Version) + 2);
    EXPECT_EQ(static_cast<DirectorHandleRecord*>(output.m_Handle)->version, static_cast<int32_t>(output.m_Version) + 2);
    // The destroy evaluation paused the behaviour.
    EXPECT_EQ(s_Heard.back().what, "OnBehaviourPause");
    // Calls on the dead graph raise.
    const RaisedScriptException raised = CatchScriptException([&] { m_Graph.Play(); });
    EXPECT_EQ(raised.className, "System.ArgumentException");
    // The graph was playing when it was destroyed, so a frame is run to show that the player loop
    // copes with its absence.
    RunFrame();
}

TEST_F(PlayableGraphScript, AForgedHandleIsInvalidWithoutBeingRead)
{
    // The address belongs to no handle record, and reading it would most likely crash the test.
    // IsValid must therefore reject the handle by its pointer, before looking for a version behind
    // it.
    te::PlayableHandle forged{reinterpret_cast<void*>(uintptr_t{0x1000}), 2};
    EXPECT_FALSE(forged.IsValid());
    te::PlayableGraph forgedGraph{reinterpret_cast<void*>(uintptr_t{0x2000}), 0};
    EXPECT_FALSE(forgedGraph.IsValid());
    // Calls check validity first, so a made-up graph handle raises the same exception as a
    // destroyed one.
    const RaisedScriptException raised = CatchScriptException([&] { forgedGraph.Play(); });
    EXPECT_EQ(raised.className, "System.ArgumentException");
}
TEST_F(PlayableGraphScript, ConnectedInputsCarryTheirWeightsAndDelays)
{
    Recorder* childBehaviour = static_cast<Recorder*>(osk::AllocateObject(Recorder::GetClass()));
    // The mixer and the late playable carry no behaviour, so of the playables below the mixer only
    // the child can add entries to the log.
    te::Playable mixer = te::ScriptPlayable::Create(m_Graph, nullptr, 2);
    te::Playable child = te::ScriptPlayable::Create(m_Graph, childBehaviour, 0);
    te::Playable late = te::ScriptPlayable::Create(m_Graph, nullptr, 0);
    // Moves the output from the fixture's playable to the mixer. The fixture's recorder is no
    // longer reached by evaluation, which is why a single PrepareFrame is expected below.
    m_Output.SetSourcePlayable(mixer, 0);
    ASSERT_TRUE(m_Graph.Connect(child, 0, mixer, 0));
    ASSERT_TRUE(m_Graph.Connect(late, 0, mixer, 1));
    mixer.SetInputWeight(0, 0.25f);
    late.SetDelay(1.0);
    // The mixer was created with two inputs, 0 and 1, so 2 is the first index out of range.
    const RaisedScriptException outside = CatchScriptException([&] { mixer.SetInputWeight(2, 1.0f); });
    EXPECT_EQ(outside.className, "System.ArgumentException");
    // An explicit evaluation of a stopped graph: the child prepares with its input's weight.
    m_Graph.Evaluate(0.5f);
    std::vector<Heard> prepares;
    for (const Heard& entry : s_Heard)
        if (entry.what == "PrepareFrame")
            prepares.push_back(entry);
    ASSERT_EQ(prepares.size(), 1u) << testing::PrintToString(Names(s_Heard));
    // The output reads the mixer at full weight and the child's input has 0.25, so the child sees
    // 1 * 0.25 = 0.25.
    EXPECT_FLOAT_EQ(prepares[0].weight, 0.25f);
    EXPECT_DOUBLE_EQ(prepares[0].delta, 0.5);
    // The delay of 1.0 is used up before local time moves: after a step of 0.5, half of it is left
    // and the time is still 0.
    EXPECT_DOUBLE_EQ(late.GetTime(), 0.0); // still delayed by half a second
    // The fixture's playable, the mixer, the child and the late one. Being cut off from the output
    // does not remove a playable from the count.
    EXPECT_EQ(m_Graph.GetPlayableCount(), 4);
    m_Graph.DestroyPlayable(late);
    // DestroyPlayable only marks the playable; the next evaluation lets it go. A step of 0 does
    // this without advancing the graph's time.
    m_Graph.Evaluate(0.0f); // releases it
    EXPECT_FALSE(late.IsValid());
    EXPECT_EQ(m_Graph.GetPlayableCount(), 3);
}

TEST_F(PlayableGraphScript, AnimationWrappersKeepInvalidHandlesAndRefuseOtherPlayables)
{
    // The null handle (and any invalid one) is kept as it is.
    const te::AnimationMixerPlayable null = te::AnimationMixerPlayable::FromHandle(te::PlayableHandle::get_Null());
    EXPECT_TRUE(te::AnimationMixerPlayable(null).Equals(te::AnimationMixerPlayable::get_Null()));
    // A handle that matches no live playable has no type to check, so FromHandle wraps it without
    // raising, and the conversion to a plain playable must return the same pointer and version.
    const te::PlayableHandle stale{reinterpret_cast<void*>(uintptr_t{0x40}), 4};
    EXPECT_TRUE(te::PlayableHandle::op_Equality(te::AnimationClipPlayable::FromHandle(stale).GetHandle(), stale));
    EXPECT_TRUE(te::PlayableHandle::op_Equality(
        te::AnimationClipPlayable::op_Implicit(te::AnimationClipPlayable::FromHandle(stale)).GetHandle(), stale));

    // A live script playable is none of the animation kinds.
    const te::PlayableHandle live = m_Playable.GetHandle();
    // This handle is valid, so its type is checked, and the type is the recorder's class, not an
    // animation mixer.
    const RaisedScriptException mixer = CatchScriptException([&] { te::AnimationMixerPlayable::FromHandle(live); });
    EXPECT_EQ(mixer.className, "System.InvalidCastException");
    const RaisedScriptException script = CatchScriptException([&] { te::AnimationScriptPlayable::op_Explicit(m_Playable); });
    EXPECT_EQ(script.className, "System.InvalidCastException");

    // The controller playable sets its handle once.
    te::AnimatorControllerPlayable controller = te::AnimatorControllerPlayable::FromHandle(te::PlayableHandle::get_Null());
    // Accepted because the handle held so far is the null one, which is not valid.
    controller.SetHandle(stale);
    // Written to the field directly, since SetHandle would refuse a script playable. What matters
    // here is only that the wrapper now holds a valid handle.
    controller.m_Handle = live;
    // The refusal depends on the handle already held, not on the new one: even setting null raises
    // while a valid handle is in place.
    const RaisedScriptException twice = CatchScriptException([&] { controller.SetHandle(te::PlayableHandle::get_Null()); });
    EXPECT_EQ(twice.className, "System.InvalidOperationException");

    const te::AnimationPlayableOutput output = te::AnimationPlayableOutput::op_Explicit(te::PlayableOutput{m_Output.GetHandle()});
    EXPECT_TRUE(te::AnimationPlayableOutput(output).Equals(te::AnimationPlayableOutput{m_Output.GetHandle()}));
    EXPECT_FALSE(te::AnimationPlayableOutput(output).Equals(te::AnimationPlayableOutput::get_Null()));
}

// Needs no fixture or graph, because equality looks only at the handle values and never at what
// they point to.
TEST(GraphicsPlayables, EqualWhenTheirHandlesAre)
{
    namespace tep = TevraEngine::Experimental::Playables;
    const te::PlayableHandle a{reinterpret_cast<void*>(uintptr_t{0x10}), 2};
    // Same pointer as the first handle but another version, as when a record is reused. The two
    // must count as different playables.
    const te::PlayableHandle b{reinterpret_cast<void*>(uintptr_t{0x10}), 4};
    EXPECT_TRUE(tep::CameraPlayable{a}.Equals(tep::CameraPlayable{a}));
    EXPECT_FALSE(tep::CameraPlayable{a}.Equals(tep::CameraPlayable{b}));
    EXPECT_TRUE(tep::MaterialEffectPlayable{b}.Equals(tep::MaterialEffectPlayable{b}));
    // A default wrapper holds an empty handle, which differs from one with a pointer and version.
    EXPECT_FALSE(tep::TextureMixerPlayable{a}.Equals(tep::TextureMixerPlayable{}));
    EXPECT_TRUE(te::PlayableHandle::op_Equality(tep::TextureMixerPlayable{a}.GetHandle(), a));
}
} // namespace playablegraphscripttests
