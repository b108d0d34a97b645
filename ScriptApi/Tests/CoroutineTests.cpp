// Coroutines of script behaviours in a playing scene: when each yield resumes against the frame's
// passes, nesting, the ways to stop them, their owner going away, failures, and the internal
// calls' edge cases.
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Managed/Coroutine.h"
#include "Runtime/Managed/LazyScriptCache.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingNativeRelease.h"
#include "Runtime/Scripting/Tests/LogEntryRecorder.h"
#include "ScriptApi/CoreModule/Coroutine.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Time.h"
#include "ScriptApi/Tests/CoroutineSceneFixture.h"
#include "ScriptApi/Tests/CoroutineTestScripts.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
using coroutinetests::AddProgram;
using coroutinetests::NewRoutine;
using coroutinetests::Step;
using coroutinetests::Yield;
typedef std::vector<std::string> Lines;
using SB = TevraEngine::ScriptBehaviour;

// With the default yield the following step runs in the next frame, after Update.
Step Say(const char* text, Yield yield = Yield::Null)
{
    Step step;
    step.text = text;
    step.yield = yield;
    return step;
}

Step WaitSeconds(const char* text, float seconds)
{
    Step step = Say(text, Yield::Seconds);
    step.seconds = seconds;
    return step;
}

Step Nest(const char* text, int32_t program)
{
    Step step = Say(text, Yield::Nested);
    step.nested = program;
    return step;
}

Step Do(const char* text, Yield yield, std::function<void(SB*)> action)
{
    Step step = Say(text, yield);
    step.action = std::move(action);
    return step;
}

// The log lines that are not the behaviour's own update messages.
Lines WithoutUpdates(const Lines& lines)
{
    // The fixture's "frame N" lines stay in, as do "Tick", "Start" and "Rest 3", so the result
    // still shows in which frame a step ran.
    Lines kept;
    for (const std::string& line : lines)
        if (line != "Update" && line != "LateUpdate" && line != "FixedUpdate")
            kept.push_back(line);
    return kept;
}

// Making a Runner runs no frame, so in a test that has run none before, the first RunFrame is the
// one logged as "frame 1".
class CoroutineTest : public CoroutineSceneTest
{
protected:
    // A Runner on a new active game object, awake and enabled.
    ::ScriptBehaviour& Runner(const char* name = "Mech") { return AddRunner(*MakeGameObject(name), "Runner"); }
    // The first step runs inside this call, so its text is in the log before any later frame. The
    // result is null when nothing is left waiting, for example when that first step ends or
    // throws.
    osk::Object* Start(::ScriptBehaviour& behaviour, int32_t program)
    {
        return SB::StartCoroutine(Script(behaviour), NewRoutine(program, Script(behaviour)));
    }
};
} // namespace

TEST_F(CoroutineTest, EachYieldResumesInItsPassOfTheFrame)
{
    ::ScriptBehaviour& runner = Runner();
    RunFrame(); // Start and the first updates are out of the way
    TakeLog();
    // The fixed-step wait is asked for after Update in frame 2, when that frame's FixedUpdate is
    // over, so it resumes in frame 3. The end-of-frame wait is asked for during frame 3's fixed
    // step and is still met in the same frame, after LateUpdate.
    const int32_t program =
        AddProgram({Say("first"), Say("after null", Yield::FixedUpdate), Say("after fixed step", Yield::EndOfFrame),
                    Say("after end of frame"), Say("after null again", Yield::End)});
    osk::Object* coroutine = Start(runner, program);
    EXPECT_NE(coroutine, nullptr);
    RunFrames(3);
    const Lines expected = {
        "first",   "frame 2",     "FixedUpdate",      "Update",           "after null", "LateUpdate",
        "frame 3", "FixedUpdate", "after fixed step", "Update",           "LateUpdate", "after end of frame",
        "frame 4", "FixedUpdate", "Update",           "after null again", "LateUpdate",
    };
    EXPECT_EQ(TakeLog(), expected);
}

TEST_F(CoroutineTest, WaitForSecondsCountsScaledGameTime)
{
    // Frames are 0.02 s apart on the real clock; a wait of 0.09 s is over once the game clock has
    // moved that far: after five frames at scale 1, three at scale 2 (0.04 s per frame); a wait of
    // nothing resumes in the next frame; at scale 0 the game clock stands still.
    const struct
    {
        float scale;
        // The frame count is the wait divided by the game time per frame, rounded up: 0.09 / 0.02
        // is 4.5, hence five frames, and 0.09 / 0.04 is 2.25, hence three.
        float seconds;
        int framesAfterStart; // 0: not within ten frames
    } cases[] = {
        {1.0f, 0.09f, 5},
        {2.0f, 0.09f, 3},
        {1.0f, 0.0f, 1},
        {0.0f, 0.09f, 0},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << test.scale << ", " << test.seconds << " s");
        ::ScriptBehaviour& runner = Runner();
        ASSERT_TRUE(Time().SetTimeScale(test.scale));
        // One frame runs at the new scale before the wait starts, so the count begins from a
        // settled clock and the runner's first updates are done.
        RunFrame();
        TakeLog();
        const int startFrame = FrameCount();
        Start(runner, AddProgram({WaitSeconds("wait", test.seconds), Say("resumed", Yield::End)}));
        // Zero stands for "not resumed yet" and ends up as the answer when ten frames pass without
        // a resume, which is what the scale 0 case expects.
        int resumedAfter = 0;
        for (int frame = 1; frame <= 10 && resumedAfter == 0; ++frame)
        {
            RunFrame();
            const Lines log = TakeLog();
            if (std::find(log.begin(), log.end(), "resumed") != log.end())
                resumedAfter = FrameCount() - startFrame;
        }
        EXPECT_EQ(resumedAfter, test.framesAfterStart);
        // At scale 0 the coroutine is still waiting here; destroying its game object ends it and
        // keeps each case to a single runner.
        DestroyObjectHighLevel(runner.GetGameObjectPtr());
    }
}

