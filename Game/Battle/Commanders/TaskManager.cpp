/*
 * Drives one queue of timed tasks and a set of bot modules from a single per-frame step. Update
 * feeds Advance, which either moves the running task on or starts the next one, then ticks the
 * modules and counts the frame. The running task stays in the task list until it finishes, so the
 * list size includes it. The paused flag, switched by the match events, stops all of this at once.
 */
#include "Game/Battle/Commanders/TaskManager.h"
#include <string>
#include "Game/Battle/Match/MatchRules.h"
#include "Game/Battle/Commanders/StableListSort.h"
#include "Game/Battle/Commanders/TaggedLookup.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/ContextMenu.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace
{
osk::Class* TaskListClass()
{
    return osk::GetListClass(TimedTask::GetClass());
}

osk::Class* ControllerArrayClass()
{
    return osk::GetArrayClass(BotController::GetClass(), 1);
}

osk::Class* ContextMenuClass()
{
    return TevraEngine::ContextMenu::GetClass();
}

void NameMenu(osk::Object* attribute, const char* item)
{
    TevraEngine::ContextMenu::Ctor(static_cast<TevraEngine::ContextMenu*>(attribute), osk::NewString(item));
}

void PrintActiveTaskMenu(osk::Object* attribute)
{
    NameMenu(attribute, "Print active task");
}

void PrintTaskCountMenu(osk::Object* attribute)
{
    NameMenu(attribute, "Print task count");
}

TimedTask* TaskAt(osk::ListObject* list, int32_t index)
{
    return *static_cast<TimedTask**>(osk::ListElementAddress(list, index));
}

// Sorts the list's tasks in place, highest priority first; equal priorities keep their order.
void SortByPriority(osk::ListObject* list, TaskPriorityComparer* comparer)
{
    StableSortList<TimedTask>(list, [comparer](TimedTask* a, TimedTask* b) { return comparer->Compare(a, b); });
}
} // namespace

// The queue is made here and not in Start, so tasks can be added before Start has run; they wait
// until a match start clears the paused flag.
void TaskManager::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
    tasks = osk::NewList(TaskListClass());
    rate = 1.0f;
    paused = true;
    elapsed = 0.0f;
    tick = 0;
}

void TaskManager::Start()
{
    comparer = static_cast<TaskPriorityComparer*>(osk::AllocateObject(TaskPriorityComparer::GetClass()));
}

void TaskManager::Update()
{
    Advance(TevraEngine::Time::get_deltaTime());
}

void TaskManager::Advance(float frameTime)
{
    if (paused)
        return;
    if (activeTask != nullptr)
    {
        elapsed += frameTime * rate;
        // The comparison is strict: at rate 1 with frames of 0.5, a task of duration 2 stands at
        // exactly 2.0 after four frames and finishes on the fifth. The next task starts a frame
        // later, since one call either advances or starts.
        if (elapsed > activeTask->duration)
        {
            TimedTask* finished = activeTask;
            // The task is still the active one while its Finish handlers run; the reference is
            // cleared only afterwards, which also discards an active task set by a handler.
            osk::CallVirtual<&TimedTask::Finish>(finished);
            // Only the first entry goes. A handler that queues the same task again during Finish
            // appends a second entry, which survives for a later run.
            for (int32_t i = 0; i < tasks->size; ++i)
            {
                if (TaskAt(tasks, i) == finished)
                {
                    osk::ListRemoveAt(tasks, i);
                    break;
                }
            }
            activeTask = nullptr;
        }
    }
    else if (tasks->size > 0)
        StartNextTask();
    // Modules run after the queue step, so a task they add now can start on the next frame at the
    // earliest.
    TickControllers();
    // The count goes through unsigned arithmetic so that it wraps at the top of its range, where
    // signed overflow would be undefined. The modules see 0 on the first frame.
    tick = static_cast<int32_t>(static_cast<uint32_t>(tick) + 1u);
}

