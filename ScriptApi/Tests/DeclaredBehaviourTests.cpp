// A behaviour declared once, in a playing scene: its Start coroutine, written as a C++20
// coroutine, waits on the scaled game clock and stops with its behaviour; an event raised from
// Update reaches the handlers subscribed when the raise began.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/WaitInstructions.h"
#include "ScriptApi/Tests/CoroutineSceneFixture.h"
#include "ScriptApi/Tests/CoroutineTestScripts.h"

namespace coroutinetests
{
// CoroutineTests.Patroller: its Start waits `pause` seconds of game time, then a frame; its
// Update raises `ticked` with the update's number.
struct Patroller : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    float pause;
    int32_t updates;
    osk::Event<int32_t> ticked;

    osk::Routine Start();
    void Update();
    void OnTicked(int32_t update);
    void OnTickedSubscribeAgain(int32_t update);
};

osk::Routine Patroller::Start()
{
    Log().push_back("patrol begins");
    co_yield TevraEngine::WaitForSeconds::New(pause);
    Log().push_back("patrol resumed");
    co_yield nullptr;
    Log().push_back("patrol ends");
}

void Patroller::Update()
{
    ticked.Raise(++updates);
}

void Patroller::OnTicked(int32_t update)
{
    Log().push_back("ticked " + std::to_string(update));
}

void Patroller::OnTickedSubscribeAgain(int32_t update)
{
    Log().push_back("subscriber " + std::to_string(update));
    ticked.Subscribe<&Patroller::OnTicked>(this);
}

OSK_DEFINE_CLASS(Patroller, TevraEngine::kCoreModuleImageName, kNamespace)
{
    OSK_FIELD(pause);
    OSK_FIELD(updates, osk::kPrivate);
    OSK_FIELD(ticked);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_METHOD(OnTicked, "update");
    OSK_METHOD(OnTickedSubscribeAgain, "update");
}
} // namespace coroutinetests

namespace
{
using coroutinetests::Patroller;
typedef std::vector<std::string> Lines;

class DeclaredBehaviourTest : public CoroutineSceneTest
{
protected:
    Patroller* AddPatroller(::ScriptBehaviour*& behaviour, float pause)
    {
        behaviour = &AddRunner(*MakeGameObject("Patrol"), "Patroller");
        auto* script = static_cast<Patroller*>(Script(*behaviour));
        script->pause = pause;
        return script;
    }
};

Lines Only(const Lines& lines, const std::string& prefix)
{
    Lines kept;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0 || line.rfind("frame", 0) == 0)
            kept.push_back(line);
    return kept;
}
} // namespace

TEST_F(DeclaredBehaviourTest, ItsCoroutineWaitsOnTheScaledClock)
{
    // Frames are 0.02 s apart on the real clock; 0.09 s of game time pass after five frames at
    // scale 1, three at scale 2, and never at scale 0.
    const struct
    {
        float scale;
        int framesToResume; // after the frame that started it; 0: not within ten frames
    } cases[] = {{1.0f, 5}, {2.0f, 3}, {0.0f, 0}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << test.scale);
        ASSERT_TRUE(Time().SetTimeScale(test.scale));
        ::ScriptBehaviour* behaviour = nullptr;
        AddPatroller(behaviour, 0.09f);
        TakeLog();
        RunFrame(); // Start runs, and the coroutine's first step with it
        const int startFrame = FrameCount();
        Lines log = Only(TakeLog(), "patrol");
        ASSERT_EQ(log, (Lines{"frame " + std::to_string(startFrame), "patrol begins"}));
        int resumedAfter = 0;
        for (int frame = 1; frame <= 10 && resumedAfter == 0; ++frame)
        {
            RunFrame();
            osk::Collect(); // the frame alone holds the coroutine's state
            log = TakeLog();
            if (std::find(log.begin(), log.end(), "patrol resumed") != log.end())
                resumedAfter = FrameCount() - startFrame;
        }
        EXPECT_EQ(test.framesToResume, resumedAfter);
        if (resumedAfter != 0)
        {
            RunFrame();
            const Lines next = TakeLog();
            EXPECT_NE(next.end(), std::find(next.begin(), next.end(), "patrol ends"));
        }
        DestroyObjectHighLevel(behaviour->GetGameObjectPtr());
    }
    ASSERT_TRUE(Time().SetTimeScale(1.0f));
}

TEST_F(DeclaredBehaviourTest, ItsCoroutineStopsWithTheBehaviour)
{
    ::ScriptBehaviour* behaviour = nullptr;
    AddPatroller(behaviour, 0.05f);
    RunFrame();
    EXPECT_EQ(Only(TakeLog(), "patrol"), (Lines{"frame 1", "patrol begins"}));
    EXPECT_FALSE(behaviour->GetCoroutineList().empty());
    DestroyObjectHighLevel(behaviour);
    RunFrames(6);
    osk::Collect();
    osk::WaitForPendingFinalizers();
    EXPECT_EQ(Only(TakeLog(), "patrol"),
              (Lines{"frame 2", "frame 3", "frame 4", "frame 5", "frame 6", "frame 7"}));
}

TEST_F(DeclaredBehaviourTest, AnEventRaisedFromUpdateKeepsItsHandlersForThatRaise)
{
    ::ScriptBehaviour* behaviour = nullptr;
    Patroller* patroller = AddPatroller(behaviour, 100.0f);
    patroller->ticked.Subscribe<&Patroller::OnTickedSubscribeAgain>(patroller);
    RunFrames(2);
    EXPECT_EQ(Only(TakeLog(), "ticked"), (Lines{"frame 1", "frame 2", "ticked 2"}));
    DestroyObjectHighLevel(behaviour->GetGameObjectPtr());
}