TEST_F(CoroutineTest, WaitingForNotANumberOfSecondsIsReportedAndNeverEnds)
{
    // Recording begins before the coroutine starts, so a message logged during the start is caught
    // too.
    LogEntryRecorder log;
    ::ScriptBehaviour& runner = Runner();
    osk::Object* coroutine =
        Start(runner, AddProgram({WaitSeconds("wait", std::numeric_limits<float>::quiet_NaN()), Say("resumed")}));
    EXPECT_NE(coroutine, nullptr) << "it still waits";
    RunFrames(5);
    EXPECT_EQ(WithoutUpdates(TakeLog()), (Lines{"wait", "frame 1", "frame 2", "frame 3", "frame 4", "frame 5"}));
    const auto errors = log.WithMode(kLogModeError);
    // One entry after five frames means that the wait is reported once and not again in each
    // frame.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message,
              "float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.");
    EXPECT_EQ(errors[0].instanceID, runner.GetInstanceID());
    // The coroutine still counts as waiting, so it has to be stopped explicitly; the log above
    // shows that "resumed" never ran.
    EXPECT_EQ(runner.GetCoroutineList().size_slow(), 1u);
    SB::StopAllCoroutines(Script(runner));
    EXPECT_TRUE(runner.GetCoroutineList().empty());
}

TEST_F(CoroutineTest, AYieldedEnumeratorRunsNestedAndItsOwnerResumesInTheSameCallStackWhenItEnds)
{
    ::ScriptBehaviour& runner = Runner();
    RunFrame();
    TakeLog();
    const int32_t inner = AddProgram({Say("inner 1"), Say("inner 2", Yield::End)});
    const int32_t outer = AddProgram({Nest("outer 1", inner), Say("outer 2", Yield::End)});
    osk::Object* coroutine = Start(runner, outer);
    EXPECT_NE(coroutine, nullptr);
    // Both count: the nested routine was started within the same call and has logged "inner 1",
    // while the outer one waits for it.
    EXPECT_EQ(runner.GetCoroutineList().size_slow(), 2u);
    // In frame 2 "outer 2" directly follows "inner 2", before LateUpdate, so the owner loses no
    // frame when its nested routine ends. Frame 3 shows that nothing is left to resume.
    RunFrames(2);
    EXPECT_EQ(TakeLog(), (Lines{"outer 1", "inner 1", "frame 2", "FixedUpdate", "Update", "inner 2", "outer 2",
                                "LateUpdate", "frame 3", "FixedUpdate", "Update", "LateUpdate"}));
    EXPECT_TRUE(runner.GetCoroutineList().empty());
}

TEST_F(CoroutineTest, AnEnumeratorEndingOnItsFirstStepStartsNothing)
{
    ::ScriptBehaviour& runner = Runner();
    // The step itself does run, as "only" in the log below shows; null means just that no
    // coroutine remains to be waited for or stopped.
    EXPECT_EQ(Start(runner, AddProgram({Say("only", Yield::End)})), nullptr);
    EXPECT_TRUE(runner.GetCoroutineList().empty());
    // A nested one that ends at once lets its owner go on in the next frame.
    const int32_t inner = AddProgram({Say("inner", Yield::End)});
    // The outer coroutine is still waiting when the call returns, hence the result that is not
    // null, although its nested routine is already over. "outer 2" comes after "frame 1" and not
    // straight after "inner".
    EXPECT_NE(Start(runner, AddProgram({Nest("outer 1", inner), Say("outer 2", Yield::End)})), nullptr);
    RunFrame();
    EXPECT_EQ(WithoutUpdates(TakeLog()), (Lines{"only", "outer 1", "inner", "frame 1", "outer 2"}));
}

TEST_F(CoroutineTest, YieldingACoroutineObjectWaitsForItsEnd)
{
    ::ScriptBehaviour& runner = Runner();
    RunFrame();
    TakeLog();
    osk::Object* slow = Start(runner, AddProgram({Say("slow 1"), Say("slow 2"), Say("slow 3", Yield::End)}));
    ASSERT_NE(slow, nullptr);
    // A Held step reads the held object when it runs, and first steps run inside Start, so this
    // must come before the waiters are started.
    coroutinetests::SetHeldObject(slow);
    Start(runner, AddProgram({Say("waiter", Yield::Held), Say("waiter resumed", Yield::End)}));
    // Created after the first waiter has started, so the single message found below belongs to the
    // second one.
    LogEntryRecorder log;
    // A second waiter is refused with a plain message and ends.
    Start(runner, AddProgram({Say("second waiter", Yield::Held), Say("second waiter resumed", Yield::End)}));
    const auto plain = log.WithMode(kLogModeLog);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].message, "Another coroutine is already waiting for this coroutine!\nCurrently only one "
                                "coroutine can wait for another coroutine!");
    EXPECT_EQ(plain[0].instanceID, runner.GetInstanceID());
    // "slow 3" runs in frame 3 and ends the awaited coroutine; "waiter resumed" follows in that
    // same frame. The text "second waiter resumed" must not appear at all.
    RunFrames(3);
    EXPECT_EQ(WithoutUpdates(TakeLog()), (Lines{"slow 1", "waiter", "second waiter", "frame 2", "slow 2", "frame 3",
                                                "slow 3", "waiter resumed", "frame 4"}));

    // A finished coroutine's object lets the yielding coroutine go on at once.
    Start(runner, AddProgram({Say("late waiter", Yield::Held), Say("late waiter resumed", Yield::End)}));
    EXPECT_EQ(TakeLog(), (Lines{"late waiter", "late waiter resumed"}));
}

