// Coroutines of script behaviours in a playing scene: when each yield resumes against the frame's
// passes, nesting, the ways to stop them, their owner going away, failures, and the internal
// calls' edge cases.
#include <gtest/gtest.h>
#include <algorithm>
#include <limits>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Managed/Coroutine.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Tests/LogEntryRecorder.h"
#include "ScriptApi/CoreModule/Coroutine.h"
#include "ScriptApi/CoreModule/GameObject.h"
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

[[maybe_unused]] Step Do(const char* text, Yield yield, std::function<void(SB*)> action)
{
    Step step = Say(text, yield);
    step.action = std::move(action);
    return step;
}

// The log lines that are not the behaviour's own update messages.
Lines WithoutUpdates(const Lines& lines)
{
    Lines kept;
    for (const std::string& line : lines)
        if (line != "Update" && line != "LateUpdate" && line != "FixedUpdate")
            kept.push_back(line);
    return kept;
}

class CoroutineTest : public CoroutineSceneTest
{
protected:
    // A Runner on a new active game object, awake and enabled.
    ::ScriptBehaviour& Runner(const char* name = "Mech") { return AddRunner(*MakeGameObject(name), "Runner"); }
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
        RunFrame();
        TakeLog();
        const int startFrame = FrameCount();
        Start(runner, AddProgram({WaitSeconds("wait", test.seconds), Say("resumed", Yield::End)}));
        int resumedAfter = 0;
        for (int frame = 1; frame <= 10 && resumedAfter == 0; ++frame)
        {
            RunFrame();
            const Lines log = TakeLog();
            if (std::find(log.begin(), log.end(), "resumed") != log.end())
                resumedAfter = FrameCount() - startFrame;
        }
        EXPECT_EQ(resumedAfter, test.framesAfterStart);
        DestroyObjectHighLevel(runner.GetGameObjectPtr());
    }
}

TEST_F(CoroutineTest, WaitingForNotANumberOfSecondsIsReportedAndNeverEnds)
{
    LogEntryRecorder log;
    ::ScriptBehaviour& runner = Runner();
    osk::Object* coroutine =
        Start(runner, AddProgram({WaitSeconds("wait", std::numeric_limits<float>::quiet_NaN()), Say("resumed")}));
    EXPECT_NE(coroutine, nullptr) << "it still waits";
    RunFrames(5);
    EXPECT_EQ(WithoutUpdates(TakeLog()), (Lines{"wait", "frame 1", "frame 2", "frame 3", "frame 4", "frame 5"}));
    const auto errors = log.WithMode(kLogModeError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message,
              "float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.");
    EXPECT_EQ(errors[0].instanceID, runner.GetInstanceID());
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
    EXPECT_EQ(runner.GetCoroutineList().size_slow(), 2u);
    RunFrames(2);
    EXPECT_EQ(TakeLog(), (Lines{"outer 1", "inner 1", "frame 2", "FixedUpdate", "Update", "inner 2", "outer 2",
                                "LateUpdate", "frame 3", "FixedUpdate", "Update", "LateUpdate"}));
    EXPECT_TRUE(runner.GetCoroutineList().empty());
}

TEST_F(CoroutineTest, AnEnumeratorEndingOnItsFirstStepStartsNothing)
{
    ::ScriptBehaviour& runner = Runner();
    EXPECT_EQ(Start(runner, AddProgram({Say("only", Yield::End)})), nullptr);
    EXPECT_TRUE(runner.GetCoroutineList().empty());
    // A nested one that ends at once lets its owner go on in the next frame.
    const int32_t inner = AddProgram({Say("inner", Yield::End)});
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
    coroutinetests::SetHeldObject(slow);
    Start(runner, AddProgram({Say("waiter", Yield::Held), Say("waiter resumed", Yield::End)}));
    LogEntryRecorder log;
    // A second waiter is refused with a plain message and ends.
    Start(runner, AddProgram({Say("second waiter", Yield::Held), Say("second waiter resumed", Yield::End)}));
    const auto plain = log.WithMode(kLogModeLog);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].message, "Another coroutine is already waiting for this coroutine!\nCurrently only one "
                                "coroutine can wait for another coroutine!");
    EXPECT_EQ(plain[0].instanceID, runner.GetInstanceID());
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
    Start(runner, AddProgram({Say("number", Yield::Number), Say("resumed", Yield::End)}));
    RunFrames(2);
    EXPECT_EQ(WithoutUpdates(TakeLog()), (Lines{"number", "frame 1", "resumed", "frame 2"}));
}