// Needs at least one queued task, as it takes the front entry after sorting. Ageing in numbers: a
// task of priority 3 waits while a new one of priority 5 arrives before each start. It rises to 4,
// then 5, and at the third start wins the tie because the sort is stable and it was queued
// earlier. Nothing here lowers a raised priority again.
void TaskManager::StartNextTask()
{
    if (comparer == nullptr)
        Start();
    SortByPriority(tasks, comparer);
    activeTask = TaskAt(tasks, 0);
    osk::CallVirtual<&TimedTask::Start>(activeTask.Get());
    elapsed = 0.0f;
    // Every task that waits on gains a step, so that none waits for ever.
    for (int32_t i = 1; i < tasks->size; ++i)
        ++TaskAt(tasks, i)->priority;
}

void TaskManager::TickControllers()
{
    if (controllers == nullptr)
        return;
    for (uint64_t i = 0; i < controllers->length; ++i)
    {
        auto* controller = osk::ArrayElements<BotController*>(controllers)[i];
        // Modules missing from the scene, or whose start-up look-ups failed, are left alone.
        if (TevraEngine::Object::op_Equality(controller, nullptr) ||
            !osk::CallVirtual<&BotController::IsReady>(controller))
            continue;
        osk::CallVirtual<&BotController::OnTick>(controller, tick, this);
    }
}

void TaskManager::AddTask(TimedTask* task)
{
    osk::ListAdd(tasks, &task);
}

TimedTask* TaskManager::GetActiveTask()
{
    return activeTask;
}

// Swaps the reference only: the task's Start is not called, the elapsed time runs on and the queue
// is untouched. If the task was never queued, the removal search in Advance simply finds nothing.
void TaskManager::SetActiveTask(TimedTask* task)
{
    activeTask = task;
}

void TaskManager::OnMatchStarted(MatchRules*)
{
    paused = false;
}

// Only freezes the step; the queue, the running task with its elapsed time and the frame count all
// keep their values.
void TaskManager::OnMatchEnded(MatchRules*)
{
    paused = true;
}

TaskManager* TaskManager::FindAny()
{
    return TevraEngine::Object::FindObjectOfType<TaskManager>();
}

TaskManager* TaskManager::FindByTag(osk::String* tag)
{
    return static_cast<TaskManager*>(FindFirstWithTag(GetClass(), tag));
}

void TaskManager::PrintActiveTask()
{
    TevraEngine::Debug::Log(activeTask.Get());
}

void TaskManager::PrintTaskCount()
{
    TevraEngine::Debug::Log(osk::NewString(std::to_string(tasks->size).c_str()));
}

OSK_DEFINE_CLASS(TaskManager, kGameImageName, kGameNamespace)
{
    d.Implements<IMatchListener>();
    OSK_FIELD(tasks, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&TaskListClass));
    OSK_FIELD(controllers, osk::TypeIs(&ControllerArrayClass));
    OSK_FIELD(rate);
    OSK_FIELD(paused);
    OSK_FIELD(elapsed, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(tick, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(comparer, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(activeTask, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_METHOD(Advance, "frameTime");
    OSK_METHOD(AddTask, "task");
    OSK_METHOD(GetActiveTask);
    OSK_METHOD(SetActiveTask, "task");
    OSK_METHOD(OnMatchStarted, "rules", osk::kVirtual);
    OSK_METHOD(OnMatchEnded, "rules", osk::kVirtual);
    OSK_METHOD(FindAny);
    OSK_METHOD(FindByTag, "tag");
    OSK_METHOD(PrintActiveTask, osk::kPrivate, osk::WithAttribute(&ContextMenuClass, &PrintActiveTaskMenu));
    OSK_METHOD(PrintTaskCount, osk::kPrivate, osk::WithAttribute(&ContextMenuClass, &PrintTaskCountMenu));
}
} // namespace Game