TEST_F(CoroutineTest, AnythingElseYieldedResumesNextFrame)
{
    ::ScriptBehaviour& runner = Runner();
    // A boxed integer is no wait object, so it acts like a null yield: "resumed" comes in frame 1,
    // and frame 2 has nothing left to run.
    Start(runner, AddProgram({Say("number", Yield::Number), Say("resumed", Yield::End)}));
    RunFrames(2);
    EXPECT_EQ(WithoutUpdates(TakeLog()), (Lines{"number", "frame 1", "resumed", "frame 2"}));
}

TEST_F(CoroutineTest, EveryWayOfStoppingEndsTheWaitingCoroutines)
{
    struct Case
    {
        const char* what;
        // The stop functions capture nothing, so they fit a plain function pointer; all the
        // candidates are passed in and each function picks what it needs.
        void (*stop)(SB* self, osk::Object* byName, osk::Object* routine, osk::Object* coroutine);
        // Each survivor logs exactly one line in that frame and is still waiting afterwards, so
        // the length of this list is also the expected number of coroutines left.
        Lines survivors; // what still runs in the next frame: the two started by name, the one on
                         // its own routine (all three log "walk"), and "other"
    };
    const Case cases[] = {
        {"by name",
         [](SB* self, osk::Object*, osk::Object*, osk::Object*) { SB::StopCoroutine(self, osk::NewString("Walk")); },
         {"walk", "other"}},
        {"by enumerator",
         [](SB* self, osk::Object*, osk::Object* routine, osk::Object*) { SB::StopCoroutine(self, routine); },
         {"walk", "walk", "other"}},
        {"by coroutine object",
         [](SB* self, osk::Object*, osk::Object*, osk::Object* coroutine)
         { SB::StopCoroutineByCoroutine(self, coroutine); },
         {"walk", "walk", "walk"}},
        {"all", [](SB* self, osk::Object*, osk::Object*, osk::Object*) { SB::StopAllCoroutines(self); }, {}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        ::ScriptBehaviour& runner = Runner();
        SB* self = Script(runner);
        // Three steps are enough to keep a walk alive: the first runs at the start, the second in
        // the frame that is checked, and its null yield leaves the coroutine waiting.
        const int32_t loop = AddProgram({Say("walk"), Say("walk"), Say("walk")});
        coroutinetests::SetWalkProgram(loop);
        // Two started by name, one on a routine of its own and one more to stop by its object.
        osk::Object* byName = SB::StartCoroutine(self, osk::NewString("Walk"));
        SB::StartCoroutine(self, osk::NewString("Walk"));
        // This one plays the same program as the named walks but wasn't started by name, so
        // stopping "Walk" must leave it alone. That is why the first case still expects one
        // "walk".
        osk::Object* routine = NewRoutine(loop, self);
        SB::StartCoroutine(self, routine);
        osk::Object* coroutine = SB::StartCoroutine(self, NewRoutine(AddProgram({Say("other"), Say("other")}), self));
        ASSERT_NE(coroutine, nullptr);
        EXPECT_EQ(runner.GetCoroutineList().size_slow(), 4u);
        // Drops the first steps, which ran during the four starts, so that only the frame after
        // the stop is compared.
        TakeLog();
        test.stop(self, byName, routine, coroutine);
        RunFrame();
        EXPECT_EQ(WithoutUpdates(TakeLog()),
                  [&]
                  {
                      // The frame counter runs on from case to case, so the number is read at the
                      // time and not written into the table.
                      Lines expected = {"frame " + std::to_string(FrameCount())};
                      expected.insert(expected.end(), test.survivors.begin(), test.survivors.end());
                      return expected;
                  }());
        EXPECT_EQ(runner.GetCoroutineList().size_slow(), test.survivors.size());
        DestroyObjectHighLevel(runner.GetGameObjectPtr());
    }
}

TEST_F(CoroutineTest, StoppingByNameEndsOnlyTheOldestOfThoseWaitingOnAnotherCoroutine)
{
    ::ScriptBehaviour& runner = Runner();
    SB* self = Script(runner);
    // The first "inner" of each walk is logged at its start and discarded by TakeLog, so a
    // surviving routine has two more to log, in frames 1 and 2.
    const int32_t inner = AddProgram({Say("inner"), Say("inner"), Say("inner", Yield::End)});
    coroutinetests::SetWalkProgram(AddProgram({Nest("walk", inner), Say("walk resumed", Yield::End)}));
    SB::StartCoroutine(self, osk::NewString("Walk"));
    SB::StartCoroutine(self, osk::NewString("Walk"));
    TakeLog();
    // Two walks wait here, each on a nested routine of its own. Had both been stopped, no "inner"
    // would follow; had neither, each frame would log it twice.
    SB::StopCoroutine(self, osk::NewString("Walk"));
    RunFrames(3);
    // The oldest walk and its nested routine are gone; the newer one and its routine go on.
    EXPECT_EQ(WithoutUpdates(TakeLog()), (Lines{"frame 1", "inner", "frame 2", "inner", "walk resumed", "frame 3"}));
    EXPECT_TRUE(runner.GetCoroutineList().empty());
}

TEST_F(CoroutineTest, ACoroutineMayStopItselfOrAllOthersFromItsOwnStep)
{
    ::ScriptBehaviour& runner = Runner();
    SB* self = Script(runner);
    // The stopping step still yields null after its action has run. That yield must not bring the
    // coroutine back, so "never" may not appear.
    const int32_t stopsAll = AddProgram(
        {Say("one"), Do("stopping all", Yield::Null, [](SB* owner) { SB::StopAllCoroutines(owner); }), Say("never")});
    Start(runner, AddProgram({Say("other"), Say("other"), Say("other never")}));
    Start(runner, stopsAll);
    // "other" was started first and so resumes first in frame 1, before the stop. Its third step
    // would be due in frame 2 but is gone by then.
    RunFrames(3);
    EXPECT_EQ(WithoutUpdates(TakeLog()),
              (Lines{"other", "one", "frame 1", "other", "stopping all", "frame 2", "frame 3"}));
    EXPECT_TRUE(runner.GetCoroutineList().empty());

    // Stopping by name from inside the coroutine of that name.
    coroutinetests::SetWalkProgram(
        AddProgram({Say("walk"),
                    Do("walk stops", Yield::Null, [](SB* owner) { SB::StopCoroutine(owner, osk::NewString("Walk")); }),
                    Say("walk never")}));
    // Three frames have been run already, so this part is logged from frame 4. The step finishes,
    // but the coroutine is not scheduled again.
    SB::StartCoroutine(self, osk::NewString("Walk"));
    RunFrames(3);
    EXPECT_EQ(WithoutUpdates(TakeLog()), (Lines{"walk", "frame 4", "walk stops", "frame 5", "frame 6"}));
    EXPECT_TRUE(runner.GetCoroutineList().empty());
}

TEST_F(CoroutineTest, DisablingKeepsCoroutinesRunningWhileDeactivatingAndDestroyingStopThem)
{
    const struct
    {
        const char* what;
        void (*act)(::ScriptBehaviour& behaviour);
        Lines afterwards;
    } cases[] = {
        {"disabled", [](::ScriptBehaviour& b) { b.SetEnabled(false); }, {"step 2"}},
        {"game object deactivated", [](::ScriptBehaviour& b) { b.GetGameObjectPtr()->Deactivate(); }, {}},
        {"behaviour destroyed", [](::ScriptBehaviour& b) { DestroyObjectHighLevel(&b); }, {}},
        {"game object destroyed", [](::ScriptBehaviour& b) { DestroyObjectHighLevel(b.GetGameObjectPtr()); }, {}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        ::ScriptBehaviour& runner = Runner();
        // Taken before the action, because two of the cases destroy the behaviour and the
        // reference must not be used after that.
        const int32_t gameObjectID = runner.GetGameObjectPtr()->GetInstanceID();
        // "step 1" runs here and is discarded by the TakeLog below. "step 2" is due in the next
        // frame, and "step 3" waits for a fixed step after that, so one frame can show "step 2" at
        // most.
        Start(runner, AddProgram({Say("step 1"), Say("step 2", Yield::FixedUpdate), Say("step 3", Yield::EndOfFrame),
                                  Say("step 4", Yield::End)}));
        TakeLog();
        test.act(runner);
        RunFrames(1);
        Lines log = WithoutUpdates(TakeLog());
        // Removes the "frame N" line, whose number differs from case to case.
        log.erase(log.begin());
        EXPECT_EQ(log, test.afterwards);
        // The lookup answers null in the case that has already destroyed the game object; in the
        // others the object is cleaned up here.
        if (::Object* gameObject = ::Object::IDToPointer(gameObjectID))
            DestroyObjectHighLevel(gameObject);
    }
}

TEST_F(CoroutineTest, AStepThatThrowsIsLoggedForTheBehaviourAndEndsOnlyThatCoroutine)
{
    LogEntryRecorder log;
    ::ScriptBehaviour& runner = Runner();
    // Started before the failing coroutine, so it goes first in each frame. Its "fine" in frame 2
    // proves that the exception in frame 1 did not stop it.
    Start(runner, AddProgram({Say("fine"), Say("fine"), Say("fine")}));
    osk::Object* failing = Start(runner, AddProgram({Say("before"), Say("throws", Yield::Throw), Say("never")}));
    EXPECT_NE(failing, nullptr);
    RunFrames(2);
    EXPECT_EQ(WithoutUpdates(TakeLog()), (Lines{"fine", "before", "frame 1", "fine", "throws", "frame 2", "fine"}));
    // Other entries may be recorded as well, so one match is enough: it must contain the
    // exception's text and carry this behaviour's instance ID.
    bool logged = false;
    for (const LogEntryRecorder::Entry& entry : log.Entries())
        logged |=
            entry.message.find("routine failed") != std::string::npos && entry.instanceID == runner.GetInstanceID();
    EXPECT_TRUE(logged);
    // A first step that throws starts nothing.
    EXPECT_EQ(Start(runner, AddProgram({Say("at once", Yield::Throw)})), nullptr);
}

TEST_F(CoroutineTest, AnInactiveGameObjectRefusesToStartCoroutines)
{
    ::ScriptBehaviour& runner = Runner("Parked");
    SB* self = Script(runner);
    // Walk has a real program, so if the refused start ran its first step, "walk" would show up in
    // the log.
    coroutinetests::SetWalkProgram(AddProgram({Say("walk")}));
    runner.GetGameObjectPtr()->Deactivate();
    LogEntryRecorder log;
    // Both forms are refused, but just the start by name can put the method's name in its message,
    // which is why two different texts are expected below.
    EXPECT_EQ(SB::StartCoroutine(self, NewRoutine(AddProgram({Say("never")}), self)), nullptr);
    EXPECT_EQ(SB::StartCoroutine(self, osk::NewString("Walk")), nullptr);
    const auto errors = log.WithMode(kLogModeError);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].message, "Coroutine couldn't be started because the the game object 'Parked' is inactive!");
    EXPECT_EQ(errors[1].message,
              "Coroutine 'Walk' couldn't be started because the the game object 'Parked' is inactive!");
    EXPECT_EQ(errors[0].instanceID, runner.GetInstanceID());
    // Empty means that neither first step ran and that no frame line or update was logged.
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(CoroutineTest, StartingByNameCallsTheMethodWithItsArgument)
{
    LogEntryRecorder log;
    ::ScriptBehaviour& runner = Runner();
    SB* self = Script(runner);
    coroutinetests::SetRestProgram(AddProgram({Say("resting"), Say("rested", Yield::End)}));
    // Rest takes a float, so the argument is boxed as a single. "Rest 3" in the log shows that it
    // reached the method, before "resting" from the routine's first step.
    const float seconds = 3.0f;
    osk::Object* coroutine = SB::StartCoroutine(self, osk::NewString("Rest"), osk::Box(osk::Corlib().single, &seconds));
    EXPECT_NE(coroutine, nullptr);
    // An unknown method gives null and one logged error, not an exception, and the coroutine
    // started above goes on undisturbed.
    EXPECT_EQ(SB::StartCoroutine(self, osk::NewString("Missing")), nullptr);
    RunFrame();
    EXPECT_EQ(WithoutUpdates(TakeLog()), (Lines{"Rest 3", "resting", "frame 1", "rested"}));
    const auto errors = log.WithMode(kLogModeError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "Coroutine 'Missing' couldn't be started!");
}

TEST_F(CoroutineTest, AStartReturningAnEnumeratorRunsItsFirstStepBeforeTheFirstUpdate)
{
    // Set before any frame runs, because Start reads this number when the first frame calls it.
    coroutinetests::SetStartProgram(AddProgram({Say("start 1"), Say("start 2"), Say("start 3", Yield::End)}));
    ::ScriptBehaviour& runner = AddRunner(*MakeGameObject("Starter"), "StartRunner");
    // "start 1" runs within the Start call. "start 2" waits for frame 2 even though frame 1 still
    // has its Update to come, so a coroutine is not resumed in the frame that started it.
    RunFrames(2);
    EXPECT_EQ(TakeLog(), (Lines{"frame 1", "Start", "start 1", "FixedUpdate", "Update", "LateUpdate", "frame 2",
                                "FixedUpdate", "Update", "start 2", "LateUpdate"}));
    // "start 3" has not run yet after two frames.
    EXPECT_EQ(runner.GetCoroutineList().size_slow(), 1u);
}

TEST_F(CoroutineTest, AMessageSentByNameStartsACoroutineWhenItsMethodReturnsAnEnumerator)
{
    ::ScriptBehaviour& runner = Runner("Sent");
    coroutinetests::SetWalkProgram(AddProgram({Say("walk 1"), Say("walk 2", Yield::End)}));
    TevraEngine::GameObject* gameObject = Wrap<TevraEngine::GameObject>(runner.GetGameObjectPtr());
    TevraEngine::GameObject::SendMessage(gameObject, osk::NewString("Walk"), nullptr, 0);
    // The message itself started the coroutine; no StartCoroutine call was made.
    EXPECT_EQ(runner.GetCoroutineList().size_slow(), 1u);
    RunFrame();
    EXPECT_EQ(WithoutUpdates(TakeLog()), (Lines{"walk 1", "frame 1", "walk 2"}));
    // The method was found through the lazy cache: a second message searches nothing.
    const uint32_t searches = GetLazyScriptCache().GetSearchCount();
    TevraEngine::GameObject::SendMessage(gameObject, osk::NewString("Walk"), nullptr, 0);
    EXPECT_EQ(GetLazyScriptCache().GetSearchCount(), searches);
    // Walk makes a new Routine for each call, so the second message begins again at "walk 1".
    EXPECT_EQ(TakeLog(), (Lines{"walk 1"}));
}

TEST_F(CoroutineTest, TheScriptObjectOfAFinishedCoroutineFreesItsRecord)
{
    ::ScriptBehaviour& runner = Runner();
    // The live count covers all coroutine records, so the checks compare with this starting value
    // and not with zero.
    const int32_t live = Coroutine::GetLiveCount();
    auto* coroutine =
        static_cast<TevraEngine::Coroutine*>(Start(runner, AddProgram({Say("one"), Say("two", Yield::End)})));
    ASSERT_NE(coroutine, nullptr);
    EXPECT_EQ(coroutine->klass, TevraEngine::Coroutine::GetClass());
    EXPECT_EQ(Coroutine::GetLiveCount(), live + 1);
    RunFrame();
    // Ended, but its script object still names the record.
    EXPECT_TRUE(runner.GetCoroutineList().empty());
    EXPECT_EQ(Coroutine::GetLiveCount(), live + 1);
    // The value must be read out before the field is cleared, since it is the one thing needed to
    // release the record.
    const intptr_t record = coroutine->m_Ptr;
    coroutine->m_Ptr = 0; // the finalizer must not hand it back a second time
    TevraEngine::Coroutine::ReleaseCoroutine(record);
    EXPECT_EQ(Coroutine::GetLiveCount(), live);
    // Releasing zero has to be accepted quietly, because that is what a script object with a
    // cleared pointer holds.
    TevraEngine::Coroutine::ReleaseCoroutine(0);
}

TEST_F(CoroutineTest, ARecordReleasedFromAnotherThreadIsFreedOnTheMainThread)
{
    ::ScriptBehaviour& runner = Runner();
    // Releases left over from earlier work are carried out first; otherwise the pending count of
    // exactly 1 below could not be relied on.
    RunPendingNativeReleases();
    const int32_t live = Coroutine::GetLiveCount();
    auto* coroutine =
        static_cast<TevraEngine::Coroutine*>(Start(runner, AddProgram({Say("one"), Say("two", Yield::End)})));
    ASSERT_NE(coroutine, nullptr);
    RunFrame();
    const intptr_t record = coroutine->m_Ptr;
    coroutine->m_Ptr = 0;
    // As the collector's finaliser thread would.
    std::thread finaliser([record] { TevraEngine::Coroutine::ReleaseCoroutine(record); });
    // Joining before the checks makes sure that the release call has finished, so the counts are
    // read in a known state.
    finaliser.join();
    EXPECT_EQ(Coroutine::GetLiveCount(), live + 1) << "not freed on the finaliser thread";
    EXPECT_EQ(GetPendingNativeReleaseCount(), 1u);
    // The answer is the number of releases carried out, here the one queued by the other thread.
    EXPECT_EQ(RunPendingNativeReleases(), 1u);
    EXPECT_EQ(Coroutine::GetLiveCount(), live);
}

TEST_F(CoroutineTest, AReleasedScriptObjectOfARunningCoroutineLeavesTheRecordToItsEnd)
{
    ::ScriptBehaviour& runner = Runner();
    const int32_t live = Coroutine::GetLiveCount();
    auto* coroutine =
        static_cast<TevraEngine::Coroutine*>(Start(runner, AddProgram({Say("one"), Say("two", Yield::End)})));
    ASSERT_NE(coroutine, nullptr);
    // The typed pointer stays valid after the release, because the coroutine is still waiting;
    // this is what allows the HasWrapper check.
    auto* record = reinterpret_cast<Coroutine*>(coroutine->m_Ptr);
    coroutine->m_Ptr = 0;
    TevraEngine::Coroutine::ReleaseCoroutine(reinterpret_cast<intptr_t>(record));
    EXPECT_FALSE(record->HasWrapper());
    EXPECT_EQ(Coroutine::GetLiveCount(), live + 1);
    // The last step runs in this frame and the record goes with it, so record must not be used
    // from here on.
    RunFrame();
    EXPECT_EQ(Coroutine::GetLiveCount(), live) << "the record freed itself when the coroutine ended";
}

TEST_F(CoroutineTest, TheBehaviourCallsPassNullsThroughAndAnswerForTheEngineObject)
{
    ::ScriptBehaviour& runner = Runner();
    SB* self = Script(runner);
    // The walk is there as a witness: if one of the null stops below ended anything, the list
    // would no longer hold one coroutine.
    coroutinetests::SetWalkProgram(AddProgram({Say("walk"), Say("walk")}));
    SB::StartCoroutine(self, osk::NewString("Walk"));
    // A null name and a null coroutine reach the engine and stop nothing.
    SB::StopCoroutine(self, static_cast<osk::String*>(nullptr));
    SB::StopCoroutineManaged(self, nullptr);
    SB::StopCoroutineFromEnumeratorManaged(self, nullptr);
    EXPECT_EQ(runner.GetCoroutineList().size_slow(), 1u);

    EXPECT_EQ(osk::ToUtf8(SB::GetScriptClassName(self)), "CoroutineTests.Runner");
    EXPECT_TRUE(SB::get_useGUILayout(self));
    // Set through the script call and then read from both the engine object and the script side,
    // so a value kept on one side alone would be noticed.
    SB::set_useGUILayout(self, false);
    EXPECT_FALSE(runner.GetUseGUILayout());
    EXPECT_FALSE(SB::get_useGUILayout(self));

    EXPECT_TRUE(SB::IsObjectScriptBehaviour(self));
    // A game object's wrapper is a valid object of another type, so the answer is false; null, in
    // contrast, raises an exception.
    EXPECT_FALSE(SB::IsObjectScriptBehaviour(Wrap<TevraEngine::Object>(runner.GetGameObjectPtr())));
    const RaisedScriptException raised = CatchScriptException([] { SB::IsObjectScriptBehaviour(nullptr); });
    EXPECT_EQ(raised.className, "System.NullReferenceException");
    EXPECT_EQ(raised.message, "");
}

TEST_F(CoroutineTest, ADestroyedBehaviourRaisesTheNullReferenceExceptionAndSchedulesNothing)
{
    ::ScriptBehaviour& runner = Runner();
    // The script object is fetched before the destruction and is still used afterwards, while its
    // engine object is gone.
    SB* self = Script(runner);
    coroutinetests::SetWalkProgram(AddProgram({Say("walk")}));
    DestroyObjectHighLevel(&runner);
    const RaisedScriptException invoke = CatchScriptException([&] { SB::Invoke(self, osk::NewString("Walk"), 0.0f); });
    EXPECT_EQ(invoke.className, "System.NullReferenceException");
    EXPECT_EQ(invoke.message, "");
    const RaisedScriptException start = CatchScriptException([&] { SB::StartCoroutine(self, osk::NewString("Walk")); });
    EXPECT_EQ(start.className, "System.NullReferenceException") << "the engine's test comes before the argument one";
    EXPECT_EQ(start.message, "");
    RunFrame();
    // Neither the failed Invoke nor the failed start left anything behind that would log "walk" in
    // a later frame.
    EXPECT_EQ(TakeLog(), (Lines{"frame 1"}));
}

TEST_F(CoroutineTest, DelayedCallsByNameFromScriptsRunOnTheGameClockUntilCancelled)
{
    ::ScriptBehaviour& runner = Runner();
    SB* self = Script(runner);
    RunFrame();
    TakeLog();
    // Due 0.03 s after the last frame: frame 2 brings 0.02 s, which is too early, and frame 3
    // brings 0.04 s, so "Tick" runs there.
    SB::Invoke(self, osk::NewString("Tick"), 0.03f);
    EXPECT_TRUE(SB::IsInvoking(self, osk::NewString("Tick")));
    EXPECT_FALSE(SB::IsInvoking(self, osk::NewString("Tock")));
    RunFrames(3);
    EXPECT_EQ(WithoutUpdates(TakeLog()), (Lines{"frame 2", "frame 3", "Tick", "frame 4"}));
    // Without a name this asks for any pending call; the single one is used up after it has run.
    EXPECT_FALSE(SB::IsInvoking(self));

    // Due now (the last frame's time), then every 0.04 s counted from the previous due time: the
    // first run comes a frame late, the second is due one frame later, the third two frames on.
    SB::InvokeRepeating(self, osk::NewString("Tick"), 0.0f, 0.04f);
    // Counted from frame 4, the due times are 0, 0.04 and 0.08 s. Frame 5 (0.02 s) serves the
    // first, frame 6 (0.04 s) the second and frame 8 (0.08 s) the third.
    RunFrames(4);
    EXPECT_EQ(WithoutUpdates(TakeLog()), (Lines{"frame 5", "Tick", "frame 6", "Tick", "frame 7", "frame 8", "Tick"}));
    EXPECT_TRUE(SB::IsInvoking(self));
    SB::CancelInvoke(self, osk::NewString("Tock"));
    EXPECT_TRUE(SB::IsInvoking(self)) << "only calls of that name are cancelled";
    SB::CancelInvoke(self);
    EXPECT_FALSE(SB::IsInvoking(self));
    RunFrames(3);
    EXPECT_EQ(WithoutUpdates(TakeLog()), (Lines{"frame 9", "frame 10", "frame 11"}));
}

TEST_F(CoroutineTest, DelayedCallsWaitOnScaledTimeAndCancelByName)
{
    ::ScriptBehaviour& runner = Runner();
    SB* self = Script(runner);
    RunFrame();
    TakeLog();
    // Stopped game time: a call due in 0.03 s never comes, however many frames run.
    TevraEngine::Time::set_timeScale(0.0f);
    SB::Invoke(self, osk::NewString("Tick"), 0.03f);
    RunFrames(5);
    EXPECT_EQ(WithoutUpdates(TakeLog()), (Lines{"frame 2", "frame 3", "frame 4", "frame 5", "frame 6"}));
    EXPECT_EQ(TevraEngine::Time::get_deltaTime(), 0.0f);
    // Normal speed again: 0.03 s of game time is two 0.02 s frames.
    TevraEngine::Time::set_timeScale(1.0f);
    // The call made while time stood still is still pending with its full 0.03 s to go: frame 7
    // brings 0.02 s and frame 8 reaches 0.04 s.
    RunFrames(3);
    EXPECT_EQ(WithoutUpdates(TakeLog()), (Lines{"frame 7", "frame 8", "Tick", "frame 9"}));

    // Double speed: due after one frame. Cancelling the name drops both pending calls of it.
    TevraEngine::Time::set_timeScale(2.0f);
    SB::Invoke(self, osk::NewString("Tick"), 0.03f);
    RunFrames(2);
    EXPECT_EQ(WithoutUpdates(TakeLog()), (Lines{"frame 10", "Tick", "frame 11"}));
    SB::Invoke(self, osk::NewString("Tick"), 0.1f);
    SB::Invoke(self, osk::NewString("Tick"), 0.2f);
    SB::CancelInvoke(self, osk::NewString("Tick"));
    EXPECT_FALSE(SB::IsInvoking(self, osk::NewString("Tick")));
    // At 0.04 s per frame the two calls would have come in the third and fifth frame, so eight
    // frames are enough to show that both are gone.
    RunFrames(8);
    for (const std::string& line : WithoutUpdates(TakeLog()))
        EXPECT_NE(line, "Tick");
    TevraEngine::Time::set_timeScale(1.0f);
}

TEST_F(CoroutineTest, DestroyTakesEffectAfterTheFrameAndDestroyImmediateAtOnce)
{
    using TevraEngine::Object;
    ::ScriptBehaviour& runner = Runner("Doomed");
    SB* self = Script(runner);
    Object* gameObject = Wrap<Object>(runner.GetGameObjectPtr());
    RunFrame();
    TakeLog();

    // Still there for the rest of this frame; gone, with its behaviour, after it.
    Object::Destroy(gameObject);
    // Comparing with null is how scripts see whether an engine object still exists; the wrapper
    // itself is a real object throughout.
    EXPECT_FALSE(Object::op_Equality(gameObject, nullptr));
    EXPECT_FALSE(Object::op_Equality(self, nullptr));
    // The destruction was asked for between two frames, and frame 2 logs no FixedUpdate or Update,
    // so the object is removed before that frame's passes.
    RunFrame();
    EXPECT_TRUE(Object::op_Equality(gameObject, nullptr));
    EXPECT_TRUE(Object::op_Equality(self, nullptr));
    // Equality is not transitive here: each of the two equals null, yet they differ from each
    // other.
    EXPECT_TRUE(Object::op_Inequality(gameObject, self)) << "two destroyed objects are still two objects";
    RunFrame();
    EXPECT_EQ(TakeLog(), (Lines{"frame 2", "frame 3"})) << "no update reaches a destroyed behaviour";

    // Destroying a component leaves its game object.
    ::ScriptBehaviour& other = Runner("Keeper");
    Object* keeper = Wrap<Object>(other.GetGameObjectPtr());
    SB* otherScript = Script(other);
    // No frame runs before the checks, so the component has to be gone as soon as this call
    // returns.
    Object::DestroyImmediate(otherScript);
    EXPECT_TRUE(Object::op_Equality(otherScript, nullptr));
    EXPECT_FALSE(Object::op_Equality(keeper, nullptr));
}

TEST_F(CoroutineTest, DisabledBehavioursAndInactiveGameObjectsGetNoFrameMessages)
{
    ::ScriptBehaviour& runner = Runner();
    SB* self = Script(runner);
    auto* gameObject = Wrap<TevraEngine::GameObject>(runner.GetGameObjectPtr());
    RunFrame();
    TakeLog();

    using Switch = std::function<void(bool)>;
    const struct
    {
        const char* what;
        // The switches capture the script objects, so they need a std::function; a plain function
        // pointer could not hold them.
        Switch turn;
    } switches[] = {
        {"Behaviour.set_enabled", [&](bool on) { TevraEngine::Behaviour::set_enabled(self, on); }},
        {"GameObject.SetActive", [&](bool on) { TevraEngine::GameObject::SetActive(gameObject, on); }},
    };
    for (const auto& s : switches)
    {
        SCOPED_TRACE(s.what);
        s.turn(false);
        RunFrame();
        // Finding "frame " at position 0 is a test for the start of the line, so any behaviour
        // message in the log fails here.
        for (const std::string& line : TakeLog())
            EXPECT_EQ(line.rfind("frame ", 0), 0u) << line;
        // Turning it back on checks that the messages return, and also leaves the runner working
        // for the next switch.
        s.turn(true);
        RunFrame();
        const Lines log = TakeLog();
        EXPECT_NE(std::find(log.begin(), log.end(), "Update"), log.end());
        EXPECT_NE(std::find(log.begin(), log.end(), "LateUpdate"), log.end());
    }
}

TEST_F(CoroutineTest, RunningCoroutinesAndTheirScriptObjectsSurviveCollections)
{
    ::ScriptBehaviour& runner = Runner();
    const int32_t inner = AddProgram({Say("inner 1", Yield::FixedUpdate), Say("inner 2", Yield::End)});
    Start(runner, AddProgram({Nest("outer 1", inner), WaitSeconds("outer 2", 0.03f), Say("outer 3", Yield::End)}));
    for (int frame = 0; frame < 5; ++frame)
    {
        // Collects before each frame, while the coroutines wait. The test keeps no reference to
        // the routines or to the object that Start returned, so the waiting coroutines must keep
        // alive what they need.
        osk::Collect();
        RunFrame();
    }
    // "inner 2" and "outer 2" run in frame 1, where the 0.03 s wait begins. Frame 2 adds 0.02 s,
    // which is too little, and frame 3 makes it 0.04 s, so "outer 3" runs there.
    EXPECT_EQ(WithoutUpdates(TakeLog()), (Lines{"outer 1", "inner 1", "frame 1", "inner 2", "outer 2", "frame 2",
                                                "frame 3", "outer 3", "frame 4", "frame 5"}));
    EXPECT_TRUE(runner.GetCoroutineList().empty());
}
