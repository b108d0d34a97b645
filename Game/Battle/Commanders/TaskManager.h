#pragma once
// Game.TaskManager: runs one side's timed tasks one at a time, highest priority first, each for
// its duration of task time (game time times rate), and ages every waiting task by one priority
// step each time another starts. Every unpaused frame it also ticks the side's bot modules with
// the count of frames run since the match started. Each side has its own manager (found by the
// side's tag), so the sides' tasks never wait on each other; both sit under the match rules,
// which unpause them when the match starts and pause them when it ends.
#include <cstdint>
#include "Game/Battle/Bots/BotController.h"
#include "Game/Battle/Match/IMatchListener.h"
#include "Game/Battle/Commanders/TaskPriorityComparer.h"
#include "Game/Battle/Commanders/TimedTask.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
struct TaskManager : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<osk::ListObject> tasks;   // List<TimedTask>: the queued tasks, the running one first
    osk::Ref<osk::Array> controllers;  // BotController[], set up with the scene
    float rate;
    bool paused;
    float elapsed;
    int32_t tick;
    osk::Ref<TaskPriorityComparer> comparer;
    osk::Ref<TimedTask> activeTask;

    void Ctor();
    void Start();
    void Update();
    // One frame's step with the frame's scaled time: Update passes the game clock's.
    void Advance(float frameTime);

    void AddTask(TimedTask* task);
    TimedTask* GetActiveTask();
    void SetActiveTask(TimedTask* task);
    void OnMatchStarted(MatchRules* rules);
    void OnMatchEnded(MatchRules* rules);
    static TaskManager* FindAny();
    static TaskManager* FindByTag(osk::String* tag);
    void PrintActiveTask();
    void PrintTaskCount();

private:
    void StartNextTask();
    void TickControllers();
};
} // namespace Game
