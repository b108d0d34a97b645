// A side's task manager: one timed task at a time by priority with ageing, task time from the
// frame time and rate, bot modules ticked every unpaused frame, and modules that are not ready
// left alone.
#include <gtest/gtest.h>
#include <string>
#include "Game/Battle/Commanders/TaskManager.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
using Game::TaskManager;
using Game::TimedTask;
using gametests::Log;
using gametests::Module;
typedef std::vector<std::string> Lines;

class TaskQueueTest : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        manager = AddGame<TaskManager>(*MakeGameObject("Tasks"), "TaskManager");
        manager->Start();
    }
    // Bot modules named by their labels, ticked in this order.
    void SetModules(std::initializer_list<std::pair<const char*, bool>> modules)
    {
        osk::Array* array = osk::NewArray(Game::BotController::GetClass(), modules.size());
        size_t i = 0;
        for (const auto& [label, ready] : modules)
        {
            Module* module = AddTestScript<Module>(*MakeGameObject(label), "Module");
            module->label = osk::NewString(label);
            module->notReady = !ready;
            osk::ArrayElements<Module*>(array)[i++] = module;
        }
        manager->controllers = array;
    }
    static TimedTask* Queue(TaskManager* manager, int32_t priority, float duration)
    {
        TimedTask* task = TimedTask::New(priority, duration);
        task->Queue();
        manager->AddTask(task);
        return task;
    }
    TaskManager* manager = nullptr;
};

TEST_F(TaskQueueTest, ATaskOfOneSecondAtQuarterSecondFramesFinishesInTheFifthFrameAfterItStarts)
{
    manager->OnMatchStarted(nullptr);
    TimedTask* first = Queue(manager, 0, 1.0f);
    TimedTask* second = Queue(manager, 0, 1.0f);
    osk::Collect();
    std::string firstStates, secondStates;
    for (int frame = 0; frame < 8; ++frame)
    {
        manager->Advance(0.25f);
        firstStates += std::to_string(first->GetState());
        secondStates += std::to_string(second->GetState());
    }
    // Started in frame 0, 0.25 to 1.0 accumulated in frames 1 to 4 (1.0 is not past 1.0),
    // finished in frame 5; the next starts in frame 6, never in the frame the first finished.
    EXPECT_EQ(firstStates, "22222000");
    EXPECT_EQ(secondStates, "11111122");
    EXPECT_EQ(manager->GetActiveTask(), second);
    EXPECT_EQ(manager->tasks->size, 1);
}

TEST_F(TaskQueueTest, WaitingTasksGainAPriorityStepEachTimeAnotherStarts)
{
    manager->OnMatchStarted(nullptr);
    TimedTask* low = Queue(manager, 3, 0.0f);
    TimedTask* highA = Queue(manager, 5, 0.0f);
    TimedTask* highB = Queue(manager, 5, 0.0f);
    manager->Advance(0.25f);
    TimedTask* started = manager->GetActiveTask();
    ASSERT_TRUE(started == highA || started == highB);
    TimedTask* waiting = started == highA ? highB : highA;
    EXPECT_EQ(waiting->priority, 6);
    EXPECT_EQ(low->priority, 4);
    EXPECT_EQ(started->priority, 5);
    // A task of duration 0 finishes in the next frame in which task time passes.
    manager->Advance(0.0f);
    EXPECT_EQ(manager->GetActiveTask(), started);
    manager->Advance(0.25f);
    EXPECT_EQ(started->GetState(), TimedTask::kIdle);
    manager->Advance(0.25f);
    EXPECT_EQ(manager->GetActiveTask(), waiting);
    EXPECT_EQ(low->priority, 5);
}

TEST_F(TaskQueueTest, ModulesAreTickedOnlyWhileUnpausedAndOnlyWhenReady)
{
    SetModules({{"planner", true}, {"lost", false}, {"buyer", true}});
    manager->Advance(0.25f); // paused until the match starts
    EXPECT_TRUE(Log().empty());
    manager->OnMatchStarted(nullptr);
    manager->Advance(0.25f);
    manager->Advance(0.25f);
    manager->OnMatchEnded(nullptr);
    manager->Advance(0.25f);
    manager->OnMatchStarted(nullptr);
    manager->Advance(0.25f);
    EXPECT_EQ(Log(), (Lines{"planner 0", "buyer 0", "planner 1", "buyer 1", "planner 2", "buyer 2"}));
}

TEST_F(TaskQueueTest, ATaskAddedTwiceRunsTwiceAndTaskTimeFollowsTheRate)
{
    manager->OnMatchStarted(nullptr);
    manager->rate = 2.0f;
    TimedTask* task = Queue(manager, 1, 1.0f);
    manager->AddTask(task);
    osk::Collect();
    int finishes = 0;
    int previous = task->GetState();
    for (int frame = 0; frame < 12; ++frame)
    {
        manager->Advance(0.25f);
        finishes += previous == TimedTask::kRunning && task->GetState() == TimedTask::kIdle;
        previous = task->GetState();
    }
    // At rate 2 a second of task time passes in two frames; past it in the third.
    EXPECT_EQ(finishes, 2);
    EXPECT_EQ(manager->tasks->size, 0);
    EXPECT_EQ(manager->GetActiveTask(), nullptr);
}

TEST_F(TaskQueueTest, UpdateRunsOnTheScaledGameClock)
{
    manager->OnMatchStarted(nullptr);
    TimedTask* task = Queue(manager, 0, 0.03f);
    RunFrame(); // starts it
    EXPECT_EQ(task->GetState(), TimedTask::kRunning);
    ASSERT_TRUE(Time().SetTimeScale(0.0f));
    RunFrames(5);
    EXPECT_EQ(task->GetState(), TimedTask::kRunning);
    ASSERT_TRUE(Time().SetTimeScale(1.0f));
    RunFrames(2); // 0.02 s each
    EXPECT_EQ(task->GetState(), TimedTask::kIdle);
}
} // namespace
